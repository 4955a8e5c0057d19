/*
 * Checks how types, stored values and units become Dart expressions, together with the imports
 * they need. TypeDetailsCode writes a type, its JSON form and the expression that decodes a
 * response; ValueCode writes literals and data type instances; UnitCode writes either a value or a
 * reference to an entry in scope. The tests share a small layout with one record and one enum.
 * Where a stored value does not tell its own type, as with enum ids and instances, the declared
 * type is passed along. What cannot be written throws CodegenError.
 */
#include "codegen_fixture.hpp"

#include "keystone/codegen/value_code.hpp"
#include "keystone/values/unit.hpp"
#include "keystone/actions/node.hpp"
#include "keystone/elements/animation_action.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace keystone;
using namespace codegen_fixture;

namespace {

// The later expectations rely on these ids: struct_item and struct_status as type references, and
// field_title, field_count and enum-val_active as keys and values.
Fixture shop() {
    Fixture f;
    f.structures = {
        record("struct_item", "Item", {field("title", normal(ValueType::string)), field("count", normal(ValueType::integer))}),
        enumeration("struct_status", "Status", {"active", "blocked"}),
    };
    return f;
}

// Returns only the text, with an empty scope, so it suits values that refer to no variable;
// imports are checked separately. `type` is needed for enum ids, which are stored as plain
// strings.
std::string valueText(const Value& v, const TypeDetails* type = nullptr) {
    const auto f = shop();
    return ValueCode::code(v, f.layout(), {}, type).code;
}

// The input is in microseconds, and the generator splits it into units: 1500 becomes 1 millisecond
// and 500 microseconds. Callers write `LL` for long spans because 90 minutes is 5400000000, too
// much for a 32-bit int.
Value duration(std::int64_t micros) { return DurationValue{DurationData{micros, DurationUnit::microseconds}}; }

}  // namespace

// Each type is checked with its imports, as a type that is written without them would not compile.
TEST(TypeCode, TypeExpressionsAndTheirImports) {
    const auto f = shop();
    const auto l = f.layout();
    const TypeDetails item = normal(ValueType::type, true, "struct_item");
    // The `false` passed to `normal` or `listOf` makes that level nullable, so `List<String?>` and
    // `List<int>?` differ in which level got it. For a function type the last member does the
    // same, and a missing return type is written as `void`.
    const struct {
        TypeDetails type;
        std::string code;
        std::set<std::string> imports;
    } rows[] = {
        {listOf(normal(ValueType::string, false)), "List<String?>", {}},
        {listOf(normal(ValueType::integer), false), "List<int>?", {}},
        {normal(ValueType::double_, false), "double?", {}},
        {normal(ValueType::color), "Color", {"import 'dart:ui'"}},
        {normal(ValueType::dateTime), "DateTime", {}},
        {normal(ValueType::duration), "Duration", {}},
        {normal(ValueType::boolean), "bool", {}},
        {normal(ValueType::file), "File", {"import 'dart:io'"}},
        {normal(ValueType::enums, false, "struct_status"), "Status?", {"structures/status.dart"}},
        // The import of a data type named twice is listed once.
        {listOf(listOf(item), false), "List<List<Item>>?", {"structures/item.dart"}},
        {FunctionTypeDetails{{variable("name", normal(ValueType::string)), variable("count", normal(ValueType::integer, false))},
                             std::nullopt, true},
         "void Function(String name, int? count)", {}},
        {FunctionTypeDetails{{variable("item", item)}, Box<TypeDetails>(normal(ValueType::boolean)), false},
         "bool Function(Item item)?", {"structures/item.dart"}},
    };
    for (const auto& r : rows) {
        const auto code = TypeDetailsCode::code(r.type, l);
        EXPECT_EQ(code.code, r.code);
        EXPECT_EQ(code.imports, r.imports) << r.code;
    }
    // The JSON form of the same types.
    EXPECT_EQ(TypeDetailsCode::code(listOf(item, false), l, true).code, "List<Map<String, dynamic>>?");
    // JSON has no enum, date-time or duration, so these travel as a String, a String and an int.
    EXPECT_EQ(TypeDetailsCode::code(normal(ValueType::enums, true, "struct_status"), l, true).code, "String");
    EXPECT_EQ(TypeDetailsCode::code(normal(ValueType::dateTime), l, true).code, "String");
    EXPECT_EQ(TypeDetailsCode::code(normal(ValueType::duration), l, true).code, "int");
    // The two types refused here are the ones whose rows above need a `dart:` import.
    EXPECT_THROW(ValueTypeCode::basicCode(ValueType::color), CodegenError);
    EXPECT_THROW(ValueTypeCode::basicCode(ValueType::file), CodegenError);
    // A reference to an id that the layout does not hold must fail, not produce a type name.
    EXPECT_THROW(TypeDetailsCode::code(normal(ValueType::type, true, "struct_gone"), l), CodegenError);
}

// Three cases decide the shape: a nullable type that needs conversion gets a null check around it,
// a nullable scalar is passed on as it is, and a type that is not nullable uses `!`.
TEST(TypeCode, DecodingAResponse) {
    const auto f = shop();
    const auto l = f.layout();
    const TypeDetails item = normal(ValueType::type, true, "struct_item");
    const TypeDetails status = normal(ValueType::enums, true, "struct_status");
    // List items of type double go through `num`, since Dart decodes a JSON 3 as an int and a
    // direct cast to double would throw.
    const struct {
        TypeDetails type;
        std::string code;
    } rows[] = {
        {listOf(item, false),
         "_result.data != null ? (_result.data! as List<dynamic>).map((e) => Item.fromJson(e!)).toList() : null"},
        {normal(ValueType::string), "_result.data!"},
        {normal(ValueType::integer, false), "_result.data"},
        {normal(ValueType::dateTime), "DateTime.parse(_result.data!)"},
        {normal(ValueType::dateTime, false), "_result.data != null ? DateTime.parse(_result.data!) : null"},
        {normal(ValueType::duration), "Duration(microseconds: _result.data!)"},
        {normal(ValueType::type, false, "struct_item"), "_result.data != null ? Item.fromJson(_result.data!) : null"},
        {status, "Status.values.firstWhere((e) => e.name == _result.data!)"},
        // Items of a decoded list are dynamic: scalars are cast, and the enum
        // matcher's parameter does not hide the item it matches.
        {listOf(normal(ValueType::string)), "(_result.data! as List<dynamic>).map((e) => e as String).toList()"},
        {listOf(normal(ValueType::integer, false)), "(_result.data! as List<dynamic>).map((e) => e as int?).toList()"},
        {listOf(normal(ValueType::double_)),
         "(_result.data! as List<dynamic>).map((e) => (e as num).toDouble()).toList()"},
        {listOf(status), "(_result.data! as List<dynamic>).map((e) => Status.values.firstWhere((v) => v.name == e!)).toList()"},
        {listOf(listOf(normal(ValueType::boolean))),
         "(_result.data! as List<dynamic>).map((e) => (e! as List<dynamic>).map((e) => e as bool).toList()).toList()"},
    };
    // The last argument is Dart source that is pasted into the result, so it can appear twice,
    // once in the null check and once in the conversion.
    for (const auto& r : rows) EXPECT_EQ(TypeDetailsCode::decodedResponse(r.type, l, "_result.data"), r.code);
    // Colours, files, functions and unknown data types have no decoding, and the call must throw
    // for each.
    for (const auto& bad : {normal(ValueType::color), normal(ValueType::file), TypeDetails{FunctionTypeDetails{}},
                            normal(ValueType::type, true, "struct_gone")})
        EXPECT_THROW(TypeDetailsCode::decodedResponse(bad, l, "x"), CodegenError);
}

TEST(ValueCodeTest, ScalarLiterals) {
    // The expected texts are Dart source inside C++ literals, so every Dart backslash is doubled.
    // A line break switches the string to triple quotes. Durations leave out parts that are zero:
    // 93630 seconds give days 1, hours 2 and seconds 30, with no minutes. A negative duration
    // carries the sign on each part.
    const struct {
        Value value;
        std::string code;
    } rows[] = {
        {toValue("plain"), "'plain'"},
        {toValue("it's C:\\ $5"), "'it\\'s C:\\\\ \\$5'"},
        {toValue("two\nlines"), "'''two\nlines'''"},
        // A first line of blanks right after the opening quotes would be dropped.
        {toValue("  \nafter"), "'''  \\nafter'''"},
        {toValue("bell\x07\rcr"), "'bell\\u{7}\\rcr'"},
        {IntegerValue{-42}, "-42"},
        {DoubleValue{3.0}, "3"},
        {DoubleValue{0.25}, "0.25"},
        {DoubleValue{std::numeric_limits<double>::infinity()}, "double.infinity"},
        {DoubleValue{-std::numeric_limits<double>::infinity()}, "double.negativeInfinity"},
        {DoubleValue{1e300}, "1e+300"},
        {BooleanValue{true}, "true"},
        {duration(90LL * 60 * 1000000), "Duration(hours: 1, minutes: 30, )"},
        {duration(1500), "Duration(milliseconds: 1, microseconds: 500)"},
        {duration((86400LL + 7200 + 30) * 1000000), "Duration(days: 1, hours: 2, seconds: 30, )"},
        {duration(0), "Duration()"},
        {duration(-1500), "Duration(milliseconds: -1, microseconds: -500)"},
        {ColorValue{Color::fromArgb32(0xFFFF0000)}, "Color(0xFFFF0000)"},
        {ColorValue{std::nullopt}, "null"},
        {DateTimeValue{sprig::DateTime::parseIso8601("2024-05-01T10:00:00.000Z")},
         "DateTime.parse('2024-05-01T10:00:00.000Z')"},
    };
    for (const auto& r : rows) EXPECT_EQ(valueText(r.value), r.code);
    // A colour literal brings the import of its type.
    const auto f = shop();
    // The import is the whole statement without a semicolon, the same form as in the type table
    // above.
    EXPECT_EQ(ValueCode::code(ColorValue{Color::fromArgb32(0xFF00FF00)}, f.layout(), {}).imports,
              std::set<std::string>{"import 'dart:ui'"});
}

// The same stored string can be text or an enum id; only the declared type tells them apart, so
// the enum cases pass one.
TEST(ValueCodeTest, ListsEnumsAndRawJson) {
    const TypeDetails status = normal(ValueType::enums, true, "struct_status");
    const TypeDetails statuses = listOf(status);
    // An item without a value keeps its place as `null`, so the positions of the others do not
    // move.
    EXPECT_EQ(valueText(ListValue{{IntegerValue{1}, std::nullopt, IntegerValue{3}}}), "[1, null, 3]");
    // An enum value is written as the enum's constant, not as the stored id.
    EXPECT_EQ(valueText(toValue("enum-val_blocked"), &status), "Status.blocked");
    // The list's type is passed, and the item type is taken from it for each entry.
    EXPECT_EQ(valueText(ListValue{{toValue("enum-val_active")}}, &statuses), "[Status.active]");
    // A list of units gives the same text as a list of values, an empty unit included.
    EXPECT_EQ(valueText(UnitListValue{{Unit::ofValue(toValue("enum-val_active")), Unit::ofValue(std::nullopt)}}, &statuses),
              "[Status.active, null]");
    // An id that no longer matches a value of the enum has no constant to stand for, so it throws.
    EXPECT_THROW(valueText(toValue("enum-val_gone"), &status), CodegenError);
    // A raw JSON value becomes a valid map literal with quoted, escaped keys.
    auto json = sprig::Json::parse(R"({"it's": "a'b", "n": 2, "d": 2.5, "list": [true, null], "o": {}})");
    // No type is passed: the literal follows the JSON itself, so 2 and 2.5 stay distinct, nested
    // lists and objects are kept, and the keys stay in their written order.
    EXPECT_EQ(valueText(JsonValue{json}), "{'it\\'s': 'a\\'b', 'n': 2, 'd': 2.5, 'list': [true, null], 'o': {}}");
}

// Instances are written as constructor calls in the order of the record's fields, whatever entries
// the value holds.
TEST(ValueCodeTest, DataTypeInstances) {
    auto f = shop();
    f.structures.push_back(record("struct_order", "Order",
                                  {field("item", normal(ValueType::type, true, "struct_item")),
                                   field("note", normal(ValueType::string, false), toValue("none")),
                                   field("state", normal(ValueType::enums, true, "struct_status")),
                                   field("total", normal(ValueType::double_, false))}));
    const auto l = f.layout();
    const TypeDetails order = normal(ValueType::type, true, "struct_order");
    // Keys are field ids, not names. `field_count` is present but empty and is written as `null`,
    // which is not the same case as a missing entry.
    FieldMap<std::optional<Value>> itemEntries{{{"field_title", toValue("Pen")}, {"field_count", std::nullopt}}};
    FieldMap<std::optional<Value>> entries{{{"field_item", Value{ValueJsonValue{itemEntries}}},
                                            {"field_state", toValue("enum-val_active")}}};
    // `note` and `total` are left out of the entries on purpose. The inner Item ends with its own
    // line break, which is why the comma after it stands on a line alone.
    const auto code = ValueCode::code(ValueJsonValue{entries}, l, {}, &order);
    // A missing entry takes the field's default, or null without one.
    EXPECT_EQ(code.code,
              "Order(\nitem: Item(\ntitle: 'Pen',\ncount: null,\n)\n,\nnote: 'none',\nstate: Status.active,\n"
              "total: null,\n)\n");
    // The imports of nested instances and of enum values are merged into those of the outer one.
    EXPECT_EQ(code.imports, (std::set<std::string>{"structures/order.dart", "structures/item.dart",
                                                   "structures/status.dart"}));

    // An instance whose fields are units takes the same shape as one whose fields are plain
    // values.
    FieldMap<Unit> units{{{"field_title", Unit::ofValue(toValue("Cup"))}, {"field_count", Unit::ofValue(IntegerValue{2})}}};
    const TypeDetails item = normal(ValueType::type, true, "struct_item");
    EXPECT_EQ(ValueCode::code(UnitJsonValue{units}, l, {}, &item).code, "Item(\ntitle: 'Cup',\ncount: 2,\n)\n");

    // The value holds only entries, so without a type there is no class name to write.
    EXPECT_THROW(ValueCode::code(ValueJsonValue{}, l, {}, nullptr), CodegenError);
    const TypeDetails status = normal(ValueType::type, true, "struct_status");
    EXPECT_THROW(ValueCode::code(ValueJsonValue{}, l, {}, &status), CodegenError);  // an enum is no record
}

// Node has a field `next` whose default is an empty Node. Writing that default again finds `next`
// missing, takes the default again, and so on without end.
TEST(ValueCodeTest, ADefaultThatHoldsItsOwnTypeFailsInsteadOfRecursingForever) {
    Fixture f;
    const TypeDetails node = normal(ValueType::type, false, "struct_node");
    f.structures = {record("struct_node", "Node", {field("next", node, Value{ValueJsonValue{}}, true)})};
    EXPECT_THROW(ValueCode::code(ValueJsonValue{}, f.layout(), {}, &node), CodegenError);
    // The constant check walks the same defaults, so it too must stop at the repeated type.
    // Nothing in the cycle is other than constant, so the answer is true.
    EXPECT_TRUE(ValueCode::isConstant(ValueJsonValue{}, f.layout(), &node));
}

// Decides which values can be written in a constant place, such as the default of a constructor
// parameter.
TEST(ValueCodeTest, ConstantValues) {
    auto f = shop();
    // The only field has a date-time default, so an Event with no entries depends on that default
    // alone.
    f.structures.push_back(record("struct_event", "Event",
                                  {field("at", normal(ValueType::dateTime), DateTimeValue{sprig::DateTime{}})}));
    const auto l = f.layout();
    const TypeDetails event = normal(ValueType::type, true, "struct_event");
    EXPECT_TRUE(ValueCode::isConstant(duration(5), l));
    EXPECT_TRUE(ValueCode::isConstant(ListValue{{IntegerValue{1}}}, l));
    // A date-time is written as a call of DateTime.parse, which Dart cannot evaluate as a
    // constant. One such item makes the whole list not constant.
    EXPECT_FALSE(ValueCode::isConstant(DateTimeValue{}, l));
    EXPECT_FALSE(ValueCode::isConstant(ListValue{{DateTimeValue{}}}, l));
    // An instance is as constant as its fields, defaults of missing ones included.
    EXPECT_FALSE(ValueCode::isConstant(ValueJsonValue{}, l, &event));
}

// A unit holds a value or names something in scope. Values take the same route as in the tests
// above; references are looked up by id.
TEST(UnitCodeTest, UnitsAndScopeReferences) {
    const auto f = shop();
    const auto l = f.layout();
    const TypeDetails status = normal(ValueType::enums, true, "struct_status");
    // The declared type has to pass through the unit to its value, or the enum id would be written
    // as a string.
    EXPECT_EQ(UnitCode::code(Unit::ofValue(toValue("enum-val_active")), l, {}, &status).code, "Status.active");
    EXPECT_EQ(UnitCode::code(Unit::ofValue(std::nullopt), l, {}).code, "null");
    // Bound variables are written only when the scope holds them.
    EXPECT_THROW(UnitCode::code(Unit::ofVariable("var_x"), l, {}), CodegenError);
    FunctionUnit fn("f", std::nullopt, Node{}, std::nullopt);
    EXPECT_THROW(UnitCode::code(Unit{fn, std::nullopt}, l, {}), CodegenError);

    // One entry of each kind of variable data, with ids that end in distinct letters and digits.
    // Written names are the camelCase form of the name plus the last three characters of the id,
    // so "Primary Blue" with color_zzk2m becomes primaryBluek2m.
    const Scope scope{
        VarData::variable(StateVariable{"var_abcx7q", "count", std::nullopt, normal(ValueType::integer), toUnit(1)}),
        VarData::color(ColorStyle{"color_zzk2m", "Primary Blue", std::nullopt, {}, {}}),
        VarData::parameter(variable("title", normal(ValueType::string))),
        VarData::element(Variable{"var_q12", "Item Value", std::nullopt, normal(ValueType::string), std::nullopt}),
        VarData::animation(Action{"act_9fz", "fade in", AnimationValueType::double_, {}}, "elem_ab7"),
    };
    auto ref = [&](const std::string& id) { return UnitCode::code(Unit::ofVariable(id), l, scope); };
    // State and element variables are read through `.value`, while a parameter is written by its
    // bare name without a suffix.
    EXPECT_EQ(ref("var_abcx7q").code, "countx7q.value");
    // A colour is reached through the styles class and a context, so it is the reference here that
    // is checked with an import.
    EXPECT_EQ(ref("color_zzk2m"), (GeneratedCode{"ShopAppStyles.colors(context).primaryBluek2m", {"styles.dart"}}));
    EXPECT_EQ(ref("var_title").code, "title");
    EXPECT_EQ(ref("var_q12").code, "itemValueq12.value");
    // Two ids take part: ab7 from the element names the animation holder, and 9fz from the action
    // names the entry inside it.
    EXPECT_EQ(ref("act_9fz").code, "animab7.get(fadeIn9fz)");
    // A list of units reaches scope entries through each unit.
    EXPECT_EQ(ValueCode::code(UnitListValue{{Unit::ofVariable("var_title"), toUnit("x")}}, l, scope).code,
              "[title, 'x']");
}

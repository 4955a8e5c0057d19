/*
 * Exercises units, which hold a literal value, a binding to a variable or a function with its
 * node. JSON goes in through the converters, the resulting unit is compared, retyped or queried,
 * and writing it back lets the text be compared too. The declared kind travels beside the content:
 * the general converter leaves it unset, the typed converters and retyping functions set it, and
 * equality counts it. Copies share their content, so the last tests check that replacing or
 * destroying one unit leaves the others as they were.
 */
#include "keystone/actions/node.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/values/unit.hpp"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

using namespace keystone;
using sprig::Json;

// The fourth member stays empty, so the node has no child and its clipboard value is the one place
// where a nested unit can sit.
Node clipboardStep(std::string id, Unit value) {
    return Node{std::move(id), "Copy", NodeType::clipboard, std::nullopt, NodeProperties{ClipboardNode{std::move(value)}}};
}

// The preview ends up as the function's uiValue, which is what the typed getters return for such a
// unit. The declared kind is left unset, and the default node only matters to tests that look
// inside it.
Unit functionUnit(std::optional<Value> preview, Node node = clipboardStep("node_1", toUnit("x"))) {
    return Unit{FunctionUnit("fn", std::nullopt, std::move(node), std::move(preview)), std::nullopt};
}

// The cases cover each form both empty and filled: a literal with and without a value, a variable
// with and without a method path, a function with and without description and preview.
TEST(Unit, JsonRoundTripsEveryCase) {
    const char* cases[] = {
        R"({"runtimeType":"value","value":null})",
        R"({"runtimeType":"value","value":{"value":"hi","runtimeType":"string"}})",
        R"({"runtimeType":"variable","variableId":"var_1","paths":[]})",
        R"({"runtimeType":"variable","variableId":"var_1","paths":[{"pathId":"method_string-trim","values":[{"id":"p","value":{"runtimeType":"variable","variableId":"var_2","paths":[]}}]}]})",
        R"({"runtimeType":"function","name":"f","description":null,"node":{"id":"n","name":"Copy","type":"clipboard","child":null,"properties":{"properties":{"value":{"runtimeType":"value","value":null}},"runtimeType":"clipboard"}},"uiValue":null})",
        R"({"runtimeType":"function","name":"f","description":"d","node":{"id":"n","name":"Copy","type":"clipboard","child":null,"properties":{"properties":{"value":{"runtimeType":"value","value":null}},"runtimeType":"clipboard"}},"uiValue":{"value":"#FF000000","runtimeType":"color"}})",
    };
    for (const char* c : cases) {
        Json in = Json::parse(c);
        Unit u = UnitConverter::fromJson(in);
        // Comparing the dumped text is stricter than comparing units: it also fixes the key order
        // and the explicit nulls for description, child and uiValue.
        EXPECT_EQ(UnitConverter::toJson(u).dump(), in.dump());
        EXPECT_EQ(UnitConverter::fromJson(UnitConverter::toJson(u)), u);
    }
}

// A missing or null "paths" reads as an empty list and is written back as []. A literal without
// "value" is a unit that holds nothing.
TEST(Unit, AbsentKeysReadAsNothing) {
    Unit var = UnitConverter::fromJson(Json::parse(R"({"runtimeType":"variable","variableId":"v"})"));
    EXPECT_EQ(UnitConverter::toJson(var).dump(), R"({"runtimeType":"variable","variableId":"v","paths":[]})");
    EXPECT_EQ(UnitConverter::fromJson(Json::parse(R"({"runtimeType":"variable","variableId":"v","paths":null})")), var);
    Unit empty = UnitConverter::fromJson(Json::parse(R"({"runtimeType":"value"})"));
    EXPECT_TRUE(empty.isNull());
    // Only a literal can be null. A variable is not null before it is resolved, nor is a function
    // that lacks a preview.
    EXPECT_FALSE(var.isNull());
    EXPECT_FALSE(functionUnit(std::nullopt).isNull());
}

// The general converter accepts any kind of literal. A typed one compares the literal's kind with
// its own, throws FormatError on a mismatch and otherwise records the kind on the unit.
TEST(Unit, TypedConvertersCheckFixedValuesOnly) {
    Json integer = Json::parse(R"({"runtimeType":"value","value":{"value":3,"runtimeType":"integer"}})");
    EXPECT_NO_THROW(UnitConverter::fromJson(integer));
    EXPECT_EQ(IntegerUnitConverter::fromJson(integer).kind, ValueKind::integer);
    EXPECT_THROW(StringUnitConverter::fromJson(integer), sprig::FormatError);
    // A function's preview value is not tested against the kind.
    Json fn = UnitConverter::toJson(functionUnit(ColorValue{Color{}}));
    // The preview here is a colour read as a string unit, which passes because only literals are
    // compared with the requested kind.
    EXPECT_NO_THROW(StringUnitConverter::fromJson(fn));
}

TEST(Unit, ReadFailures) {
    // An unknown, missing or non-text discriminator is the union error, naming where it is.
    const std::pair<const char*, const char*> unions[] = {
        {R"({"runtimeType":"Value","value":null})", R"(Invalid union type "Value"!)"},
        {R"({"runtimeType":"x"})", R"(Invalid union type "x"!)"},
        {R"({"value":null})", R"(Invalid union type "null"!)"},
        {R"({"runtimeType":3})", R"(Invalid union type "3"!)"},
    };
    // The discriminator is matched by exact case, so "Value" fails where "value" would pass. A
    // missing one is reported as "null" and the number 3 as "3".
    for (const auto& [text, message] : unions) {
        try {
            UnitConverter::fromJson(Json::parse(text));
            // Without this line a read that wrongly succeeds would leave the loop body without any
            // check having run.
            ADD_FAILURE() << "read " << text;
        } catch (const sprig::FormatError& e) {
            EXPECT_STREQ(e.what(), message) << text;
            EXPECT_EQ(e.key, "runtimeType") << text;
            EXPECT_EQ(e.className, "Unit") << text;
        }
    }
    // These inputs have a known discriminator and fail further in. Leaving out "paths" is allowed,
    // but a path entry without "values" is not, and neither is a function without its node.
    const char* bad[] = {
        R"({"runtimeType":"variable"})",
        R"({"runtimeType":"variable","variableId":1})",
        R"({"runtimeType":"variable","variableId":"v","paths":[1]})",
        R"({"runtimeType":"variable","variableId":"v","paths":[{"pathId":"m"}]})",
        R"({"runtimeType":"function","name":"f"})",
        R"({"runtimeType":"function","name":"f","node":"n"})",
        R"({"runtimeType":"value","value":{"value":1,"runtimeType":"nope"}})",
    };
    for (const char* b : bad) EXPECT_THROW(UnitConverter::fromJson(Json::parse(b)), sprig::FormatError) << b;
}

// Units a and b differ in nothing but the declared kind, which is enough to make them unequal.
TEST(Unit, DeclaredKindTakesPartInEquality) {
    Unit a = Unit::ofVariable("v", {}, ValueKind::string);
    Unit b = Unit::ofVariable("v", {}, ValueKind::double_);
    EXPECT_NE(a, b);
    EXPECT_EQ(a, Unit::ofVariable("v", {}, ValueKind::string));
    // Retyping a variable changes only the declared kind, so going to double and back to string
    // restores an equal unit.
    EXPECT_EQ(toStringUnit(toDoubleUnit(a)), a);
    Unit anyDouble = Unit::ofValue(DoubleValue{2.5});
    Unit typed = toDoubleUnit(anyDouble);
    EXPECT_EQ(typed.kind, ValueKind::double_);
    EXPECT_NE(typed, anyDouble);
    // There is no numeric widening: an integer literal 2 is refused as a double instead of
    // becoming 2.0.
    EXPECT_THROW(toDoubleUnit(Unit::ofValue(IntegerValue{2})), TypeMismatchError);
    // A literal that holds nothing has no kind to conflict with, so it can be retyped.
    EXPECT_TRUE(toStringUnit(Unit::ofValue(std::nullopt)).isNull());
    Unit fn = functionUnit(toValue("p"));
    // The preview is the text "p", yet the function can be declared as a colour and keeps that
    // preview unchanged.
    EXPECT_EQ(toColorUnit(fn).functionUnit()->uiValue, fn.functionUnit()->uiValue);
}

TEST(Unit, PlainListsAndFieldMapsRetypeToTheirUnitForm) {
    // Each item becomes a literal unit; an absent item one that holds nothing.
    const Unit list = Unit::ofValue(ListValue{{toValue("a"), std::nullopt, IntegerValue{2}}}, ValueKind::list);
    // Changing the label alone would not do here, since a plain list holds optional values and a
    // unit list holds units; the content itself is rebuilt.
    const Unit units = toUnitListUnit(list);
    EXPECT_EQ(units.kind, ValueKind::unitList);
    // The new inner units carry no declared kind, even though the outer one does. As equality
    // counts the kind, this comparison would fail if the items were typed.
    EXPECT_EQ(units.valueUnit()->value,
              Value(UnitListValue{{Unit::ofValue(toValue("a")), Unit::ofValue(std::nullopt), Unit::ofValue(IntegerValue{2})}}));
    // The result reads back from its JSON as it is.
    EXPECT_EQ(UnitListUnitConverter::fromJson(UnitListUnitConverter::toJson(units)), units);

    FieldMap<std::optional<Value>> fields;
    // field_b is put before field_a on purpose: the index checks below would fail if the
    // conversion sorted the fields.
    fields.entries = {{"field_b", BooleanValue{true}}, {"field_a", std::nullopt}};
    const Unit map = toUnitJsonUnit(Unit::ofValue(ValueJsonValue{fields}));
    EXPECT_EQ(map.kind, ValueKind::unitJson);
    const auto& entries = map.valueUnit()->value->unitJson().entries;
    // Stops the test here on a wrong size, because the next lines index into the entries.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0], (std::pair<std::string, Unit>{"field_b", Unit::ofValue(BooleanValue{true})}));
    EXPECT_EQ(entries[1], (std::pair<std::string, Unit>{"field_a", Unit::ofValue(std::nullopt)}));

    // Nothing else converts between kinds.
    EXPECT_THROW(toUnitListUnit(Unit::ofValue(toValue("a"))), TypeMismatchError);
    // An empty list is still a list, so it does not pass as an empty field map.
    EXPECT_THROW(toUnitJsonUnit(Unit::ofValue(ListValue{})), TypeMismatchError);
    // The conversion runs one way only: even an empty unit list cannot go back to a plain list.
    EXPECT_THROW(retype(Unit::ofValue(UnitListValue{}), ValueKind::list), TypeMismatchError);
}

// An empty layout and scope suffice, as neither literals nor function previews need a variable to
// be looked up.
TEST(Unit, AccessorsOnFixedAndFunctionUnits) {
    Layout layout;
    Scope scope;
    EXPECT_EQ(toUnit("Hi").getString(layout, scope), "Hi");
    EXPECT_EQ(functionUnit(toValue("Hi")).getString(layout, scope), "Hi");
    // A function without a preview yields nothing instead of throwing, while a literal of the
    // wrong kind, as in the next check, throws.
    EXPECT_EQ(functionUnit(std::nullopt).getString(layout, scope), std::nullopt);
    EXPECT_THROW(toUnit(2).getDouble(layout, scope), TypeMismatchError);
    EXPECT_EQ(toUnit(std::optional<Color>()).getColor(layout, scope, Brightness::light), std::nullopt);
    // The literal is present but its colour is not. The getter gives the same empty result as for
    // a unit that holds no value at all.
    EXPECT_EQ(Unit::ofValue(ColorValue{}).getColor(layout, scope, Brightness::dark), std::nullopt);
    // The items come back as the units they were, with their differing kinds, not resolved to
    // plain values.
    std::vector<Unit> items{toUnit("a"), toUnit(1), toUnit(true)};
    EXPECT_EQ(toUnit(items).getList(layout, scope), items);
    EXPECT_TRUE(toUnit(std::optional<std::string>()).isNull());
}

// Collecting ids descends into the arguments of a method path and into a function's node. The
// path's own id, here method_string-trim, names a method and is left out, as are the node id and
// the function name.
TEST(Unit, UsagesOfBindingsDropMethodIds) {
    Layout layout;
    Unit bound = Unit::ofVariable(
        "var_1", {VariablePath{"method_string-trim", {VariableValue{"p", Unit::ofVariable("var_2")}}}});
    EXPECT_EQ(bound.usages(layout), (IdSet{"var_1", "var_2"}));
    EXPECT_EQ(toUnit("x").usages(layout), IdSet{});
    Node step = clipboardStep("n", Unit::ofVariable("var_3"));
    EXPECT_EQ(functionUnit(std::nullopt, step).usages(layout), IdSet{"var_3"});
}

TEST(Unit, UnitsInsideValuesStopAtDepth200) {
    // Each wrapping adds a unit and its unit-list value: 2 * wraps + 1 levels.
    auto nested = [](int wraps) {
        Json u = Json::parse(R"({"runtimeType":"value","value":null})");
        // Builds from the inside out: each pass puts the previous unit into a one-item unit list
        // held by a new literal.
        for (int i = 0; i < wraps; ++i)
            u = Json{{"runtimeType", "value"}, {"value", Json{{"values", Json::array({u})}, {"runtimeType", "unitList"}}}};
        return u;
    };
    Json deepest = nested(99);  // 199 levels
    EXPECT_EQ(UnitConverter::toJson(UnitConverter::fromJson(deepest)), deepest);
    // Each wrap adds two levels, so the depths tested are odd: 99 wraps give 199, which reads, and
    // 100 give 201, which does not. Depth 200 itself is not reached here.
    EXPECT_THROW(UnitConverter::fromJson(nested(100)), sprig::FormatError);  // 201 levels
    // The same limit holds when the nesting runs through function units and their chains.
    Json chain = nested(0);
    // This nests 101 units counting the innermost. Units alone would stay below 200, so the
    // refusal shows that the steps between them count towards the depth as well.
    for (int i = 0; i < 100; ++i)
        chain = Json{{"runtimeType", "function"}, {"name", "f"}, {"description", nullptr},
                     {"node", {{"id", "n"}, {"name", "n"}, {"type", "clipboard"}, {"child", nullptr},
                               {"properties", {{"properties", {{"value", chain}}}, {"runtimeType", "clipboard"}}}}},
                     {"uiValue", nullptr}};
    EXPECT_THROW(UnitConverter::fromJson(chain), sprig::FormatError);
}

// Units share their content between copies, and the common literals between
// every record that reads them: what is read and written stays the same text,
// and the declared kind stays each unit's own.
TEST(Unit, SharedContentKeepsTextAndKind) {
    const char* literals[] = {
        R"({"runtimeType":"value","value":{"value":"0.0","runtimeType":"double"}})",
        R"({"runtimeType":"value","value":{"value":"-0.0","runtimeType":"double"}})",
        R"({"runtimeType":"value","value":{"value":"1.0","runtimeType":"double"}})",
        R"({"runtimeType":"value","value":{"value":"1.5","runtimeType":"double"}})",
        R"({"runtimeType":"value","value":{"value":0,"runtimeType":"integer"}})",
        R"({"runtimeType":"value","value":{"value":1,"runtimeType":"integer"}})",
        R"({"runtimeType":"value","value":{"value":2,"runtimeType":"integer"}})",
        R"({"runtimeType":"value","value":{"value":false,"runtimeType":"boolean"}})",
        R"({"runtimeType":"value","value":{"value":true,"runtimeType":"boolean"}})",
    };
    for (const char* c : literals) {
        const Json in = Json::parse(c);
        const Unit any = UnitConverter::fromJson(in);
        const Unit again = UnitConverter::fromJson(in);
        EXPECT_EQ(UnitConverter::toJson(any).dump(), in.dump()) << c;
        EXPECT_EQ(any, again) << c;
        const ValueKind kind = any.valueUnit()->value->kind();
        // Reads the same record with a declared kind. The unit differs from the untyped one, yet
        // its JSON is identical because the kind is not written out.
        const Unit typed = unitFromJson(in, kind);
        EXPECT_EQ(typed.kind, kind) << c;
        EXPECT_FALSE(any.kind) << c;
        EXPECT_NE(typed, any) << c;
        EXPECT_EQ(UnitConverter::toJson(typed).dump(), in.dump()) << c;
    }
    // Zero and negative zero are equal values (as doubles compare), but the
    // shared zero never stands in for a negative one: each writes its own text.
    EXPECT_EQ(toUnit(0.0), toUnit(-0.0));
    // Equality cannot tell 0.0 from -0.0, so only the written text reveals whether one was swapped
    // for the other.
    EXPECT_NE(UnitConverter::toJson(toUnit(0.0)).dump(), UnitConverter::toJson(toUnit(-0.0)).dump());
    EXPECT_NE(toUnit(0.0), toUnit(1.0));
    // A filled optional gives the same unit as the plain number, declared kind included.
    EXPECT_EQ(toUnit(0.0), toUnit(std::optional<double>(0.0)));

    // A copy outlives the unit it was made from and compares equal to it;
    // replacing one leaves the other as it was.
    std::optional<Unit> first = Unit::ofVariable("var_1", {}, ValueKind::string);
    Unit copy = *first;
    Unit second = copy;
    // Destroys the unit that first held the content while two copies still refer to it.
    first.reset();
    EXPECT_EQ(copy, Unit::ofVariable("var_1", {}, ValueKind::string));
    // Assignment must give second new content of its own. Writing into the shared content would
    // turn copy into "other" as well.
    second = toUnit("other");
    EXPECT_EQ(copy.variableUnit()->variableId, "var_1");
    EXPECT_EQ(second.valueUnit()->value, toValue("other"));
    EXPECT_TRUE(Unit().isNull());
    // An empty optional still declares its kind, so the result is a double unit without a value,
    // not the same as a default unit.
    EXPECT_EQ(Unit(ValueUnit{}, ValueKind::double_), toUnit(std::optional<double>()));
}

// A number met again shares the block of the last unit made with it, bit for
// bit: an integer and a double of the same value, or a negative zero and a
// positive one, stay apart. Units outlive the slots that pointed at them and
// the thread that made them.
TEST(Unit, RepeatedNumbersShareTheirContent) {
    const Json eight = Json::parse(R"({"runtimeType":"value","value":{"value":"8.0","runtimeType":"double"}})");
    const struct {
        // Both units of a case stay alive until the comparison, so equal addresses mean shared
        // content and not memory that was freed and used again.
        Unit a, b;
        bool shared;
    } cases[] = {
        {toUnit(8.0), toUnit(8.0), true},
        {toUnit(8.0), unitFromJson(eight, ValueKind::double_), true},
        {toUnit(std::int64_t{14}), toUnit(std::int64_t{14}), true},
        {toUnit(-0.0), toUnit(-0.0), true},
        {toUnit(0.0), toUnit(-0.0), false},
        {toUnit(std::int64_t{8}), toUnit(8.0), false},
        {toUnit(8.0), toUnit(8.5), false},
        {toUnit("8"), toUnit("8"), false},
    };
    // Compares addresses, not values. The two "8" texts are equal but kept apart, since sharing on
    // repetition applies to numbers.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(&cases[i].a.content() == &cases[i].b.content(), cases[i].shared) << "case " << i;

    std::vector<Unit> many;
    // Odd indices hold doubles and even ones integers: index 3 is 0.75 and index 4 is the integer
    // 4. So many different numbers push earlier ones out of the slots while their units live on.
    for (int i = 0; i < 1000; ++i) many.push_back(i % 2 ? toUnit(i * 0.25) : toUnit(std::int64_t{i}));
    // Joined at once, so the vector is never used by two threads together, and the thread is gone
    // before its units are read below.
    std::thread([&] {
        for (int i = 0; i < 1000; ++i) many.push_back(toUnit(i * 0.25));
    }).join();
    for (int i = 0; i < 1000; ++i) {
        EXPECT_EQ(many[std::size_t(i)], i % 2 ? toUnit(i * 0.25) : toUnit(std::int64_t{i}));
        EXPECT_EQ(many[std::size_t(1000 + i)], toUnit(i * 0.25));
    }
    // Entry 1032 was made on the other thread from 32 * 0.25, which is 8.0, so it must write the
    // same text as one made here.
    EXPECT_EQ(UnitConverter::toJson(many[1000 + 32]).dump(), UnitConverter::toJson(toUnit(8.0)).dump());
}

}  // namespace

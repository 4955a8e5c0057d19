/*
 * Checks how type descriptions are read, written, named and given default values, and how the
 * records that carry them behave. Types nest: a list holds an item type and a function holds
 * parameter and return types, so names, usages and JSON are worked out through the nesting.
 * Enumerations and records are stored as ids and looked up in a list of structures, with a
 * fallback when the id is unknown. Malformed JSON is expected to throw FormatError.
 */
#include "keystone/structure/structure.hpp"
#include "keystone/values/asset.hpp"
#include "keystone/values/page_or_component.hpp"
#include "keystone/values/type_details.hpp"
#include "keystone/values/var_data.hpp"

#include <gtest/gtest.h>

namespace {

using namespace keystone;
using sprig::Json;

TypeDetails plainType(ValueType t, bool required = true, std::optional<std::string> sid = std::nullopt) {
    return NormalTypeDetails{t, required, std::move(sid)};
}

Structure structure(std::string id, std::string name, StructureType type, StructureProperties properties) {
    Structure s = Structure::empty(type, "layout_1");
    s.id = std::move(id);
    s.name = std::move(name);
    s.properties = std::move(properties);
    return s;
}

// Holds one record and one enumeration. Tests use ids that are not in this list, such as str_gone,
// to reach the fallbacks. The order of the enumeration values matters, since the first one is the
// default.
const std::vector<Structure> kStructures = {
    structure("str_address", "Address", StructureType::type, TypeProperties{}),
    structure("str_color", "Shade", StructureType::enums,
              EnumProperties{{EnumValue{"ev_red", "Red", std::nullopt}, EnumValue{"ev_blue", "Blue", std::nullopt}}}),
};

TEST(TypeDetails, JsonRoundTripsEveryKind) {
    const char* cases[] = {
        R"({"type":"color","isRequired":true,"structureId":null,"runtimeType":"normal"})",
        R"({"type":{"type":"string","isRequired":false,"structureId":null,"runtimeType":"normal"},"isRequired":true,"runtimeType":"list"})",
        R"({"parameters":[{"id":"var_1","name":"title","description":null,"type":{"type":"string","isRequired":true,"structureId":null,"runtimeType":"normal"},"value":null}],"returnType":null,"isRequired":false,"runtimeType":"function"})",
        R"({"parameters":[],"returnType":{"type":"enums","isRequired":true,"structureId":"str_color","runtimeType":"normal"},"isRequired":true,"runtimeType":"function"})",
    };
    for (const char* c : cases) {
        Json in = Json::parse(c);
        TypeDetails t = TypeDetails::fromJson(in);
        // Comparing the dumped text also fixes the order of the keys and the writing of absent
        // values as null, which the comparison of types below would not notice.
        EXPECT_EQ(t.toJson().dump(), in.dump());
        EXPECT_EQ(TypeDetails::fromJson(t.toJson()), t);
    }
    EXPECT_EQ(TypeDetails::empty(ValueType::color).toJson().dump(),
              R"({"type":"color","isRequired":true,"structureId":null,"runtimeType":"normal"})");
}

TEST(TypeDetails, ReadFailures) {
    // These lack a required key or hold an unknown word. The discriminator is matched by exact
    // case, so "Normal" fails where "normal" would be read.
    const char* bad[] = {
        R"({"type":"string","structureId":null,"runtimeType":"normal"})",
        R"({"type":"text","isRequired":true,"runtimeType":"normal"})",
        R"({"type":"string","isRequired":true,"runtimeType":"Normal"})",
        R"({"type":"string","isRequired":true})",
        R"({"isRequired":true,"runtimeType":"list"})",
        R"({"returnType":null,"isRequired":true,"runtimeType":"function"})",
    };
    for (const char* b : bad) EXPECT_THROW(TypeDetails::fromJson(Json::parse(b)), sprig::FormatError) << b;
    // A kind read on its own takes a missing discriminator.
    EXPECT_EQ(normalTypeDetailsFromJson(Json::parse(R"({"type":"string","isRequired":true})")).type, ValueType::string);
}

TEST(TypeDetails, NestedListsStopAtDepth200) {
    // A normal type inside `lists` list types is lists + 1 levels deep.
    auto nested = [](int lists) {
        Json t = TypeDetails::empty(ValueType::string).toJson();
        for (int i = 0; i < lists; ++i) t = Json{{"type", t}, {"isRequired", true}, {"runtimeType", "list"}};
        return t;
    };
    Json deepest = nested(199);
    EXPECT_EQ(TypeDetails::fromJson(deepest).toJson(), deepest);
    // The value type is found by going through all 199 lists to the innermost type.
    EXPECT_EQ(TypeDetails::fromJson(deepest).valueType(), ValueType::string);
    // The exception is caught by hand because its message is checked too, which EXPECT_THROW
    // cannot do.
    try {
        TypeDetails::fromJson(nested(200));
        ADD_FAILURE() << "201 levels read";
    } catch (const sprig::FormatError& e) {
        EXPECT_STREQ(e.what(), "Document nested deeper than 200 levels");
    }
}

TEST(TypeDetails, NamesKeysAndTypesOfNestedLists) {
    TypeDetails listOfEnums = TypeDetails::listOf(plainType(ValueType::enums, true, "str_color"));
    // The key of a list is "list" whatever it holds. A type with a structure id answers with that
    // id, and the plain type below with its type name.
    EXPECT_EQ(listOfEnums.selected(), "list");
    EXPECT_EQ(plainType(ValueType::enums, true, "str_color").selected(), "str_color");
    EXPECT_EQ(plainType(ValueType::dateTime, false).selected(), "dateTime");
    TypeDetails nested = TypeDetails::listOf(TypeDetails::listOf(plainType(ValueType::boolean)));
    EXPECT_EQ(nested.valueType(), ValueType::boolean);
    EXPECT_EQ(nested.typeStructureId(), std::nullopt);

    // The place of the question mark tells what is optional: after the bracket it is the list,
    // inside the brackets it is the item.
    EXPECT_EQ(TypeDetails::listOf(plainType(ValueType::integer), false).typeName(kStructures), "List<Integer>?");
    EXPECT_EQ(TypeDetails::listOf(plainType(ValueType::integer, false)).typeName(kStructures), "List<Integer?>");
    EXPECT_EQ(plainType(ValueType::type, false, "str_address").typeName(kStructures), "Address?");
    // An unknown structure is named "Unknown" and still keeps its question mark.
    EXPECT_EQ(plainType(ValueType::type, false, "str_gone").typeName(kStructures), "Unknown?");
    EXPECT_EQ(plainType(ValueType::dateTime).typeName(kStructures), "DateTime");
    FunctionTypeDetails fn{{Variable{"var_t", "title", std::nullopt, plainType(ValueType::string), std::nullopt}},
                           std::nullopt, false};
    // An absent return type is written as void, and the mark for an optional function comes after
    // the parameter list.
    EXPECT_EQ(TypeDetails(fn).typeName(kStructures), "void Function(String title)?");
}

TEST(TypeDetails, DefaultValues) {
    EXPECT_EQ(plainType(ValueType::double_).value(kStructures), Value(DoubleValue{0.0}));
    // Being optional does not change the default: the value is false and not none.
    EXPECT_EQ(plainType(ValueType::boolean, false).value(kStructures), Value(BooleanValue{false}));
    EXPECT_EQ(plainType(ValueType::color).value(kStructures), Value(ColorValue{Color::fromArgb32(0xFF000000)}));
    EXPECT_EQ(plainType(ValueType::duration).value(kStructures),
              Value(DurationValue{DurationData{0, DurationUnit::microseconds}}));
    // The default of an enumeration is the id of its first value, not its name. With an unknown
    // structure it is an empty text.
    EXPECT_EQ(plainType(ValueType::enums, true, "str_color").value(kStructures), toValue("ev_red"));
    EXPECT_EQ(plainType(ValueType::enums, true, "str_gone").value(kStructures), toValue(""));
    EXPECT_EQ(plainType(ValueType::type, true, "str_address").value(kStructures), Value(ValueJsonValue{}));
    EXPECT_EQ(TypeDetails::listOf(plainType(ValueType::string)).value(kStructures), Value(ListValue{}));
    // No fixed moment is expected for a date, so just the kind of the default is checked.
    EXPECT_TRUE(plainType(ValueType::dateTime).value(kStructures).is<DateTimeValue>());
    // A raw JSON value replaces the default: a number is taken as microseconds for a duration, and
    // an ISO text is parsed for a date.
    Json raw = 1500;
    EXPECT_EQ(plainType(ValueType::duration).value(kStructures, &raw),
              Value(DurationValue{DurationData{1500, DurationUnit::microseconds}}));
    Json text = "2024-03-01T09:05:00.000Z";
    EXPECT_EQ(plainType(ValueType::dateTime).value(kStructures, &text).as<DateTimeValue>().value.toIso8601(),
              "2024-03-01T09:05:00.000Z");
}

TEST(TypeDetails, UsagesHoldEachStructureOnce) {
    // str_address appears directly, inside a list and as the return type, but the result is a set
    // and holds it once.
    FunctionTypeDetails fn{{Variable{"p1", "a", std::nullopt, plainType(ValueType::type, true, "str_address"), std::nullopt},
                            Variable{"p2", "b", std::nullopt, TypeDetails::listOf(plainType(ValueType::type, true, "str_address")),
                                     std::nullopt},
                            Variable{"p3", "c", std::nullopt, plainType(ValueType::enums, true, "str_color"), std::nullopt}},
                           Box<TypeDetails>(plainType(ValueType::type, true, "str_address")), true};
    EXPECT_EQ(TypeDetails(fn).usages(), (IdSet{"str_address", "str_color"}));
}

TEST(TypeDetails, DisplayTexts) {
    using sprig::CivilTime;
    using sprig::DateTime;
    EXPECT_EQ(getDisplayValue(IntegerValue{-42}, plainType(ValueType::integer), kStructures), "-42");
    EXPECT_EQ(getDisplayValue(DoubleValue{2}, plainType(ValueType::double_), kStructures), "2.0");
    EXPECT_EQ(getDisplayValue(ColorValue{}, plainType(ValueType::color), kStructures), "#000000");
    EXPECT_EQ(getDisplayValue(ListValue{}, TypeDetails::listOf(plainType(ValueType::string)), kStructures), "List<String>");
    // The amount is in microseconds, so 1'500'000 shows as 1.5 seconds; the unit is printed beside
    // it and does not scale it.
    EXPECT_EQ(getDisplayValue(DurationValue{DurationData{1'500'000, DurationUnit::seconds}}, plainType(ValueType::duration),
                              kStructures),
              "(duration: 0:00:01.500000, unit: DurationUnit.seconds)");
    // Hours are not carried over into days, so 25 hours stay 25, and the minus sign stands once in
    // front.
    EXPECT_EQ(getDisplayValue(DurationValue{DurationData{-25 * 3'600'000'000LL, DurationUnit::hours}},
                              plainType(ValueType::duration), kStructures),
              "(duration: -25:00:00.000000, unit: DurationUnit.hours)");
    // Hour 0 is shown as 12 in the morning. Minutes are padded to two digits and hours are not,
    // and a narrow no-break space stands before AM, so a plain space in the expected text would
    // not match.
    EXPECT_EQ(getDisplayValue(DateTimeValue{DateTime::fromCivil(CivilTime{2024, 3, 1, 0, 5, 0, 0}, false)},
                              plainType(ValueType::dateTime), kStructures),
              "March 1, 2024 12:05\u202FAM");
    EXPECT_EQ(getDisplayValue(DateTimeValue{DateTime::fromCivil(CivilTime{2024, 12, 31, 13, 5, 0, 0}, true)},
                              plainType(ValueType::dateTime), kStructures),
              "December 31, 2024 1:05\u202FPM");
    // The id is shown by its name; an id the enumeration lacks shows as "Unknown", where the
    // default value for a missing structure was an empty text.
    EXPECT_EQ(getDisplayValue(toValue("ev_blue"), plainType(ValueType::enums, true, "str_color"), kStructures), "Blue");
    EXPECT_EQ(getDisplayValue(toValue("ev_gone"), plainType(ValueType::enums, true, "str_color"), kStructures), "Unknown");
    EXPECT_EQ(getDisplayValue(ValueJsonValue{}, plainType(ValueType::type, true, "str_address"), kStructures), "Address");
    // A file shows as a fixed word, whatever text it holds.
    EXPECT_EQ(getDisplayValue(toValue("x"), plainType(ValueType::file), kStructures), "File");
}

TEST(Variable, EmptyAndJson) {
    Variable v = Variable::empty("count");
    EXPECT_EQ(v.name, "count");
    EXPECT_TRUE(v.id.starts_with("var_"));
    EXPECT_EQ(v.type, TypeDetails::empty(ValueType::string));
    EXPECT_EQ(v.value, std::optional<Value>(toValue("")));
    // The id is generated, so it is spliced into the expected text instead of being written out.
    EXPECT_EQ(v.toJson().dump(), R"({"id":")" + v.id +
                                     R"(","name":"count","description":null,"type":{"type":"string","isRequired":true,"structureId":null,"runtimeType":"normal"},"value":{"value":"","runtimeType":"string"}})");
    Variable bare{"var_x", "x", std::nullopt, plainType(ValueType::integer), std::nullopt};
    Json j = bare.toJson();
    EXPECT_TRUE(j["description"].is_null());
    EXPECT_TRUE(j["value"].is_null());
    EXPECT_EQ(Variable::fromJson(j), bare);
    // A variable without a value displays the word "null", so callers get a text in this case too.
    EXPECT_EQ(bare.getDisplayValue(kStructures), "null");
    EXPECT_THROW(Variable::fromJson(Json::parse(R"({"id":"a","name":"b"})")), sprig::FormatError);
}

TEST(Variable, ChangeValueTakesTheTypeDefault) {
    Variable v{"var_x", "x", "d", plainType(ValueType::integer), IntegerValue{5}};
    // changeValue returns a changed copy: 5 becomes the integer default 0, while id and
    // description carry over and v keeps its value.
    Variable changed = v.changeValue(kStructures);
    EXPECT_EQ(changed.value, std::optional<Value>(IntegerValue{0}));
    EXPECT_EQ(changed.id, v.id);
    EXPECT_EQ(changed.description, v.description);
    // A state variable bound to another entry loses that binding and gets the default as a fixed
    // value.
    StateVariable s{"var_s", "s", std::nullopt, plainType(ValueType::integer), Unit::ofVariable("var_x")};
    EXPECT_EQ(s.changeValue(kStructures).value, Unit::ofValue(IntegerValue{0}));
    // The record is found inside the list type, so usages does not stop at the outer type.
    Variable listOfRecords{"v", "v", std::nullopt, TypeDetails::listOf(plainType(ValueType::type, true, "str_address")),
                           std::nullopt};
    EXPECT_EQ(listOfRecords.usages(), IdSet{"str_address"});
}

TEST(VarData, AnswersIdNameAndType) {
    Action track{"act_1", "Fade", AnimationValueType::integer, {}};
    VarData animation = VarData::animation(track, "el_1");
    EXPECT_EQ(animation.id(), "act_1");
    EXPECT_EQ(animation.name(), "Fade");
    // An animation stores its own value type, so the type details are derived from that and equal
    // the empty type of the matching kind.
    EXPECT_EQ(animation.typeDetails(), TypeDetails::empty(ValueType::integer));
    VarData color = VarData::color(ColorStyle{"color_1", "Brand", std::nullopt, Color{}, Color{}});
    EXPECT_EQ(color.typeDetails(), TypeDetails::empty(ValueType::color));
    EXPECT_EQ(color.name(), "Brand");
}

TEST(PageOrComponent, AnswersFromTheRecordItHolds) {
    Variable param{"var_p", "p", std::nullopt, plainType(ValueType::string), std::nullopt};
    StateVariable st{"var_s", "s", std::nullopt, plainType(ValueType::integer), Unit::ofValue(IntegerValue{1})};
    Page page;
    page.id = "page_1";
    page.properties.parameters = {param};
    Component component;
    component.id = "comp_1";
    component.properties.variables = {st};
    // A page and a component convert to the same wrapper, and the calls below are answered by
    // whichever record it holds.
    PageOrComponent a = page, b = component;
    EXPECT_EQ(a.id(), "page_1");
    EXPECT_EQ(a.parameters(), std::vector<Variable>{param});
    // The page was given parameters and no variables, the component the reverse, so mixing up the
    // two lists would fail here.
    EXPECT_TRUE(a.variables().empty());
    EXPECT_EQ(b.id(), "comp_1");
    EXPECT_EQ(b.variables(), std::vector<StateVariable>{st});
    EXPECT_TRUE(b.parameters().empty());
    EXPECT_TRUE(a.page() && !a.component());
}

TEST(ColorStyleAndAsset, Json) {
    // The light colour has six digits and is written back with eight, the alpha FF filled in; the
    // dark one has its alpha already. A missing folderId reads as none and is written as null.
    ColorStyle s = ColorStyle::fromJson(Json::parse(R"({"id":"color_1","name":"Brand","light":"#00FF00","dark":"#FF800000"})"));
    EXPECT_EQ(s.folderId, std::nullopt);
    EXPECT_EQ(s.toJson().dump(), R"({"id":"color_1","name":"Brand","folderId":null,"light":"#FF00FF00","dark":"#FF800000"})");
    // Digits outside the hexadecimal range are refused, not read as some default colour.
    EXPECT_THROW(ColorStyle::fromJson(Json::parse(R"({"id":"c","name":"n","light":"#XYZ","dark":"#000000"})")),
                 sprig::FormatError);
    // The keys are in the order the writer uses, because the texts are compared as a whole.
    const char* asset = R"({"id":"a","name":"x.json","path":"https://x/y","type":"lottie","layoutId":"l"})";
    EXPECT_EQ(Asset::fromJson(Json::parse(asset)).toJson().dump(), asset);
    EXPECT_THROW(Asset::fromJson(Json::parse(R"({"id":"a","name":"x","path":"p","type":"video","layoutId":"l"})")),
                 sprig::FormatError);
}

}  // namespace

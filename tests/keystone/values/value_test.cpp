/*
 * Checks values, the typed contents that units carry, through reading, writing, equality and
 * hashing. JSON text is parsed, read through the union of kinds and then written back or compared,
 * with bad input expected to raise FormatError. Reading one kind on its own takes a separate path
 * that keeps whatever discriminator it finds. Colours and durations are also tested directly,
 * apart from JSON, and the closing test ties diagnostic texts and hashes to the equality rules set
 * out before it.
 */
#include "keystone/values/unit.hpp"
#include "keystone/core/unexpected_error.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

namespace {

using keystone::Value;
using sprig::Json;

Json j(const char* text) { return Json::parse(text); }

// Reads through the union and writes back: the same text, key order included.
void expectRoundTrip(const char* text) {
    Json in = j(text);
    Value v = keystone::valueFromJson(in);
    // Equal values may still differ in field order, so the text is compared as well as the value.
    EXPECT_EQ(keystone::toJson(v).dump(), in.dump()) << text;
    EXPECT_EQ(keystone::valueFromJson(keystone::toJson(v)), v) << text;
}

// Doubles travel as text, which lets NaN and -Infinity pass although JSON has no number for them,
// and keeps 2.0 distinct from an integer. The field map lists "b" before "a" to show that the
// order is kept.
TEST(Value, EveryKindRoundTrips) {
    const char* cases[] = {
        R"({"value":"abc","runtimeType":"string"})",
        R"({"value":-42,"runtimeType":"integer"})",
        R"({"value":"2.0","runtimeType":"double"})",
        R"({"value":"NaN","runtimeType":"double"})",
        R"({"value":"-Infinity","runtimeType":"double"})",
        R"({"value":true,"runtimeType":"boolean"})",
        R"({"value":"2024-03-01T09:05:00.000","runtimeType":"dateTime"})",
        R"({"value":"2024-03-01T09:05:00.000001Z","runtimeType":"dateTime"})",
        R"({"value":{"duration":1500000,"unit":"seconds"},"runtimeType":"duration"})",
        R"({"value":"#80FF0000","runtimeType":"color"})",
        R"({"value":null,"runtimeType":"color"})",
        R"({"values":[{"value":"a","runtimeType":"string"},null,{"value":1,"runtimeType":"integer"}],"runtimeType":"list"})",
        R"({"values":[{"runtimeType":"value","value":{"value":"a","runtimeType":"string"}},{"runtimeType":"variable","variableId":"var_1","paths":[]}],"runtimeType":"unitList"})",
        R"({"value":{"b":{"value":1,"runtimeType":"integer"},"a":null},"runtimeType":"valueJson"})",
        R"({"value":{"z":{"runtimeType":"value","value":null}},"runtimeType":"unitJson"})",
        R"({"value":{"z":[1,{"y":null}],"a":"x"},"runtimeType":"json"})",
    };
    for (const char* c : cases) expectRoundTrip(c);
}

TEST(Value, UnionErrorsNameTheDiscriminator) {
    // Returns a marker text when nothing is thrown, so a read that wrongly succeeds shows up as a
    // failed comparison.
    auto message = [](const char* text) {
        try {
            keystone::valueFromJson(Json::parse(text));
        } catch (const sprig::FormatError& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message(R"({"value":"a","runtimeType":"text"})"), "Invalid union type \"text\"!");
    EXPECT_EQ(message(R"({"value":"a"})"), "Invalid union type \"null\"!");
    EXPECT_EQ(message(R"({"value":"a","runtimeType":"String"})"), "Invalid union type \"String\"!");
    // The helper above passes on only the message; the key and class name have to be taken from
    // the exception itself.
    try {
        keystone::valueFromJson(Json::parse(R"({"value":"a","runtimeType":"text"})"));
        ADD_FAILURE();
    } catch (const sprig::FormatError& e) {
        EXPECT_EQ(e.key, "runtimeType");
        EXPECT_EQ(e.className, "Value");
    }
}

TEST(Value, ReadFailures) {
    // Kinds are not coerced: the text "1" is no integer and the number 2 is no double. A null item
    // is refused in a unit list although a plain list accepts one. Whole numbers outside the
    // signed 64-bit range are errors and are not clamped, whether written out in digits or as
    // 1e19.
    const char* bad[] = {
        R"({"value":2,"runtimeType":"double"})",            // a double is a text
        R"({"value":"two","runtimeType":"double"})",
        R"({"runtimeType":"string"})",
        R"({"value":1,"runtimeType":"string"})",
        R"({"value":"1","runtimeType":"integer"})",
        R"({"value":"tomorrow","runtimeType":"dateTime"})",
        R"({"value":{"duration":1,"unit":"weeks"},"runtimeType":"duration"})",
        R"({"value":{"unit":"seconds"},"runtimeType":"duration"})",
        R"({"value":"#GG0000","runtimeType":"color"})",
        R"({"value":"#1FFFFFFFF","runtimeType":"color"})",  // more than 32 bits
        R"({"values":[{"value":1}],"runtimeType":"list"})",
        R"({"values":[null],"runtimeType":"unitList"})",
        R"({"value":[],"runtimeType":"json"})",
        R"({"value":9223372036854775808,"runtimeType":"integer"})",  // beyond 64 bits
        R"({"value":1e19,"runtimeType":"integer"})",
        R"({"value":-9223372036854775809,"runtimeType":"integer"})",
        R"({"value":{"duration":9223372036854775808,"unit":"days"},"runtimeType":"duration"})",
        R"({"value":{"duration":1e300,"unit":"days"},"runtimeType":"duration"})",
    };
    for (const char* text : bad) EXPECT_THROW(keystone::valueFromJson(j(text)), sprig::FormatError) << text;
}

// The negative cases tell truncation from rounding down: -3.9 gives -3 and not -4, and a duration
// of -1500.7 gives -1500.
TEST(Value, IntegersTruncateFractionsTowardZero) {
    EXPECT_EQ(keystone::valueFromJson(j(R"({"value":3.9,"runtimeType":"integer"})")), Value(keystone::IntegerValue{3}));
    EXPECT_EQ(keystone::valueFromJson(j(R"({"value":-3.9,"runtimeType":"integer"})")),
              Value(keystone::IntegerValue{-3}));
    auto d = keystone::valueFromJson(j(R"({"value":{"duration":-1500.7,"unit":"milliseconds"},"runtimeType":"duration"})"));
    EXPECT_EQ(d.as<keystone::DurationValue>().value.duration, -1500);
    // The edges of the 64-bit range read exactly.
    EXPECT_EQ(keystone::valueFromJson(j(R"({"value":-9223372036854775808,"runtimeType":"integer"})")),
              Value(keystone::IntegerValue{INT64_MIN}));
    // The largest 64-bit integer has no exact double; the nearest is 9223372036854775808, one too
    // high. A read that went through a double could not return it exactly.
    EXPECT_EQ(keystone::valueFromJson(j(R"({"value":9223372036854775807,"runtimeType":"integer"})")),
              Value(keystone::IntegerValue{INT64_MAX}));
}

TEST(Value, EqualityFollowsContents) {
    using namespace keystone;
    auto map = [](std::vector<std::pair<std::string, std::optional<Value>>> e) {
        return Value(ValueJsonValue{FieldMap<std::optional<Value>>{std::move(e)}});
    };
    // Field maps compare by key, whatever the order of their entries.
    EXPECT_EQ(map({{"a", IntegerValue{1}}, {"b", std::nullopt}}), map({{"b", std::nullopt}, {"a", IntegerValue{1}}}));
    EXPECT_NE(map({{"a", IntegerValue{1}}}), map({{"a", IntegerValue{2}}}));
    // A field that is present but empty is not the same as a missing field, so the sizes matter.
    EXPECT_NE(map({{"a", IntegerValue{1}}}), map({{"a", IntegerValue{1}}, {"b", std::nullopt}}));
    EXPECT_NE(Value(ListValue{{IntegerValue{1}, IntegerValue{2}}}), Value(ListValue{{IntegerValue{2}, IntegerValue{1}}}));
    // Differs from the built-in comparison, where NaN is unequal to itself. Without this, a value
    // holding NaN would not equal its own copy.
    EXPECT_EQ(Value(DoubleValue{std::nan("")}), Value(DoubleValue{std::nan("")}));
    EXPECT_EQ(Value(DoubleValue{0.0}), Value(DoubleValue{-0.0}));
    // The kind is compared before the number counts: integer 1 and double 1.0 are different
    // values.
    EXPECT_NE(Value(IntegerValue{1}), Value(DoubleValue{1.0}));
    // Key order is ignored at every level of raw JSON, here also inside "b".
    EXPECT_EQ(Value(JsonValue{Json::parse(R"({"a":1,"b":{"c":2,"d":3}})")}),
              Value(JsonValue{Json::parse(R"({"b":{"d":3,"c":2},"a":1})")}));
    // The discriminator kept from a read on its own takes no part.
    EXPECT_EQ(Value(StringValue{"x", "custom"}), Value(StringValue{"x"}));
}

TEST(Value, KindReadOnItsOwnKeepsItsDiscriminator) {
    using namespace keystone;
    // Reading a single kind needs no discriminator. When it is absent, writing falls back to the
    // kind's usual name, here "double".
    auto own = kindFromJson<DoubleValue>(j(R"({"value":"1.5"})"));
    EXPECT_EQ(own.value, 1.5);
    EXPECT_EQ(toJson(Value(own)).dump(), R"({"value":"1.5","runtimeType":"double"})");
    // A name that the union would refuse is accepted here and written back as it came.
    auto custom = kindFromJson<DoubleValue>(j(R"({"value":"1.5","runtimeType":"stop"})"));
    EXPECT_EQ(toJson(Value(custom)).dump(), R"({"value":"1.5","runtimeType":"stop"})");
    // A copy keeps its own name, whole after the original is gone.
    std::optional<Value> copy;
    {
        const Value original(custom);
        copy = original;
    }
    EXPECT_EQ(toJson(*copy).dump(), R"({"value":"1.5","runtimeType":"stop"})");
    // The content is still checked as strictly as in a union read: the number 1.5 is refused where
    // the text "1.5" is expected.
    EXPECT_THROW(kindFromJson<DoubleValue>(j(R"({"value":1.5})")), sprig::FormatError);
}

// Asking for the content of another kind throws TypeMismatchError; it does not return an empty
// container.
TEST(Value, ContentAccessorsRefuseOtherKinds) {
    using namespace keystone;
    Value text = toValue("a");
    EXPECT_THROW(text.valueJson(), TypeMismatchError);
    EXPECT_THROW(text.listValue(), TypeMismatchError);
    EXPECT_THROW(text.unitListValue(), TypeMismatchError);
    EXPECT_THROW(text.unitJson(), TypeMismatchError);
    Value list = ListValue{{toValue("x")}};
    ASSERT_EQ(list.listValue().size(), 1u);
}

TEST(Value, NestingStopsAtDepth200) {
    // A text inside `lists` list values is lists + 1 levels deep.
    auto nested = [](int lists) {
        // Writes all the openings, then the innermost text, then all the closings, so the depth is
        // set by the count alone.
        std::string text;
        for (int i = 0; i < lists; ++i) text += R"({"values":[)";
        text += R"({"value":"x","runtimeType":"string"})";
        for (int i = 0; i < lists; ++i) text += R"(],"runtimeType":"list"})";
        return Json::parse(text);
    };
    // This meets the limit exactly: 199 lists and the text make 200 levels and read, while one
    // more list makes 201 and fails.
    EXPECT_EQ(keystone::toJson(keystone::valueFromJson(nested(199))), nested(199));
    EXPECT_THROW(keystone::valueFromJson(nested(200)), sprig::FormatError);
}

TEST(Color, HexTextForms) {
    using namespace keystone;
    // Text of six or seven characters, counted before "#" is removed, is taken as colour without
    // alpha and made opaque.
    EXPECT_EQ(fromHex("#FF0000"), Color::fromArgb32(0xFFFF0000));
    EXPECT_EQ(fromHex("FF0000"), Color::fromArgb32(0xFFFF0000));
    EXPECT_EQ(fromHex("#80FF0000").toArgb32(), 0x80FF0000u);
    // Short forms are not expanded to six digits. Four characters fall outside the opaque rule, so
    // the digits are read as the plain number 0xFFF and alpha is 0.
    EXPECT_EQ(fromHex("#fff").toArgb32(), 0x00000FFFu);
    EXPECT_EQ(fromHex("ab#cdef").toArgb32(), 0xFFABCDEFu);  // seven characters: opaque, "#" removed anywhere
    Color half{0.5, 1, 0, 0};
    // Alpha 0.5 is 127.5 on the 0 to 255 scale and is rounded up to 128, which is 80 in hex.
    EXPECT_EQ(toHex(half), "#80FF0000");
    EXPECT_EQ(toHex(fromHex("#FF0000"), false), "#FF0000");
    // The second argument controls whether alpha is written and the third whether "#" is.
    EXPECT_EQ(toHex(fromHex("#FF0000"), true, false), "FFFF0000");
    EXPECT_EQ(toHex(Color{1, 0, 0, 0}), "#FF000000");
    // Refused are text with no digits left, a letter beyond F, nine digits, which exceed 32 bits,
    // and a minus sign that a number parser might otherwise accept.
    for (const char* bad : {"", "#", "#12345G", "123456789", "-12"}) EXPECT_THROW(fromHex(bad), sprig::FormatError) << bad;
}

TEST(Duration, ValueInItsUnit) {
    using namespace keystone;
    // The amount is stored in microseconds whatever the unit, so 90,000,000 is one and a half
    // minutes. Reading it in minutes drops the fraction and gives 1; setting 2 stores 120,000,000.
    DurationData d{90'000'000, DurationUnit::minutes};
    EXPECT_EQ(d.durationValue(), 1);
    EXPECT_EQ(d.setDuration(2), (DurationData{120'000'000, DurationUnit::minutes}));
    // Minus one and a half minutes also truncates toward zero, to -1 and not -2.
    EXPECT_EQ((DurationData{-90'000'000, DurationUnit::minutes}).durationValue(), -1);
    // 2^62 minutes times 60,000,000 does not fit in 64 bits. The call throws instead of wrapping
    // round.
    EXPECT_THROW(d.setDuration(std::int64_t(1) << 62), std::out_of_range);
}

}  // namespace

#include "keystone/values/diagnostics.hpp"

namespace {

// Values that compare equal must hash equally, or hashed containers would miss them. The pairs
// below are those whose stored forms differ although equality treats them as the same.
TEST(Value, DiagnosticTextsAndHashesAgreeWithEquality) {
    using namespace keystone;
    EXPECT_EQ(toString(toValue("abc")), "Value.string(value: abc)");
    EXPECT_EQ(toString(Value(DurationValue{DurationData{5, DurationUnit::seconds}})),
              "Value.duration(value: DurationData(duration: 5, unit: DurationUnit.seconds))");
    // The declared kind appears in the type argument, so an empty unit still shows what it was
    // meant to hold.
    EXPECT_EQ(toString(Unit::ofValue(std::nullopt, ValueKind::string)), "ValueUnit<StringValue>(value: null)");
    EXPECT_EQ(toString(TypeDetails::empty(ValueType::color)),
              "TypeDetails.normal(type: color, isRequired: true, structureId: null)");
    std::hash<Value> h;
    EXPECT_EQ(h(DoubleValue{0.0}), h(DoubleValue{-0.0}));
    // Both signs of NaN have to give one hash, as a hash of the raw bits would separate them.
    EXPECT_EQ(h(DoubleValue{std::nan("")}), h(DoubleValue{-std::nan("")}));
    auto map = [](std::vector<std::pair<std::string, std::optional<Value>>> e) {
        return Value(ValueJsonValue{FieldMap<std::optional<Value>>{std::move(e)}});
    };
    // The hash must not depend on the order of the entries, because equality ignores it.
    EXPECT_EQ(h(map({{"a", IntegerValue{1}}, {"b", toValue("x")}})), h(map({{"b", toValue("x")}, {"a", IntegerValue{1}}})));
    EXPECT_EQ(h(Value(JsonValue{Json::parse(R"({"a":1,"b":2})")})), h(Value(JsonValue{Json::parse(R"({"b":2,"a":1})")})));
    // Different values may share a hash in principle; this only guards against a hash that ignores
    // the content.
    EXPECT_NE(h(toValue("a")), h(toValue("b")));
}

}  // namespace

/*
 * Covers the JSON layer from text to typed values: parsing, keyed reads, union discriminators,
 * depth limits and the strict comparison sameJson. Refusals are expected as FormatError from parse
 * and the readers, and as an empty optional from tryParse. Two depth limits are tested separately,
 * one for nesting in the text and one for recursive code that walks a parsed value through
 * DepthGuard.
 */
#include "sprig/json.hpp"
#include "sprig/json_same.hpp"

#include <gtest/gtest.h>

using sprig::FormatError;
using sprig::Json;

namespace {

// Turns a throw into its message so that tables can compare it as text. A read that wrongly
// succeeds yields "<no error>", which shows up as a mismatch; exceptions of other types pass
// through and fail the test.
std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const FormatError& e) {
        return e.what();
    }
    return "<no error>";
}

}  // namespace

TEST(Json, TypedReadsNameTheKeyOnMismatch) {
    const Json j = sprig::parse(R"({"s":"x","i":3,"d":2.5,"b":true,"n":null,"o":{},"a":[]})");
    EXPECT_EQ(sprig::readString(j, "s"), "x");
    EXPECT_EQ(sprig::readInt(j, "i"), 3);
    EXPECT_EQ(sprig::readDouble(j, "i"), 3.0);  // integers are doubles too
    EXPECT_EQ(sprig::readDouble(j, "d"), 2.5);
    EXPECT_TRUE(sprig::readBool(j, "b"));
    EXPECT_EQ(sprig::readOptString(j, "n"), std::nullopt);
    EXPECT_EQ(sprig::readOptString(j, "absent"), std::nullopt);

    struct Case {
        std::function<void()> read;
        const char* message;
    };
    // A null under a required key is reported as missing, just like an absent key, while the
    // optional readers above return nullopt for both. An optional reader still refuses a value of
    // the wrong type: absence is forgiven, a mismatch is not.
    const Case cases[] = {
        {[&] { sprig::readString(j, "i"); }, "Key \"i\": expected string, got number"},
        {[&] { sprig::readInt(j, "d"); }, "Key \"d\": expected integer, got number"},
        {[&] { sprig::readBool(j, "s"); }, "Key \"s\": expected boolean, got string"},
        {[&] { sprig::readString(j, "n"); }, "Missing key \"n\""},
        {[&] { sprig::readObject(j, "a"); }, "Key \"a\": expected object, got array"},
        {[&] { sprig::readArray(j, "missing"); }, "Missing key \"missing\""},
        {[&] { sprig::readOptInt(j, "s"); }, "Key \"s\": expected integer, got string"},
    };
    for (const auto& c : cases) EXPECT_EQ(errorOf(c.read), c.message);
}

TEST(Json, IntegersBeyondSixtyFourBitsFailInsteadOfWrapping) {
    EXPECT_EQ(sprig::readInt(sprig::parse(R"({"i":9223372036854775807})"), "i"), INT64_MAX);
    EXPECT_EQ(sprig::readInt(sprig::parse(R"({"i":-9223372036854775808})"), "i"), INT64_MIN);
    // One above the signed maximum. It still fits an unsigned 64-bit integer, so a plain cast
    // would wrap it to INT64_MIN.
    EXPECT_THROW(sprig::readInt(sprig::parse(R"({"i":9223372036854775808})"), "i"), FormatError);
    EXPECT_THROW(sprig::readInt(sprig::parse(R"({"i":1e30})"), "i"), FormatError);
    // Parsed as a float that rounds onto -2^63: still beyond the range.
    EXPECT_THROW(sprig::readInt(sprig::parse(R"({"i":-9223372036854775809})"), "i"), FormatError);
    // 2^64 exceeds even the unsigned range, so it arrives as a float and has to be caught there.
    EXPECT_THROW(sprig::readInt(sprig::parse(R"({"i":18446744073709551616})"), "i"), FormatError);
}

TEST(Json, UnionDiscriminatorErrors) {
    EXPECT_EQ(sprig::readDiscriminator(sprig::parse(R"({"runtimeType":"string"})")), "string");
    // The discriminator reader gets only the document and a key, not the valid names, so an
    // unknown name is reported by the separate throwUnionError call.
    EXPECT_EQ(errorOf([] { sprig::readDiscriminator(sprig::parse(R"({"runtimeType":"nope"})")); sprig::throwUnionError("nope"); }),
              "Invalid union type \"nope\"!");
    // An absent key is reported under the name "null".
    EXPECT_EQ(errorOf([] { sprig::readDiscriminator(sprig::parse(R"({})")); }), "Invalid union type \"null\"!");
    // The second argument picks another key. A value that is not a string appears in the message
    // as its JSON text, here 4.
    EXPECT_EQ(errorOf([] { sprig::readDiscriminator(sprig::parse(R"({"type":4})"), "type"); }),
              "Invalid union type \"4\"!");
}

TEST(Json, DepthGuardStopsAtTheLimit) {
    // A std::function, since a lambda held by auto could not call itself by name. Each call passes
    // guard.depth down, so the count grows by one per level and the innermost call returns the
    // depth reached.
    std::function<int(const Json&, int)> depthOf = [&](const Json& j, int depth) -> int {
        sprig::DepthGuard guard(depth);
        return j.contains("child") ? depthOf(j["child"], guard.depth) : guard.depth;
    };
    Json deep = Json::object();
    // The empty object is already one level, so kMaxJsonDepth - 1 wrappers make exactly
    // kMaxJsonDepth levels. One more wrapper, as in the last check, must throw.
    for (int i = 0; i < sprig::kMaxJsonDepth - 1; ++i) deep = Json{{"child", deep}};
    EXPECT_EQ(depthOf(deep, 0), sprig::kMaxJsonDepth);
    EXPECT_THROW(depthOf(Json{{"child", deep}}, 0), FormatError);
}

TEST(Json, ParseReportsEveryRefusalAsAFormatError) {
    // Truncated text and numbers too large for a double must end in the same exception type, so
    // that callers can catch FormatError alone.
    for (const char* text : {"{\"a\":", "[1e999]", "-1e400", "{\"big\":1e309}"}) {
        EXPECT_THROW(sprig::parse(text), FormatError) << text;
        EXPECT_EQ(sprig::tryParse(text), std::nullopt) << text;
    }
    EXPECT_EQ(sprig::parse(R"({"b":1,"a":2})").dump(), R"({"b":1,"a":2})");  // order kept
}

// The document is read as the library's own reader reads it: same values,
// same member order, a repeated key at its first place with its last value.
TEST(Json, ParseReadsWhatTheLibrarysReaderReads) {
    for (const char* text : {
             R"({"id":"el_1","properties":{"general":{"size":{"width":{"value":12.5},"height":null}},"core":[]},"children":["a","b"]})",
             R"([{"b":1,"a":2,"c":{"z":[1,{"y":{}}],"x":"\u00e9\n"}},[],{},[[[]]]])",
             R"({"k":1,"j":2,"k":{"deep":[3]},"i":4,"j":5})",
             R"({"n":-9223372036854775808,"u":18446744073709551615,"f":-0.0,"e":1.5e300,"t":true,"f2":false})",
             R"("plain")", "42", "null", " [ 1 , 2 ] "}) {
        const Json mine = sprig::parse(text);
        const Json theirs = Json::parse(text);
        EXPECT_EQ(mine, theirs) << text;
        // Equality alone would miss some differences, as -0.0 equals 0.0 by value but prints
        // differently. For the repeated keys both sides must print {"k":{"deep":[3]},"j":5,"i":4}.
        EXPECT_EQ(mine.dump(), theirs.dump()) << text;
        EXPECT_EQ(sprig::tryParse(text), theirs) << text;
    }
    // Text left over after a complete document is an error, not ignored.
    EXPECT_THROW(sprig::parse("[1] x"), FormatError);
    EXPECT_EQ(sprig::tryParse(""), std::nullopt);
}

TEST(Json, ParseRefusesTextNestedDeeperThanItsLimit) {
    // A member after a deep one makes the ordered object grow and copy the
    // deep member: the shape that overflows the stack when far too deep.
    auto nested = [](int levels, const char* innermost = "1") {
        std::string text;
        // Even levels open an array and odd levels an object, so nested(3) is
        // [0,{"a":1,"child":[0,1],"z":"}"}].
        for (int i = 0; i < levels; ++i) text += i % 2 ? R"({"a":1,"child":)" : "[0,";
        text += innermost;
        // Closes from the innermost level outwards, mirroring the loop above. The value of "z" is
        // itself a brace in a string, which a depth count must skip or it would come out too low.
        for (int i = levels - 1; i >= 0; --i) text += i % 2 ? R"(,"z":"}"})" : "]";
        return text;
    };
    const Json deepest = sprig::parse(nested(sprig::kMaxJsonTextDepth));
    // Dumps a copy on purpose: at the greatest allowed depth, copying and writing must work as
    // well as parsing.
    EXPECT_EQ(Json(deepest).dump(), nested(sprig::kMaxJsonTextDepth));
    EXPECT_THROW(sprig::parse(nested(sprig::kMaxJsonTextDepth + 1)), FormatError);
    // Far beyond the limit the refusal has to come before any recursion over the text's depth, or
    // the stack would run out instead of an exception being thrown.
    EXPECT_THROW(sprig::parse(nested(200'000)), FormatError);
    // Brackets inside strings, escaped quotes included, do not count.
    EXPECT_NO_THROW(sprig::parse(nested(sprig::kMaxJsonTextDepth, R"("[[{\"[{")")));
    // The form without exceptions, for peers' text, refuses the same.
    EXPECT_EQ(sprig::tryParse(nested(sprig::kMaxJsonTextDepth)), deepest);
    EXPECT_EQ(sprig::tryParse(nested(200'000)), std::nullopt);
    EXPECT_EQ(sprig::tryParse("{\"a\":"), std::nullopt);
}

TEST(Json, SameJsonIsTheSameTextNotTheSameValue) {
    struct Case {
        const char* a;
        const char* b;
        bool same;
    };
    // Spacing between tokens is the one difference that does not count. The pair -1 and
    // 18446744073709551615 has identical 64-bit patterns, so a comparison that casts signed to
    // unsigned would wrongly call them the same.
    const Case cases[] = {
        {R"({"a":1,"b":[true,null,"x"],"c":{"d":2.5}})", R"({ "a": 1, "b": [true, null, "x"], "c": {"d": 2.5} })", true},
        {R"({"a":1,"b":2})", R"({"b":2,"a":1})", false},   // key order
        {R"({"a":1})", R"({"a":1.0})", false},             // integer against float
        {R"({"a":0.0})", R"({"a":-0.0})", false},          // the sign of zero
        {R"({"a":-1})", R"({"a":18446744073709551615})", false},
        {R"({"a":-1})", R"({"a":1})", false},
        {R"([1,2])", R"([1,2,3])", false},
        {R"({"a":{}})", R"({"a":{"b":null}})", false},
        {R"({"a":"x"})", R"({"a":"y"})", false},
        {R"({"a":[[[1]]]})", R"({"a":[[[1]]]})", true},
        {R"({"a":[[[1]]]})", R"({"a":[[[2]]]})", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sprig::sameJson(sprig::parse(c.a), sprig::parse(c.b)), c.same) << c.a << " / " << c.b;
        // Swapped operands must give the same answer; this catches a walk that looks only at the
        // members of its first argument, as with {} against {"b":null}.
        EXPECT_EQ(sprig::sameJson(sprig::parse(c.b), sprig::parse(c.a)), c.same) << c.b << " / " << c.a;
    }
    // A written integer is signed, the same number read back unsigned.
    const Json written = {{"a", std::int64_t(7)}};
    EXPECT_TRUE(sprig::sameJson(written, sprig::parse(written.dump())));
    EXPECT_FALSE(sprig::sameJson(Json{{"a", std::int64_t(-7)}}, sprig::parse(R"({"a":7})")));
}

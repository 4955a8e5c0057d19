/*
 * Looks up value methods by id in per-kind catalogues and runs them on literal values, comparing
 * the results exactly. The lookups go through one helper that passes no arguments, so a result
 * depends just on the input value. The cases sit where implementations tend to differ: Unicode
 * white space, negative remainders, signed zero, halves and the ends of the 64-bit range. Failures
 * are expected as typed exceptions, not as empty results.
 */
#include "keystone/values/methods.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <set>

namespace {

using namespace keystone;

// An id that is not in the list makes find throw MethodNotFoundError, so a misspelt id ends the
// test with an exception rather than a wrong value.
Value run(const std::vector<MethodEntry>& list, const char* id, Value v) { return Methods::find(list, id).value(v, {}); }

TEST(Methods, CatalogueHasUniqueIdsOfItsKind) {
    std::set<std::string> ids;
    std::size_t total = 0;
    // The first pair spells out its type and the others are deduced from it. The lists are held by
    // pointer, so the loop reads the catalogues themselves and copies no entries.
    for (auto [list, kind] : {std::pair{&Methods::stringMethods(), "string"}, {&Methods::intMethods(), "int"},
                              {&Methods::doubleMethods(), "double"}, {&Methods::boolMethods(), "bool"},
                              {&Methods::enumMethods(), "enum"}})
        for (const auto& e : *list) {
            EXPECT_TRUE(e.method.id.starts_with(std::string("method_") + kind + "-")) << e.method.id;
            EXPECT_TRUE(e.method.variables.empty());
            ids.insert(e.method.id);
            ++total;
        }
    // Two counts are needed: total counts entries and the set counts distinct ids. A duplicated id
    // would leave total at 34 but drop the set to 33. Adding or removing a method means changing
    // both numbers.
    EXPECT_EQ(total, 34u);
    EXPECT_EQ(ids.size(), 34u);
    // Lookup is confined to the list it is given: a valid text id is still unknown among the
    // integer methods.
    EXPECT_THROW(Methods::find(Methods::intMethods(), "method_string-trim"), MethodNotFoundError);
}

TEST(Methods, TextMethods) {
    const auto& s = Methods::stringMethods();
    EXPECT_EQ(run(s, "method_string-trim", toValue("  a b  ")), toValue("a b"));
    EXPECT_EQ(run(s, "method_string-trim-left", toValue("  a b  ")), toValue("a b  "));
    EXPECT_EQ(run(s, "method_string-trim-right", toValue("  a b  ")), toValue("  a b"));
    // Trimming covers Unicode: the no-break space and U+FEFF in front and the ideographic space
    // behind all go, which an ASCII-only check would leave in place.
    EXPECT_EQ(run(s, "method_string-trim", toValue("\u00A0\uFEFFx\u3000")), toValue("x"));
    EXPECT_EQ(run(s, "method_string-trim-right", toValue("\t\u2003")), toValue(""));
    // Length counts UTF-16 code units: one for "a" and two for the surrogate pair of U+1F600, so
    // 3. Code points would give 2 and UTF-8 bytes 5.
    EXPECT_EQ(run(s, "method_string-length", toValue("a\U0001F600")), Value(IntegerValue{3}));
    // Upper-casing may lengthen a text: the single letter ß becomes SS, so mapping one character
    // to one character is not enough.
    EXPECT_EQ(run(s, "method_string-upper-case", toValue("straße")), toValue("STRASSE"));
    EXPECT_EQ(run(s, "method_string-lower-case", toValue("ÀB")), toValue("àb"));
    EXPECT_EQ(run(s, "method_string-snake-case", toValue("helloWorld")), toValue("hello_world"));
    EXPECT_THROW(run(s, "method_string-trim", IntegerValue{1}), TypeMismatchError);
    const auto& trim = Methods::find(s, "method_string-trim");
    EXPECT_EQ(trim.method.description("count"), "Removes spaces at the start and the end of the count's content");
    // The emitted code differs by method: trim is written as a call with parentheses and no
    // imports, while camelCase is written without parentheses and brings a helper import.
    EXPECT_EQ(trim.codeAndImports(trim.method), (CodeAndImports{".trim()", {}}));
    const auto& camel = Methods::find(s, "method_string-camel-case");
    EXPECT_EQ(camel.codeAndImports(camel.method), (CodeAndImports{".camelCase", {"helpers/recase.dart"}}));
    EXPECT_EQ(Methods::find(s, "method_string-length").method.returnType, TypeDetails::empty(ValueType::integer));
}

TEST(Methods, IntegerMethods) {
    const auto& i = Methods::intMethods();
    // In C++ -3 % 2 is -1, so an odd test written as a remainder equal to 1 would fail for
    // negative numbers.
    EXPECT_EQ(run(i, "method_int-is-even", IntegerValue{-3}), Value(BooleanValue{false}));
    EXPECT_EQ(run(i, "method_int-is-odd", IntegerValue{-3}), Value(BooleanValue{true}));
    EXPECT_EQ(run(i, "method_int-is-negative", IntegerValue{0}), Value(BooleanValue{false}));
    EXPECT_EQ(run(i, "method_int-to-string", IntegerValue{-42}), toValue("-42"));
    EXPECT_EQ(run(i, "method_int-to-double", IntegerValue{3}), Value(DoubleValue{3.0}));
    EXPECT_EQ(Methods::find(i, "method_int-is-even").method.description("ignored"),
              "If the integer value is an even number");
}

TEST(Methods, DoubleMethods) {
    const auto& d = Methods::doubleMethods();
    const double inf = std::numeric_limits<double>::infinity();
    // Negative zero counts as negative although -0.0 < 0 is false, so the sign has to be looked at
    // as well. NaN counts as not negative.
    EXPECT_EQ(run(d, "method_double-is-negative", DoubleValue{-0.0}), Value(BooleanValue{true}));
    EXPECT_EQ(run(d, "method_double-is-negative", DoubleValue{std::nan("")}), Value(BooleanValue{false}));
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. Rounding to the even neighbour
    // would give 2 and -2.
    EXPECT_EQ(run(d, "method_double-round", DoubleValue{2.5}), Value(IntegerValue{3}));
    EXPECT_EQ(run(d, "method_double-round", DoubleValue{-2.5}), Value(IntegerValue{-3}));
    EXPECT_EQ(run(d, "method_double-round-to-double", DoubleValue{2.5}), Value(DoubleValue{3.0}));
    // The sign bit is checked because -0.0 == 0.0 holds, so comparing values could not show
    // whether the sign was removed.
    Value abs = run(d, "method_double-absolute", DoubleValue{-0.0});
    EXPECT_FALSE(std::signbit(abs.as<DoubleValue>().value));
    EXPECT_EQ(run(d, "method_double-truncate", DoubleValue{-1.7}), Value(IntegerValue{-1}));
    EXPECT_EQ(run(d, "method_double-floor", DoubleValue{-1.2}), Value(IntegerValue{-2}));
    EXPECT_EQ(run(d, "method_double-ceil", DoubleValue{-1.2}), Value(IntegerValue{-1}));
    // A whole number keeps its ".0", which sets it apart from an integer's text, and 1e21 is
    // written with an exponent.
    EXPECT_EQ(run(d, "method_double-to-string", DoubleValue{3}), toValue("3.0"));
    EXPECT_EQ(run(d, "method_double-to-string", DoubleValue{1e21}), toValue("1e+21"));
    for (const char* id : {"method_double-truncate", "method_double-round", "method_double-floor", "method_double-ceil"}) {
        EXPECT_THROW(run(d, id, DoubleValue{inf}), UnsupportedOperationError) << id;
        EXPECT_THROW(run(d, id, DoubleValue{std::nan("")}), UnsupportedOperationError) << id;
        EXPECT_THROW(run(d, id, DoubleValue{1e19}), UnsupportedOperationError) << id;  // beyond 64 bits
        EXPECT_THROW(run(d, id, DoubleValue{-1e19}), UnsupportedOperationError) << id;
        // The largest int64 value, 2^63 - 1, rounds up to 2^63 as a double, so a check against the
        // converted maximum with <= would let this input through. The lower end, -2^63, is exact
        // as a double and is accepted below.
        EXPECT_THROW(run(d, id, DoubleValue{9223372036854775808.0}), UnsupportedOperationError) << id;  // 2^63
        EXPECT_EQ(run(d, id, DoubleValue{-9223372036854775808.0}), Value(IntegerValue{INT64_MIN})) << id;
    }
    EXPECT_EQ(run(Methods::boolMethods(), "method_bool-to-string", BooleanValue{false}), toValue("false"));
}

}  // namespace

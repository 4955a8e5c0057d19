/*
 * Defines the built-in methods of string, integer, double, boolean and enumeration values. An
 * entry joins a code snippet, its imports, a description and a return type with an evaluator that
 * computes the result directly, so snippet and evaluator must agree on the outcome. The evaluators
 * share one signature to fit the same tables; none reads the arguments, and only enumName uses the
 * layout and the type. Methods::find picks an entry by id from whichever table it is handed.
 */
#include "keystone/values/methods.hpp"

#include "keystone/layout/layout.hpp"
#include "sprig/doubles.hpp"
#include "sprig/text/recase.hpp"
#include "sprig/text/unicode.hpp"

#include <cmath>

namespace keystone {

namespace {

// ---------------------------------------------------------------- UTF-8 helpers

// Decodes the code point at `i` and moves `i` past it; invalid bytes count as one.
char32_t decodeAt(std::string_view s, std::size_t& i) {
    // The caller must ensure that i is inside the text. The high bits of the first byte give the
    // length; a stray continuation byte matches no pattern and counts as one.
    auto b = static_cast<unsigned char>(s[i]);
    int len = b < 0x80 ? 1 : (b >> 5) == 0x6 ? 2 : (b >> 4) == 0xE ? 3 : (b >> 3) == 0x1E ? 4 : 1;
    // A sequence cut off by the end of the text is read as a single byte, which keeps the loop
    // below inside the text.
    if (i + static_cast<std::size_t>(len) > s.size()) len = 1;
    // The mask drops the length bits of the first byte, and each further byte adds six bits. For
    // E2 82 AC the value goes from 0x2 to 0x82 to 0x20AC, the euro sign.
    char32_t c = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k < len; ++k) c = (c << 6) | (static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]) & 0x3F);
    i += static_cast<std::size_t>(len);
    return c;
}

std::string trimLeft(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        // Decoding moves a copy, so i still points at the first character to keep when the loop
        // breaks.
        std::size_t next = i;
        if (!sprig::isTrimSpace(decodeAt(s, next))) break;
        i = next;
    }
    return std::string(s.substr(i));
}

std::string trimRight(std::string_view s) {
    // Walk forward, remembering where the last non-space character ends.
    std::size_t i = 0, keep = 0;
    // Going forward means decoding always starts at a first byte, which a walk from the end would
    // have to search for. In "a b  " keep ends at 3, so the inner space survives; text made only
    // of spaces leaves it at 0 and gives an empty string.
    while (i < s.size()) {
        char32_t c = decodeAt(s, i);
        if (!sprig::isTrimSpace(c)) keep = i;
    }
    return std::string(s.substr(0, keep));
}

// UTF-16 code units: characters outside the Basic Multilingual Plane count twice.
std::int64_t utf16Length(std::string_view s) {
    std::int64_t n = 0;
    // The letter "a" followed by one emoji gives 1 + 2 = 3, the count that Dart's length reports
    // for the same string.
    for (std::size_t i = 0; i < s.size();) n += decodeAt(s, i) >= 0x10000 ? 2 : 1;
    return n;
}

// ---------------------------------------------------------------- evaluators

const std::string& text(const Value& v) { return v.as<StringValue>().value; }
// These accessors name the alternative they expect, so an evaluator belongs only in the table of
// its own kind of value.
std::int64_t integer(const Value& v) { return v.as<IntegerValue>().value; }
double dbl(const Value& v) { return v.as<DoubleValue>().value; }

// A whole double as an integer; NaN, infinities and values beyond 64 bits fail.
std::int64_t toInt(double whole) {
    // Tested apart from the range so that NaN and the infinities get their own message.
    if (std::isnan(whole) || std::isinf(whole))
        throw UnsupportedOperationError("Unsupported operation: " + sprig::formatDouble(whole));
    // The lower bound is included and the upper one is not: -2^63 fits in 64 bits, but 2^63 is one
    // too many, and 2^63 - 1 has no exact double to compare with. Casting a double outside this
    // range is undefined behaviour, so the test must come first.
    if (!(whole >= -9223372036854775808.0 && whole < 9223372036854775808.0))
        throw UnsupportedOperationError("Unsupported operation: integer out of range " + sprig::formatDouble(whole));
    return static_cast<std::int64_t>(whole);
}

using Args = std::vector<VariableValue>;

// Makes an evaluator out of a plain text function. F is a template argument, not a captured value,
// so each use yields an ordinary function that can be stored in an entry like the handwritten
// ones.
template <std::string (*F)(std::string_view)>
Value textMethod(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return StringValue{F(text(v))};
}

// textMethod accepts only functions that take a string_view and return a string; this wrapper and
// the two after it give the library calls exactly that form.
std::string trimBoth(std::string_view s) { return sprig::trim(s); }
std::string lower(std::string_view s) { return sprig::toLower(s); }
std::string upper(std::string_view s) { return sprig::toUpper(s); }

// Counts UTF-16 units rather than bytes, so "é" stored in two bytes has length 1.
Value stringLength(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return IntegerValue{utf16Length(text(v))};
}

Value intToString(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return StringValue{std::to_string(integer(v))};
}
// Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
Value intToDouble(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return DoubleValue{static_cast<double>(integer(v))};
}
// The lowest bit tells parity for negative numbers too. With a remainder, -3 % 2 is -1, and the
// comparison with 1 in intIsOdd would miss it.
Value intIsEven(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return BooleanValue{(integer(v) & 1) == 0};
}
Value intIsOdd(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return BooleanValue{(integer(v) & 1) == 1};
}
Value intIsNegative(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return BooleanValue{integer(v) < 0};
}

Value doubleToString(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return StringValue{sprig::formatDouble(dbl(v))};
}
Value doubleIsNegative(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // The sign bit makes -0.0 count as negative, which d < 0 would not. NaN is ruled out first
    // because it can carry a sign bit as well.
    double d = dbl(v);
    return BooleanValue{!std::isnan(d) && std::signbit(d)};
}
// The variants that return a double pass NaN, infinities and huge numbers through, while their
// integer counterparts send the same result to toInt and throw for those.
Value doubleTruncateToDouble(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return DoubleValue{std::trunc(dbl(v))};
}
Value doubleTruncate(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // Cuts towards zero before the range test, so -2.7 gives -2.
    return IntegerValue{toInt(std::trunc(dbl(v)))};
}
Value doubleRoundToDouble(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // Halves go away from zero, whatever the rounding mode: 2.5 gives 3 and -2.5 gives -3.
    return DoubleValue{std::round(dbl(v))};
}
Value doubleRound(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return IntegerValue{toInt(std::round(dbl(v)))};
}
Value doubleAbsolute(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // Works on the sign alone, so -0.0 becomes 0.0 and an infinity stays infinite.
    return DoubleValue{std::fabs(dbl(v))};
}
Value doubleFloorToDouble(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // Goes towards negative infinity, unlike truncation: -2.5 gives -3, not -2.
    return DoubleValue{std::floor(dbl(v))};
}
Value doubleFloor(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return IntegerValue{toInt(std::floor(dbl(v)))};
}
Value doubleCeilToDouble(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    // Between -1 and 0 the result is -0.0, which doubleIsNegative still reports as negative;
    // doubleCeil returns a plain 0 for the same input.
    return DoubleValue{std::ceil(dbl(v))};
}
Value doubleCeil(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return IntegerValue{toInt(std::ceil(dbl(v)))};
}

Value boolToString(const Value& v, const Args&, const Layout*, const TypeDetails*) {
    return StringValue{v.as<BooleanValue>().value ? "true" : "false"};
}

// An enumeration value is stored as text holding the id of one of its values, and the name must be
// looked up. The type gives the structure id, the layout gives the structure, and its properties
// list the ids with their names.
Value enumName(const Value& v, const Args&, const Layout* layout, const TypeDetails* type) {
    const std::string& id = text(v);
    auto sid = type ? type->typeStructureId() : std::nullopt;
    const Structure* s = (layout && sid) ? findStructure(layout->structures, *sid) : nullptr;
    // Without a layout, a type, a structure id or a matching structure the name is empty, not an
    // error. A structure that is found but is no enumeration throws below.
    if (!s) return StringValue{""};
    const auto* e = std::get_if<EnumProperties>(&s->properties);
    if (!e) throw TypeMismatchError("Data type \"" + s->id + "\" is not an enumeration");
    for (const auto& value : e->values)
        if (value.id == id) return StringValue{value.name};
    // The id is not, or no longer, among the values of the enumeration.
    return StringValue{""};
}

// ---------------------------------------------------------------- tables

TypeDetails returns(ValueType t) { return TypeDetails::empty(t); }

// The description comes in two parts, before and after, leaving room between them for the subject:
// "Converts " and "'s content to camelCase". The id is built from the name, so "trim" becomes
// "method_string-trim". Entries with recase set also list the import that their snippet depends
// on.
MethodEntry stringEntry(const char* name, const char* method, const char* before, const char* after, ValueType ret,
                        const char* code, bool recase, MethodEvaluator evaluate) {
    std::string id = std::string("method_string-") + name;
    return MethodEntry{CodeAndImports{code, recase ? std::vector<std::string>{"helpers/recase.dart"}
                                                   : std::vector<std::string>{}},
                       Method{id, method, before, std::string(after), returns(ret), {}}, evaluate};
}

// Builds entries whose description is complete in one piece, so the second part stays empty, and
// which need no import. Kind and name form the id: "int" and "is-even" give "method_int-is-even".
MethodEntry fixedEntry(const char* kind, const char* name, const char* method, const char* description, ValueType ret,
                       const char* code, MethodEvaluator evaluate) {
    return MethodEntry{CodeAndImports{code, {}},
                       Method{std::string("method_") + kind + "-" + name, method, description, std::nullopt,
                              returns(ret), {}},
                       evaluate};
}

}  // namespace

// The table is built on the first call and lives until the program ends, so references to it and
// its entries stay valid. The other tables work the same way. Changing a name here changes the id
// by which find knows the method.
const std::vector<MethodEntry>& Methods::stringMethods() {
    using R = sprig::StringRecase;
    static const std::vector<MethodEntry> list = {
        stringEntry("trim", "Trim", "Removes spaces at the start and the end of the ", "'s content", ValueType::string,
                    ".trim()", false, textMethod<trimBoth>),
        stringEntry("trim-left", "Trim left", "Removes spaces at the start of the ", "'s content", ValueType::string,
                    ".trimLeft()", false, textMethod<trimLeft>),
        stringEntry("trim-right", "Trim right", "Removes spaces at the end of the ", "'s content", ValueType::string,
                    ".trimRight()", false, textMethod<trimRight>),
        stringEntry("lower-case", "Lower case", "Converts ", "'s content to lower case", ValueType::string,
                    ".toLowerCase()", false, textMethod<lower>),
        stringEntry("upper-case", "Upper case", "Converts ", "'s content to UPPER CASE", ValueType::string,
                    ".toUpperCase()", false, textMethod<upper>),
        stringEntry("camel-case", "Camel case", "Converts ", "'s content to camelCase", ValueType::string,
                    ".camelCase", true, textMethod<&R::camelCase>),
        stringEntry("constant-case", "Constant case", "Converts ", "'s content to CONSTANT_CASE", ValueType::string,
                    ".constantCase", true, textMethod<&R::constantCase>),
        stringEntry("sentence-case", "Sentence case", "Converts ", "'s content to Sentence case", ValueType::string,
                    ".sentenceCase", true, textMethod<&R::sentenceCase>),
        stringEntry("snake-case", "Snake case", "Converts ", "'s content to snake_case", ValueType::string,
                    ".snakeCase", true, textMethod<&R::snakeCase>),
        stringEntry("dot-case", "Dot case", "Converts ", "'s content to dot.case", ValueType::string, ".dotCase", true,
                    textMethod<&R::dotCase>),
        stringEntry("param-case", "Param case", "Converts ", "'s content to param-case", ValueType::string,
                    ".paramCase", true, textMethod<&R::paramCase>),
        stringEntry("path-case", "Path case", "Converts ", "'s content to path/case", ValueType::string, ".pathCase",
                    true, textMethod<&R::pathCase>),
        stringEntry("pascal-case", "Pascal case", "Converts ", "'s content to PascalCase", ValueType::string,
                    ".pascalCase", true, textMethod<&R::pascalCase>),
        stringEntry("header-case", "Header case", "Converts ", "'s content to Header-Case", ValueType::string,
                    ".headerCase", true, textMethod<&R::headerCase>),
        stringEntry("title-case", "Title case", "Converts ", "'s content to Title Case", ValueType::string,
                    ".titleCase", true, textMethod<&R::titleCase>),
        stringEntry("length", "Length", "Returns the number of characters in ", "'s content", ValueType::integer,
                    ".length", false, stringLength),
    };
    return list;
}

// The kind in the id keeps this table's "to-string" apart from those of doubles and booleans.
const std::vector<MethodEntry>& Methods::intMethods() {
    static const std::vector<MethodEntry> list = {
        fixedEntry("int", "to-string", "To string", "Converts the integer value to a string", ValueType::string,
                   ".toString()", intToString),
        fixedEntry("int", "to-double", "To double", "Converts the integer value to a double", ValueType::double_,
                   ".toDouble()", intToDouble),
        fixedEntry("int", "is-even", "Is even", "If the integer value is an even number", ValueType::boolean,
                   ".isEven", intIsEven),
        fixedEntry("int", "is-odd", "Is odd", "If the integer value is an odd number", ValueType::boolean, ".isOdd",
                   intIsOdd),
        fixedEntry("int", "is-negative", "Is negative", "If the integer value is a negative number",
                   ValueType::boolean, ".isNegative", intIsNegative),
    };
    return list;
}

// Rounding methods come in pairs, one returning a double and one an integer; the declared return
// type must match what the evaluator builds.
const std::vector<MethodEntry>& Methods::doubleMethods() {
    static const std::vector<MethodEntry> list = {
        fixedEntry("double", "to-string", "To string", "Converts the double value to a string", ValueType::string,
                   ".toString()", doubleToString),
        fixedEntry("double", "is-negative", "Is negative", "If the double value is a negative number",
                   ValueType::boolean, ".isNegative", doubleIsNegative),
        fixedEntry("double", "truncate-to-double", "Truncate to double",
                   "Returns the double value after discarding fractional digits", ValueType::double_,
                   ".truncateToDouble()", doubleTruncateToDouble),
        fixedEntry("double", "truncate", "Truncate",
                   "Returns the integer value after discarding fractional parts of the number", ValueType::integer,
                   ".truncate()", doubleTruncate),
        fixedEntry("double", "round-to-double", "Round to double", "Returns the double closest to the value",
                   ValueType::double_, ".roundToDouble()", doubleRoundToDouble),
        fixedEntry("double", "round", "Round", "Returns the integer closest to the value", ValueType::integer,
                   ".round()", doubleRound),
        fixedEntry("double", "absolute", "Absolute", "Turns negative numbers into positive numbers",
                   ValueType::double_, ".abs()", doubleAbsolute),
        fixedEntry("double", "floor-to-double", "Floor to double",
                   "Returns the greatest double no greater than the value", ValueType::double_, ".floorToDouble()",
                   doubleFloorToDouble),
        fixedEntry("double", "floor", "Floor", "Returns the greatest integer no greater than the value",
                   ValueType::integer, ".floor()", doubleFloor),
        fixedEntry("double", "ceil-to-double", "Ceil to double", "Returns the least double no smaller than the value",
                   ValueType::double_, ".ceilToDouble()", doubleCeilToDouble),
        fixedEntry("double", "ceil", "Ceil", "Returns the least integer no smaller than the value",
                   ValueType::integer, ".ceil()", doubleCeil),
    };
    return list;
}

const std::vector<MethodEntry>& Methods::boolMethods() {
    static const std::vector<MethodEntry> list = {
        fixedEntry("bool", "to-string", "To string", "Converts the boolean value to a string", ValueType::string,
                   ".toString()", boolToString),
    };
    return list;
}

// The only table whose evaluator needs the layout and the type; without them it yields an empty
// name.
const std::vector<MethodEntry>& Methods::enumMethods() {
    static const std::vector<MethodEntry> list = {
        fixedEntry("enum", "name", "Name", "Returns the name of the enum value", ValueType::string, ".name", enumName),
    };
    return list;
}

// Compares ids one by one and returns the first match, so ids must be unique within a table. The
// reference points into the list passed in, which must outlive it; a temporary list would leave it
// dangling.
const MethodEntry& Methods::find(const std::vector<MethodEntry>& list, std::string_view id) {
    for (const auto& entry : list)
        if (entry.method.id == id) return entry;
    // An unknown id throws instead of returning a default, and so does a valid id looked up in the
    // table of another kind.
    throw MethodNotFoundError(std::string(id));
}

}  // namespace keystone

/*
 * Decides whether a name typed by the user can be written into generated Dart source, and words
 * the reason when it cannot. Each public rule chains small checks for casing, identifier syntax,
 * file name and member clashes, and returns the first problem, or nothing when the name is
 * accepted. The two functions at the end wrap such results as either the accepted text or an error
 * message.
 */
#include "keystone/core/name_rules.hpp"

#include "sprig/text/recase.hpp"
#include "sprig/text/unicode.hpp"
#include "sprig/text/vali_string.hpp"

#include <algorithm>
#include <array>
#include <utility>

namespace keystone {
namespace dart {
namespace {

// Refused for every kind of identifier, compared with exact case. The array size must equal the
// number of words: a larger size would leave empty entries that match an empty name.
constexpr std::array<std::string_view, 33> kReserved{
    "assert", "break",  "case",  "catch", "class",   "const",  "continue", "default", "do",
    "else",   "enum",   "extends", "false", "final", "finally", "for",     "if",      "in",
    "is",     "new",    "null",  "rethrow", "return", "super",  "switch",  "this",    "throw",
    "true",   "try",    "var",   "void",  "while",   "with"};

// Refused only where a type is being named, so "get" can be a field but not a structure. The
// exceptions are "await" and "yield", which identifier() refuses everywhere.
constexpr std::array<std::string_view, 25> kBuiltIn{
    "abstract",  "as",     "covariant", "deferred", "dynamic", "export",  "extension",
    "external",  "factory", "Function", "get",      "implements", "import", "interface",
    "late",      "library", "mixin",    "operator", "part",    "required", "set",
    "static",    "typedef", "await",    "yield"};

constexpr std::array<std::string_view, 19> kCoreTypes{
    "String", "int", "double", "bool", "num", "List", "Map", "DateTime", "Duration", "Color",
    "File", "Future", "Stream", "Object", "Ref", "Uint8List", "StreamTransformer", "Utf8Decoder", "LineSplitter"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

// Accepts ASCII only, whatever the locale. A leading underscore passes here, and the callers that
// forbid it test for it themselves.
bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || isDigit(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '_'; });
}

bool isReservedWord(std::string_view name) { return contains(kReserved, name); }

bool isBuiltInWord(std::string_view name) { return contains(kBuiltIn, name); }

bool isCoreTypeName(std::string_view name) { return contains(kCoreTypes, name); }

}  // namespace dart

namespace {

using Problem = std::optional<std::string>;

// Members that a record class or its generated code already declares.
constexpr std::array<std::string_view, 6> kRecordMembers{"copyWith", "toJson", "fromJson",
                                                         "hashCode", "runtimeType", "toString"};
// Members that every enum has.
constexpr std::array<std::string_view, 3> kEnumMembers{"values", "index", "hashCode"};

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

// Not empty, and unchanged by the recasing that the editors show.
Problem cased(std::string_view name, std::string_view empty, std::string (*recase)(std::string_view),
              std::string_view wrongCase) {
    if (name.empty()) return std::string(empty);
    // The name is compared with its recased form rather than corrected, so the user has to type
    // the exact form.
    if (recase(name) != name) return std::string(wrongCase);
    return std::nullopt;
}

// Usable as a member name, or with `type` set as a type name, in source.
Problem identifier(std::string_view name, std::string_view label, bool type) {
    const std::string l(label);
    // This test also refuses an empty name, which makes the front() call after it valid.
    if (!dart::isPlainIdentifier(name))
        return l + " can hold only letters, digits and underscores, and cannot start with a digit";
    if (name.front() == '_') return l + " cannot start with an underscore";
    const bool reserved = dart::isReservedWord(name) || name == "await" || name == "yield";
    if (reserved || (type && dart::isBuiltInWord(name))) return l + " cannot be " + quoted(name) + ", a reserved word";
    if (type && dart::isCoreTypeName(name))
        return l + " cannot be " + quoted(name) + ", a type that the generated code uses";
    return std::nullopt;
}

// The snake-case form names a file of its own.
Problem fileName(std::string_view name, std::string_view label) {
    // The check runs on the converted name, since that is what reaches the file system. An empty
    // result is refused too.
    const std::string snake = sprig::StringRecase::snakeCase(name);
    const bool ok = !snake.empty() && std::all_of(snake.begin(), snake.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
    });
    if (!ok) return std::string(label) + " does not give a valid file name";
    return std::nullopt;
}

template <std::size_t N>
Problem notAMember(std::string_view name, std::string_view label, const std::array<std::string_view, N>& members,
                   std::string_view whose) {
    if (std::find(members.begin(), members.end(), name) == members.end()) return std::nullopt;
    return std::string(label) + " cannot be " + quoted(name) + ", a member of " + std::string(whose);
}

// The first problem of the checks, in order.
template <typename... Checks>
Problem first(Checks&&... checks) {
    // The fold runs left to right and calls a check only while `out` is still empty. Later checks
    // can therefore rely on earlier ones having passed, and the user sees one message at a time.
    Problem out;
    ((out ? void() : void(out = checks())), ...);
    return out;
}

}  // namespace

// Structures are the one kind checked as type names, so "List" is refused here because generated
// code uses that type itself.
Problem structureNameProblem(std::string_view name) {
    constexpr std::string_view label = "Structure name";
    return first([&] { return cased(name, "Enter a structure name", sprig::StringRecase::pascalCase,
                                    "Structure name must be in PascalCase"); },
                 [&] { return identifier(name, label, true); }, [&] { return fileName(name, label); });
}

// A field shares its class with generated members, so "copyWith" is a valid identifier but still
// refused. No file is named after a field, hence no file name check.
Problem fieldNameProblem(std::string_view name) {
    constexpr std::string_view label = "Field name";
    return first([&] { return cased(name, "Enter a field name", sprig::StringRecase::camelCase,
                                    "Field name must be in camelCase"); },
                 [&] { return identifier(name, label, false); },
                 [&] { return notAMember(name, label, kRecordMembers, "the generated class"); });
}

// No casing is imposed, so both "active" and "ACTIVE" pass. The empty test therefore stands here
// instead of coming from cased().
Problem enumValueNameProblem(std::string_view name) {
    constexpr std::string_view label = "Value name";
    if (name.empty()) return std::string("Enter a value name");
    // Tested before identifier(), which would refuse a space as well but with a more general
    // message.
    if (sprig::containsPatternSpace(name)) return std::string("Value name cannot contain spaces");
    return first([&] { return identifier(name, label, false); },
                 [&] { return notAMember(name, label, kEnumMembers, "every enum"); });
}

Problem apiNameProblem(std::string_view name) {
    constexpr std::string_view label = "API name";
    return first([&] { return cased(name, "Enter a API name", sprig::StringRecase::camelCase,
                                    "API name must be in camelCase"); },
                 [&] { return identifier(name, label, false); }, [&] { return fileName(name, label); });
}

// Cased like a structure name but checked as a member name, so the built-in words and core type
// names are not refused by this rule.
Problem apiGroupNameProblem(std::string_view name) {
    constexpr std::string_view label = "API Group name";
    return first([&] { return cased(name, "Enter a API Group name", sprig::StringRecase::pascalCase,
                                    "API Group name must be in PascalCase"); },
                 [&] { return identifier(name, label, false); }, [&] { return fileName(name, label); });
}

// Neither the file name nor the member clash check applies to variables.
Problem variableNameProblem(std::string_view name) {
    return first([&] { return cased(name, "Enter a variable name", sprig::StringRecase::camelCase,
                                    "Variable name must be in camelCase"); },
                 [&] { return identifier(name, "Variable name", false); });
}

Problem bundleIdProblem(std::string_view id) {
    if (id.empty()) return std::string("Enter a bundle id");
    std::size_t parts = 0;
    bool ok = true;
    // Each pass takes the text up to the next dot, and the last pass takes the remainder.
    // "com.example.app" gives three good parts and passes; "com.example" has only two, and
    // "com..app" fails on its empty middle part.
    for (std::string_view rest = id;;) {
        const auto dot = rest.find('.');
        const auto part = rest.substr(0, dot);
        // An identifier without underscores that starts with a letter.
        ok = ok && dart::isPlainIdentifier(part) && part.front() != '_' && part.find('_') == std::string_view::npos;
        // Bad parts are counted too; `ok` stays false once any part has failed, so the count
        // cannot rescue the id.
        ++parts;
        if (dot == std::string_view::npos) break;
        rest.remove_prefix(dot + 1);
    }
    if (ok && parts >= 3) return std::nullopt;
    return std::string(
        "Bundle id must be three or more parts of letters and digits separated by dots, each part starting with a "
        "letter, such as com.example.app");
}

// The check runs on the trimmed input, and success returns the chain's text rather than the raw
// input, so surrounding blanks do not reach the caller.
std::expected<std::string, std::string> trimmedNotEmpty(std::string_view input, std::string message) {
    const auto chain = sprig::ValiSprig::sprigString(sprig::trim(input)).min(std::move(message));
    if (auto failure = chain.failure()) return std::unexpected(std::move(*failure));
    return chain.text().value_or(std::string());
}

// Takes any of the name rules above as `rule`. The input is judged and returned exactly as given,
// without trimming, and the result owns its own copy of the text.
std::expected<std::string, std::string> checkedName(std::string_view input,
                                                    std::optional<std::string> (*rule)(std::string_view)) {
    if (auto problem = rule(input)) return std::unexpected(std::move(*problem));
    return std::string(input);
}

}  // namespace keystone

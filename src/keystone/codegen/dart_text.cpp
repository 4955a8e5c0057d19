#include "keystone/codegen/dart_text.hpp"

#include "keystone/codegen/generated_code.hpp"

#include <algorithm>
#include <array>
#include <cstdio>

namespace keystone::dart {
namespace {

constexpr std::array<std::string_view, 33> kReserved{
    "assert", "break",  "case",  "catch", "class",   "const",  "continue", "default", "do",
    "else",   "enum",   "extends", "false", "final", "finally", "for",     "if",      "in",
    "is",     "new",    "null",  "rethrow", "return", "super",  "switch",  "this",    "throw",
    "true",   "try",    "var",   "void",  "while",   "with"};

// Not allowed as type names; `await` and `yield` are reserved inside the
// asynchronous functions that generated code declares.
constexpr std::array<std::string_view, 25> kBuiltIn{
    "abstract",  "as",     "covariant", "deferred", "dynamic", "export",  "extension",
    "external",  "factory", "Function", "get",      "implements", "import", "interface",
    "late",      "library", "mixin",    "operator", "part",    "required", "set",
    "static",    "typedef", "await",    "yield"};

// Types that generated code names; a data type of one of these names would hide them.
constexpr std::array<std::string_view, 19> kNamedTypes{
    "String", "int", "double", "bool", "num", "List", "Map", "DateTime", "Duration", "Color",
    "File", "Future", "Stream", "Object", "Ref", "Uint8List", "StreamTransformer", "Utf8Decoder", "LineSplitter"};

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view w) {
    return std::find(words.begin(), words.end(), w) != words.end();
}

bool isLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

[[noreturn]] void reject(const std::string& what, std::string_view reason) {
    throw CodegenError(what + " " + std::string(reason));
}

void appendEscaped(std::string& out, char c) {
    switch (c) {
        case '\\': out += "\\\\"; return;
        case '\'': out += "\\'"; return;
        case '$': out += "\\$"; return;
        case '\r': out += "\\r"; return;
        case '\n': out += "\\n"; return;
        default: break;
    }
    const auto u = static_cast<unsigned char>(c);
    if ((u < 0x20 && c != '\t') || u == 0x7f) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", u);
        out += buf;
        return;
    }
    out.push_back(c);
}

}  // namespace

std::string escapeInSingleQuotes(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) appendEscaped(out, c);
    return out;
}

std::string stringLiteral(std::string_view text) {
    if (text.find('\n') == std::string_view::npos) return "'" + escapeInSingleQuotes(text) + "'";
    std::string out = "'''";
    // A first line of only blanks right after the opening quotes is dropped by
    // the language, so such a first line break is written as an escape.
    const auto firstBreak = text.find('\n');
    const bool blankFirstLine =
        std::all_of(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(firstBreak),
                    [](char c) { return c == ' ' || c == '\t'; });
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n' && !(blankFirstLine && i == firstBreak)) out.push_back('\n');
        else appendEscaped(out, c);
    }
    out += "'''";
    return out;
}

bool isPlainIdentifier(std::string_view name) {
    if (name.empty() || isDigit(name.front())) return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return isLetter(c) || isDigit(c) || c == '_'; });
}

bool isReservedWord(std::string_view name) { return contains(kReserved, name); }

bool isBuiltInWord(std::string_view name) { return contains(kBuiltIn, name); }

void checkMemberName(std::string_view name, const std::string& what) {
    if (!isPlainIdentifier(name))
        reject(what, "is not a valid name: use letters, digits and underscores, not starting with a digit");
    if (name.front() == '_') reject(what, "must not start with an underscore");
    if (isReservedWord(name) || name == "await" || name == "yield") reject(what, "is a reserved word");
}

void checkTypeName(std::string_view name, const std::string& what) {
    checkMemberName(name, what);
    if (contains(kBuiltIn, name)) reject(what, "is a reserved word");
    if (contains(kNamedTypes, name)) reject(what, "would hide a type that the generated code uses");
}

void checkFileSegment(std::string_view segment, const std::string& what) {
    const bool ok = !segment.empty() && std::all_of(segment.begin(), segment.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || isDigit(c) || c == '_';
    });
    if (!ok) reject(what, "does not give a valid file name");
}

}  // namespace keystone::dart

/*
 * Turns text into Dart string literals and vets names before they reach generated source. Apart
 * from the line breaks it keeps, literal text goes through appendEscaped char by char, so an
 * escape rule changed there holds for single-quoted and triple-quoted output alike. The name
 * checks stop at the first problem and throw CodegenError with the caller's description in front.
 * No state is kept between calls.
 */
#include "keystone/codegen/dart_text.hpp"

#include "keystone/codegen/generated_code.hpp"

#include <algorithm>
#include <cstdio>

namespace keystone::dart {
namespace {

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
    // For a text that starts with its line break the range is empty and all_of gives true, so the
    // break is escaped; "a", break, "b" keeps a real one.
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

void checkMemberName(std::string_view name, const std::string& what) {
    if (!isPlainIdentifier(name))
        reject(what, "is not a valid name: use letters, digits and underscores, not starting with a digit");
    if (name.front() == '_') reject(what, "must not start with an underscore");
    if (isReservedWord(name) || name == "await" || name == "yield") reject(what, "is a reserved word");
}

void checkTypeName(std::string_view name, const std::string& what) {
    checkMemberName(name, what);
    if (isBuiltInWord(name)) reject(what, "is a reserved word");
    if (isCoreTypeName(name)) reject(what, "would hide a type that the generated code uses");
}

void require(const std::optional<std::string>& problem, std::string_view context) {
    if (!problem) return;
    if (context.empty()) throw CodegenError(*problem);
    throw CodegenError(std::string(context) + ": " + *problem);
}

std::string inQuotes(std::string_view name) { return "\"" + std::string(name) + "\""; }

}  // namespace keystone::dart

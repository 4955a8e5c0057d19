#pragma once
// Text that reaches generated source: string literals that denote exactly the
// given text, and names checked to be usable as identifiers of the exported
// language, so no record of a layout can inject code into an export.

#include "keystone/core/name_rules.hpp"

#include <optional>
#include <string>
#include <string_view>

namespace keystone::dart {

// A string literal in single quotes, or in triple single quotes when the text
// holds a line break; quotes, backslashes, dollar signs and control characters
// are escaped.
std::string stringLiteral(std::string_view text);
// The inside of a single-quoted literal (no quotes added).
std::string escapeInSingleQuotes(std::string_view text);

// A name in double quotes, as messages about generated code cite it.
std::string inQuotes(std::string_view name);

// Throws CodegenError with the message of a name rule (name_rules.hpp), after
// `context` (such as `the field "age"`) when one is given.
void require(const std::optional<std::string>& problem, std::string_view context = {});

// Names that the generators make themselves (class names, scope references)
// are checked by these; they throw CodegenError with a message made of `what`
// (such as `the class name "AuthGroup"`) and the reason.

// A class or enum name: an identifier, no reserved or built-in word, no leading
// underscore and none of the core types that generated code names.
void checkTypeName(std::string_view name, const std::string& what);
// A member, variable, parameter or enum-constant name: an identifier, no
// reserved word, no leading underscore (named parameters cannot have one).
void checkMemberName(std::string_view name, const std::string& what);

}  // namespace keystone::dart

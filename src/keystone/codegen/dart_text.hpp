#pragma once
// Text that reaches generated source: string literals that denote exactly the
// given text, and names checked to be usable as identifiers of the exported
// language, so no record of a layout can inject code into an export.

#include <string>
#include <string_view>

namespace keystone::dart {

// A string literal in single quotes, or in triple single quotes when the text
// holds a line break; quotes, backslashes, dollar signs and control characters
// are escaped.
std::string stringLiteral(std::string_view text);
// The inside of a single-quoted literal (no quotes added).
std::string escapeInSingleQuotes(std::string_view text);

// Letters, digits and underscores, not starting with a digit.
bool isPlainIdentifier(std::string_view name);
bool isReservedWord(std::string_view name);
// Words that cannot name a type or library, such as `import` or `dynamic`.
bool isBuiltInWord(std::string_view name);

// The checks throw CodegenError with a message made of `what` (such as
// `Field "age" of data type "Person"`) and the reason.

// A class or enum name: an identifier, no reserved or built-in word, no leading
// underscore and none of the core types that generated code names.
void checkTypeName(std::string_view name, const std::string& what);
// A member, variable, parameter or enum-constant name: an identifier, no
// reserved word, no leading underscore (named parameters cannot have one).
void checkMemberName(std::string_view name, const std::string& what);
// A file name segment: lower-case letters, digits and underscores, not empty.
void checkFileSegment(std::string_view segment, const std::string& what);

}  // namespace keystone::dart

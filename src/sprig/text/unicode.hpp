#pragma once
// Unicode-aware case mapping and whitespace handling of UTF-8 texts (ICU, root
// locale, so the result does not depend on the user's language settings).

#include <string>
#include <string_view>

namespace sprig {

std::string toUpper(std::string_view text);
std::string toLower(std::string_view text);

// Upper-cases the first character and lower-cases the rest.
std::string capitalize(std::string_view text);

// White space as trimming counts it: the Unicode White_Space property plus the
// byte-order mark U+FEFF.
bool isTrimSpace(char32_t c);
// White space as the regular-expression class \s counts it: tab, line feed,
// vertical tab, form feed, carriage return, U+FEFF, U+2028, U+2029 and every
// space separator (category Zs). Unlike trimming it leaves out U+0085.
bool isPatternSpace(char32_t c);

// Removes leading and trailing white space (isTrimSpace).
std::string trim(std::string_view text);

// True when the text contains any isPatternSpace character.
bool containsPatternSpace(std::string_view text);

}  // namespace sprig

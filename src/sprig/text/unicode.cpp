/*
 * Maps case by converting UTF-8 to ICU's UTF-16 strings and back, and looks for white space by
 * walking the UTF-8 bytes directly. The case functions therefore return malformed bytes as U+FFFD,
 * while trim cuts its result out of the original text and keeps them. trim and
 * containsPatternSpace share the walk but apply different space tests.
 */
#include "sprig/text/unicode.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

namespace sprig {
namespace {

icu::UnicodeString fromUtf8(std::string_view text) {
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& s) {
    std::string out;
    s.toUTF8String(out);
    return out;
}

// Calls fn(codePoint, begin, end) for each code point of UTF-8 text; a malformed
// sequence is passed as U+FFFD covering its bytes.
template <typename F>
void forEachCodePoint(std::string_view text, F&& fn) {
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        U8_NEXT(s, i, length, c);
        // U8_NEXT reports a malformed sequence as a negative value. U+FFFD is not white space, so
        // trimming stops there.
        if (c < 0) c = 0xFFFD;
        if (!fn(static_cast<char32_t>(c), static_cast<std::size_t>(start), static_cast<std::size_t>(i))) return;
    }
}

}  // namespace

std::string toUpper(std::string_view text) {
    icu::UnicodeString s = fromUtf8(text);
    s.toUpper(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string toLower(std::string_view text) {
    icu::UnicodeString s = fromUtf8(text);
    s.toLower(icu::Locale::getRoot());
    return toUtf8(s);
}

std::string capitalize(std::string_view text) {
    const icu::UnicodeString s = fromUtf8(text);
    if (s.isEmpty()) return {};
    // Offsets count UTF-16 units: split is 2 when the first character is a surrogate pair, which
    // keeps the pair whole.
    const int32_t split = s.moveIndex32(0, 1);
    icu::UnicodeString head(s, 0, split);
    icu::UnicodeString tail(s, split);
    head.toUpper(icu::Locale::getRoot());
    tail.toLower(icu::Locale::getRoot());
    return toUtf8(head + tail);
}

bool isTrimSpace(char32_t c) {
    return c == 0xFEFF || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

bool isPatternSpace(char32_t c) {
    switch (c) {
        case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D:
        case 0xFEFF: case 0x2028: case 0x2029:
            return true;
        default:
            // The plain space U+0020 and the no-break space U+00A0 match here, by category.
            return u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR;
    }
}

std::string trim(std::string_view text) {
    // text.size() marks "nothing found", since no character begins there. For "  a b " first ends
    // as 2 and last as 5, giving "a b".
    std::size_t first = text.size();
    std::size_t last = 0;
    forEachCodePoint(text, [&](char32_t c, std::size_t begin, std::size_t end) {
        if (!isTrimSpace(c)) {
            if (first == text.size()) first = begin;
            last = end;
        }
        return true;
    });
    if (first == text.size()) return {};
    return std::string(text.substr(first, last - first));
}

bool containsPatternSpace(std::string_view text) {
    bool found = false;
    forEachCodePoint(text, [&](char32_t c, std::size_t, std::size_t) {
        // Overwritten at each step, but the walk stops at the first true, so a hit is kept.
        found = isPatternSpace(c);
        return !found;
    });
    return found;
}

}  // namespace sprig

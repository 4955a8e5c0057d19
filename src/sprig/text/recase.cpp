/*
 * Cuts a text into words and joins them again in another case. The SprigRecase constructor groups
 * code points into words and drops the symbols; each StringRecase function hands those words to
 * join with a separator and a converter. "fooBar baz" is cut into foo, Bar and baz, so snakeCase
 * gives "foo_bar_baz". A text without words gives an empty string.
 */
#include "sprig/text/recase.hpp"

#include "sprig/text/unicode.hpp"

#include <unicode/utf8.h>

namespace sprig {
namespace {

bool isSymbol(std::string_view ch) {
    return ch.size() == 1 && std::string_view(" ./_\\-").find(ch[0]) != std::string_view::npos;
}

// ASCII only: an accented capital takes several bytes, so it does not split a word.
bool isUpperAZ(std::string_view ch) { return ch.size() == 1 && ch[0] >= 'A' && ch[0] <= 'Z'; }

// The text cut into its characters (code points, as UTF-8 pieces).
std::vector<std::string_view> characters(std::string_view text) {
    std::vector<std::string_view> out;
    const auto* s = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        const int32_t start = i;
        UChar32 c;
        // Moves i past the whole sequence; c itself is not used, so malformed bytes stay in their
        // piece unchanged.
        U8_NEXT(s, i, length, c);
        out.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
    }
    return out;
}

template <typename F>
std::string join(const std::vector<std::string>& words, std::string_view separator, F&& convert) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += separator;
        out += convert(words[i], i);
    }
    return out;
}

std::string lower(const std::string& w, std::size_t) { return toLower(w); }
std::string upper(const std::string& w, std::size_t) { return toUpper(w); }
std::string capital(const std::string& w, std::size_t) { return capitalize(w); }

}  // namespace

SprigRecase::SprigRecase(std::string_view text) {
    // Keeps "FOO_BAR" as two words instead of six single letters. A text without letters counts as
    // all caps too.
    const bool allCaps = toUpper(text) == text;
    const auto chars = characters(text);
    std::string word;
    for (std::size_t i = 0; i < chars.size(); ++i) {
        if (isSymbol(chars[i])) continue;
        word += chars[i];
        const bool last = i + 1 == chars.size();
        // The test of last comes first because chars[i + 1] does not exist at the end. Closing a
        // word before a symbol means "a--b" yields no empty word. In mixed case each capital
        // splits: "myURL" gives my, U, R, L.
        if (last || (!allCaps && isUpperAZ(chars[i + 1])) || isSymbol(chars[i + 1])) {
            words_.push_back(std::move(word));
            word.clear();
        }
    }
}

// The temporary SprigRecase lives until join has returned, so the reference from words() stays
// valid.
std::string StringRecase::snakeCase(std::string_view t) { return join(SprigRecase(t).words(), "_", lower); }
std::string StringRecase::dotCase(std::string_view t) { return join(SprigRecase(t).words(), ".", lower); }
std::string StringRecase::pathCase(std::string_view t) { return join(SprigRecase(t).words(), "/", lower); }
std::string StringRecase::paramCase(std::string_view t) { return join(SprigRecase(t).words(), "-", lower); }
std::string StringRecase::constantCase(std::string_view t) { return join(SprigRecase(t).words(), "_", upper); }
std::string StringRecase::pascalCase(std::string_view t) { return join(SprigRecase(t).words(), "", capital); }
std::string StringRecase::titleCase(std::string_view t) { return join(SprigRecase(t).words(), " ", capital); }
std::string StringRecase::headerCase(std::string_view t) { return join(SprigRecase(t).words(), "-", capital); }

std::string StringRecase::camelCase(std::string_view t) {
    return join(SprigRecase(t).words(), "", [](const std::string& w, std::size_t i) {
        // "foo_bar" becomes "fooBar": the word at index 0 gets no capital.
        return i == 0 ? toLower(w) : capitalize(w);
    });
}

std::string StringRecase::sentenceCase(std::string_view t) {
    return join(SprigRecase(t).words(), " ", [](const std::string& w, std::size_t i) {
        return i == 0 ? capitalize(w) : toLower(w);
    });
}

}  // namespace sprig

/*
 * Looks fonts up in the generated table by index, exact name or prefix, and reads and writes them
 * as JSON. The enum value doubles as the table index throughout. readFont is strict unless a
 * LenientFontReads scope is alive on the thread; it then hands over to readFontOrDefault with that
 * scope's log. Scopes form a per-thread chain through previous_.
 */
#include "keystone/fonts/font.hpp"

#include "keystone/fonts/font_table.hpp"

#include <fmt/core.h>

#include <array>
#include <cstdio>
#include <string_view>
#include <unordered_map>

namespace keystone {

namespace {

// Filled at compile time, so allFonts can return a span over static storage that stays valid for
// the whole run.
constexpr std::array<Font, kFontCount> makeAllFonts() {
    std::array<Font, kFontCount> out{};
    for (int i = 0; i < kFontCount; ++i) out[i] = static_cast<Font>(i);
    return out;
}
constexpr std::array<Font, kFontCount> kAllFonts = makeAllFonts();

constexpr char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (prefix.size() > text.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (lowerAscii(text[i]) != lowerAscii(prefix[i])) return false;
    }
    return true;
}

// The rejected value as JSON text, so control characters from outside input
// cannot forge log lines, and cut short so it cannot flood them.
std::string asLogText(const sprig::Json& value) {
    // The true argument escapes everything outside ASCII, so the cut below cannot split a
    // multi-byte character. The replace handler keeps invalid UTF-8 from throwing while an error
    // is being reported.
    std::string text = value.dump(-1, ' ', true, sprig::Json::error_handler_t::replace);
    constexpr std::size_t kMax = 120;
    if (text.size() > kMax) text = text.substr(0, kMax) + "...";
    return text;
}

// The innermost live scope of this thread, or null when reads are strict.
thread_local LenientFontReads* tCurrentScope = nullptr;

}  // namespace

std::span<const Font> allFonts() noexcept { return kAllFonts; }

std::string_view fontName(Font font) noexcept { return font_table::kFonts[fontIndex(font)].name; }
std::string_view fontFamily(Font font) noexcept { return font_table::kFonts[fontIndex(font)].family; }
std::string fontText(Font font) { return "Font." + std::string(fontName(font)); }

std::optional<Font> findFont(std::string_view name) noexcept {
    // Every text style of a layout read names its font: a table of 1,600 is
    // too long to search each time. The first font of a name wins, as before.
    static const std::unordered_map<std::string_view, Font> byName = [] {
        // The keys are views of the table's names, so no text is copied.
        std::unordered_map<std::string_view, Font> m;
        m.reserve(kFontCount);
        for (int i = 0; i < kFontCount; ++i) m.try_emplace(font_table::kFonts[i].name, static_cast<Font>(i));
        return m;
    }();
    const auto it = byName.find(name);
    if (it == byName.end()) return std::nullopt;
    return it->second;
}

std::vector<Font> searchFonts(std::string_view text, std::size_t limit) {
    std::vector<Font> out;
    // Stops as soon as the limit is reached. An empty text matches every name and so gives the
    // first fonts of the table; a limit of 0 gives none.
    for (int i = 0; i < kFontCount && out.size() < limit; ++i) {
        if (startsWithIgnoringCase(font_table::kFonts[i].name, text)) out.push_back(static_cast<Font>(i));
    }
    return out;
}

FontStyle getFont(Font font, int weight) noexcept { return {fontFamily(font), weight}; }

sprig::Json fontToJson(Font font) { return std::string(fontName(font)); }

Font readFont(const sprig::Json& j, std::string_view key) {
    if (tCurrentScope != nullptr) return readFontOrDefault(j, key, tCurrentScope->log_);
    const std::string name = sprig::readString(j, key);
    if (auto font = findFont(name)) return *font;
    // The name is wrapped as JSON again so that it appears quoted, escaped and shortened in the
    // message.
    throw sprig::FormatError(
        fmt::format("Invalid argument (\"{}\"): {} is not a font", key, asLogText(sprig::Json(name))));
}

Font readFontOrDefault(const sprig::Json& j, std::string_view key, const UnknownFontLog& log) {
    // Stays null when j is not an object or lacks the key, which the message shows as (missing). A
    // value that is present but not a string is shown as its JSON text.
    const sprig::Json* value = nullptr;
    if (j.is_object()) {
        if (auto it = j.find(key); it != j.end()) value = &*it;
    }
    if (value != nullptr && value->is_string()) {
        if (auto font = findFont(value->get_ref<const std::string&>())) return *font;
    }
    const std::string message =
        fmt::format("Unknown font {} at \"{}\", read as {}", value ? asLogText(*value) : std::string("(missing)"), key,
                    fontName(kDefaultFont));
    if (log) {
        log(message);
    } else {
        std::fputs((message + "\n").c_str(), stderr);
    }
    return kDefaultFont;
}

// previous_ is taken in the initialiser list, before the body replaces the current scope with this
// one.
LenientFontReads::LenientFontReads(UnknownFontLog log) : log_(std::move(log)), previous_(tCurrentScope) {
    tCurrentScope = this;
}

// Restores the enclosing scope, so scopes must end in reverse order of creation and on the thread
// that made them. With A outside B, ending B makes A current again, and ending A returns to strict
// reads.
LenientFontReads::~LenientFontReads() { tCurrentScope = previous_; }

}  // namespace keystone

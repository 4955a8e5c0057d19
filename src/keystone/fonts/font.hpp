#pragma once
// The font catalogue: the typefaces a text style can name, each a family of
// the web-font service. A text style stores its font by the value's name.

#include "keystone/fonts/generated/font_enum.hpp"

#include "sprig/json.hpp"

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace keystone {

inline constexpr Font kDefaultFont = Font::roboto;

// Every value in index order.
std::span<const Font> allFonts() noexcept;
constexpr int fontIndex(Font font) noexcept { return static_cast<int>(font); }
std::string_view fontName(Font font) noexcept;    // "roboto"
std::string_view fontFamily(Font font) noexcept;  // "Roboto"
std::string fontText(Font font);                  // "Font.roboto"

// The value whose name equals `name` exactly (case counts), if any.
std::optional<Font> findFont(std::string_view name) noexcept;

// The font picker's search: in index order, the first `limit` values whose
// name begins with `text`, ignoring ASCII case.
std::vector<Font> searchFonts(std::string_view text, std::size_t limit = 4);

// What the catalogue hands the web-font client: a family at a weight. The
// caller sets every other text attribute itself.
struct FontStyle {
    std::string_view family;
    int weight = 400;  // 100 to 900

    bool operator==(const FontStyle&) const = default;
};
FontStyle getFont(Font font, int weight) noexcept;

// Stored form: the name as a JSON string.
sprig::Json fontToJson(Font font);
// Strict read of j[key]: a missing, null or unknown name fails with a
// FormatError that names the rejected value.
Font readFont(const sprig::Json& j, std::string_view key);

// Lenient read for data from the server or from other members: a missing or
// unknown name gives the default font and is reported to `log`, so one bad
// value does not cost the whole layout. Without `log`, it is written to stderr.
using UnknownFontLog = std::function<void(std::string_view message)>;
Font readFontOrDefault(const sprig::Json& j, std::string_view key, const UnknownFontLog& log = {});

// While one is alive on a thread, readFont on that thread reads leniently, as
// readFontOrDefault with the scope's log. Repositories wrap the reading of
// received layouts in one, so nested record readers need no extra argument.
class LenientFontReads {
public:
    explicit LenientFontReads(UnknownFontLog log = {});
    ~LenientFontReads();
    LenientFontReads(const LenientFontReads&) = delete;
    LenientFontReads& operator=(const LenientFontReads&) = delete;

private:
    UnknownFontLog log_;
    LenientFontReads* previous_;
    friend Font readFont(const sprig::Json& j, std::string_view key);
};

}  // namespace keystone

#pragma once
// The glyph of an icon table row: what the preview draws for an icon name.

#include <cstdint>
#include <span>
#include <string_view>

namespace keystone {

struct IconGlyph {
    char32_t codePoint = 0;
    std::string_view fontFamily;  // the family the bundled icon font registers
    bool mirrored = false;        // drawn mirrored in right-to-left text
    // The glyph's place in its font's table. Two rows that happen to share a
    // code point stay different glyphs; an alias shares its target's glyph.
    std::uint16_t id = 0;

    bool operator==(const IconGlyph&) const = default;
};

// The six tables an icon element can name a glyph from.
enum class IconTable {
    materialFilled,
    materialSharp,
    materialRounded,
    materialOutlined,
    cupertinoFilled,
    cupertinoOutlined,
};

struct IconKey {
    std::string_view name;
    const IconGlyph* glyph;
};

// The rows of a table in their order, for listings and checks.
std::span<const IconKey> iconTableKeys(IconTable table) noexcept;

// The glyph of the row whose key equals `name` exactly, or null. Never throws,
// so a paint can draw a placeholder for an unknown stored name.
const IconGlyph* findIconGlyph(IconTable table, std::string_view name) noexcept;

}  // namespace keystone

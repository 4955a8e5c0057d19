#pragma once
// Cupertino icon names, as an icon element stores them, to glyphs of the
// bundled Cupertino icon font. Each look-up compares the whole name, case
// included, and throws UnexpectedError for a name its table does not hold.

#include "keystone/icons/icon_glyph.hpp"

#include <string_view>

namespace keystone {

const IconGlyph& getCupertinoIcon(std::string_view name);          // filled: "heart_fill", "share_solid"
const IconGlyph& getCupertinoIconOutlined(std::string_view name);  // "heart", "left_chevron"

}  // namespace keystone

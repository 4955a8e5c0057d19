#pragma once
// Material icon names, as an icon element stores them, to glyphs of the
// bundled Material icon fonts. Each look-up compares the whole name, case
// included, and throws UnexpectedError for a name its table does not hold.

#include "keystone/icons/icon_glyph.hpp"

#include <string_view>

namespace keystone {

const IconGlyph& getMaterialIcon(std::string_view name);          // filled: "home"
const IconGlyph& getMaterialIconSharp(std::string_view name);     // "home_sharp"
const IconGlyph& getMaterialIconRounded(std::string_view name);   // "home_rounded"
const IconGlyph& getMaterialIconOutlined(std::string_view name);  // "home_outlined"

}  // namespace keystone

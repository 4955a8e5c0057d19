#pragma once
// The glyph of an icon as an icon element stores it: a name, a family and a
// style, given by their stored names ("material", "cupertino", "asset",
// "network"; "filled", "outlined", "rounded", "sharp").

#include "keystone/icons/icon_glyph.hpp"

#include <optional>
#include <string_view>

namespace keystone {

// The table for a family and style: the four Material styles, Cupertino
// filled and outlined. None for Cupertino rounded or sharp, nor for the
// families that are no icon font.
std::optional<IconTable> iconTableFor(std::string_view family, std::string_view style) noexcept;

// Throws UnexpectedError when there is no table or the name is none of its keys.
const IconGlyph& getIconGlyph(std::string_view family, std::string_view style, std::string_view name);

// The same without throwing: null where getIconGlyph throws. For the preview,
// which draws a placeholder for an icon it cannot resolve.
const IconGlyph* findIconGlyph(std::string_view family, std::string_view style, std::string_view name) noexcept;

}  // namespace keystone

#pragma once
// The generated rows of each icon table (src/keystone/icons/generated/).

#include "keystone/icons/icon_glyph.hpp"

#include <span>

namespace keystone::icon_tables {

std::span<const IconKey> kMaterialFilled() noexcept;
std::span<const IconKey> kMaterialSharp() noexcept;
std::span<const IconKey> kMaterialRounded() noexcept;
std::span<const IconKey> kMaterialOutlined() noexcept;
std::span<const IconKey> kCupertinoFilled() noexcept;
std::span<const IconKey> kCupertinoOutlined() noexcept;

}  // namespace keystone::icon_tables

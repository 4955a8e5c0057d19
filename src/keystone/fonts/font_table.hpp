#pragma once
// The generated name and family of each font value (src/keystone/fonts/generated/).

#include "keystone/fonts/generated/font_enum.hpp"

#include <string_view>

namespace keystone::font_table {

struct FontEntry {
    std::string_view name;    // stored form: "dawningOfANewDay"
    std::string_view family;  // web-font family without spaces: "DawningofaNewDay"
};

extern const FontEntry kFonts[kFontCount];

}  // namespace keystone::font_table

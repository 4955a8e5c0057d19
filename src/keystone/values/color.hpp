#pragma once
// An sRGB colour with four channels from 0 to 1, and its hexadecimal text.

#include <cstdint>
#include <string>
#include <string_view>

namespace keystone {

struct Color {
    double a = 1;
    double r = 0;
    double g = 0;
    double b = 0;

    bool operator==(const Color&) const = default;

    static Color fromArgb32(std::uint32_t argb);
    std::uint32_t toArgb32() const;
};

// "#AARRGGBB" by default; each channel times 255, halves rounded away from zero.
std::string toHex(const Color& color, bool includeAlpha = true, bool leadingHashSign = true);

// Six digits (with or without "#") give an opaque colour; other lengths are read
// as they stand. Throws FormatError for text that is no hexadecimal number of
// at most 32 bits.
Color fromHex(std::string_view text);

}  // namespace keystone

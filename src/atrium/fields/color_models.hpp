#pragma once
// The colour models of the pickers: HSV, which the pickers keep so a hue
// survives while saturation or value is 0, and HSL, which the colour input
// shows. Colours outside these models are 32-bit ARGB and compare as such.

#include <cstdint>

namespace atrium {

struct HsvColor {
    double alpha = 1;       // 0..1
    double hue = 0;         // degrees, 0..360
    double saturation = 0;  // 0..1
    double value = 1;       // 0..1

    bool operator==(const HsvColor&) const = default;

    HsvColor withAlpha(double a) const { return {a, hue, saturation, value}; }
    HsvColor withHue(double h) const { return {alpha, h, saturation, value}; }
    HsvColor withSaturation(double s) const { return {alpha, hue, s, value}; }
    HsvColor withValue(double v) const { return {alpha, hue, saturation, v}; }

    // Channels rounded to the nearest of 0..255.
    std::uint32_t toArgb() const;
    // Hue 0 for greys, saturation 0 for black.
    static HsvColor fromArgb(std::uint32_t argb);
};

struct HslColor {
    double alpha = 1;
    double hue = 0;
    double saturation = 0;
    double lightness = 0;

    bool operator==(const HslColor&) const = default;

    std::uint32_t toArgb() const;
    // Saturation 1 for black (the quotient is undefined there), 0 for white.
    static HslColor fromArgb(std::uint32_t argb);
};

// The channel of a 0..1 fraction, rounded and held within 0..255.
int channel255(double fraction);

}  // namespace atrium

#include "atrium/fields/color_models.hpp"

#include <algorithm>
#include <cmath>

namespace atrium {
namespace {

// The hexcone's channels for chroma c, secondary x and the hue's sector.
void sectorChannels(double hue, double c, double x, double& r, double& g, double& b) {
    const double h = std::fmod(std::fmod(hue, 360.0) + 360.0, 360.0);
    const int sector = std::min(5, int(h / 60.0));
    switch (sector) {
    case 0: r = c, g = x, b = 0; break;
    case 1: r = x, g = c, b = 0; break;
    case 2: r = 0, g = c, b = x; break;
    case 3: r = 0, g = x, b = c; break;
    case 4: r = x, g = 0, b = c; break;
    default: r = c, g = 0, b = x; break;
    }
}

double secondary(double hue, double c) {
    const double h = hue / 60.0;
    return c * (1 - std::abs(std::fmod(h, 2.0) - 1));
}

std::uint32_t pack(double a, double r, double g, double b) {
    return std::uint32_t(channel255(a)) << 24 | std::uint32_t(channel255(r)) << 16 |
           std::uint32_t(channel255(g)) << 8 | std::uint32_t(channel255(b));
}

struct Fractions {
    double a, r, g, b, max, min;
};

Fractions fractions(std::uint32_t argb) {
    Fractions f{double((argb >> 24) & 0xFF) / 255.0, double((argb >> 16) & 0xFF) / 255.0,
                double((argb >> 8) & 0xFF) / 255.0, double(argb & 0xFF) / 255.0, 0, 0};
    f.max = std::max({f.r, f.g, f.b});
    f.min = std::min({f.r, f.g, f.b});
    return f;
}

double hueOf(const Fractions& f) {
    const double delta = f.max - f.min;
    if (delta == 0) return 0;
    double h = 0;
    if (f.max == f.r) h = 60 * std::fmod((f.g - f.b) / delta, 6.0);
    else if (f.max == f.g) h = 60 * ((f.b - f.r) / delta + 2);
    else h = 60 * ((f.r - f.g) / delta + 4);
    return h < 0 ? h + 360 : h;
}

}  // namespace

int channel255(double fraction) {
    if (!std::isfinite(fraction)) return 0;
    return int(std::clamp(std::round(fraction * 255.0), 0.0, 255.0));
}

std::uint32_t HsvColor::toArgb() const {
    const double c = value * saturation;
    const double x = secondary(hue, c);
    const double m = value - c;
    double r = 0, g = 0, b = 0;
    sectorChannels(hue, c, x, r, g, b);
    return pack(alpha, r + m, g + m, b + m);
}

HsvColor HsvColor::fromArgb(std::uint32_t argb) {
    const Fractions f = fractions(argb);
    return {f.a, hueOf(f), f.max == 0 ? 0 : (f.max - f.min) / f.max, f.max};
}

std::uint32_t HslColor::toArgb() const {
    const double c = (1 - std::abs(2 * lightness - 1)) * saturation;
    const double x = secondary(hue, c);
    const double m = lightness - c / 2;
    double r = 0, g = 0, b = 0;
    sectorChannels(hue, c, x, r, g, b);
    return pack(alpha, r + m, g + m, b + m);
}

HslColor HslColor::fromArgb(std::uint32_t argb) {
    const Fractions f = fractions(argb);
    const double lightness = (f.max + f.min) / 2;
    double saturation = 0;
    if (lightness != 1) {
        const double divisor = 1 - std::abs(2 * lightness - 1);
        saturation = divisor == 0 ? 1 : std::clamp((f.max - f.min) / divisor, 0.0, 1.0);
    }
    return {f.a, hueOf(f), saturation, lightness};
}

}  // namespace atrium

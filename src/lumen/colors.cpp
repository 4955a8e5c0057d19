/*
 * Builds the light and dark palettes from fixed ARGB values. Each set is created on the first call
 * and the same constant object is returned from then on, so callers may keep the reference. Both
 * sets take their basic colours from one helper, which keeps those equal.
 */
#include "lumen/colors.hpp"

namespace lumen {

namespace {

// The top byte is alpha, and fromRgba keeps it where QColor's QRgb constructor would ignore it:
// 0xFFF94144 gives alpha 255, red 249, green 65, blue 68.
QColor argb(QRgb value) { return QColor::fromRgba(value); }

BasicColors basicColors() {
    return {
        .red = argb(0xFFF94144),
        .green = argb(0xFF06D6A0),
        .blue = argb(0xFF1FA2FF),
        .yellow = argb(0xFFF7B801),
        .indigo = argb(0xFF6E79FF),
        .orange = argb(0xFFF37335),
        .white = argb(0xFFFFFFFF),
    };
}

}  // namespace

const LumenColors& LumenColors::light() {
    // Designated initialisers must follow the declaration order in LumenColors; a colour left out
    // would be an invalid QColor.
    static const LumenColors colors{
        .primary = {.base = argb(0xFF171717), .hover = argb(0xFF383838)},
        .background = argb(0xFFFAFAFA),
        .surface = argb(0xFFFFFFFF),
        .widget = {.base = argb(0xFFF3F3F3), .hover = argb(0xFFEBEBEB), .disabled = argb(0xFFE6E5E5)},
        .text = {.onPrimary = argb(0xFFFFFFFF),
                 .primary = argb(0xFF242424),
                 .secondary = argb(0xFF999999),
                 .tertiary = argb(0xFFBBBBBB)},
        .border = {.base = argb(0xFFEBEBEB), .medium = argb(0xFFC9C9C9), .strong = argb(0xFFA8A8A8)},
        .basic = basicColors(),
    };
    return colors;
}

const LumenColors& LumenColors::dark() {
    static const LumenColors colors{
        .primary = {.base = argb(0xFFEDEDED), .hover = argb(0xFFCCCCCC)},
        .background = argb(0xFF1D1D1D),
        .surface = argb(0xFF111111),
        .widget = {.base = argb(0xFF2B2B2B), .hover = argb(0xFF1F1F1F), .disabled = argb(0xFF333333)},
        .text = {.onPrimary = argb(0xFF0A0A0A),
                 .primary = argb(0xFFEDEDED),
                 .secondary = argb(0xFF999999),
                 .tertiary = argb(0xFF777777)},
        .border = {.base = argb(0xFF2E2E2E), .medium = argb(0xFF454545), .strong = argb(0xFF878787)},
        .basic = basicColors(),
    };
    return colors;
}

}  // namespace lumen

/*
 * Builds the set of text styles for a brightness from one font recipe and one shared colour.
 */
#include "lumen/typography.hpp"

#include "lumen/colors.hpp"

namespace lumen {

QFont lumenFont(int pixelSize, int weight) {
    QFont font;
    font.setFamilies({QStringLiteral("Poppins"), QStringLiteral("DejaVu Sans")});
    font.setPixelSize(pixelSize);
    // Qt 6 weights run on the same scale as these numbers, so the cast needs no table: 600 is
    // QFont::DemiBold, 500 Medium and 400 Normal.
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

LumenTypography LumenTypography::basic(Brightness brightness) {
    const QColor color =
        (brightness == Brightness::light ? LumenColors::light() : LumenColors::dark()).text.primary;
    // Only size and weight vary between styles; the colour is the one picked above.
    const auto style = [&](int size, int weight) { return TextStyle{lumenFont(size, weight), color}; };
    return {
        .heading = style(32, 600),
        .title = style(32, 500),
        .subtitle = style(20, 500),
        .textLarge = style(16, 400),
        .textMedium = style(14, 400),
        .textSmall = style(12, 400),
        .textTiny = style(10, 400),
        .labelLarge = style(16, 500),
        .labelMedium = style(14, 500),
        .labelSmall = style(12, 500),
        .labelTiny = style(10, 500),
    };
}

}  // namespace lumen

#pragma once
// The eleven text styles. Every style is Poppins (registered by loadFonts())
// in the primary text colour of its brightness; glyphs Poppins lacks (arrows,
// key symbols, other scripts) fall back to DejaVu Sans, so they never pick a
// random system font.

#include "lumen/theme.hpp"

#include <QColor>
#include <QFont>

namespace lumen {

struct TextStyle {
    QFont font;
    QColor color;

    int pixelSize() const { return font.pixelSize(); }
    int weight() const { return font.weight(); }
    TextStyle withColor(const QColor& other) const { return {font, other}; }

    bool operator==(const TextStyle&) const = default;
};

// The font of a style: Poppins at `pixelSize` and `weight`, DejaVu Sans behind it.
QFont lumenFont(int pixelSize, int weight);

struct LumenTypography {
    TextStyle heading;      // 32, 600
    TextStyle title;        // 32, 500
    TextStyle subtitle;     // 20, 500
    TextStyle textLarge;    // 16, 400
    TextStyle textMedium;   // 14, 400
    TextStyle textSmall;    // 12, 400
    TextStyle textTiny;     // 10, 400
    TextStyle labelLarge;   // 16, 500
    TextStyle labelMedium;  // 14, 500
    TextStyle labelSmall;   // 12, 500
    TextStyle labelTiny;    // 10, 500

    bool operator==(const LumenTypography&) const = default;

    static LumenTypography basic(Brightness brightness);
};

}  // namespace lumen

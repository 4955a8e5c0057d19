#pragma once
// The access point of the theme. A control asks for its colours and text
// styles at paint time, passing itself, so it follows the ambient theme and
// any light/dark override above it:
//
//     const lumen::LumenColors& c = lumen::Lumen::colors(this);
//     painter.setPen(lumen::Lumen::text(this).textSmall.color);

#include "lumen/colors.hpp"
#include "lumen/theme.hpp"
#include "lumen/tokens.hpp"
#include "lumen/typography.hpp"
#include "lumen/widget_size.hpp"

class QWidget;

namespace lumen {

class Lumen {
public:
    static const LumenColors& lightTheme() { return LumenColors::light(); }
    static const LumenColors& darkTheme() { return LumenColors::dark(); }

    static Brightness brightness(const QWidget* widget) { return Theme::instance().brightnessFor(widget); }

    // The light set for a light brightness, the dark set for any other.
    static const LumenColors& colors(const QWidget* widget) { return colors(brightness(widget)); }
    static const LumenColors& colors(Brightness brightness) {
        return brightness == Brightness::light ? lightTheme() : darkTheme();
    }

    static LumenTypography text(const QWidget* widget) { return text(brightness(widget)); }
    static LumenTypography text(Brightness brightness);

    // Column headers of tables: labelSmall in text.secondary.
    static TextStyle tableHeader(const QWidget* widget);

    // The floating panel look (bars, palettes, result panels): the whole widget
    // as a surface with a base border and radius 8.
    static void paintPanel(QWidget* widget);
};

}  // namespace lumen

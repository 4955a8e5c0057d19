/*
 * Maps a control size to its measures and text styles. The measures are constants, while the two
 * text functions ask for the widget's typography on each call, so a caller that keeps a style has
 * to fetch it again after a theme change.
 */
#include "lumen/widget_size.hpp"

#include "lumen/lumen.hpp"

namespace lumen {

QString toString(WidgetSize size) {
    switch (size) {
        case WidgetSize::small: return QStringLiteral("WidgetSize.small");
        case WidgetSize::medium: return QStringLiteral("WidgetSize.medium");
        case WidgetSize::large: return QStringLiteral("WidgetSize.large");
    }
    // Reached only by a value outside the enumeration, which gives a null string. With no default
    // case in the switch, compilers can warn when a new size is not handled.
    return {};
}

QMarginsF padding(WidgetSize size) {
    return size == WidgetSize::small ? LumenPadding::s() : LumenPadding::symmetric(16, 12);
}

QMarginsF propertyPadding(WidgetSize) { return LumenPadding::symmetric(8, 5.5); }

CornerRadii radius(WidgetSize size) { return size == WidgetSize::large ? LumenRadius::s() : LumenRadius::xs(); }

int iconSize(WidgetSize size) {
    switch (size) {
        case WidgetSize::small: return 16;
        case WidgetSize::medium: return 20;
        case WidgetSize::large: return 24;
    }
    // A value outside the enumeration is treated as small, here and in the text functions below.
    return 16;
}

TextStyle textStyle(WidgetSize size, const QWidget* widget) {
    const LumenTypography text = Lumen::text(widget);
    switch (size) {
        case WidgetSize::small: return text.textSmall;
        case WidgetSize::medium: return text.textMedium;
        case WidgetSize::large: return text.textLarge;
    }
    return text.textSmall;
}

TextStyle labelTextStyle(WidgetSize size, const QWidget* widget) {
    const LumenTypography text = Lumen::text(widget);
    switch (size) {
        case WidgetSize::small: return text.labelSmall;
        case WidgetSize::medium: return text.labelMedium;
        case WidgetSize::large: return text.labelLarge;
    }
    return text.labelSmall;
}

}  // namespace lumen

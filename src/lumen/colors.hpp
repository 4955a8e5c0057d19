#pragma once
// The two colour sets of the design system. Controls never name a colour of
// their own: they ask Lumen::colors(widget) at paint time, so they follow the
// theme (and a widget's light/dark override).

#include <QColor>

namespace lumen {

struct PrimaryColors {
    QColor base;
    QColor hover;
    bool operator==(const PrimaryColors&) const = default;
};

// Fills of controls at rest, under the pointer, and disabled or selected.
struct WidgetColors {
    QColor base;
    QColor hover;
    QColor disabled;
    bool operator==(const WidgetColors&) const = default;
};

struct TextColors {
    QColor onPrimary;  // text on a primary fill
    QColor primary;
    QColor secondary;
    QColor tertiary;  // also disabled text
    bool operator==(const TextColors&) const = default;
};

// Borders at rest, under the pointer, and with keyboard focus.
struct BorderColors {
    QColor base;
    QColor medium;
    QColor strong;
    bool operator==(const BorderColors&) const = default;
};

// The same in both sets.
struct BasicColors {
    QColor red;
    QColor green;
    QColor blue;
    QColor yellow;
    QColor indigo;
    QColor orange;
    QColor white;
    bool operator==(const BasicColors&) const = default;
};

struct LumenColors {
    PrimaryColors primary;
    QColor background;  // page background
    QColor surface;     // cards, panels, tooltips, informational toasts
    WidgetColors widget;
    TextColors text;
    BorderColors border;
    BasicColors basic;

    bool operator==(const LumenColors&) const = default;

    static const LumenColors& light();
    static const LumenColors& dark();
};

}  // namespace lumen

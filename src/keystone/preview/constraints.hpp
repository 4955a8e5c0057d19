#pragma once
// Box constraints and edge insets of the preview's layout protocol: a parent
// hands each child a range of widths and heights; the child picks its size
// inside that range.
#include <QMarginsF>
#include <QSizeF>
#include <limits>
#include <optional>

namespace keystone::preview {

inline constexpr double kUnbounded = std::numeric_limits<double>::infinity();

struct BoxConstraints {
    double minWidth = 0;
    double maxWidth = kUnbounded;
    double minHeight = 0;
    double maxHeight = kUnbounded;

    bool operator==(const BoxConstraints&) const = default;

    static BoxConstraints tight(QSizeF size);
    static BoxConstraints loose(QSizeF size);
    // Tight on the given sides, unconstrained on the others.
    static BoxConstraints tightFor(std::optional<double> width, std::optional<double> height);

    // Limits that came from user data: NaN, negative and infinite minimums are
    // dropped (0), NaN and negative maximums are dropped (unbounded), and the
    // maximum is raised to at least the minimum.
    BoxConstraints normalised() const;

    bool hasBoundedWidth() const { return maxWidth < kUnbounded; }
    bool hasBoundedHeight() const { return maxHeight < kUnbounded; }
    bool isTight() const { return minWidth >= maxWidth && minHeight >= maxHeight; }

    double constrainWidth(double width) const;
    double constrainHeight(double height) const;
    QSizeF constrain(QSizeF size) const;
    QSizeF smallest() const { return {minWidth, minHeight}; }
    // The largest size, with unbounded sides falling back to the minimum.
    QSizeF biggestFinite() const;

    BoxConstraints loosen() const { return {0, maxWidth, 0, maxHeight}; }
    // These constraints clamped into `outer`, so the result always satisfies it.
    BoxConstraints enforce(const BoxConstraints& outer) const;
    // Shrunk by insets on every side (never below zero).
    BoxConstraints deflate(const QMarginsF& insets) const;
};

// Insets from user data: NaN, negative and infinite sides count as 0.
QMarginsF sanitisedInsets(const QMarginsF& insets);

}  // namespace keystone::preview

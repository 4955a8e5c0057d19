/*
 * Arithmetic on width and height ranges for layout. The factories build a range, normalised()
 * repairs one made from user data, and enforce() and deflate() derive a child's range from a
 * parent's. Each operation returns a new value, so a range can be shared without one node changing
 * another's. The clamping has no repair step of its own, so limits from outside should go through
 * normalised() first.
 */
#include "keystone/preview/constraints.hpp"

#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

// The lower limit is applied last and so wins when the range is inverted: 5 in 10 to 3 gives 10.
// std::clamp would be undefined there.
double clampInto(double value, double low, double high) { return std::max(low, std::min(high, value)); }

double finiteOrZero(double value) { return std::isfinite(value) && value > 0 ? value : 0; }

}  // namespace

BoxConstraints BoxConstraints::tight(QSizeF size) {
    return {size.width(), size.width(), size.height(), size.height()};
}

BoxConstraints BoxConstraints::loose(QSizeF size) { return {0, size.width(), 0, size.height()}; }

BoxConstraints BoxConstraints::tightFor(std::optional<double> width, std::optional<double> height) {
    BoxConstraints result;
    if (width) result.minWidth = result.maxWidth = *width;
    if (height) result.minHeight = result.maxHeight = *height;
    return result;
}

// The maximum is raised only after both limits are cleaned, so a minimum of 80 with a maximum of
// 50 becomes exactly 80.
BoxConstraints BoxConstraints::normalised() const {
    auto minimum = [](double value) { return std::isfinite(value) && value > 0 ? value : 0.0; };
    auto maximum = [](double value) { return std::isnan(value) || value < 0 ? kUnbounded : value; };
    BoxConstraints result{minimum(minWidth), maximum(maxWidth), minimum(minHeight), maximum(maxHeight)};
    result.maxWidth = std::max(result.maxWidth, result.minWidth);
    result.maxHeight = std::max(result.maxHeight, result.minHeight);
    return result;
}

double BoxConstraints::constrainWidth(double width) const { return clampInto(width, minWidth, maxWidth); }

double BoxConstraints::constrainHeight(double height) const { return clampInto(height, minHeight, maxHeight); }

QSizeF BoxConstraints::constrain(QSizeF size) const {
    return {constrainWidth(size.width()), constrainHeight(size.height())};
}

QSizeF BoxConstraints::biggestFinite() const {
    return {hasBoundedWidth() ? maxWidth : minWidth, hasBoundedHeight() ? maxHeight : minHeight};
}

BoxConstraints BoxConstraints::enforce(const BoxConstraints& outer) const {
    return {clampInto(minWidth, outer.minWidth, outer.maxWidth), clampInto(maxWidth, outer.minWidth, outer.maxWidth),
            clampInto(minHeight, outer.minHeight, outer.maxHeight),
            clampInto(maxHeight, outer.minHeight, outer.maxHeight)};
}

// With a width range of 40 to 50 and insets of 30 on both sides, the minimum stops at 0 and the
// maximum, which would be -10, is lifted to that minimum.
BoxConstraints BoxConstraints::deflate(const QMarginsF& insets) const {
    const double horizontal = insets.left() + insets.right();
    const double vertical = insets.top() + insets.bottom();
    const double deflatedMinWidth = std::max(0.0, minWidth - horizontal);
    const double deflatedMinHeight = std::max(0.0, minHeight - vertical);
    return {deflatedMinWidth, std::max(deflatedMinWidth, maxWidth - horizontal), deflatedMinHeight,
            std::max(deflatedMinHeight, maxHeight - vertical)};
}

QMarginsF sanitisedInsets(const QMarginsF& insets) {
    return {finiteOrZero(insets.left()), finiteOrZero(insets.top()), finiteOrZero(insets.right()),
            finiteOrZero(insets.bottom())};
}

}  // namespace keystone::preview

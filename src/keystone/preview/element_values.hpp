#pragma once
// Conversions of the element records' preview values into render-tree terms.
#include "keystone/elements/geometry.hpp"
#include "keystone/preview/constraints.hpp"
#include "keystone/values/color.hpp"

#include <QColor>
#include <QMarginsF>

namespace keystone::preview {

inline BoxConstraints toConstraints(const BoxLimits& limits) {
    return BoxConstraints{limits.minWidth, limits.maxWidth, limits.minHeight, limits.maxHeight}.normalised();
}

inline QMarginsF toMargins(const EdgeInsets& insets) {
    return sanitisedInsets({insets.left, insets.top, insets.right, insets.bottom});
}

inline QColor toQColor(const Color& color) { return QColor::fromRgba(color.toArgb32()); }

}  // namespace keystone::preview

/*
 * Traces a rounded rectangle as one closed path, clockwise from the top edge, each edge line
 * leading into the next corner's arc.
 */
#include "lumen/tokens.hpp"

#include <algorithm>

namespace lumen {

QPainterPath CornerRadii::path(const QRectF& rect) const {
    QPainterPath path;
    // The outer max gives a rect of negative size a limit of 0, since std::clamp needs an upper
    // bound not below its lower one. A 10 by 6 rect limits each radius to 3.
    const qreal limit = std::max<qreal>(0, std::min(rect.width(), rect.height()) / 2);
    const auto clamp = [limit](qreal r) { return std::clamp<qreal>(r, 0, limit); };
    const qreal tl = clamp(topLeft), tr = clamp(topRight), br = clamp(bottomRight), bl = clamp(bottomLeft);

    path.moveTo(rect.left() + tl, rect.top());
    path.lineTo(rect.right() - tr, rect.top());
    // arcTo takes the box of the whole circle, hence twice the radius, and counts angles
    // counter-clockwise, so -90 turns clockwise.
    if (tr > 0) path.arcTo(QRectF(rect.right() - 2 * tr, rect.top(), 2 * tr, 2 * tr), 90, -90);
    path.lineTo(rect.right(), rect.bottom() - br);
    if (br > 0) path.arcTo(QRectF(rect.right() - 2 * br, rect.bottom() - 2 * br, 2 * br, 2 * br), 0, -90);
    path.lineTo(rect.left() + bl, rect.bottom());
    if (bl > 0) path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * bl, 2 * bl, 2 * bl), 270, -90);
    path.lineTo(rect.left(), rect.top() + tl);
    if (tl > 0) path.arcTo(QRectF(rect.left(), rect.top(), 2 * tl, 2 * tl), 180, -90);
    path.closeSubpath();
    return path;
}

}  // namespace lumen

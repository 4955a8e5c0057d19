/*
 * Reduces an element's width and height to a pair of optional numbers, lays the canvas handles
 * around its screen box from that pair, and turns a pointer movement into a new size. The
 * functions keep no state: a drag passes its starting size and the whole movement, so rounding
 * does not add up from one move to the next. None and infinity both hide the handles of their axis
 * and pass through a drag unchanged.
 */
#include "atrium/editor/resize.hpp"

#include "keystone/layout/layout.hpp"

#include <cmath>
#include <limits>

namespace atrium {

bool ResizeSize::showHorizontal() const { return width && !std::isinf(*width); }
bool ResizeSize::showVertical() const { return height && !std::isinf(*height); }

namespace {

std::optional<double> resizable(const keystone::ElementLength& length, const keystone::Layout& layout) {
    switch (length.mode) {
        case keystone::SizingMode::fill: return std::numeric_limits<double>::infinity();
        case keystone::SizingMode::fitContent: return std::nullopt;
        case keystone::SizingMode::fixed: break;
    }
    if (!length.size.valueUnit()) return std::nullopt;  // bound to a variable or a function
    try {
        // A throw, a missing number and a non-finite one all end as none, so an infinity in the
        // result comes from fill mode alone.
        const auto value = length.size.getDouble(layout, {});
        return value && std::isfinite(*value) ? value : std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

}  // namespace

ResizeSize toResizeSize(const keystone::ElementSize& size, const keystone::Layout& layout) {
    return {resizable(size.width, layout), resizable(size.height, layout)};
}

std::vector<Handle> handlesFor(const ResizeSize& size, const QRectF& box) {
    const double h = kHandleSize / 2;
    const bool corner = size.showCorner();
    std::vector<Handle> out;
    auto dotAt = [&](QPointF c) { return QRectF(c.x() - h, c.y() - h, kHandleSize, kHandleSize); };
    if (corner) {
        out.push_back({HandleAlign::topLeft, dotAt(box.topLeft()), true, true, true});
        out.push_back({HandleAlign::topRight, dotAt(box.topRight()), true, true, true});
        out.push_back({HandleAlign::bottomLeft, dotAt(box.bottomLeft()), true, true, true});
        out.push_back({HandleAlign::bottomRight, dotAt(box.bottomRight()), true, true, true});
    }
    // Edge strips, inset from the corners; their dot only when one axis alone resizes.
    if (size.showVertical()) {
        // The strips meet the corner squares without overlapping them: on a box 100 wide the top
        // strip starts 5 in from the left and is 90 wide. The max keeps a box narrower than a
        // handle from giving a negative width.
        out.push_back({HandleAlign::top, QRectF(box.left() + h, box.top() - h, std::max(0.0, box.width() - kHandleSize), kHandleSize),
                       !corner, false, true});
        out.push_back({HandleAlign::bottom,
                       QRectF(box.left() + h, box.bottom() - h, std::max(0.0, box.width() - kHandleSize), kHandleSize),
                       !corner, false, true});
    }
    if (size.showHorizontal()) {
        out.push_back({HandleAlign::left,
                       QRectF(box.left() - h, box.top() + h, kHandleSize, std::max(0.0, box.height() - kHandleSize)),
                       !corner, true, false});
        out.push_back({HandleAlign::right,
                       QRectF(box.right() - h, box.top() + h, kHandleSize, std::max(0.0, box.height() - kHandleSize)),
                       !corner, true, false});
    }
    return out;
}

bool worksHorizontally(HandleAlign a) { return a != HandleAlign::top && a != HandleAlign::bottom; }
bool worksVertically(HandleAlign a) { return a != HandleAlign::left && a != HandleAlign::right; }

ResizeSize dragSize(const ResizeSize& start, HandleAlign handle, QPointF movement) {
    double sx = 0, sy = 0;
    switch (handle) {
        case HandleAlign::topLeft: sx = -1, sy = -1; break;
        case HandleAlign::topRight: sx = 1, sy = -1; break;
        case HandleAlign::bottomLeft: sx = -1, sy = 1; break;
        case HandleAlign::bottomRight: sx = 1, sy = 1; break;
        case HandleAlign::top: sy = -1; break;
        case HandleAlign::bottom: sy = 1; break;
        case HandleAlign::left: sx = -1; break;
        case HandleAlign::right: sx = 1; break;
    }
    auto side = [](std::optional<double> base, double sign, double delta) -> std::optional<double> {
        // A side without a finite size, or an axis the handle leaves alone (sign 0), comes back
        // exactly as it was, not even rounded. Otherwise, with a left handle and a width of 100, a
        // movement of -12.4 gives 100 + 12.4, rounded to 112, and a movement of 130 gives -30,
        // held at 0.
        if (!base || std::isinf(*base) || sign == 0) return base;
        // + 0.0 turns a -0 into 0.
        return std::max(0.0, std::round(*base + sign * delta)) + 0.0;
    };
    return {side(start.width, sx, movement.x()), side(start.height, sy, movement.y())};
}

}  // namespace atrium

/*
 * Computes where a menu goes, as pure geometry without widgets or stored state. An alignment is
 * turned into two anchor points, one on the trigger and one on the menu, and the menu is laid so
 * that they meet, shifted by an offset. placeMenu() then limits the size and corrects the offset
 * to stay inside the area. placeMenuClear() tries that placement at several alignments until one
 * leaves the trigger uncovered. Rects share one coordinate system whose origin is the area's
 * top-left corner.
 */
#include "plinth/menu_align.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

namespace plinth {

namespace {

using A = MenuAlign;

// -1, 0, 1: left/top, centre, right/bottom.
struct Anchors {
    int triggerX, triggerY, menuX, menuY;
};

// In topLeft the menu's bottom-left corner meets the trigger's top-left, so the menu stands above
// with left edges flush. In leftTop the menu's top-right corner meets that same point, so it
// stands to the left with tops level. The corner values touch only diagonally.
Anchors anchorsOf(MenuAlign align) {
    switch (align) {
    case A::topLeftCorner: return {-1, -1, 1, 1};
    case A::topRightCorner: return {1, -1, -1, 1};
    case A::bottomLeftCorner: return {-1, 1, 1, -1};
    case A::bottomRightCorner: return {1, 1, -1, -1};
    case A::topLeft: return {-1, -1, -1, 1};
    case A::topCenter: return {0, -1, 0, 1};
    case A::topRight: return {1, -1, 1, 1};
    case A::bottomLeft: return {-1, 1, -1, -1};
    case A::bottomCenter: return {0, 1, 0, -1};
    case A::bottomRight: return {1, 1, 1, -1};
    case A::leftTop: return {-1, -1, 1, -1};
    case A::leftCenter: return {-1, 0, 1, 0};
    case A::leftBottom: return {-1, 1, 1, 1};
    case A::rightTop: return {1, -1, -1, -1};
    case A::rightCenter: return {1, 0, -1, 0};
    case A::rightBottom: return {1, 1, -1, 1};
    }
    // Reached only by a value outside the enum, which is treated like bottomCenter.
    return {0, 1, 0, -1};
}

// Maps -1, 0, 1 to the start, middle and end of a span: start 100 and length 40 give 100, 120 and
// 140.
double along(double start, double length, int where) { return start + length * (where + 1) / 2.0; }

// The start of a span of `length` kept within [margin, room - margin].
double keepInside(double start, double length, double room, double margin) {
    const double last = room - margin - length;
    // std::clamp needs its lower bound not above the upper one, so a span too long for the room is
    // handled first. With room 300 and margin 8, a length of 100 may start at 192 at the latest; a
    // length of 290 would give 2, so 8 is returned.
    if (last < margin) return margin;
    return std::clamp(start, margin, last);
}

}  // namespace

QString toString(MenuAlign align) {
    // Indexed by the enumerator's value, so the order must match the enum's declaration.
    static const char* const names[] = {
        "topLeftCorner", "topRightCorner", "bottomLeftCorner", "bottomRightCorner",
        "topLeft",       "topCenter",      "topRight",         "bottomLeft",
        "bottomCenter",  "bottomRight",    "leftTop",          "leftCenter",
        "leftBottom",    "rightTop",       "rightCenter",      "rightBottom",
    };
    return QStringLiteral("MenuAlign.") + QLatin1String(names[static_cast<int>(align)]);
}

bool isTopGroup(MenuAlign a) {
    return a == A::topLeft || a == A::topCenter || a == A::topRight || a == A::topLeftCorner ||
           a == A::topRightCorner;
}
bool isBottomGroup(MenuAlign a) {
    return a == A::bottomLeft || a == A::bottomCenter || a == A::bottomRight || a == A::bottomLeftCorner ||
           a == A::bottomRightCorner;
}
// The corner values belong to a horizontal group as well as to a vertical one, so getMenuOffset()
// moves them on both axes: topLeftCorner with 8 gives (-8, -8), topLeft only (0, -8).
bool isLeftGroup(MenuAlign a) {
    return a == A::leftTop || a == A::leftCenter || a == A::leftBottom || a == A::topLeftCorner ||
           a == A::bottomLeftCorner;
}
bool isRightGroup(MenuAlign a) {
    return a == A::rightTop || a == A::rightCenter || a == A::rightBottom || a == A::topRightCorner ||
           a == A::bottomRightCorner;
}

QPointF getMenuOffset(MenuAlign align, double d) {
    const double x = isLeftGroup(align) ? -d : isRightGroup(align) ? d : 0;
    const double y = isTopGroup(align) ? -d : isBottomGroup(align) ? d : 0;
    return {x, y};
}

QPointF triggerPoint(MenuAlign align, const QRectF& t) {
    const auto a = anchorsOf(align);
    return {along(t.left(), t.width(), a.triggerX), along(t.top(), t.height(), a.triggerY)};
}

QPointF menuPoint(MenuAlign align, const QSizeF& m) {
    const auto a = anchorsOf(align);
    return {along(0, m.width(), a.menuX), along(0, m.height(), a.menuY)};
}

// For bottomLeft, a 40x20 trigger at (100, 50), a 120x80 menu and an offset of (0, 4), the points
// are (100, 70) and (0, 0), so the menu lands at (100, 74).
QRectF alignedRect(const QRectF& trigger, const QSizeF& menu, MenuAlign align, QPointF offset) {
    return {triggerPoint(align, trigger) + offset - menuPoint(align, menu), menu};
}

QPointF cutOffOffset(QPointF offset, const QRectF& trigger, const QSizeF& area, const QSizeF& menu,
                     MenuAlign align, double margin) {
    const QRectF at = alignedRect(trigger, menu, align, offset);
    const double x = keepInside(at.left(), menu.width(), area.width(), margin);
    const double y = keepInside(at.top(), menu.height(), area.height(), margin);
    // The correction is added to the offset, so alignedRect() with the result gives the kept-in
    // position. A left edge of 100 that may be 72 at most turns an offset of (0, 4) into (-28, 4).
    return offset + QPointF(x - at.left(), y - at.top());
}

QRectF placeMenu(const QRectF& trigger, QSizeF menu, MenuAlign align, QPointF offset, const QSizeF& area,
                 double margin) {
    // The size is limited before the offset is computed, since the correction depends on it. The
    // inner max keeps the upper bound from going negative when the area is smaller than both
    // margins.
    menu = QSizeF(std::clamp(menu.width(), 0.0, std::max(0.0, area.width() - 2 * margin)),
                  std::clamp(menu.height(), 0.0, std::max(0.0, area.height() - 2 * margin)));
    return alignedRect(trigger, menu, align, cutOffOffset(offset, trigger, area, menu, align, margin));
}

// Corners flip only between top and bottom and keep their side; oppositeOffset() matches this by
// negating only y for them.
MenuAlign opposite(MenuAlign align) {
    switch (align) {
    case A::topLeftCorner: return A::bottomLeftCorner;
    case A::topRightCorner: return A::bottomRightCorner;
    case A::bottomLeftCorner: return A::topLeftCorner;
    case A::bottomRightCorner: return A::topRightCorner;
    case A::topLeft: return A::bottomLeft;
    case A::topCenter: return A::bottomCenter;
    case A::topRight: return A::bottomRight;
    case A::bottomLeft: return A::topLeft;
    case A::bottomCenter: return A::topCenter;
    case A::bottomRight: return A::topRight;
    case A::leftTop: return A::rightTop;
    case A::leftCenter: return A::rightCenter;
    case A::leftBottom: return A::rightBottom;
    case A::rightTop: return A::leftTop;
    case A::rightCenter: return A::leftCenter;
    case A::rightBottom: return A::leftBottom;
    }
    return align;
}

QPointF oppositeOffset(MenuAlign align, QPointF offset) {
    const bool vertical = isTopGroup(align) || isBottomGroup(align);
    return vertical ? QPointF(offset.x(), -offset.y()) : QPointF(-offset.x(), offset.y());
}

ClearPlacement placeMenuClear(const QRectF& trigger, QSizeF menu, MenuAlign align, QPointF offset,
                              const QSizeF& area, double margin) {
    const bool vertical = isTopGroup(align) || isBottomGroup(align);
    struct Candidate {
        MenuAlign align;
        QPointF offset;
    };
    std::vector<Candidate> candidates = {{align, offset}, {opposite(align), oppositeOffset(align, offset)}};
    if (vertical) {
        // Beside the trigger, its top level with the trigger's, the same gap away.
        const double gap = std::abs(offset.y());
        candidates.push_back({A::rightTop, {gap, 0}});
        candidates.push_back({A::leftTop, {-gap, 0}});
    }
    for (const Candidate& c : candidates) {
        const QRectF at = placeMenu(trigger, menu, c.align, c.offset, area, margin);
        // placeMenu() pushes a menu back inside the area, perhaps over the trigger, or shrinks it.
        // Either result means this candidate lacks room. Rects that only share an edge do not
        // intersect.
        if (at.size() == menu && !at.intersects(trigger)) return {at, c.align};
    }
    if (!vertical) return {placeMenu(trigger, menu, align, offset, area, margin), align};
    // Room on neither side for the whole menu: the roomier side, cut to fit.
    const double gap = std::abs(offset.y());
    // In an area 400 high with margin 8, a trigger from 150 to 180 and a gap of 4 leave 208 below
    // and 138 above. A menu 300 high then goes below, cut to 208.
    const double below = area.height() - margin - (trigger.bottom() + gap);
    const double above = trigger.top() - gap - margin;
    // On a tie the requested side is kept, hence the different comparisons.
    const bool downwards = isBottomGroup(align) ? below >= above : below > above;
    const MenuAlign side = downwards == isBottomGroup(align) ? align : opposite(align);
    const QPointF sideOffset = side == align ? offset : oppositeOffset(align, offset);
    menu.setHeight(std::clamp(menu.height(), 0.0, std::max(0.0, downwards ? below : above)));
    return {placeMenu(trigger, menu, side, sideOffset, area, margin), side};
}

}  // namespace plinth

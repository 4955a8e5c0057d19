#pragma once
// Where an overlay sits relative to the control that opens it, and the
// placement that keeps it inside the window.

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <array>

namespace plinth {

// Each value names the side of the trigger the menu opens on; see
// triggerPoint() and menuPoint() for the two points laid on each other.
enum class MenuAlign {
    topLeftCorner,
    topRightCorner,
    bottomLeftCorner,
    bottomRightCorner,
    topLeft,
    topCenter,
    topRight,
    bottomLeft,
    bottomCenter,
    bottomRight,
    leftTop,
    leftCenter,
    leftBottom,
    rightTop,
    rightCenter,
    rightBottom,
};

inline constexpr std::array<MenuAlign, 16> kAllMenuAligns = {
    MenuAlign::topLeftCorner, MenuAlign::topRightCorner, MenuAlign::bottomLeftCorner,
    MenuAlign::bottomRightCorner, MenuAlign::topLeft,    MenuAlign::topCenter,
    MenuAlign::topRight,        MenuAlign::bottomLeft,     MenuAlign::bottomCenter,
    MenuAlign::bottomRight,     MenuAlign::leftTop,        MenuAlign::leftCenter,
    MenuAlign::leftBottom,      MenuAlign::rightTop,       MenuAlign::rightCenter,
    MenuAlign::rightBottom,
};

// "MenuAlign.<name>"
QString toString(MenuAlign align);

bool isTopGroup(MenuAlign align);
bool isBottomGroup(MenuAlign align);
bool isLeftGroup(MenuAlign align);
bool isRightGroup(MenuAlign align);

// A gap of `distance` between trigger and menu in the direction of the alignment.
QPointF getMenuOffset(MenuAlign align, double distance);

// The point of the trigger the menu is attached to.
QPointF triggerPoint(MenuAlign align, const QRectF& trigger);
// The point of the menu (in its own coordinates) laid on the trigger point;
// also the origin an opening menu grows from.
QPointF menuPoint(MenuAlign align, const QSizeF& menu);

// The menu laid at its alignment with `offset` added, before any correction.
QRectF alignedRect(const QRectF& trigger, const QSizeF& menu, MenuAlign align, QPointF offset);

// `offset` corrected so that the menu keeps `margin` from every edge of
// `area` (whose origin is the window's top-left). A menu larger than the room
// keeps to the top and left margins.
QPointF cutOffOffset(QPointF offset, const QRectF& trigger, const QSizeF& area, const QSizeF& menu,
                     MenuAlign align, double margin);

// The menu's rect inside `area`: its size limited to the room between the
// margins, then placed with the corrected offset.
QRectF placeMenu(const QRectF& trigger, QSizeF menu, MenuAlign align, QPointF offset, const QSizeF& area,
                 double margin);

// The alignment on the other side of the trigger (bottom for top, right for
// left), and the offset mirrored with it.
MenuAlign opposite(MenuAlign align);
QPointF oppositeOffset(MenuAlign align, QPointF offset);

struct ClearPlacement {
    QRectF rect;
    MenuAlign align;  // the alignment the menu ended up at
};

// Like placeMenu, but the menu never covers the trigger (a picker over its
// own field): where it would, it opens on the other side; failing that,
// beside the trigger; failing that, on the roomier side with its height cut
// to the room there (its content scrolls).
ClearPlacement placeMenuClear(const QRectF& trigger, QSizeF menu, MenuAlign align, QPointF offset,
                              const QSizeF& area, double margin);

}  // namespace plinth

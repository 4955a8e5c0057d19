#pragma once
// Fixed scales of paddings, gaps and corner radii, in logical pixels.
// Steps: XXS 2, XS 4, S 8, M 12, L 16, XL 24, XXL 32, XXXL 64. A lower-case
// name alone means all sides (`xs`); a one-letter prefix names an axis or a
// side: x left and right, y top and bottom, l, r, t, b.

#include <QMarginsF>
#include <QPainterPath>
#include <QRectF>

namespace lumen {

namespace scale {
inline constexpr qreal XXS = 2;
inline constexpr qreal XS = 4;
inline constexpr qreal S = 8;
inline constexpr qreal M = 12;
inline constexpr qreal L = 16;
inline constexpr qreal XL = 24;
inline constexpr qreal XXL = 32;
inline constexpr qreal XXXL = 64;
}  // namespace scale

// Insets: QMarginsF(left, top, right, bottom).
struct LumenPadding {
    static constexpr QMarginsF all(qreal v) { return {v, v, v, v}; }
    static constexpr QMarginsF symmetric(qreal x, qreal y) { return {x, y, x, y}; }

    static constexpr QMarginsF xxs() { return all(scale::XXS); }
    static constexpr QMarginsF xs() { return all(scale::XS); }
    static constexpr QMarginsF s() { return all(scale::S); }
    static constexpr QMarginsF m() { return all(scale::M); }
    static constexpr QMarginsF l() { return all(scale::L); }
    static constexpr QMarginsF xl() { return all(scale::XL); }
    static constexpr QMarginsF xxl() { return all(scale::XXL); }

    static constexpr QMarginsF xXS() { return symmetric(scale::XS, 0); }
    static constexpr QMarginsF xS() { return symmetric(scale::S, 0); }
    static constexpr QMarginsF xM() { return symmetric(scale::M, 0); }
    static constexpr QMarginsF xL() { return symmetric(scale::L, 0); }
    static constexpr QMarginsF xXL() { return symmetric(scale::XL, 0); }

    static constexpr QMarginsF yXXS() { return symmetric(0, scale::XXS); }
    static constexpr QMarginsF yXS() { return symmetric(0, scale::XS); }
    static constexpr QMarginsF yS() { return symmetric(0, scale::S); }
    static constexpr QMarginsF yM() { return symmetric(0, scale::M); }
    static constexpr QMarginsF yL() { return symmetric(0, scale::L); }
    static constexpr QMarginsF yXL() { return symmetric(0, scale::XL); }
    static constexpr QMarginsF yXXL() { return symmetric(0, scale::XXL); }

    static constexpr QMarginsF lS() { return {scale::S, 0, 0, 0}; }
    static constexpr QMarginsF rXS() { return {0, 0, scale::XS, 0}; }
    static constexpr QMarginsF tM() { return {0, scale::M, 0, 0}; }
    static constexpr QMarginsF bM() { return {0, 0, 0, scale::M}; }
    static constexpr QMarginsF bL() { return {0, 0, 0, scale::L}; }
};

// Gaps between siblings: horizontal ones (x…) are widths, vertical ones (y…)
// heights; give them to QBoxLayout::addSpacing.
struct LumenSpacing {
    static constexpr int xXXS() { return 2; }
    static constexpr int xXS() { return 4; }
    static constexpr int xS() { return 8; }
    static constexpr int xM() { return 12; }
    static constexpr int xL() { return 16; }

    static constexpr int yXXS() { return 2; }
    static constexpr int yXS() { return 4; }
    static constexpr int yS() { return 8; }
    static constexpr int yM() { return 12; }
    static constexpr int yL() { return 16; }
    static constexpr int yXL() { return 24; }
    static constexpr int yXXL() { return 32; }
    static constexpr int yXXXL() { return 64; }
};

// Circular corner radii, one per corner; a corner of 0 is square.
struct CornerRadii {
    qreal topLeft = 0;
    qreal topRight = 0;
    qreal bottomRight = 0;
    qreal bottomLeft = 0;

    static constexpr CornerRadii all(qreal r) { return {r, r, r, r}; }
    bool isUniform() const { return topLeft == topRight && topRight == bottomRight && bottomRight == bottomLeft; }
    bool operator==(const CornerRadii&) const = default;

    // The outline of `rect` with these corners, each radius clamped to half
    // the rect's shorter side so that small rects stay well-formed.
    QPainterPath path(const QRectF& rect) const;
};

struct LumenRadius {
    static constexpr CornerRadii xxs() { return CornerRadii::all(scale::XXS); }
    static constexpr CornerRadii xs() { return CornerRadii::all(scale::XS); }
    static constexpr CornerRadii s() { return CornerRadii::all(scale::S); }
    static constexpr CornerRadii m() { return CornerRadii::all(scale::M); }
    static constexpr CornerRadii xxl() { return CornerRadii::all(scale::XXL); }
    static constexpr CornerRadii rXS() { return {.topRight = scale::XS, .bottomRight = scale::XS}; }
    static constexpr CornerRadii lXS() { return {.topLeft = scale::XS, .bottomLeft = scale::XS}; }
    static constexpr CornerRadii tS() { return {.topLeft = scale::S, .topRight = scale::S}; }
};

}  // namespace lumen

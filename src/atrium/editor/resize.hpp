#pragma once
// The canvas's resize handles: which an element gets from its size, where
// they lie around its box on screen, and the size a drag of one gives.

#include "keystone/elements/geometry.hpp"

#include <QPointF>
#include <QRectF>

#include <optional>
#include <vector>

namespace keystone {
struct Layout;
}

namespace atrium {

// The resizable size of an element: a missing side has no handles, infinity
// fills the parent (no handles), a number is a fixed literal length.
struct ResizeSize {
    std::optional<double> width;
    std::optional<double> height;
    bool operator==(const ResizeSize&) const = default;

    bool showHorizontal() const;
    bool showVertical() const;
    bool showCorner() const { return showHorizontal() && showVertical(); }
};

// Fill gives infinity, fit-content nothing, fixed the literal number (nothing
// when the length is bound to a variable or a function).
ResizeSize toResizeSize(const keystone::ElementSize& size, const keystone::Layout& layout);

enum class HandleAlign { topLeft, topRight, bottomLeft, bottomRight, top, bottom, left, right };

bool worksHorizontally(HandleAlign align);
bool worksVertically(HandleAlign align);

struct Handle {
    HandleAlign align;
    QRectF rect;     // where it takes the pointer, in screen coordinates
    bool dot;        // whether a dot is drawn
    bool horizontal;  // the axes it works on
    bool vertical;
};

// Decorations keep their size on screen: 10 px handles, 5 px insets.
inline constexpr double kHandleSize = 10;
inline constexpr double kOutlineWidth = 1.5;
inline constexpr unsigned kAccent = 0xFF0099FF;

// The handles of an element whose box is `box` on screen.
std::vector<Handle> handlesFor(const ResizeSize& size, const QRectF& box);

// The size a drag of `handle` gives: the size at the start of the drag plus
// the whole movement since (in page pixels), growing towards the handle's side
// (a left or top handle grows when dragged left or up), rounded to whole
// pixels and never below zero. Axes the handle does not work on stay as they
// were; sides without a size stay none.
ResizeSize dragSize(const ResizeSize& start, HandleAlign handle, QPointF movement);

}  // namespace atrium

#include "keystone/preview/kinds/repeater_nodes.hpp"

#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

double along(QSizeF size, Axis axis) { return axis == Axis::vertical ? size.height() : size.width(); }
double across(QSizeF size, Axis axis) { return axis == Axis::vertical ? size.width() : size.height(); }
QSizeF sized(Axis axis, double main, double cross) {
    return axis == Axis::vertical ? QSizeF(cross, main) : QSizeF(main, cross);
}
QPointF at(Axis axis, double main, double cross) {
    return axis == Axis::vertical ? QPointF(cross, main) : QPointF(main, cross);
}
double crossMax(const BoxConstraints& c, Axis axis) { return axis == Axis::vertical ? c.maxWidth : c.maxHeight; }
double crossMin(const BoxConstraints& c, Axis axis) { return axis == Axis::vertical ? c.minWidth : c.minHeight; }

// Frees the items newest first, the reverse of the order they were made in,
// so each item's memory mostly joins free space next to it.
void freeLastFirst(std::vector<NodePtr>& items) {
    while (!items.empty()) items.pop_back();
}

}  // namespace

// The sequence.

SequenceNode::SequenceNode(Axis axis, bool reverse, std::vector<NodePtr> items)
    : axis_(axis), reverse_(reverse), items_(std::move(items)) {
    std::erase(items_, nullptr);
}

SequenceNode::~SequenceNode() { freeLastFirst(items_); }

QSizeF SequenceNode::performLayout(const BoxConstraints& constraints) {
    const double bound = crossMax(constraints, axis_);
    const bool bounded = bound < kUnbounded;
    // Unbounded along the axis, tight across it where there is a bound.
    BoxConstraints itemLimits;
    if (bounded && axis_ == Axis::vertical) itemLimits.minWidth = itemLimits.maxWidth = bound;
    if (bounded && axis_ == Axis::horizontal) itemLimits.minHeight = itemLimits.maxHeight = bound;
    double total = 0, breadth = bounded ? bound : crossMin(constraints, axis_);
    for (const NodePtr& item : items_) {
        const QSizeF size = item->layout(itemLimits);
        total += along(size, axis_);
        breadth = std::max(breadth, across(size, axis_));
    }
    double main = 0;
    for (const NodePtr& item : items_) {
        const double extent = along(item->size(), axis_);
        item->setOffset(at(axis_, reverse_ ? total - main - extent : main, 0));
        main += extent;
    }
    return constraints.constrain(sized(axis_, total, breadth));
}

void SequenceNode::performPaint(QPainter& painter) const {
    for (const NodePtr& item : items_) paintChild(*item, painter);
}

// The grid.

GridGeometry GridGeometry::sanitised() const {
    GridGeometry g = *this;
    g.crossCount = std::max<std::int64_t>(g.crossCount, 1);
    if (!(std::isfinite(g.aspectRatio) && g.aspectRatio > 0)) g.aspectRatio = 1;
    g.mainGap = std::isfinite(g.mainGap) ? std::max(g.mainGap, 0.0) : 0;
    g.crossGap = std::isfinite(g.crossGap) ? std::max(g.crossGap, 0.0) : 0;
    return g;
}

GridNode::GridNode(Axis axis, bool reverse, GridGeometry geometry, std::vector<NodePtr> cells)
    : axis_(axis), reverse_(reverse), geometry_(geometry.sanitised()), cells_(std::move(cells)) {
    std::erase(cells_, nullptr);
}

GridNode::~GridNode() { freeLastFirst(cells_); }

QSizeF GridNode::performLayout(const BoxConstraints& constraints) {
    // A count far past the breadth leaves cells of no size rather than a
    // loop over millions of empty columns.
    const double count = double(geometry_.crossCount);
    const double bound = crossMax(constraints, axis_);
    const double breadth = bound < kUnbounded ? bound : count * kUnboundedCell + (count - 1) * geometry_.crossGap;
    const double cellCross = std::max(0.0, (breadth - (count - 1) * geometry_.crossGap) / count);
    const double cellMain = cellCross / geometry_.aspectRatio;
    const std::size_t perRow = std::size_t(std::min<std::int64_t>(geometry_.crossCount, 1'000'000'000));
    const std::size_t rows = (cells_.size() + perRow - 1) / perRow;
    const double total = rows == 0 ? 0 : double(rows) * cellMain + double(rows - 1) * geometry_.mainGap;
    const BoxConstraints cell = BoxConstraints::tight(sized(axis_, cellMain, cellCross));
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        cells_[i]->layout(cell);
        const double row = double(i / perRow), column = double(i % perRow);
        double main = row * (cellMain + geometry_.mainGap);
        if (reverse_) main = total - main - cellMain;
        cells_[i]->setOffset(at(axis_, main, column * (cellCross + geometry_.crossGap)));
    }
    return constraints.constrain(sized(axis_, total, breadth));
}

void GridNode::performPaint(QPainter& painter) const {
    for (const NodePtr& cell : cells_) paintChild(*cell, painter);
}

// The far end.

FarEndNode::FarEndNode(Axis axis, std::unique_ptr<ScrollNode> scroll)
    : SingleChildNode(std::move(scroll)), axis_(axis), scroll_(static_cast<ScrollNode*>(child())) {}

QSizeF FarEndNode::performLayout(const BoxConstraints& constraints) {
    BoxConstraints loose = constraints;
    (axis_ == Axis::vertical ? loose.minHeight : loose.minWidth) = 0;
    const QSizeF inner = layoutChild(loose);
    const QSizeF size = constraints.constrain(inner);
    scroll_->setOffset(axis_ == Axis::vertical ? QPointF(0, size.height() - inner.height())
                                               : QPointF(size.width() - inner.width(), 0));
    // Shows the far end first; later layouts keep where the user scrolled.
    if (!scrolled_) {
        scroll_->setScrollOffset(scroll_->maxScrollOffset());
        scrolled_ = true;
    }
    return size;
}

// The page.

PageNode::PageNode(NodePtr child) : SingleChildNode(std::move(child)) {}

QSizeF PageNode::performLayout(const BoxConstraints& c) {
    BoxConstraints inner = c;
    if (c.hasBoundedWidth()) inner.minWidth = c.maxWidth;
    if (c.hasBoundedHeight()) inner.minHeight = c.maxHeight;
    return c.constrain(layoutChild(inner));
}

}  // namespace keystone::preview

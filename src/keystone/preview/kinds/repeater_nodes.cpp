#include "keystone/preview/kinds/repeater_nodes.hpp"

#include "sprig/util/prefetch.hpp"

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

// A long list's items lie far apart in memory once they outgrow the
// processor's caches, and laying one out waited on each of its nodes in turn,
// then on what each node reads outside itself (a stack's list of children, a
// text's layout engine). The layout asks for them some items ahead, a step
// at a time: the next item's root first; a step later, once a node has come
// in, what it reads outside itself; a step after that its children. So each
// step reads only what was asked for before, and no node is read twice.
class LookAhead {
public:
    explicit LookAhead(const std::vector<NodePtr>& items) : items_(items) {
        asked_.reserve(kMaxPending);
        next_.reserve(kMaxPending);
        for (std::size_t i = 0; i < std::min(kItemsAhead, items_.size()); ++i) askRoot(i);
    }

    // Called before item `index` is laid out.
    void step(std::size_t index) {
        // Each step, the batch asked for the step before moves on one stage;
        // the one just asked for waits a step.
        std::swap(asked_, next_);
        next_.clear();
        for (const Pending& pending : asked_) {
            if (pending.stage == Stage::node) {
                pending.node->prefetchContent();
                push({pending.node, Stage::content});
                continue;
            }
            const std::size_t count = pending.node->childCount();
            for (std::size_t i = 0; i < count; ++i) {
                const RenderNode& child = pending.node->childAt(i);
                sprig::prefetch(&child, kNodeBytes);
                push({&child, Stage::node});
            }
        }
        if (index + kItemsAhead < items_.size()) askRoot(index + kItemsAhead);
    }

private:
    // Far enough ahead for items about five nodes deep to come in whole.
    static constexpr std::size_t kItemsAhead = 12;
    // Nodes on their way at once; an item with more is asked for in part.
    static constexpr std::size_t kMaxPending = 64;
    // Enough of a node for what its layout reads.
    static constexpr std::size_t kNodeBytes = 384;

    enum class Stage { node, content };
    struct Pending {
        const RenderNode* node;
        Stage stage;
    };

    void askRoot(std::size_t index) {
        if (const RenderNode* root = items_[index].get()) {
            sprig::prefetch(root, kNodeBytes);
            push({root, Stage::node});
        }
    }
    void push(Pending pending) {
        if (next_.size() < kMaxPending) next_.push_back(pending);
    }

    const std::vector<NodePtr>& items_;
    std::vector<Pending> asked_;
    std::vector<Pending> next_;
};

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
    LookAhead ahead(items_);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        ahead.step(i);
        RenderNode& item = *items_[i];
        const QSizeF size = item.layout(itemLimits);
        // In order, each item is placed while it is at hand; reversed, the
        // places wait for the total.
        if (!reverse_) item.setOffset(at(axis_, total, 0));
        total += along(size, axis_);
        breadth = std::max(breadth, across(size, axis_));
    }
    if (reverse_) {
        double main = 0;
        for (const NodePtr& item : items_) {
            const double extent = along(item->size(), axis_);
            item->setOffset(at(axis_, total - main - extent, 0));
            main += extent;
        }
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
    LookAhead ahead(cells_);
    for (std::size_t i = 0; i < cells_.size(); ++i) {
        ahead.step(i);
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

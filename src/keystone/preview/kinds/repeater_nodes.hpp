#pragma once
// The nodes of the list view, grid and page view: items one after another,
// cells in a fixed number of columns, the viewport that starts a reversed
// list at its far end, and a page that fills its box.
#include "keystone/preview/flex_node.hpp"
#include "keystone/preview/stack_node.hpp"

namespace keystone::preview {

// Items one after another along `axis`, each spanning the whole breadth
// across it (the largest allowed; without a bound, the broadest item's).
// Reversed, the first item sits at the far end.
class SequenceNode final : public RenderNode {
public:
    SequenceNode(Axis axis, bool reverse, std::vector<NodePtr> items);
    ~SequenceNode() override;
    std::size_t childCount() const override { return items_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *items_[index]; }
    NodePtr takeChild(std::size_t index) override { return std::move(items_[index]); }
    void prefetchContent() const override { prefetchChildList(items_.data(), items_.size() * sizeof(NodePtr)); }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    Axis axis_;
    bool reverse_;
    std::vector<NodePtr> items_;
};

struct GridGeometry {
    // Cells across the scroll axis; below 1 counts as 1.
    std::int64_t crossCount = 3;
    // Cell breadth across the scroll axis over its length along it; 0 or
    // less (or not a number) counts as 1.
    double aspectRatio = 1;
    // Between cells along and across the scroll axis; below 0 counts as 0.
    double mainGap = 0;
    double crossGap = 0;

    GridGeometry sanitised() const;
};

// Cells of equal size filling rows (of a vertical grid) or columns, the rows
// following each other along `axis`; reversed, the first row sits at the far
// end. The cells share the breadth it is given (100 each without a bound).
class GridNode final : public RenderNode {
public:
    static constexpr double kUnboundedCell = 100;
    GridNode(Axis axis, bool reverse, GridGeometry geometry, std::vector<NodePtr> cells);
    ~GridNode() override;
    std::size_t childCount() const override { return cells_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *cells_[index]; }
    NodePtr takeChild(std::size_t index) override { return std::move(cells_[index]); }
    void prefetchContent() const override { prefetchChildList(cells_.data(), cells_.size() * sizeof(NodePtr)); }
    const GridGeometry& geometry() const { return geometry_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    Axis axis_;
    bool reverse_;
    GridGeometry geometry_;
    std::vector<NodePtr> cells_;
};

// Holds a scroll area whose content starts at its far end: content shorter
// than the box sits against that end, and longer content shows that end first.
class FarEndNode final : public SingleChildNode {
public:
    FarEndNode(Axis axis, std::unique_ptr<ScrollNode> scroll);

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;

private:
    Axis axis_;
    ScrollNode* scroll_;
    bool scrolled_ = false;
};

// A page of a page view: the largest size allowed on each bounded side, its
// child stretched to it.
class PageNode final : public SingleChildNode {
public:
    explicit PageNode(NodePtr child);

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
};

}  // namespace keystone::preview

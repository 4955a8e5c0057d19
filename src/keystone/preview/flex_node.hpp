#pragma once
// Rows, columns and wraps.
#include "keystone/preview/render_node.hpp"

namespace keystone::preview {

enum class Axis { horizontal, vertical };

// How children (or runs) share the free space along an axis.
enum class MainAlignment { start, center, end, spaceBetween, spaceAround, spaceEvenly };

// Where a child sits across the main axis.
enum class CrossAlignment { start, center, end };

struct FlexChild {
    NodePtr node;
    // A flexible child takes an equal share (weight 1) of the free main extent.
    bool flexible = false;
};

// A row (horizontal) or a column (vertical). It takes all the main extent it
// is given unless `shrinkWrap` is set (or the extent is unbounded), in which
// case it takes what its children need. Flexible children only flex when the
// main extent is bounded; otherwise they keep their own size.
class FlexNode final : public RenderNode {
public:
    struct Options {
        Axis axis = Axis::vertical;
        MainAlignment mainAlignment = MainAlignment::start;
        CrossAlignment crossAlignment = CrossAlignment::start;
        double gap = 0;
        bool shrinkWrap = false;
    };

    FlexNode(Options options, std::vector<FlexChild> children);
    std::size_t childCount() const override { return children_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *children_[index].node; }
    NodePtr takeChild(std::size_t index) override { return std::move(children_[index].node); }
    void prefetchContent() const override {
        prefetchChildList(children_.data(), children_.size() * sizeof(FlexChild));
    }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    Options options_;
    std::vector<FlexChild> children_;
};

// Lines children up along `direction` and starts a new run when the main
// extent runs out. It shrinks to its runs.
class WrapNode final : public RenderNode {
public:
    struct Options {
        Axis direction = Axis::horizontal;
        // Distributes the children within a run.
        MainAlignment alignment = MainAlignment::start;
        // Distributes the runs across.
        MainAlignment runAlignment = MainAlignment::start;
        // Places each child across its run.
        CrossAlignment crossAlignment = CrossAlignment::start;
        double spacing = 0;
        double runSpacing = 0;
    };

    WrapNode(Options options, std::vector<NodePtr> children);
    std::size_t childCount() const override { return children_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *children_[index]; }
    NodePtr takeChild(std::size_t index) override { return std::move(children_[index]); }
    void prefetchContent() const override {
        prefetchChildList(children_.data(), children_.size() * sizeof(NodePtr));
    }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    Options options_;
    std::vector<NodePtr> children_;
};

}  // namespace keystone::preview

#pragma once
// Z-order stacks and scroll areas.
#include "keystone/preview/flex_node.hpp"

#include <QMarginsF>

namespace keystone::preview {

// Distances from the stack's edges; an absent side is left free.
struct StackPosition {
    std::optional<double> left = std::nullopt;
    std::optional<double> top = std::nullopt;
    std::optional<double> right = std::nullopt;
    std::optional<double> bottom = std::nullopt;

    bool operator==(const StackPosition&) const = default;
    bool isPositioned() const { return left || top || right || bottom; }
};

struct StackChild {
    NodePtr node;
    StackPosition position;
};

// Draws its children in order, each above the earlier ones. Children without
// a position sit at the top-left corner and decide the stack's size (without
// any, it takes the largest size it is given); positioned children are placed
// by their distances from the edges, and stretched when two opposite sides are
// set.
class ZStackNode final : public RenderNode {
public:
    ZStackNode(std::vector<StackChild> children, bool clip = true);
    std::size_t childCount() const override { return children_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *children_[index].node; }
    NodePtr takeChild(std::size_t index) override { return std::move(children_[index].node); }
    void prefetchContent() const override {
        prefetchChildList(children_.data(), children_.size() * sizeof(StackChild));
    }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    std::vector<StackChild> children_;
    bool clip_;
};

// How a scroll area answers the user; the preview itself only moves it
// through `setScrollOffset`.
enum class ScrollPhysics { platform, never, always, bounce, clamp };

// A viewport onto its child, which may be as long as it likes along the
// scroll axis. The inner padding scrolls with the child. It takes the size of
// its content, within the constraints, and clips to its bounds.
class ScrollNode final : public SingleChildNode {
public:
    ScrollNode(Axis axis, QMarginsF padding, NodePtr child, ScrollPhysics physics = ScrollPhysics::platform);

    Axis axis() const { return axis_; }
    ScrollPhysics physics() const { return physics_; }
    QMarginsF padding() const { return padding_; }

    double scrollOffset() const { return scrollOffset_; }
    // Clamped to the scrollable range.
    void setScrollOffset(double offset);
    double maxScrollOffset() const;
    // The content's extent along the scroll axis, padding included.
    double contentExtent() const { return contentExtent_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;
    std::optional<QPointF> toChild(const RenderNode& child, QPointF position) const override;

public:
    QPointF childOrigin(const RenderNode& child) const override { return child.offset() - scrollDelta(); }

private:
    QPointF scrollDelta() const;

    Axis axis_;
    QMarginsF padding_;
    ScrollPhysics physics_;
    double scrollOffset_ = 0;
    double contentExtent_ = 0;
};

}  // namespace keystone::preview

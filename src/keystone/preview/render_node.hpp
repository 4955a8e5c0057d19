#pragma once
// The preview's render tree: nodes that lay out under box constraints, paint
// with QPainter and answer hit tests with their element id.
//
// A parent lays each child out once per layout pass and then places it by
// setting the child's offset, so a layout pass is linear in the node count.
#include "keystone/preview/constraints.hpp"

#include <QPointF>
#include <QSizeF>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QPainter;

namespace keystone::preview {

class RenderNode;
using NodePtr = std::unique_ptr<RenderNode>;

class RenderNode {
public:
    RenderNode() = default;
    RenderNode(const RenderNode&) = delete;
    RenderNode& operator=(const RenderNode&) = delete;
    virtual ~RenderNode() = default;

    // Lays the subtree out and returns the node's size, which always satisfies
    // the constraints and is finite.
    QSizeF layout(const BoxConstraints& constraints);
    QSizeF size() const { return size_; }
    // The next layout, when under the constraints of the last one, keeps the
    // sizes and places of the subtree as they are: set on a view taken over
    // unchanged from the last render.
    void keepLayoutOnce() { keepLayout_ = true; }
    const BoxConstraints& constraints() const { return constraints_; }

    // Where the parent placed this node, in the parent's coordinates.
    QPointF offset() const { return offset_; }
    void setOffset(QPointF offset) { offset_ = offset; }

    // Paints the subtree with the painter's origin at this node's top-left
    // corner. Nothing thrown while painting leaves this call.
    void paint(QPainter& painter) const noexcept;

    // The element id of the innermost node with an id under `position` (in
    // this node's coordinates); none when the point misses the node or no
    // node on the path carries an id.
    std::optional<std::string> hitTest(QPointF position) const;
    // The nodes under `position`, from this one to the innermost; empty when
    // the point misses. The canvas finds the scroll areas to move here.
    std::vector<RenderNode*> hitPath(QPointF position);

    const std::string& elementId() const { return elementId_; }
    void setElementId(std::string id) { elementId_ = std::move(id); }

    // The node's children in paint order. Walks that run often (hit tests,
    // the element index) read them one by one through `childCount` and
    // `childAt` instead, which build no list.
    std::vector<const RenderNode*> children() const;
    virtual std::size_t childCount() const { return 0; }
    // `index` is below `childCount()`.
    virtual const RenderNode& childAt(std::size_t index) const;
    // Gives up the child at `index`, leaving its place empty; the node is
    // neither laid out nor painted afterwards. A renderer takes the views of
    // unchanged elements out of the tree it rendered before this way.
    virtual NodePtr takeChild(std::size_t index);
    // Where the child's top-left corner is painted, in this node's
    // coordinates: its offset, moved by what scrolls it.
    virtual QPointF childOrigin(const RenderNode& child) const { return child.offset(); }
    // Asks the processor for the memory the node's layout reads that lies
    // outside the node (a walk ahead of a long list's layout calls it).
    virtual void prefetchContent() const {}

protected:
    virtual QSizeF performLayout(const BoxConstraints& constraints) = 0;
    virtual void performPaint(QPainter& painter) const = 0;
    // Maps a point in this node's coordinates to the child's; none when the
    // child cannot be hit there (clipped away).
    virtual std::optional<QPointF> toChild(const RenderNode& child, QPointF position) const;
    // Whether the point (in this node's coordinates) lies on the node.
    virtual bool contains(QPointF position) const;

    // Paints a child at its offset.
    static void paintChild(const RenderNode& child, QPainter& painter);
    // For `prefetchContent`: asks for the start of a node's list of children.
    static void prefetchChildList(const void* data, std::size_t bytes);

private:
    // True when the point lies in this node; `path` gets the nodes hit, the
    // innermost first.
    bool hitTestInto(QPointF position, std::vector<const RenderNode*>& path) const;

    QSizeF size_;
    QPointF offset_;
    BoxConstraints constraints_;
    std::string elementId_;
    bool laidOut_ = false;
    bool keepLayout_ = false;
};

// Takes its smallest allowed size and draws nothing.
class EmptyNode final : public RenderNode {
protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter&) const override {}
};

// Stands in for content that could not be built: a crossed box that fills
// the space it is given (400 by 400 where that is unbounded).
class PlaceholderNode final : public RenderNode {
protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;
};

// A base for nodes with at most one child.
class SingleChildNode : public RenderNode {
public:
    explicit SingleChildNode(NodePtr child) : child_(std::move(child)) {}
    RenderNode* child() const { return child_.get(); }
    std::size_t childCount() const override { return child_ ? 1 : 0; }
    const RenderNode& childAt(std::size_t) const override { return *child_; }
    NodePtr takeChild(std::size_t) override { return std::move(child_); }

protected:
    void performPaint(QPainter& painter) const override;
    // Lays the child out and returns its size (zero without a child).
    QSizeF layoutChild(const BoxConstraints& constraints);

private:
    NodePtr child_;
};

// A box of a fixed width and/or height; an absent side follows the child.
// An infinite side takes the largest extent the parent allows; where the
// parent allows no bound it follows the child too.
class SizedBoxNode final : public SingleChildNode {
public:
    SizedBoxNode(std::optional<double> width, std::optional<double> height, NodePtr child = nullptr);

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;

private:
    std::optional<double> width_;
    std::optional<double> height_;
};

// Holds its child within extra limits, themselves kept inside the parent's.
class ConstrainedBoxNode final : public SingleChildNode {
public:
    ConstrainedBoxNode(BoxConstraints limits, NodePtr child = nullptr);
    const BoxConstraints& limits() const { return limits_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;

private:
    BoxConstraints limits_;
};

// Surrounds its child with insets that add to the size.
class PaddingNode final : public SingleChildNode {
public:
    PaddingNode(QMarginsF insets, NodePtr child = nullptr);
    QMarginsF insets() const { return insets_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;

private:
    QMarginsF insets_;
};

// Draws its child through a layer with a uniform opacity, so overlapping
// parts of the child do not show through each other.
class OpacityNode final : public SingleChildNode {
public:
    OpacityNode(double opacity, NodePtr child);
    double opacity() const { return opacity_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    double opacity_;
};

// Rotates its child about its centre when painting (and hit testing); the
// layout is that of the child.
class RotationNode final : public SingleChildNode {
public:
    RotationNode(double degrees, NodePtr child);
    double degrees() const { return degrees_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;
    std::optional<QPointF> toChild(const RenderNode& child, QPointF position) const override;
    bool contains(QPointF position) const override;

private:
    QPointF unrotated(QPointF position) const;
    double degrees_;
};

}  // namespace keystone::preview

#include "keystone/preview/stack_node.hpp"

#include <QPainter>
#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

std::optional<double> usableSide(std::optional<double> value) {
    if (!value || !std::isfinite(*value)) return std::nullopt;
    return value;
}

}  // namespace

ZStackNode::ZStackNode(std::vector<StackChild> children, bool clip) : children_(std::move(children)), clip_(clip) {
    std::erase_if(children_, [](const StackChild& child) { return !child.node; });
    for (auto& child : children_) {
        auto& p = child.position;
        p = {usableSide(p.left), usableSide(p.top), usableSide(p.right), usableSide(p.bottom)};
    }
}

QSizeF ZStackNode::performLayout(const BoxConstraints& constraints) {
    bool anyInFlow = false;
    double width = 0;
    double height = 0;
    for (auto& child : children_) {
        if (child.position.isPositioned()) continue;
        anyInFlow = true;
        const QSizeF size = child.node->layout(constraints.loosen());
        child.node->setOffset({});
        width = std::max(width, size.width());
        height = std::max(height, size.height());
    }
    const QSizeF size = anyInFlow ? constraints.constrain({width, height}) : constraints.biggestFinite();

    for (auto& child : children_) {
        const StackPosition& p = child.position;
        if (!p.isPositioned()) continue;
        BoxConstraints inner;
        if (p.left && p.right) inner.minWidth = inner.maxWidth = std::max(0.0, size.width() - *p.left - *p.right);
        if (p.top && p.bottom) inner.minHeight = inner.maxHeight = std::max(0.0, size.height() - *p.top - *p.bottom);
        const QSizeF childSize = child.node->layout(inner);
        const double x = p.left ? *p.left : p.right ? size.width() - *p.right - childSize.width() : 0.0;
        const double y = p.top ? *p.top : p.bottom ? size.height() - *p.bottom - childSize.height() : 0.0;
        child.node->setOffset({x, y});
    }
    return size;
}

void ZStackNode::performPaint(QPainter& painter) const {
    if (clip_) painter.setClipRect(QRectF(QPointF(), size()), Qt::IntersectClip);
    for (const auto& child : children_) paintChild(*child.node, painter);
}

ScrollNode::ScrollNode(Axis axis, QMarginsF padding, NodePtr child, ScrollPhysics physics)
    : SingleChildNode(std::move(child)), axis_(axis), padding_(sanitisedInsets(padding)), physics_(physics) {}

double ScrollNode::maxScrollOffset() const {
    const double viewport = axis_ == Axis::vertical ? size().height() : size().width();
    return std::max(0.0, contentExtent_ - viewport);
}

void ScrollNode::setScrollOffset(double offset) {
    scrollOffset_ = std::isfinite(offset) ? std::clamp(offset, 0.0, maxScrollOffset()) : 0.0;
}

QPointF ScrollNode::scrollDelta() const {
    return axis_ == Axis::vertical ? QPointF(0, scrollOffset_) : QPointF(scrollOffset_, 0);
}

QSizeF ScrollNode::performLayout(const BoxConstraints& constraints) {
    const bool vertical = axis_ == Axis::vertical;
    const BoxConstraints open = vertical ? BoxConstraints{constraints.minWidth, constraints.maxWidth, 0, kUnbounded}
                                         : BoxConstraints{0, kUnbounded, constraints.minHeight, constraints.maxHeight};
    const QSizeF inner = layoutChild(open.deflate(padding_));
    if (child()) child()->setOffset({padding_.left(), padding_.top()});
    const QSizeF content(inner.width() + padding_.left() + padding_.right(),
                         inner.height() + padding_.top() + padding_.bottom());
    contentExtent_ = vertical ? content.height() : content.width();
    const QSizeF size = constraints.constrain(content);
    const double viewport = vertical ? size.height() : size.width();
    scrollOffset_ = std::clamp(scrollOffset_, 0.0, std::max(0.0, contentExtent_ - viewport));
    return size;
}

void ScrollNode::performPaint(QPainter& painter) const {
    painter.setClipRect(QRectF(QPointF(), size()), Qt::IntersectClip);
    painter.translate(-scrollDelta());
    SingleChildNode::performPaint(painter);
}

std::optional<QPointF> ScrollNode::toChild(const RenderNode& child, QPointF position) const {
    return position + scrollDelta() - child.offset();
}

}  // namespace keystone::preview

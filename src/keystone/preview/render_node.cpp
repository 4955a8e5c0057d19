#include "keystone/preview/render_node.hpp"

#include "keystone/preview/layer.hpp"

#include "sprig/util/prefetch.hpp"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

namespace keystone::preview {

QSizeF RenderNode::layout(const BoxConstraints& constraints) {
    if (std::exchange(keepLayout_, false) && laidOut_ && constraints == constraints_) return size_;
    laidOut_ = true;
    constraints_ = constraints;
    QSizeF size = constraints.constrain(performLayout(constraints));
    // A node never reports an unusable size, whatever its inputs were.
    auto usable = [](double value) { return std::isfinite(value) && value > 0 ? value : 0.0; };
    size_ = QSizeF(usable(size.width()), usable(size.height()));
    return size_;
}

void RenderNode::paint(QPainter& painter) const noexcept {
    painter.save();
    try {
        performPaint(painter);
    } catch (...) {
        // A node that fails to paint leaves a gap; the rest of the tree paints.
    }
    painter.restore();
}

void RenderNode::paintChild(const RenderNode& child, QPainter& painter) {
    painter.translate(child.offset());
    child.paint(painter);
    painter.translate(-child.offset());
}

void RenderNode::prefetchChildList(const void* data, std::size_t bytes) {
    // The first children are laid out first; the rest come in meanwhile.
    constexpr std::size_t kMaxBytes = 256;
    sprig::prefetch(data, std::min(bytes, kMaxBytes));
}

std::optional<QPointF> RenderNode::toChild(const RenderNode& child, QPointF position) const {
    return position - child.offset();
}

bool RenderNode::contains(QPointF position) const {
    return position.x() >= 0 && position.y() >= 0 && position.x() < size_.width() && position.y() < size_.height();
}

std::optional<std::string> RenderNode::hitTest(QPointF position) const {
    std::vector<const RenderNode*> path;
    hitTestInto(position, path);
    for (const RenderNode* node : path)
        if (!node->elementId_.empty()) return node->elementId_;
    return std::nullopt;
}

std::vector<RenderNode*> RenderNode::hitPath(QPointF position) {
    std::vector<const RenderNode*> path;
    hitTestInto(position, path);
    std::vector<RenderNode*> result;
    result.reserve(path.size());
    // The nodes are this node's own subtree, reached through a non-const this.
    for (auto it = path.rbegin(); it != path.rend(); ++it) result.push_back(const_cast<RenderNode*>(*it));
    return result;
}

std::vector<const RenderNode*> RenderNode::children() const {
    std::vector<const RenderNode*> result;
    const std::size_t count = childCount();
    result.reserve(count);
    for (std::size_t i = 0; i < count; ++i) result.push_back(&childAt(i));
    return result;
}

const RenderNode& RenderNode::childAt(std::size_t) const {
    throw std::out_of_range("a node without children was asked for one");
}

NodePtr RenderNode::takeChild(std::size_t) { throw std::out_of_range("a node without children was asked for one"); }

bool RenderNode::hitTestInto(QPointF position, std::vector<const RenderNode*>& path) const {
    if (!contains(position)) return false;
    for (std::size_t i = childCount(); i-- > 0;) {
        const RenderNode& child = childAt(i);
        const auto local = toChild(child, position);
        if (local && child.hitTestInto(*local, path)) break;
    }
    path.push_back(this);
    return true;
}

QSizeF EmptyNode::performLayout(const BoxConstraints& constraints) { return constraints.smallest(); }

QSizeF PlaceholderNode::performLayout(const BoxConstraints& constraints) {
    constexpr double kFallback = 400;
    return constraints.constrain({constraints.hasBoundedWidth() ? constraints.maxWidth : kFallback,
                                  constraints.hasBoundedHeight() ? constraints.maxHeight : kFallback});
}

void PlaceholderNode::performPaint(QPainter& painter) const {
    const QRectF box = QRectF(QPointF(), size()).adjusted(1, 1, -1, -1);
    if (box.isEmpty()) return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0xFF455A64), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box);
    painter.drawLine(box.topLeft(), box.bottomRight());
    painter.drawLine(box.topRight(), box.bottomLeft());
}

void SingleChildNode::performPaint(QPainter& painter) const {
    if (child_) paintChild(*child_, painter);
}

QSizeF SingleChildNode::layoutChild(const BoxConstraints& constraints) {
    if (!child_) return constraints.smallest();
    child_->setOffset({});
    return child_->layout(constraints);
}

SizedBoxNode::SizedBoxNode(std::optional<double> width, std::optional<double> height, NodePtr child)
    : SingleChildNode(std::move(child)) {
    // NaN and negative sizes are dropped: that side follows the child.
    auto usable = [](std::optional<double> value) -> std::optional<double> {
        if (!value || std::isnan(*value) || *value < 0) return std::nullopt;
        return value;
    };
    width_ = usable(width);
    height_ = usable(height);
}

QSizeF SizedBoxNode::performLayout(const BoxConstraints& constraints) {
    auto side = [](std::optional<double> value, double max) -> std::optional<double> {
        if (value && std::isinf(*value) && std::isinf(max)) return std::nullopt;
        return value;
    };
    const auto inner = BoxConstraints::tightFor(side(width_, constraints.maxWidth), side(height_, constraints.maxHeight))
                           .enforce(constraints);
    return layoutChild(inner);
}

ConstrainedBoxNode::ConstrainedBoxNode(BoxConstraints limits, NodePtr child)
    : SingleChildNode(std::move(child)), limits_(limits.normalised()) {}

QSizeF ConstrainedBoxNode::performLayout(const BoxConstraints& constraints) {
    return layoutChild(limits_.enforce(constraints));
}

PaddingNode::PaddingNode(QMarginsF insets, NodePtr child)
    : SingleChildNode(std::move(child)), insets_(sanitisedInsets(insets)) {}

QSizeF PaddingNode::performLayout(const BoxConstraints& constraints) {
    const QSizeF inner = layoutChild(constraints.deflate(insets_));
    if (child()) child()->setOffset({insets_.left(), insets_.top()});
    return {inner.width() + insets_.left() + insets_.right(), inner.height() + insets_.top() + insets_.bottom()};
}

OpacityNode::OpacityNode(double opacity, NodePtr child)
    : SingleChildNode(std::move(child)), opacity_(std::isnan(opacity) ? 1.0 : std::clamp(opacity, 0.0, 1.0)) {}

QSizeF OpacityNode::performLayout(const BoxConstraints& constraints) { return layoutChild(constraints); }

void OpacityNode::performPaint(QPainter& painter) const {
    if (!child() || opacity_ <= 0) return;
    if (opacity_ >= 1) {
        SingleChildNode::performPaint(painter);
        return;
    }
    paintThroughLayer(painter, QRectF(QPointF(), size()), opacity_,
                      [this](QPainter& layer) { SingleChildNode::performPaint(layer); });
}

RotationNode::RotationNode(double degrees, NodePtr child)
    : SingleChildNode(std::move(child)), degrees_(std::isfinite(degrees) ? degrees : 0.0) {}

QSizeF RotationNode::performLayout(const BoxConstraints& constraints) { return layoutChild(constraints); }

void RotationNode::performPaint(QPainter& painter) const {
    const QPointF centre(size().width() / 2, size().height() / 2);
    painter.translate(centre);
    painter.rotate(degrees_);
    painter.translate(-centre);
    SingleChildNode::performPaint(painter);
}

QPointF RotationNode::unrotated(QPointF position) const {
    const QPointF centre(size().width() / 2, size().height() / 2);
    QTransform inverse;
    inverse.translate(centre.x(), centre.y());
    inverse.rotate(-degrees_);
    inverse.translate(-centre.x(), -centre.y());
    return inverse.map(position);
}

std::optional<QPointF> RotationNode::toChild(const RenderNode& child, QPointF position) const {
    return unrotated(position) - child.offset();
}

bool RotationNode::contains(QPointF position) const { return RenderNode::contains(unrotated(position)); }

}  // namespace keystone::preview

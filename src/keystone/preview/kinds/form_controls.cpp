#include "keystone/preview/kinds/form_controls.hpp"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

// A size from user data: not a number or below zero counts as `fallback`.
double length(double value, double fallback = 0) { return std::isfinite(value) && value >= 0 ? value : fallback; }

// Paints a decorated box over `rect`.
void paintBox(QPainter& painter, const QRectF& rect, BoxDecoration decoration) {
    if (rect.isEmpty()) return;
    DecoratedBoxNode box(std::move(decoration), QMarginsF(), false);
    box.layout(BoxConstraints::tight(rect.size()));
    painter.save();
    painter.translate(rect.topLeft());
    box.paint(painter);
    painter.restore();
}

void paintRing(QPainter& painter, const QRectF& rect, const QColor& color, double width) {
    if (rect.isEmpty() || width <= 0) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, width));
    const double inset = std::min(width / 2, rect.width() / 2);
    painter.drawEllipse(rect.adjusted(inset, inset, -inset, -inset));
    painter.restore();
}

void paintDisc(QPainter& painter, const QRectF& rect, const QColor& color) {
    if (rect.isEmpty()) return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawEllipse(rect);
    painter.restore();
}

// A check mark drawn within a square of `size` centred on `center`.
void paintCheck(QPainter& painter, QPointF center, double size, const QColor& color) {
    if (size <= 0) return;
    const QPointF origin = center - QPointF(size / 2, size / 2);
    QPainterPath path;
    path.moveTo(origin + QPointF(0.18, 0.52) * size);
    path.lineTo(origin + QPointF(0.40, 0.74) * size);
    path.lineTo(origin + QPointF(0.84, 0.28) * size);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, std::max(1.0, size * 0.14), Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}

double extent(const RenderNode* node, bool width) {
    if (!node) return 0;
    return width ? node->size().width() : node->size().height();
}

}  // namespace

QColor faded(QColor color) {
    color.setAlphaF(float(color.alphaF() * kDisabledOpacity));
    return color;
}

TextStyle faded(TextStyle style) {
    style.color = faded(style.color.value_or(QColor::fromRgba(kDefaultTextColor)));
    return style;
}

RenderNode& CompositeNode::adopt(NodePtr child) { return *children_.emplace_back(std::move(child)); }

RenderNode* CompositeNode::adoptText(const std::optional<QString>& text, const TextStyle& style) {
    if (!text || text->isEmpty()) return nullptr;
    return &adopt(std::make_unique<TextNode>(*text, style));
}

void CompositeNode::performPaint(QPainter& painter) const {
    paintBackground(painter);
    for (const NodePtr& child : children_) paintChild(*child, painter);
}

// The checkbox.

CheckboxNode::CheckboxNode(CheckboxDecoration decoration, bool checked)
    : decoration_(std::move(decoration)), checked_(checked) {
    const TextStyle labelStyle = decoration_.currentLabelStyle.value_or(faded(decoration_.labelStyle));
    label_ = adoptText(decoration_.label, labelStyle);
    helper_ = adoptText(decoration_.helper, decoration_.helperStyle);
}

QSizeF CheckboxNode::performLayout(const BoxConstraints& constraints) {
    const double box = length(decoration_.checkboxSize);
    const double spacing = length(decoration_.spacing);
    const double textLeft = box + (label_ ? spacing : 0);
    const double textWidth = std::max(0.0, constraints.maxWidth - textLeft);
    if (label_) label_->layout(BoxConstraints{0, textWidth, 0, kUnbounded});
    if (helper_) helper_->layout(BoxConstraints{0, std::max(0.0, constraints.maxWidth - box - spacing), 0, kUnbounded});

    const double row = std::max(box, extent(label_, false));
    box_ = QRectF(0, (row - box) / 2, box, box);
    if (label_) label_->setOffset({textLeft, (row - extent(label_, false)) / 2});
    double height = row;
    if (helper_) {
        height += length(decoration_.smallSpacing);
        helper_->setOffset({box + spacing, height});
        height += extent(helper_, false);
    }
    const double width = std::max(textLeft + extent(label_, true), helper_ ? box + spacing + extent(helper_, true) : 0);
    return constraints.constrain({std::max(width, box), height});
}

void CheckboxNode::paintBackground(QPainter& painter) const {
    const QColor active = decoration_.currentActiveColor.value_or(faded(decoration_.activeColor));
    BoxDecoration look;
    look.radii = decoration_.borderRadius;
    look.border = decoration_.border;
    if (checked_) {
        look.fill = active;
    } else if (!look.border) {
        look.border = BoxBorder{active, 2, 2, 2, 2};
    }
    paintBox(painter, box_, std::move(look));
    if (checked_) paintCheck(painter, box_.center(), length(decoration_.iconSize), decoration_.iconColor);
}

// The radio group.

RadioNode::RadioNode(std::vector<RadioItem> items, RadioDecoration decoration, std::optional<QString> value)
    : items_(std::move(items)), decoration_(std::move(decoration)), value_(std::move(value)) {
    for (const RadioItem& item : items_)
        labels_.push_back(adoptText(item.label, decoration_.currentLabelStyle));
    helper_ = adoptText(decoration_.helper, decoration_.helperStyle);
}

QSizeF RadioNode::performLayout(const BoxConstraints& constraints) {
    const double size = length(decoration_.radioSize);
    const double mark = size + 2 * length(decoration_.radioPadding);
    const double spacing = length(decoration_.spacing);
    const double gap = length(decoration_.smallSpacing);
    const BoxConstraints textLimits{0, std::max(0.0, constraints.maxWidth - mark - spacing), 0, kUnbounded};
    marks_.clear();
    double y = 0, width = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        RenderNode* label = labels_[i];
        if (label) label->layout(textLimits);
        const double row = std::max(mark, extent(label, false));
        if (i > 0) y += gap;
        marks_.push_back(QRectF(length(decoration_.radioPadding), y + (row - size) / 2, size, size));
        if (label) label->setOffset({mark + spacing, y + (row - extent(label, false)) / 2});
        width = std::max(width, mark + (label ? spacing + extent(label, true) : 0));
        y += row;
    }
    if (helper_) {
        helper_->layout(BoxConstraints{0, constraints.maxWidth, 0, kUnbounded});
        if (!items_.empty()) y += gap;
        helper_->setOffset({0, y});
        y += extent(helper_, false);
        width = std::max(width, extent(helper_, true));
    }
    return constraints.constrain({width, y});
}

void RadioNode::paintBackground(QPainter& painter) const {
    const QColor active = decoration_.currentActiveColor.value_or(faded(decoration_.activeColor));
    for (std::size_t i = 0; i < items_.size() && i < marks_.size(); ++i) {
        const QRectF& mark = marks_[i];
        if (decoration_.currentBorder)
            paintRing(painter, mark, decoration_.currentBorder->color, length(decoration_.currentBorder->top, 1.5));
        else
            paintRing(painter, mark, decoration_.activeColor, 1.5);
        if (value_ && items_[i].value == *value_) {
            const double dot = mark.width() / 2;
            paintDisc(painter, QRectF(mark.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)), active);
        }
    }
}

// The slider.

double sliderValue(double value, double min, double max, std::optional<double> step) {
    if (!std::isfinite(min)) min = 0;
    if (!std::isfinite(max) || min > max) return min;
    if (!std::isfinite(value)) return min;
    value = std::clamp(value, min, max);
    if (step && std::isfinite(*step) && *step > 0) {
        value = min + std::round((value - min) / *step) * *step;
        value = std::clamp(value, min, max);
    }
    return value;
}

SliderNode::SliderNode(SliderDecoration decoration, double min, double max, std::optional<double> step, double value)
    : decoration_(std::move(decoration)), min_(min), max_(max), value_(sliderValue(value, min, max, step)) {
    helper_ = adoptText(decoration_.helper, decoration_.helperStyle);
}

double SliderNode::fraction() const {
    if (!(max_ > min_) || !std::isfinite(max_ - min_)) return 0;
    return std::clamp((value_ - min_) / (max_ - min_), 0.0, 1.0);
}

QSizeF SliderNode::performLayout(const BoxConstraints& constraints) {
    const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                       : std::max(constraints.minWidth, kNaturalWidth);
    const double thumb = length(decoration_.thumbSize);
    const double bar = length(decoration_.sliderHeight);
    const double row = std::max(thumb, bar);
    track_ = QRectF(thumb / 2, (row - bar) / 2, std::max(0.0, width - thumb), bar);
    double height = row;
    if (helper_) {
        helper_->layout(BoxConstraints{0, width, 0, kUnbounded});
        height += length(decoration_.spacing);
        helper_->setOffset({0, height});
        height += extent(helper_, false);
    }
    return constraints.constrain({width, height});
}

QRectF SliderNode::thumbRect() const {
    const double thumb = length(decoration_.thumbSize);
    const QPointF center(track_.left() + fraction() * track_.width(), track_.center().y());
    return QRectF(center - QPointF(thumb / 2, thumb / 2), QSizeF(thumb, thumb));
}

void SliderNode::paintBackground(QPainter& painter) const {
    const double radius = track_.height() / 2;
    BoxDecoration inactive;
    inactive.radii = {radius, radius, radius, radius};
    inactive.fill = decoration_.currentInactiveTrackColor.value_or(faded(decoration_.inactiveTrackColor));
    paintBox(painter, track_, inactive);
    BoxDecoration active = inactive;
    active.fill = decoration_.currentActiveTrackColor.value_or(faded(decoration_.activeTrackColor));
    QRectF done = track_;
    done.setWidth(fraction() * track_.width());
    paintBox(painter, done.adjusted(-std::min(radius, track_.left()), 0, 0, 0), active);

    BoxDecoration thumb;
    thumb.shape = BoxShape::circle;
    thumb.fill = decoration_.currentThumbColor.value_or(faded(decoration_.thumbColor));
    thumb.shadows = {BoxShadow{QColor(0, 0, 0, 0x40), 2, 0, QPointF(0, 1), BlurStyle::normal}};
    paintBox(painter, thumbRect(), std::move(thumb));
}

// The switch.

SwitchLook disabledSwitchLook(const SwitchDecoration& d, bool value) {
    SwitchLook look;
    look.track = value ? d.disabledActiveTrackColor.value_or(d.activeTrackColor)
                       : d.disabledInactiveTrackColor.value_or(d.inactiveTrackColor);
    look.thumb = value ? d.disabledActiveThumbColor.value_or(d.activeThumbColor)
                       : d.disabledInactiveThumbColor.value_or(d.inactiveThumbColor.value_or(d.activeThumbColor));
    look.thumbPosition = value ? 1 : 0;
    look.thumbMargin = d.thumbMargin;
    look.shadows = d.disabledShadow;
    return look;
}

SwitchNode::SwitchNode(std::shared_ptr<const SwitchMotion> motion) : motion_(std::move(motion)) {}

QSizeF SwitchNode::performLayout(const BoxConstraints& constraints) {
    const double width = constraints.hasBoundedWidth() ? constraints.maxWidth
                                                       : std::max(constraints.minWidth, kNaturalSize.width());
    const double height = constraints.hasBoundedHeight() ? constraints.maxHeight
                                                         : std::max(constraints.minHeight, kNaturalSize.height());
    return constraints.constrain({width, height});
}

QRectF SwitchNode::thumbSquare() const {
    const double side = size().height();
    const double position = std::clamp(look().thumbPosition, 0.0, 1.0);
    return QRectF(position * (size().width() - side), 0, side, side);
}

void SwitchNode::performPaint(QPainter& painter) const {
    const SwitchLook now = look();
    BoxDecoration track;
    track.radii = {100, 100, 100, 100};
    track.fill = now.track;
    paintBox(painter, QRectF(QPointF(), size()), std::move(track));

    const double side = size().height();
    const double position = std::clamp(now.thumbPosition, 0.0, 1.0);
    const QRectF square(position * (size().width() - side), 0, side, side);
    const double margin = std::clamp(length(now.thumbMargin), 0.0, side / 2);
    BoxDecoration thumb;
    thumb.shape = BoxShape::circle;
    thumb.fill = now.thumb;
    thumb.shadows = now.shadows;
    paintBox(painter, square.adjusted(margin, margin, -margin, -margin), std::move(thumb));
}

}  // namespace keystone::preview

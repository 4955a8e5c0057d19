#pragma once
// The preview's form controls: a checkbox, a radio group, a slider and a
// switch, each drawn from a decoration record that carries its look already
// evaluated. They are drawn as they look and take no input.
#include "keystone/preview/animation_states.hpp"
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/preview/text_node.hpp"

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace keystone::preview {

// What a control draws in place of a look or colour that the disabled look
// leaves out: the normal one, faded.
inline constexpr double kDisabledOpacity = 0.38;
QColor faded(QColor color);
TextStyle faded(TextStyle style);

// A node that places several children itself and paints them above its own
// drawing.
class CompositeNode : public RenderNode {
public:
    std::size_t childCount() const override { return children_.size(); }
    const RenderNode& childAt(std::size_t index) const override { return *children_[index]; }
    NodePtr takeChild(std::size_t index) override { return std::move(children_[index]); }

protected:
    RenderNode& adopt(NodePtr child);
    // A text child; null for no text or an empty one.
    RenderNode* adoptText(const std::optional<QString>& text, const TextStyle& style);
    void performPaint(QPainter& painter) const override;
    // Drawn below the children.
    virtual void paintBackground(QPainter&) const {}

private:
    std::vector<NodePtr> children_;
};

struct CheckboxDecoration {
    std::optional<QString> label;
    TextStyle labelStyle;
    std::optional<TextStyle> currentLabelStyle;
    std::optional<QString> helper;
    TextStyle helperStyle;
    CornerRadii borderRadius;
    std::optional<BoxBorder> border;
    std::optional<QColor> currentActiveColor;
    QColor activeColor = QColor::fromRgba(0xFF000000);
    QColor iconColor = QColor::fromRgba(0xFFFFFFFF);
    double checkboxSize = 8;
    double iconSize = 16;
    double spacing = 8;
    double smallSpacing = 4;
};

// The box (filled with the active colour and showing a check mark when
// checked, outlined otherwise), the label beside it and the helper text under
// them. It takes the size of its content.
class CheckboxNode final : public CompositeNode {
public:
    CheckboxNode(CheckboxDecoration decoration, bool checked);
    const CheckboxDecoration& decoration() const { return decoration_; }
    bool checked() const { return checked_; }
    // Where the box lies, after layout.
    QRectF boxRect() const { return box_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void paintBackground(QPainter& painter) const override;

private:
    CheckboxDecoration decoration_;
    bool checked_;
    RenderNode* label_ = nullptr;
    RenderNode* helper_ = nullptr;
    QRectF box_;
};

struct RadioItem {
    QString value;
    QString label;
};

struct RadioDecoration {
    TextStyle labelStyle;
    TextStyle currentLabelStyle;
    std::optional<QString> helper;
    TextStyle helperStyle;
    std::optional<BoxBorder> border;
    std::optional<BoxBorder> currentBorder;
    QColor activeColor = QColor::fromRgba(0xFFFFFFFF);
    std::optional<QColor> currentActiveColor;
    double radioSize = 24;
    double radioPadding = 4;
    double spacing = 8;
    double smallSpacing = 4;
};

// The items one under another, each a ring (filled in the middle for the
// chosen one) and its label, and the helper text last.
class RadioNode final : public CompositeNode {
public:
    RadioNode(std::vector<RadioItem> items, RadioDecoration decoration, std::optional<QString> value);
    const std::vector<RadioItem>& items() const { return items_; }
    const RadioDecoration& decoration() const { return decoration_; }
    const std::optional<QString>& value() const { return value_; }
    // Where each item's ring lies, after layout.
    const std::vector<QRectF>& marks() const { return marks_; }

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void paintBackground(QPainter& painter) const override;

private:
    std::vector<RadioItem> items_;
    RadioDecoration decoration_;
    std::optional<QString> value_;
    std::vector<RenderNode*> labels_;
    RenderNode* helper_ = nullptr;
    std::vector<QRectF> marks_;
};

struct SliderDecoration {
    std::optional<QString> helper;
    TextStyle helperStyle;
    std::optional<QColor> currentActiveTrackColor;
    std::optional<QColor> currentInactiveTrackColor;
    QColor activeTrackColor = QColor::fromRgba(0xFFFFFFFF);
    QColor inactiveTrackColor = QColor::fromRgba(0xFF9E9E9E);
    QColor thumbColor = QColor::fromRgba(0xFFFFFFFF);
    std::optional<QColor> currentThumbColor;
    double sliderHeight = 8;
    double thumbSize = 16;
    double spacing = 4;
};

// A value on a range, brought onto the range and its steps: a minimum above
// the maximum pins the value to the minimum; a step of 0 or less (or none)
// is continuous; what is not a number counts as the minimum.
double sliderValue(double value, double min, double max, std::optional<double> step);

// A track across the whole width (the part up to the thumb in the active
// colour), the round thumb and the helper text under them. Without a bounded
// width it is 144 wide.
class SliderNode final : public CompositeNode {
public:
    static constexpr double kNaturalWidth = 144;

    SliderNode(SliderDecoration decoration, double min, double max, std::optional<double> step, double value);
    const SliderDecoration& decoration() const { return decoration_; }
    double min() const { return min_; }
    double max() const { return max_; }
    double value() const { return value_; }
    // How far along the track the thumb sits, 0 to 1.
    double fraction() const;
    // After layout.
    QRectF trackRect() const { return track_; }
    QRectF thumbRect() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void paintBackground(QPainter& painter) const override;

private:
    SliderDecoration decoration_;
    double min_;
    double max_;
    double value_;
    RenderNode* helper_ = nullptr;
    QRectF track_;
};

struct SwitchDecoration {
    QColor activeTrackColor;
    QColor inactiveTrackColor;
    std::optional<QColor> disabledActiveTrackColor;
    std::optional<QColor> disabledInactiveTrackColor;
    QColor activeThumbColor;
    std::optional<QColor> inactiveThumbColor;
    std::optional<QColor> disabledActiveThumbColor;
    std::optional<QColor> disabledInactiveThumbColor;
    std::vector<BoxShadow> shadow;
    std::vector<BoxShadow> disabledShadow;
    double thumbMargin = 4;
    sprig::Millis duration{150};
};

// The look a switch that takes no input shows for its value.
SwitchLook disabledSwitchLook(const SwitchDecoration& decoration, bool value);

// A track filling the largest box it may take (in an unbounded direction its
// natural size, 52 by 32) and a round thumb in a square of the track's
// height, at the right end when on. It draws the motion's look of the moment.
class SwitchNode final : public RenderNode {
public:
    static constexpr QSizeF kNaturalSize{52, 32};
    explicit SwitchNode(std::shared_ptr<const SwitchMotion> motion);
    SwitchLook look() const { return motion_->current(); }
    // Where the thumb's square lies, for the look of the moment.
    QRectF thumbSquare() const;

protected:
    QSizeF performLayout(const BoxConstraints& constraints) override;
    void performPaint(QPainter& painter) const override;

private:
    std::shared_ptr<const SwitchMotion> motion_;
};

}  // namespace keystone::preview

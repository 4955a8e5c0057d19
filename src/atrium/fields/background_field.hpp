#pragma once
// A container's fill: a colour, a gradient or an image. The row's button
// shows the fill and opens a popup with the kind tabs and the kind's editor:
// the colour picker, the gradient editor (a bar with one thumb per stop:
// a tap on the bar adds a stop, a thumb drags live and commits at the
// release; the selected stop's colour is edited below the bar), or the image
// settings. A fill colour or a stop's colour can become a new colour style,
// bound once the style was saved.

#include "atrium/fields/decoration_fields.hpp"

#include "keystone/elements/kinds/container.hpp"
#include "lumen/components/tabs.hpp"

namespace atrium {

inline constexpr std::uint32_t kNewStopColor = 0xFF979797;

// The stop positions a gradient bar of width `width` gives the pointer at x.
double stopPositionAt(double x, double width);
// The gradient with a new stop (grey, a "grad_" id) at `position`: before the
// last stop lying beyond it, else at the end.
keystone::ContainerGradient withNewStop(const keystone::ContainerGradient& gradient, double position,
                                        std::string* id = nullptr);
// Stops in ascending order of position (equal positions keep their order).
keystone::ContainerGradient sortedStops(keystone::ContainerGradient gradient);
double stopOf(const keystone::GradientColor& stop);

// The bar of the gradient editor.
class GradientBar : public QWidget {
    Q_OBJECT
public:
    GradientBar(FieldContext* context, keystone::ContainerGradient gradient, QWidget* parent = nullptr);
    void setGradient(const keystone::ContainerGradient& gradient);
    void setSelected(std::string id);
    void setEditable(bool editable) { editable_ = editable; }
    const std::string& selected() const { return selected_; }
    // The centre of a stop's thumb.
    QPointF thumbCentre(double position) const;

    std::function<void(const std::string& id)> onSelect;
    std::function<void(const keystone::ContainerGradient&, bool done)> onChanged;

    QSize sizeHint() const override { return {236, 15}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    const keystone::GradientColor* thumbAt(QPointF at) const;
    keystone::ContainerGradient moved(double x) const;

    FieldContext* context_;
    keystone::ContainerGradient gradient_;
    std::string selected_;
    bool editable_ = true;
    std::optional<std::string> pressed_;  // the thumb under the press
    bool dragging_ = false;
    bool pressedBar_ = false;
};

class ContainerBackgroundField : public PropertyField {
    Q_OBJECT
public:
    using Value = std::optional<keystone::ContainerBackground>;
    ContainerBackgroundField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent = nullptr);
    ~ContainerBackgroundField() override;

    void setValue(const Value& value);
    void setSubject(const QString& subject);

    DecorationButton* button() const { return button_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    lumen::LumenTabs* kinds() const { return kinds_; }
    ColorPickerMenu* picker() const { return picker_; }
    GradientBar* bar() const { return bar_; }
    NewColorStyleMenu* newStyleMenu() const { return newStyle_; }
    // The text the button shows.
    QString buttonText() const;

protected:
    void sync() override;

private:
    void report(const Value& value, bool done);
    void showPage();
    void restateButton();
    int kind() const;

    Value value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<Value> onChanged_;
    QString subject_;
    // None, "color", or the id of the gradient stop a new style is for.
    std::optional<std::string> newStyleFor_;
    std::string selectedStop_;
    DecorationButton* button_ = nullptr;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<PopupPages> pages_;
    QPointer<lumen::LumenTabs> kinds_;
    QPointer<ColorPickerMenu> picker_;
    QPointer<GradientBar> bar_;
    QPointer<NewColorStyleMenu> newStyle_;
    QPointer<QWidget> imageMenu_;
    int shownKind_ = -1;
    int shownImageType_ = -1;
    std::optional<keystone::ImageDataProperties> shownImageData_;
};

}  // namespace atrium

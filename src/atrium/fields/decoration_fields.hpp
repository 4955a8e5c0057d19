#pragma once
// The container's border and shadow fields. Each shows a button row that
// opens a popup with the field's own menu; the popup switches in place to the
// colour picker and to the new-colour-style form. Opening the border popup on
// a container without a border writes the default border (black, 1 on every
// side); the shadow list's add row appends the default shadow.

#include "atrium/fields/color_field.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/part_fields.hpp"

#include "keystone/elements/kinds/container.hpp"

#include <QPointer>

namespace atrium {

// The 30-high button of a decoration: swatch, text and a remove icon.
class DecorationButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    using PaintSwatch = std::function<void(QPainter&, const QRectF&, const QWidget*)>;
    // The remove icon is the unlink glyph unless given.
    explicit DecorationButton(std::function<void()> onRemove, char32_t glyph = 0, QWidget* parent = nullptr);
    void setFace(QString text, bool grey, PaintSwatch swatch, bool removable);
    // A fill of its own (a bound or missing colour style) and the text's colour on it.
    void setFill(std::optional<QColor> fill, std::optional<QColor> ink);
    void setEditable(bool editable);
    const QString& text() const { return text_; }
    IconTap* removeButton() const { return remove_; }
    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString text_;
    bool grey_ = false;
    bool editable_ = true;
    PaintSwatch swatch_;
    std::optional<QColor> fill_;
    std::optional<QColor> ink_;
    IconTap* remove_;
};

// A swatch painter of one colour (none: the checkerboard alone).
DecorationButton::PaintSwatch colorSwatch(std::optional<std::uint32_t> argb);

// A popup's content that shows one page at a time, replaced in place.
class PopupPages : public QWidget {
    Q_OBJECT
public:
    explicit PopupPages(QWidget* parent = nullptr);
    void show(QWidget* page);
    QWidget* page() const { return page_; }

private:
    QPointer<QWidget> page_;
};

// A colour row of a decoration menu: the label with its variable button and
// the colour button, whose tap opens the picker.
class DecorationColorRow : public PropertyField {
    Q_OBJECT
public:
    DecorationColorRow(FieldContext* context, QString label, keystone::Unit color,
                       std::function<void(const keystone::Unit&)> onColor, std::function<void()> onTap,
                       QWidget* parent = nullptr);
    void setColor(const keystone::Unit& color);
    ColorButton* button() const { return button_; }

protected:
    void sync() override;

private:
    keystone::Unit color_;
    ColorButton* button_;
};

class BorderStrokeField : public PartsField {
    Q_OBJECT
public:
    BorderStrokeField(FieldContext* context, keystone::ElementBorder value,
                      OnChanged<keystone::ElementBorder> onChanged, QWidget* parent = nullptr);
    void setValue(const keystone::ElementBorder& value);

private:
    keystone::ElementBorder border_;
};

class BorderField : public PropertyField {
    Q_OBJECT
public:
    using Value = std::optional<keystone::ElementBorder>;
    BorderField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent = nullptr);
    ~BorderField() override;

    void setValue(const Value& value);
    void setSubject(const QString& subject);

    DecorationButton* button() const { return button_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    // What the open popup shows now (each null when not shown).
    DecorationColorRow* colorRow() const { return colorRow_; }
    BorderStrokeField* stroke() const { return stroke_; }
    ColorPickerMenu* picker() const { return picker_; }
    NewColorStyleMenu* newStyleMenu() const { return newStyle_; }

protected:
    void sync() override;

private:
    void report(const Value& value, bool done);
    void showPage();
    void restateButton();

    Value value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<Value> onChanged_;
    QString subject_;
    bool picking_ = false;
    bool creating_ = false;
    DecorationButton* button_ = nullptr;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<PopupPages> pages_;
    QPointer<DecorationColorRow> colorRow_;
    QPointer<BorderStrokeField> stroke_;
    QPointer<ColorPickerMenu> picker_;
    QPointer<NewColorStyleMenu> newStyle_;
};

class ShadowField : public PropertyField {
    Q_OBJECT
public:
    using Value = std::vector<keystone::ContainerShadow>;
    ShadowField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent = nullptr);
    ~ShadowField() override;

    void setValue(const Value& value);
    void setSubject(const QString& subject);

    // The rows, one per shadow, then the add row.
    const std::vector<DecorationButton*>& rows() const { return rows_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    std::optional<std::size_t> selected() const { return selected_; }
    DecorationColorRow* colorRow() const { return colorRow_; }
    DoubleField* blur() const { return blur_; }
    DoubleField* spread() const { return spread_; }
    ColorPickerMenu* picker() const { return picker_; }

protected:
    void sync() override;

private:
    void report(const Value& value, bool done);
    void change(const std::function<void(keystone::ContainerShadow&)>& edit, bool done);
    void rebuildRows();
    void tapRow(std::size_t index);
    void showPage();

    Value value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<Value> onChanged_;
    QString subject_;
    std::optional<std::size_t> selected_;
    bool picking_ = false;
    bool creating_ = false;
    QWidget* list_ = nullptr;
    std::vector<DecorationButton*> rows_;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<PopupPages> pages_;
    QPointer<DecorationColorRow> colorRow_;
    QPointer<DoubleField> blur_;
    QPointer<DoubleField> spread_;
    QPointer<QWidget> menu_;
    QPointer<ColorPickerMenu> picker_;
    QPointer<NewColorStyleMenu> newStyle_;
    bool shownFor_ = false;
};

}  // namespace atrium

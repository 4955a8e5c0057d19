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
    // The 8-high page of a field with nothing to edit.
    void showEmpty();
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

// A decoration's field: the popup shows the menu titled like the row, its
// colour row first; a tap on that row switches the popup in place to the
// colour picker, and the picker on to the new-colour-style form.
class DecorationField : public PropertyField {
    Q_OBJECT
public:
    lumen::LumenPopupMenu* popup() const { return popup_; }
    // What the open popup shows now (each null when not shown).
    DecorationColorRow* colorRow() const { return colorRow_; }
    ColorPickerMenu* picker() const { return picker_; }
    NewColorStyleMenu* newStyleMenu() const { return newStyle_; }

protected:
    DecorationField(FieldContext* context, QString label, QWidget* parent);

    // Puts the popup in place: `anchor` is what opens it; closing it commits
    // a pending pick and goes back to the menu.
    void setPopup(std::function<QWidget*(std::function<void()> toggle)> anchor, std::function<void()> onOpen,
                  std::function<void()> onClose);
    bool hasPages() const { return !pages_.isNull(); }
    bool picking() const { return picking_; }
    // Shows the page that fits now, in place of the one shown.
    virtual void showPage();

    // The colour the popup edits now; none when it edits nothing.
    virtual std::optional<keystone::Unit> editedColor() const = 0;
    virtual void setColor(const keystone::Unit& color, bool done) = 0;
    // Binds what the popup edits now to a colour style: false when it is gone.
    // The style is saved first, so it keeps to that one while the save runs.
    virtual std::function<bool(const keystone::Unit& style)> styleBinder() = 0;
    // The menu's rows after the colour row.
    virtual void addRows(QWidget* menu, QVBoxLayout* column) = 0;

private:
    bool picking_ = false;
    bool creating_ = false;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<PopupPages> pages_;
    QPointer<DecorationColorRow> colorRow_;
    QPointer<ColorPickerMenu> picker_;
    QPointer<NewColorStyleMenu> newStyle_;
};

class BorderField : public DecorationField {
    Q_OBJECT
public:
    using Value = std::optional<keystone::ElementBorder>;
    BorderField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent = nullptr);
    ~BorderField() override;

    void setValue(const Value& value);
    void setSubject(const QString& subject);

    DecorationButton* button() const { return button_; }
    // The stroke row while the menu shows, else null.
    BorderStrokeField* stroke() const { return stroke_; }

protected:
    void sync() override;
    void showPage() override;
    std::optional<keystone::Unit> editedColor() const override;
    void setColor(const keystone::Unit& color, bool done) override;
    std::function<bool(const keystone::Unit& style)> styleBinder() override;
    void addRows(QWidget* menu, QVBoxLayout* column) override;

private:
    void report(const Value& value, bool done);
    void restateButton();

    Value value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<Value> onChanged_;
    QString subject_;
    DecorationButton* button_ = nullptr;
    QPointer<BorderStrokeField> stroke_;
};

class ShadowField : public DecorationField {
    Q_OBJECT
public:
    using Value = std::vector<keystone::ContainerShadow>;
    ShadowField(FieldContext* context, Value value, OnChanged<Value> onChanged, QWidget* parent = nullptr);
    ~ShadowField() override;

    void setValue(const Value& value);
    void setSubject(const QString& subject);

    // The rows, one per shadow, then the add row.
    const std::vector<DecorationButton*>& rows() const { return rows_; }
    std::optional<std::size_t> selected() const { return selected_; }
    DoubleField* blur() const { return blur_; }
    DoubleField* spread() const { return spread_; }

protected:
    void sync() override;
    void showPage() override;
    std::optional<keystone::Unit> editedColor() const override;
    void setColor(const keystone::Unit& color, bool done) override;
    std::function<bool(const keystone::Unit& style)> styleBinder() override;
    void addRows(QWidget* menu, QVBoxLayout* column) override;

private:
    void report(const Value& value, bool done);
    void change(const std::function<void(keystone::ContainerShadow&)>& edit, bool done);
    void rebuildRows();
    void tapRow(std::size_t index);

    Value value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<Value> onChanged_;
    QString subject_;
    std::optional<std::size_t> selected_;
    QWidget* list_ = nullptr;
    std::vector<DecorationButton*> rows_;
    QPointer<DoubleField> blur_;
    QPointer<DoubleField> spread_;
    QPointer<QWidget> menu_;
    bool shownFor_ = false;
};

}  // namespace atrium

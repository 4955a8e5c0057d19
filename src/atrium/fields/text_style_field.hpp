#pragma once
// The "Style" field of elements that carry text: it links the element to one
// of the layout's text styles (picked from a searchable menu) or detaches it.
// The element's own style data is carried through every report unchanged.

#include "atrium/fields/color_field.hpp"

#include "keystone/elements/text_style.hpp"

namespace atrium {

// The layout's text styles whose names contain `search`, case aside, in order.
std::vector<keystone::LayoutTextStyle> filterTextStyles(const std::vector<keystone::LayoutTextStyle>& styles,
                                                        const QString& search);

class TextStyleButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    enum class State { unlinked, linked, missing };
    TextStyleButton(FieldContext* context, std::function<void()> onDetach, QWidget* parent = nullptr);
    void setStyle(const keystone::TextElementStyle& style, bool editable);
    State state() const { return state_; }
    QString text() const { return text_; }
    IconTap* detachButton() const { return detach_; }
    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    FieldContext* context_;
    State state_ = State::unlinked;
    QString text_;
    IconTap* detach_;
};

// The menu's content: the search row and the filtered styles, or the notice
// of a layout without text styles.
class TextStylesMenu : public QWidget {
    Q_OBJECT
public:
    TextStylesMenu(FieldContext* context, std::function<void(const keystone::LayoutTextStyle&)> onPick,
                   QWidget* parent = nullptr);
    lumen::LumenTextField* search() const { return search_; }
    std::vector<plinth::NoFocusButton*> rows() const;
    QWidget* notice() const { return notice_; }

private:
    void refilter();

    FieldContext* context_;
    std::function<void(const keystone::LayoutTextStyle&)> onPick_;
    lumen::LumenTextField* search_ = nullptr;
    QWidget* list_ = nullptr;
    QWidget* notice_ = nullptr;
};

class TextStyleField : public PropertyField {
    Q_OBJECT
public:
    TextStyleField(FieldContext* context, keystone::TextElementStyle value,
                   OnChanged<keystone::TextElementStyle> onChanged, QWidget* parent = nullptr);
    void setValue(const keystone::TextElementStyle& value);
    TextStyleButton* button() const { return button_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    TextStylesMenu* menu() const { return menu_; }

protected:
    void sync() override;

private:
    void report(const keystone::TextElementStyle& value);

    keystone::TextElementStyle value_;
    OnChanged<keystone::TextElementStyle> onChanged_;
    TextStyleButton* button_ = nullptr;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<TextStylesMenu> menu_;
};

}  // namespace atrium

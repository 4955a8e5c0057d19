#pragma once
// Colour properties: the colour field (label row and the button that shows
// the colour, or the colour style it is bound to, and opens the picker), the
// picker menu the border, shadow, fill and gradient editors share, the list
// of the layout's colour styles, and the menus that make and edit a style.
//
// The picker menu keeps an HSV colour so a hue survives while saturation or
// value is 0. Each change of it reports the colour live at once and commits
// 200 ms after the last change; closing the menu, or the menu going away,
// commits a pending change at once instead of dropping it.

#include "atrium/fields/color_input.hpp"
#include "atrium/fields/color_picker.hpp"
#include "atrium/fields/eye_dropper.hpp"
#include "atrium/fields/field_frame.hpp"

#include "keystone/values/color_style.hpp"
#include "platform/clock.hpp"

#include <QPointer>

#include <memory>
#include <optional>

class QVBoxLayout;

namespace lumen {
class LumenButton;
class LumenPopupMenu;
class LumenTabs;
class LumenTextField;
}  // namespace lumen

namespace atrium {

inline constexpr std::uint32_t kErrorRed = 0xFFF94144;
inline constexpr std::uint32_t kMutedGrey = 0xFF999999;

// A unit bound to a colour style: the style's id.
std::optional<std::string> colorStyleId(const keystone::Unit& unit);
// A colour literal, and a binding to a colour style.
keystone::Unit colorLiteral(std::optional<std::uint32_t> argb);
keystone::Unit colorStyleRef(const std::string& styleId);
// Whether `widget` shows in a dark theme.
bool darkTheme(const QWidget* widget);

// The 22 x 22 swatch: a 2 x 2 checkerboard under the colour, in a thin border.
void paintSwatch(QPainter& painter, const QRectF& rect, std::optional<std::uint32_t> argb, const QWidget* themed);

// A small icon that reacts to taps and never takes the focus.
class IconTap : public plinth::NoFocusButton {
    Q_OBJECT
public:
    IconTap(char32_t glyph, int size, std::function<void()> onTap, QWidget* parent = nullptr);
    void setColor(std::optional<QColor> color);
    QSize sizeHint() const override { return {size_ + 4, size_ + 4}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t glyph_;
    int size_;
    std::optional<QColor> color_;
};

// The button that shows a colour unit: the swatch and its hex code, or the
// name of its style on the primary colour ("Unknown" on red when the layout
// lacks it), with a clear button while there is a colour to clear.
class ColorButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    ColorButton(FieldContext* context, keystone::Unit unit, std::function<void()> onClear, QWidget* parent = nullptr);
    void setUnit(const keystone::Unit& unit);
    void setEditable(bool editable);
    QString text() const;
    std::optional<std::uint32_t> shownColor() const;
    IconTap* clearButton() const { return clear_; }

    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void restate();

    FieldContext* context_;
    keystone::Unit unit_;
    bool clearable_;
    bool editable_ = true;
    IconTap* clear_;
};

// A style list's row: the hover fill, `mark` (the style's look), then the
// name from x = `left`, grey until hovered.
void paintStyleRow(QPainter& painter, const plinth::NoFocusButton* row, const QString& name, double left,
                   const std::function<void(QPainter&)>& mark);

// A style list's search row, added to `column`: the search icon, then a
// small plain field that calls `onChanged` at every edit.
lumen::LumenTextField* addSearchRow(QWidget* parent, QVBoxLayout* column, const QMargins& margins,
                                    std::function<void()> onChanged);

// The search row and list of the layout's colour styles; a tap on a style
// picks it.
class ColorStyleList : public QWidget {
    Q_OBJECT
public:
    ColorStyleList(FieldContext* context, std::function<void(const keystone::ColorStyle&)> onPick,
                   QWidget* parent = nullptr);
    lumen::LumenTextField* search() const { return search_; }
    // The rows shown, in order.
    std::vector<plinth::NoFocusButton*> rows() const;
    void refilter();

private:
    FieldContext* context_;
    std::function<void(const keystone::ColorStyle&)> onPick_;
    lumen::LumenTextField* search_;
    QWidget* list_;
    QVBoxLayout* rows_;
};

// The area, the hue and alpha sliders with the eye dropper, and the input
// row over one HSV colour; the menus below are built on it.
class ColorControls : public QWidget {
    Q_OBJECT
public:
    ColorControls(HsvColor color, OnHsv onChanged, QWidget* parent = nullptr);
    void setColor(const HsvColor& color);
    ColorPickerArea* area() const { return area_; }
    ColorPickerSlider* hue() const { return hue_; }
    ColorPickerSlider* alpha() const { return alpha_; }
    EyedropperButton* eyeDropper() const { return dropper_; }
    ColorInputField* input() const { return input_; }

private:
    ColorPickerArea* area_;
    ColorPickerSlider* hue_;
    ColorPickerSlider* alpha_;
    EyedropperButton* dropper_;
    ColorInputField* input_;
};

struct ColorPickerMenuOptions {
    std::optional<QString> title = std::nullopt;
    std::function<void()> onNewStyle = {};
    std::function<void()> onBack = {};
    // After a style was picked from the list.
    std::function<void()> onClose = {};
};

class ColorPickerMenu : public QWidget {
    Q_OBJECT
public:
    ColorPickerMenu(FieldContext* context, keystone::Unit unit, OnChanged<keystone::Unit> onChanged,
                    ColorPickerMenuOptions options = {}, QWidget* parent = nullptr);
    ~ColorPickerMenu() override;

    // The owner's unit; the state follows a displayed colour it does not show.
    void setUnit(const keystone::Unit& unit);
    const std::optional<HsvColor>& state() const { return state_; }
    // Commits a pending change now.
    void flush();
    // Commits a pending change, then reports nothing more (its owner is going).
    void detach();
    bool pending() const { return bool(timer_); }

    ColorControls* controls() const { return controls_; }
    ColorStyleList* styles() const { return styles_; }
    lumen::LumenButton* newStyleButton() const { return newStyle_; }

private:
    void setState(const HsvColor& next);
    std::optional<std::uint32_t> displayed() const;
    void scheduleCommit(platform::Millis delay);
    void commit();

    FieldContext* context_;
    keystone::Unit unit_;
    OnChanged<keystone::Unit> onChanged_;
    ColorPickerMenuOptions options_;
    std::optional<HsvColor> state_;
    std::optional<std::uint32_t> displayedAtStart_;
    std::unique_ptr<platform::TimerHandle> timer_;
    platform::TimePoint commitDue_;
    ColorControls* controls_ = nullptr;
    ColorStyleList* styles_ = nullptr;
    lumen::LumenButton* newStyle_ = nullptr;
};

// The form of a new colour style: a name, a light and a dark colour (the
// tabs choose which one the controls edit). "Create" hands the style over
// with a fresh "color_" id and the trimmed name; it saves nothing itself.
class NewColorStyleMenu : public QWidget {
    Q_OBJECT
public:
    NewColorStyleMenu(HsvColor initial, std::function<void(keystone::ColorStyle)> onCreate,
                      std::function<void()> onBack = {}, std::optional<std::string> folderId = std::nullopt,
                      QWidget* parent = nullptr);
    lumen::LumenTextField* name() const { return name_; }
    lumen::LumenTabs* brightness() const { return tabs_; }
    ColorControls* controls() const { return controls_; }
    lumen::LumenButton* createButton() const { return create_; }
    const HsvColor& light() const { return light_; }
    const HsvColor& dark() const { return dark_; }

private:
    void restate();

    std::function<void(keystone::ColorStyle)> onCreate_;
    std::optional<std::string> folderId_;
    HsvColor light_;
    HsvColor dark_;
    bool editingDark_ = false;
    lumen::LumenTextField* name_;
    lumen::LumenTabs* tabs_;
    ColorControls* controls_;
    lumen::LumenButton* create_;
};

// Edits a saved colour style: every change of either colour is reported
// live, and committed 200 ms after the last (at once when the menu goes).
class ColorStyleMenu : public QWidget {
    Q_OBJECT
public:
    ColorStyleMenu(keystone::ColorStyle style, OnChanged<keystone::ColorStyle> onChanged, QWidget* parent = nullptr);
    ~ColorStyleMenu() override;
    void setStyle(const keystone::ColorStyle& style);
    void flush();
    lumen::LumenTabs* brightness() const { return tabs_; }
    ColorControls* controls() const { return controls_; }

private:
    void changed();
    keystone::ColorStyle next() const;

    keystone::ColorStyle style_;
    OnChanged<keystone::ColorStyle> onChanged_;
    HsvColor light_;
    HsvColor dark_;
    bool editingDark_ = false;
    std::optional<keystone::ColorStyle> styleAtStart_;
    std::unique_ptr<platform::TimerHandle> timer_;
    lumen::LumenTabs* tabs_;
    ColorControls* controls_;
};

// Where a colour popup goes: its anchor's left top, 123 to the left, 260 wide.
lumen::LumenPopupMenu* colorPopup(std::function<QWidget*(std::function<void()> toggle)> anchor,
                                  std::function<QWidget*(std::function<void()> close)> content, bool enabled,
                                  std::function<void()> onOpen = {}, std::function<void()> onClose = {});

// A new colour style is saved first; only once the server took it is `bind`
// called. A refused save binds nothing.
void saveThenBind(FieldContext* context, keystone::ColorStyle style, std::function<void(const std::string&)> bind);

class ColorField : public PropertyField {
    Q_OBJECT
public:
    ColorField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
               FieldOptions options = {}, QWidget* parent = nullptr);
    ~ColorField() override;

    const keystone::Unit& value() const { return value_; }
    void setValue(const keystone::Unit& value);
    void setSubject(const QString& subject);

    ColorButton* button() const { return button_; }
    lumen::LumenPopupMenu* popup() const { return popup_; }
    // The open picker or new-style menu, else null.
    ColorPickerMenu* picker() const { return picker_; }
    NewColorStyleMenu* newStyleMenu() const { return newStyle_; }

protected:
    void sync() override;

private:
    void report(const keystone::Unit& unit, bool done);
    QWidget* content(std::function<void()> close);
    void showContent();

    keystone::Unit value_;
    // Gone first when the window is torn down; the last commit still goes out.
    QPointer<FieldContext> guard_{context()};
    OnChanged<keystone::Unit> onChanged_;
    QString subject_;
    bool creating_ = false;
    ColorButton* button_ = nullptr;
    lumen::LumenPopupMenu* popup_ = nullptr;
    QPointer<QWidget> holder_;
    QPointer<ColorPickerMenu> picker_;
    QPointer<NewColorStyleMenu> newStyle_;
    std::function<void()> close_;
};

}  // namespace atrium

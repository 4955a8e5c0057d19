#pragma once
// The frame every property field shares: a row of the label (2 shares) and the
// editor (3 shares), 8 apart and top-aligned; the label row with its hint,
// menu of extra items and variable button; the "Null" box; the chip of a
// bound value with its unlink button; the clear button of nullable fields.
//
// Fields never keep the value: they report (value, done) and show what the
// owner passes next. done is false while an interaction goes on (typing, an
// arrow step, a slider drag) and true when it ends. A field is editable while
// its `enabled` option holds and the member may edit; every control obeys
// that, so a member who may not edit sees the values and sends nothing.

#include "atrium/fields/field_context.hpp"

#include "lumen/components/context_menu.hpp"
#include "lumen/tokens.hpp"
#include "plinth/button.hpp"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QHBoxLayout;

namespace lumen {
class LumenButton;
class LumenPopupMenu;
}  // namespace lumen

namespace atrium {

template <typename T>
using OnChanged = std::function<void(const T&, bool done)>;

// One bindable part of a field, listed by the variable button.
struct VariableField {
    QString label;
    keystone::TypeDetails type;
    // Receives a unit, retypes it to the part's kind and reports it as a commit.
    std::function<void(const keystone::Unit&)> set;
};

// The label's menu items, given the change function that commits a value.
template <typename T>
using ExtraMenuItems = std::function<lumen::LumenMenuItems(std::function<void(const T&)>)>;

struct FieldOptions {
    bool enabled = true;
    std::optional<QString> hint = std::nullopt;
    bool nullable = false;
};

// The 16-wide variable button: a dot at rest, the variable icon while hovered.
class VariableButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    explicit VariableButton(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {16, 16}; }
    // Drawn hovered whatever the pointer says (the trigger of a menu is told by its menu).
    void setShownHovered(bool on);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool shownHovered_ = false;
};

class FieldLabel : public QWidget {
    Q_OBJECT
public:
    FieldLabel(FieldContext* context, QString text, std::optional<QString> hint, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    void setEditable(bool editable);
    void setVariableFields(std::vector<VariableField> fields);
    void setMenuItems(lumen::LumenMenuItems items);

    // What a click opens the variables with (the button, or the menu of
    // parts around it); null while hidden or absent.
    QWidget* variableButton() const;
    // The label's menu while it has items.
    lumen::LumenPopupMenu* menu() const { return menu_; }
    QWidget* hintIcon() const { return hintIcon_; }
    const std::vector<VariableField>& variableFields() const { return fields_; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void rebuild();
    void openVariables();

    FieldContext* context_;
    QString text_;
    bool editable_ = false;
    std::vector<VariableField> fields_;
    lumen::LumenMenuItems items_;
    QWidget* textBox_ = nullptr;
    QWidget* hintIcon_ = nullptr;
    lumen::LumenPopupMenu* menu_ = nullptr;
    QPointer<QWidget> varTrigger_;  // the button, or the menu around it
};

// "Null" in a 30-high box.
class NullField : public QWidget {
    Q_OBJECT
public:
    explicit NullField(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {80, 30}; }
    QSize minimumSizeHint() const override { return {20, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A bound value: the name of its scope entry ("Unknown" on red when none),
// and while editable the unlink button, which reports the default literal of
// the part's type.
class VariableChip : public QWidget {
    Q_OBJECT
public:
    VariableChip(FieldContext* context, keystone::Unit unit, keystone::TypeDetails type,
                 std::optional<keystone::ValueKind> kind, std::function<void(const keystone::Unit&)> onUnlink,
                 QWidget* parent = nullptr);

    void setUnit(const keystone::Unit& unit);
    void setEnabledFlag(bool enabled);
    void setCorners(lumen::CornerRadii corners);

    // The name shown, and whether a scope entry was found.
    const QString& name() const { return name_; }
    bool found() const { return found_; }
    bool editable() const;
    plinth::NoFocusButton* unlinkButton() const { return unlink_; }

    QSize sizeHint() const override { return {120, 30}; }
    QSize minimumSizeHint() const override { return {40, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void lookUp();
    void restate();

    FieldContext* context_;
    keystone::Unit unit_;
    keystone::TypeDetails type_;
    std::optional<keystone::ValueKind> kind_;
    std::function<void(const keystone::Unit&)> onUnlink_;
    bool enabled_ = true;
    lumen::CornerRadii corners_;
    QString name_;
    bool found_ = false;
    char32_t icon_ = 0;
    plinth::NoFocusButton* unlink_;
};

// The default literal of a type, as a unit of the kind (any kind when none).
keystone::Unit defaultLiteral(const keystone::TypeDetails& type, const std::vector<keystone::Structure>& structures,
                              std::optional<keystone::ValueKind> kind);

// The shared row. Subclasses put their editor in place and re-apply their
// value and the edit right in sync().
class PropertyField : public QWidget {
    Q_OBJECT
public:
    PropertyField(FieldContext* context, QString label, FieldOptions options, QWidget* parent = nullptr);

    FieldContext* context() const { return context_; }
    FieldLabel* label() const { return label_; }
    const FieldOptions& options() const { return options_; }
    void setEnabledOption(bool enabled);
    // The enabled option and the member's edit right.
    bool editable() const;
    // The editor shown now, and the clear button of a nullable field.
    QWidget* editor() const { return editor_; }
    lumen::LumenButton* clearButton() const { return clear_; }

protected:
    // Puts `editor` in place of the current one (which goes).
    void setEditor(QWidget* editor);
    // A nullable field's clear button reports this.
    void setOnClear(std::function<void()> fn) { onClear_ = std::move(fn); }
    virtual void sync() = 0;
    // Re-applies the value; runs on theme, scope and edit-right changes too.
    void resync();

private:
    FieldContext* context_;
    FieldOptions options_;
    FieldLabel* label_;
    QWidget* editorBox_;
    QHBoxLayout* editorRow_;
    QWidget* editor_ = nullptr;
    lumen::LumenButton* clear_ = nullptr;
    std::function<void()> onClear_;
};

// The content of the variables dialog the variable button opens: a search
// input (focused), an empty body with its header strip and two halves, and
// the footer "Double click to set as variable". It binds nothing: a part is
// bound through its VariableField's set callback.
class VariablesDialog : public QWidget {
    Q_OBJECT
public:
    explicit VariablesDialog(int maxWidth, QWidget* parent = nullptr);
    QWidget* search() const { return search_; }
    QSize sizeHint() const override;

private:
    int maxWidth_;
    QWidget* search_;
};

// Takes a widget off the screen and deletes it once control returns to the
// event loop: a callback of one of its own buttons may be what replaced it.
void discard(QWidget* widget);

// How a field shows a unit: its kind's editor for a literal with a value,
// "Null" for the null literal, the chip for a binding or a function.
enum class UnitShape { literal, null, bound };
UnitShape unitShape(const keystone::Unit& unit);

}  // namespace atrium

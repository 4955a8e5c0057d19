#pragma once
// The two fields that know a layout's data types: LayoutFields::type picks a
// type description (a box with the type's name that opens TypeDetailsForm in
// a side sheet) and LayoutFields::multi edits a value of a given type, with
// the plain field the type calls for, or a box that opens the list or record
// value form. A value of a type that is not required can be cleared to none;
// a field with no value shows "Add..." and a button that adds the type's
// default value.

#include "atrium/forms/fields.hpp"
#include "atrium/forms/layout_scope.hpp"

#include "keystone/values/type_details.hpp"
#include "plinth/button.hpp"

#include <QPointer>

#include <functional>
#include <optional>

namespace lumen {
class LumenButton;
}

namespace atrium {

// The button box that shows a type's or a value's name and opens a form.
class TypeBox : public plinth::Button {
    Q_OBJECT
public:
    explicit TypeBox(QString text, std::function<void()> onTap, bool enabled = true, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    void setText(QString text);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
};

// The clear button of a value that is not required: reports no value.
class ClearButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    explicit ClearButton(std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {30, 30}; }
    QColor glyphColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

struct TypeFormFlags {
    bool allowFile = false;
    bool primitiveOnly = false;
    bool allowList = false;
    bool properties = false;  // colour offered
};

// The picker of a type: shows its name ("Unknown" for none) and opens TypeDetailsForm.
class TypePicker : public QWidget {
    Q_OBJECT
public:
    TypePicker(LayoutScope scope, std::optional<keystone::TypeDetails> type,
              std::function<void(const keystone::TypeDetails&)> onChanged, TypeFormFlags flags, bool enabled = true,
              QWidget* parent = nullptr);
    const std::optional<keystone::TypeDetails>& type() const { return type_; }
    void setType(std::optional<keystone::TypeDetails> type);
    TypeBox* box() const { return box_; }
    // Opens the type form (what a tap does).
    void open();

private:
    void relabel();

    LayoutScope scope_;
    std::optional<keystone::TypeDetails> type_;
    std::function<void(const keystone::TypeDetails&)> onChanged_;
    TypeFormFlags flags_;
    std::vector<keystone::Structure> structures_;
    sprig::Subscription structuresSub_;
    TypeBox* box_;
};

// The editor of a value of a type.
class MultiField : public QWidget {
    Q_OBJECT
public:
    using OnChanged = std::function<void(const std::optional<keystone::Value>&)>;

    MultiField(LayoutScope scope, QString label, OnChanged onChanged, keystone::TypeDetails type,
               std::optional<keystone::Value> value, bool enabled = true, QWidget* parent = nullptr);

    const std::optional<keystone::Value>& value() const { return value_; }
    // Shows a new value: in place where the field can, else built anew.
    void setValue(std::optional<keystone::Value> value);
    const keystone::TypeDetails& type() const { return type_; }

    // The parts shown now (null when absent).
    QWidget* control() const { return control_; }           // the field or box of the value
    lumen::LumenButton* addButton() const { return add_; }  // with no value
    ClearButton* clearButton() const { return clear_; }
    QWidget* addBox() const { return addBox_; }

private:
    void rebuild();
    void report(const std::optional<keystone::Value>& value);
    QWidget* buildControl();

    LayoutScope scope_;
    QString label_;
    OnChanged onChanged_;
    keystone::TypeDetails type_;
    std::optional<keystone::Value> value_;
    bool enabled_;
    std::vector<keystone::Structure> structures_;
    sprig::Subscription structuresSub_;
    QWidget* body_ = nullptr;
    QPointer<QWidget> control_;
    QPointer<lumen::LumenButton> add_;
    QPointer<ClearButton> clear_;
    QPointer<QWidget> addBox_;
    // In-place updates of the kinds that follow their value.
    QPointer<StringField> string_;
    QPointer<BasicNumberField> number_;
    QPointer<lumen::LumenTabs> boolean_;
    QPointer<lumen::LumenDateTime> dateTime_;
    QPointer<DurationInput> duration_;
    QPointer<lumen::LumenSelect<std::string>> enum_;
    QPointer<TypeBox> box_;
};

namespace LayoutFields {

lumen::LumenLabel* type(LayoutScope scope, bool allowFile, const QString& label, bool allowList,
                        std::function<void(const keystone::TypeDetails&)> onChanged,
                        std::optional<keystone::TypeDetails> type, bool enabled = true, bool primitiveOnly = false,
                        bool properties = false);

MultiField* multi(LayoutScope scope, const QString& label, MultiField::OnChanged onChanged,
                  keystone::TypeDetails type, std::optional<keystone::Value> value, bool enabled = true);

}  // namespace LayoutFields

}  // namespace atrium

#pragma once
// The value field, whose editor follows a type known only at run time (the
// field of its kind for plain types, a choice for enums, a box that opens a
// form for lists and data-type values), and the type field, which shows a type
// and opens the type form. Forms are opened through the context's FieldForms:
// with allowVariable, lists and data-type values open the unit forms, whose
// items and fields may be bound (a plain list or map opens as literals);
// without it, the plain forms.

#include "atrium/fields/choice_fields.hpp"
#include "atrium/fields/numeric_fields.hpp"
#include "atrium/fields/text_fields.hpp"

namespace lumen {
class LumenButton;
}

namespace atrium {

// A row of the frame around any editor the owner puts in.
class EditorRow : public PropertyField {
    Q_OBJECT
public:
    EditorRow(FieldContext* context, QString label, FieldOptions options, QWidget* parent = nullptr)
        : PropertyField(context, std::move(label), options, parent) {}
    using PropertyField::setEditor;
    using PropertyField::setOnClear;
    void setOnSync(std::function<void()> fn) { onSync_ = std::move(fn); }
    void start() { resync(); }

protected:
    void sync() override {
        if (onSync_) onSync_();
    }

private:
    std::function<void()> onSync_;
};

// A button in the property look that shows one line of text (a type's name).
class FormBox : public plinth::NoFocusButton {
    Q_OBJECT
public:
    FormBox(QString text, bool bordered, std::function<void()> onTap, QWidget* parent = nullptr);
    const QString& text() const { return text_; }
    void setText(const QString& text);
    // Grey text (the data-type box) or primary text (the list box, the type field).
    void setGrey(bool grey);
    QSize sizeHint() const override { return {100, 30}; }
    QSize minimumSizeHint() const override { return {30, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString text_;
    bool bordered_;
    bool grey_ = false;
};

class ValueField : public QWidget {
    Q_OBJECT
public:
    ValueField(FieldContext* context, QString label, keystone::Unit value, keystone::TypeDetails type,
               OnChanged<keystone::Unit> onChanged, bool allowVariable, bool enabled = true,
               QWidget* parent = nullptr);

    void setValue(const keystone::Unit& value);
    void setType(const keystone::TypeDetails& type);
    void setSubject(const QString& subject);

    // The row shown now (none for a file or function type holding a literal).
    QWidget* row() const { return row_; }
    // The row's list or data-type box, when it shows one.
    FormBox* box() const { return box_; }
    // The chip of a bound value, when it shows one.
    VariableChip* chip() const { return chip_; }
    lumen::LumenButton* plusButton() const { return plus_; }

private:
    void rebuild();
    void report(const keystone::Unit& unit, bool done);
    bool editable() const;
    QString kindKey() const;
    QWidget* makeRow();
    QWidget* boxRow(bool list);

    FieldContext* context_;
    QString label_;
    keystone::Unit value_;
    keystone::TypeDetails type_;
    OnChanged<keystone::Unit> onChanged_;
    bool allowVariable_;
    bool enabled_;
    QString shownKey_;
    QString subject_;
    QPointer<QWidget> row_;
    QPointer<FormBox> box_;
    QPointer<VariableChip> chip_;
    QPointer<lumen::LumenButton> plus_;
};

class TypeField : public PropertyField {
    Q_OBJECT
public:
    TypeField(FieldContext* context, keystone::TypeDetails type, bool fileAllowed, bool listAllowed,
              OnChanged<keystone::TypeDetails> onChanged, bool primitiveOnly = false, QWidget* parent = nullptr);
    void setValue(const keystone::TypeDetails& type);
    FormBox* box() const { return box_; }

protected:
    void sync() override;

private:
    keystone::TypeDetails type_;
    bool fileAllowed_;
    bool listAllowed_;
    bool primitiveOnly_;
    OnChanged<keystone::TypeDetails> onChanged_;
    FormBox* box_;
};

}  // namespace atrium

#pragma once
// The base of the fields that edit one bindable unit of one value kind
// (boolean, integer, double, content, date-time, duration): it shows the
// kind's editor for a literal, "Null" for the null literal and the chip for a
// binding, offers the variable button when allowed, and the clear button when
// nullable. Every unit it reports carries the field's kind.

#include "atrium/fields/field_frame.hpp"

#include <QPointer>

namespace atrium {

class UnitField : public PropertyField {
    Q_OBJECT
public:
    const keystone::Unit& value() const { return value_; }
    // The value the owner holds now; the editor follows it in place.
    void setValue(const keystone::Unit& value);
    // The record the field edits now: typed text of the previous one is dropped.
    void setSubject(const QString& subject);
    void setOnChanged(OnChanged<keystone::Unit> fn) { onChanged_ = std::move(fn); }
    keystone::ValueKind kind() const { return kind_; }
    // The part's type: the kind's value type, required unless nullable.
    const keystone::TypeDetails& partType() const { return type_; }
    VariableChip* chip() const;

protected:
    UnitField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
              bool allowVariable, FieldOptions options, keystone::ValueKind kind, keystone::ValueType valueType,
              QWidget* parent);

    // The literal's editor, made for the current value, and brought up to it in place.
    virtual QWidget* makeLiteral() = 0;
    virtual void updateLiteral(QWidget* editor) = 0;
    virtual void subjectChanged(QWidget*, const QString&) {}

    // Reports a unit; false when the callback deleted the field.
    bool report(const keystone::Unit& unit, bool done);
    // Sets up the label's rows after construction (called by subclasses' constructors).
    void start();
    void sync() override;

    keystone::Unit value_;

private:
    OnChanged<keystone::Unit> onChanged_;
    bool allowVariable_;
    keystone::ValueKind kind_;
    keystone::TypeDetails type_;
    std::optional<UnitShape> shown_;
    QString subject_;
};

}  // namespace atrium

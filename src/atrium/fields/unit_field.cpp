#include "atrium/fields/unit_field.hpp"

namespace atrium {

UnitField::UnitField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                     bool allowVariable, FieldOptions options, keystone::ValueKind kind,
                     keystone::ValueType valueType, QWidget* parent)
    : PropertyField(context, label, options, parent),
      value_(std::move(value)),
      onChanged_(std::move(onChanged)),
      allowVariable_(allowVariable),
      kind_(kind),
      type_(keystone::NormalTypeDetails{.type = valueType, .isRequired = !options.nullable, .structureId = std::nullopt}) {
    if (allowVariable_)
        this->label()->setVariableFields({VariableField{
            .label = label,
            .type = type_,
            .set =
                [this](const keystone::Unit& unit) {
                    try {
                        report(keystone::retype(unit, kind_), true);
                    } catch (const std::exception&) {
                        // A unit of another kind cannot be bound here.
                    }
                },
        }});
    setOnClear([this] { report(keystone::nullUnit(kind_), true); });
}

void UnitField::start() { resync(); }

VariableChip* UnitField::chip() const { return qobject_cast<VariableChip*>(editor()); }

void UnitField::setValue(const keystone::Unit& value) {
    value_ = value;
    sync();
}

void UnitField::setSubject(const QString& subject) {
    if (subject == subject_) return;
    subject_ = subject;
    if (shown_ == UnitShape::literal && editor()) subjectChanged(editor(), subject_);
}

bool UnitField::report(const keystone::Unit& unit, bool done) {
    if (!editable() || !onChanged_) return true;
    QPointer<UnitField> self(this);
    auto fn = onChanged_;
    fn(unit, done);
    return bool(self);
}

void UnitField::sync() {
    const UnitShape shape = unitShape(value_);
    if (shape != shown_ || !editor()) {
        shown_ = shape;
        switch (shape) {
        case UnitShape::literal:
            setEditor(makeLiteral());
            subjectChanged(editor(), subject_);
            break;
        case UnitShape::null:
            setEditor(new NullField);
            break;
        case UnitShape::bound:
            setEditor(new VariableChip(context(), value_, type_, kind_,
                                       [this](const keystone::Unit& unit) { report(unit, true); }));
            break;
        }
    }
    switch (shape) {
    case UnitShape::literal:
        updateLiteral(editor());
        break;
    case UnitShape::null:
        break;
    case UnitShape::bound:
        if (auto* c = chip()) {
            c->setUnit(value_);
            c->setEnabledFlag(options().enabled);
        }
        break;
    }
}

}  // namespace atrium

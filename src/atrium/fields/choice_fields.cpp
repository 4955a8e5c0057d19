#include "atrium/fields/choice_fields.hpp"

namespace atrium {

BooleanField::BooleanField(FieldContext* context, QString label, keystone::Unit value,
                           OnChanged<keystone::Unit> onChanged, bool allowVariable, FieldOptions options,
                           QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable, options,
                keystone::ValueKind::boolean, keystone::ValueType::boolean, parent) {
    start();
}

namespace {
bool literalBool(const keystone::Unit& unit) {
    const auto* v = unit.valueUnit();
    if (!v || !v->value) return false;
    const auto* b = v->value->getIf<keystone::BooleanValue>();
    return b && b->value;
}
}  // namespace

QWidget* BooleanField::makeLiteral() {
    return lumen::LumenTabs::filled(
        {lumen::LumenTabItem::label(true, QStringLiteral("Yes")), lumen::LumenTabItem::label(false, QStringLiteral("No"))},
        [this](const QVariant& v) { report(keystone::toUnit(v.toBool()), true); }, literalBool(value_),
        {.enabled = editable(), .properties = true});
}

void BooleanField::updateLiteral(QWidget* editor) {
    auto* t = static_cast<lumen::LumenTabs*>(editor);
    t->setValue(literalBool(value_));
    t->setEnabled(editable());
}

TabField::TabField(FieldContext* context, QString label, QVariant value, std::vector<lumen::LumenTabItem> items,
                   OnChanged<QVariant> onChanged, QWidget* parent)
    : PropertyField(context, std::move(label), {}, parent), value_(std::move(value)), onChanged_(std::move(onChanged)) {
    tabs_ = lumen::LumenTabs::filled(
        std::move(items),
        [this](const QVariant& v) {
            if (!editable() || !onChanged_) return;
            auto fn = onChanged_;
            fn(v, true);
        },
        value_, {.enabled = editable(), .properties = true});
    setEditor(tabs_);
    resync();
}

void TabField::setValue(const QVariant& value) {
    value_ = value;
    tabs_->setValue(value_);
}

void TabField::sync() {
    tabs_->setEnabled(editable());
    tabs_->setValue(value_);
}

}  // namespace atrium

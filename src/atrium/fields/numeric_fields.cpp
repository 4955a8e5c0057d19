/*
 * Edits a unit's literal number through a text input and a companion control; each edit, drag or
 * click goes back as a new unit through report(), with done true once it is committed. makeLiteral
 * builds the controls, which are later looked up by type in the current editor and not kept as
 * pointers. updateLiteral pushes the value and the enabled state into those it finds. Both
 * constructors call start() last, when the options these overrides read are stored.
 */
#include "atrium/fields/numeric_fields.hpp"

#include "atrium/fields/unit_literal.hpp"

#include <QHBoxLayout>

#include <cmath>
#include <limits>

namespace atrium {

namespace {

// The literal's number of a double or integer unit (0 for anything else).
template <typename K>
auto literalNumber(const keystone::Unit& unit) -> decltype(K{}.value) {
    // A unit that holds another kind reads as zero instead of failing, so callers need no check
    // first.
    if (const auto* k = literalKind<K>(unit)) return k->value;
    return {};
}

// Both widgets get stretch 1 and so share the width evenly; the layout makes them children of box,
// which then owns them.
QWidget* pairRow(int spacing, QWidget* left, QWidget* right) {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    row->addWidget(left, 1);
    row->addWidget(right, 1);
    return box;
}

}  // namespace

// ---------------------------------------------------------------- decimal

DoubleField::DoubleField(FieldContext* context, QString label, keystone::Unit value,
                         OnChanged<keystone::Unit> onChanged, bool allowVariable, DoubleFieldOptions options,
                         QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable,
                {.enabled = options.enabled, .nullable = options.nullable}, keystone::ValueKind::double_,
                keystone::ValueType::double_, parent),
      numeric_(std::move(options)) {
    if (numeric_.extraMenuItems)
        this->label()->setMenuItems(numeric_.extraMenuItems([this](const keystone::Unit& u) { report(u, true); }));
    // Started here and not in the base constructor, where a virtual call would not reach this
    // class's overrides and numeric_ would not exist yet.
    start();
}

double DoubleField::literal() const { return literalNumber<keystone::DoubleValue>(value_); }

// Null while there is no editor or the current one holds no such input, so callers test the result
// each time.
DoubleInput* DoubleField::input() const { return editor() ? editor()->findChild<DoubleInput*>() : nullptr; }
FieldSlider* DoubleField::slider() const { return editor() ? editor()->findChild<FieldSlider*>() : nullptr; }
StepPair* DoubleField::steps() const { return editor() ? editor()->findChild<StepPair*>() : nullptr; }

// The step callbacks call literal() at the click, not when the pair is built, so repeated clicks
// count on from the current value. A literal of 2.5 rounds to 3, so minus reports 2 and plus 4;
// -2.5 rounds to -3, giving -4 and -2.
QWidget* DoubleField::makeLiteral() {
    auto* in = new DoubleInput(
        literal(), [this](double v, bool done) { report(keystone::toUnit(v), done); }, editable(),
        {.negative = numeric_.negative});
    QWidget* second = nullptr;
    if (!numeric_.negative) {
        second = new FieldSlider(literal(), numeric_.max, numeric_.divisions,
                                 [this](double v, bool done) { report(keystone::toUnit(v), done); });
    } else {
        // Whole steps from the literal rounded half away from zero.
        second = new StepPair([this] { report(keystone::toUnit(std::round(literal()) - 1), true); },
                              [this] { report(keystone::toUnit(std::round(literal()) + 1), true); });
    }
    return pairRow(8, in, second);
}

void DoubleField::updateLiteral(QWidget*) {
    const bool on = editable();
    if (auto* in = input()) {
        in->setValue(literal());
        in->setEnabledFlag(on);
    }
    // makeLiteral builds a slider or a step pair, never both, so one of these two lookups finds
    // nothing.
    if (auto* s = slider()) {
        s->setValue(literal());
        s->setEnabledFlag(on);
    }
    if (auto* p = steps()) p->setEnabledFlags(on, on);
}

void DoubleField::subjectChanged(QWidget*, const QString& subject) {
    if (auto* in = input()) in->setSubject(subject);
}

// ---------------------------------------------------------------- whole

IntegerField::IntegerField(FieldContext* context, QString label, keystone::Unit value,
                           OnChanged<keystone::Unit> onChanged, bool allowVariable, IntegerFieldOptions options,
                           QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable,
                {.enabled = options.enabled, .nullable = options.nullable}, keystone::ValueKind::integer,
                keystone::ValueType::integer, parent),
      negative_(options.negative) {
    start();
}

std::int64_t IntegerField::literal() const { return literalNumber<keystone::IntegerValue>(value_); }

IntegerInput* IntegerField::input() const { return editor() ? editor()->findChild<IntegerInput*>() : nullptr; }
StepPair* IntegerField::steps() const { return editor() ? editor()->findChild<StepPair*>() : nullptr; }

QWidget* IntegerField::makeLiteral() {
    auto* in = new IntegerInput(
        literal(), [this](std::int64_t v, bool done) { report(keystone::toUnit(v), done); }, editable(), negative_);
    // Steps hold at the ends of the 64-bit range: plus at 9223372036854775807 reports that same
    // number again.
    auto* pair = new StepPair(
        [this] { report(keystone::toUnit(saturatingAdd(literal(), -1)), true); },
        [this] { report(keystone::toUnit(saturatingAdd(literal(), 1)), true); });
    return pairRow(12, in, pair);
}

void IntegerField::updateLiteral(QWidget*) {
    const bool on = editable();
    if (auto* in = input()) {
        in->setValue(literal());
        in->setEnabledFlag(on);
    }
    // Without negative numbers the minus stops at 0.
    if (auto* p = steps()) p->setEnabledFlags(on && (negative_ || literal() >= 1), on);
}

void IntegerField::subjectChanged(QWidget*, const QString& subject) {
    if (auto* in = input()) in->setSubject(subject);
}

}  // namespace atrium

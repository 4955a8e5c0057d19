/*
 * Declares two fields that leave the number in the base class's unit and keep only options of
 * their own; the negative option decides which controls appear or how far they step down.
 */
#pragma once
// The decimal field (text input with a slider, or with the -/+ pair when
// negative numbers are allowed) and the whole-number field (text input with
// the -/+ pair), both on bindable units.

#include "atrium/fields/numeric_inputs.hpp"
#include "atrium/fields/unit_field.hpp"

namespace atrium {

// divisions and max shape the slider alone, so they have no effect when negative is true, and max
// does not limit a typed number.
struct DoubleFieldOptions {
    // With max 1.0 each step is 0.01; 0 or less turns snapping off.
    int divisions = 100;
    bool enabled = true;
    ExtraMenuItems<keystone::Unit> extraMenuItems = {};
    double max = 1.0;
    bool negative = false;
    bool nullable = false;
};

class DoubleField : public UnitField {
    Q_OBJECT
public:
    DoubleField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                bool allowVariable, DoubleFieldOptions options = {}, QWidget* parent = nullptr);

    DoubleInput* input() const;
    FieldSlider* slider() const;
    StepPair* steps() const;

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
    void subjectChanged(QWidget* editor, const QString& subject) override;

private:
    double literal() const;
    // makeLiteral reads these for each editor it builds, so they must outlive construction.
    DoubleFieldOptions numeric_;
};

struct IntegerFieldOptions {
    bool enabled = true;
    bool negative = false;
    bool nullable = false;
};

class IntegerField : public UnitField {
    Q_OBJECT
public:
    IntegerField(FieldContext* context, QString label, keystone::Unit value, OnChanged<keystone::Unit> onChanged,
                 bool allowVariable, IntegerFieldOptions options = {}, QWidget* parent = nullptr);

    IntegerInput* input() const;
    StepPair* steps() const;

protected:
    QWidget* makeLiteral() override;
    void updateLiteral(QWidget* editor) override;
    void subjectChanged(QWidget* editor, const QString& subject) override;

private:
    std::int64_t literal() const;
    bool negative_;
};

}  // namespace atrium

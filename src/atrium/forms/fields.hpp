#pragma once
// The labelled input fields the side-sheet forms are built from. Each factory
// of AtriumFields returns its control inside a side-by-side LumenLabel (label
// two fifths, control three fifths, both small; a hint behind an info icon).
// Fields report every change through the caller's action and show what they
// reported, or whatever value they are given next (setValue): the forms keep
// their drafts in plain records that repaint nothing, so a field that waited
// for its owner would go on showing the old value.
//
// Number fields keep only what reads as a number of their kind, and refuse an
// edit whose number would not fit (an integer beyond 64 bits, a duration of
// more microseconds than 64 bits hold, a double that overflows): the text
// stays as it was, so nothing ever wraps around.

// durationUnitLabel, toQDateTime and fromQDateTime are shared with the property fields.
#include "atrium/fields/text_fields.hpp"

#include "lumen/components/date_time.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/select.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/components/text_field.hpp"

#include "keystone/values/value.hpp"
#include "sprig/datetime.hpp"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>
#include <type_traits>
#include <variant>

namespace atrium {

// --- text ---

struct StringFieldOptions {
    lumen::LumenFieldDecoration decoration = {};
    bool enabled = true;
    std::optional<QString> hint = std::nullopt;
    // Enter; the change action when absent.
    std::function<void(const QString&)> onSubmitted = {};
    // Asked when the surrounding form validates; a message or none.
    std::function<std::optional<QString>(const QString&)> validator = {};
};

class StringField : public QWidget {
    Q_OBJECT
public:
    StringField(std::function<void(const QString&)> onChanged, const QString& value, StringFieldOptions options = {},
                QWidget* parent = nullptr);
    ~StringField() override;
    lumen::LumenTextField* field() const { return field_; }
    QString text() const;
    // Shows `value` unless the user is typing in the field.
    void setValue(const QString& value);

private:
    std::function<void(const QString&)> onChanged_;
    StringFieldOptions options_;
    QString reported_;
    lumen::TextController* controller_;
    lumen::LumenTextField* field_;
};

// --- numbers ---

enum class NumberKind { integer, double_ };
using NumberValue = std::variant<std::int64_t, double>;

// Parses `text` as a number of `kind`: none for text that does not read as one
// (empty, "-", "."), or whose number does not fit.
std::optional<NumberValue> parseNumber(NumberKind kind, const QString& text);
// The text a number starts with: decimal; a whole double without its point.
QString numberText(const NumberValue& value);
// The leading part of `text` that reads as a number of `kind` ("12a3" -> "12").
QString numberPrefix(NumberKind kind, const QString& text);

class BasicNumberField : public QWidget {
    Q_OBJECT
public:
    // `accept` may refuse numbers beyond a caller's range (a duration's unit).
    BasicNumberField(NumberKind kind, NumberValue value, std::function<void(const NumberValue&)> onChanged,
                     bool enabled = true, std::function<bool(const NumberValue&)> accept = {},
                     QWidget* parent = nullptr);
    ~BasicNumberField() override;
    NumberKind kind() const { return kind_; }
    lumen::LumenTextField* field() const { return field_; }
    QString text() const;
    // Replaces the text (the duration field follows its value this way).
    void setText(const QString& text);

private:
    // `leaving`: the focus left; only a value not yet reported is sent.
    void report(bool leaving = false);

    NumberKind kind_;
    NumberValue initial_;
    NumberValue reported_;
    std::function<void(const NumberValue&)> onChanged_;
    std::function<bool(const NumberValue&)> accept_;
    lumen::TextController* controller_;
    lumen::LumenTextField* field_;
};

// --- durations ---

class DurationInput : public QWidget {
    Q_OBJECT
public:
    DurationInput(keystone::DurationData value, std::function<void(const keystone::DurationData&)> onChanged,
                  bool enabled = true, QWidget* parent = nullptr);
    ~DurationInput() override;
    const keystone::DurationData& value() const { return value_; }
    void setValue(const keystone::DurationData& value);
    BasicNumberField* number() const { return number_; }
    lumen::LumenSelect<keystone::DurationUnit>* unit() const { return unit_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    keystone::DurationData value_;
    std::function<void(const keystone::DurationData&)> onChanged_;
    BasicNumberField* number_;
    lumen::LumenSelect<keystone::DurationUnit>* unit_;
};

// --- the factories ---

namespace AtriumFields {

lumen::LumenLabel* labelled(const QString& label, QWidget* control, std::optional<QString> hint = std::nullopt);

lumen::LumenLabel* string(const QString& label, std::function<void(const QString&)> onChanged, const QString& value,
                          StringFieldOptions options = {});

lumen::LumenLabel* numberField(NumberKind kind, bool enabled, const QString& label,
                               std::function<void(const NumberValue&)> onChanged, NumberValue value);

template <typename T>
lumen::LumenLabel* number(bool enabled, const QString& label, std::function<void(T)> onChanged, T value) {
    static_assert(std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>, "Unexpected type");
    constexpr NumberKind kind = std::is_same_v<T, double> ? NumberKind::double_ : NumberKind::integer;
    return numberField(
        kind, enabled, label,
        [onChanged = std::move(onChanged)](const NumberValue& v) {
            if (onChanged) onChanged(std::get<T>(v));
        },
        NumberValue(value));
}

// Filled "Yes" / "No" tabs.
lumen::LumenLabel* boolean(std::optional<QString> hint, const QString& label, std::function<void(bool)> onChanged,
                           bool value, bool enabled = true);
lumen::LumenTabs* booleanTabs(std::function<void(bool)> onChanged, bool value, bool enabled);

template <typename T>
lumen::LumenLabel* select(std::vector<lumen::LumenSelectItem<T>> items, const QString& label,
                          std::function<void(const T&)> onChanged, std::optional<T> value, bool showSearch = false) {
    auto* control = new lumen::LumenSelect<T>({
        .items = std::move(items),
        .value = std::move(value),
        .align = plinth::MenuAlign::bottomCenter,
        .offset = {0, 8},
        .size = lumen::WidgetSize::small,
        .showSearch = showSearch,
    });
    // Shown before the owner hears of it: the owner's setValue still has the last word.
    QPointer<lumen::LumenSelect<T>> shown(control);
    control->setOnChanged([shown, onChanged = std::move(onChanged)](const T& v) {
        if (shown) shown->setValue(v);
        if (onChanged) onChanged(v);
    });
    return labelled(label, control);
}

lumen::LumenLabel* dateTime(bool enabled, const QString& label,
                            std::function<void(const sprig::DateTime&)> onChanged, const sprig::DateTime& value);

lumen::LumenLabel* duration(bool enabled, const QString& label,
                            std::function<void(const keystone::DurationData&)> onChanged,
                            const keystone::DurationData& value);

}  // namespace AtriumFields

}  // namespace atrium

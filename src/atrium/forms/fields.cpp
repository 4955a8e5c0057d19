/*
 * Builds the text, number and duration inputs and wraps them in labels for the forms. An edit
 * passes the number filter where there is one, is remembered as the reported value, and then goes
 * to the caller's action. That memory keeps a later loss of focus from sending the same value
 * twice. A duration is a number field beside a unit select, both working on one stored value. The
 * Yes/No and date factories show a new choice first and tell the caller afterwards, so a value the
 * caller sets in reply has the last word.
 */
#include "atrium/forms/fields.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QRegularExpression>

#include <charconv>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace atrium {

using keystone::DurationData;
using keystone::DurationUnit;

// ---- StringField ----

StringField::StringField(std::function<void(const QString&)> onChanged, const QString& value,
                         StringFieldOptions options, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), options_(std::move(options)) {
    controller_ = new lumen::TextController(value, this);
    // Starting from the given value means that leaving an untouched field sends nothing.
    reported_ = value;
    lumen::LumenTextField::Options o;
    o.enabled = options_.enabled;
    o.decoration = options_.decoration.copyWith();
    o.properties = true;
    // Set only when the caller gave a validator. It reads the controller at the time of the call,
    // so it judges the current text and not the text the field was built with.
    if (options_.validator) {
        o.validator = [this] { return options_.validator(controller_->text()); };
    }
    // The text is remembered before the action runs, so a focus loss caused by the action finds
    // nothing new to send.
    o.onChanged = [this] {
        reported_ = controller_->text();
        if (onChanged_) onChanged_(controller_->text());
    };
    // Leaving the field confirms the text; a text already reported is not
    // sent again (the field also loses focus when its window closes).
    o.onFocusChange = [this](bool focused) {
        if (focused || controller_->text() == reported_) return;
        reported_ = controller_->text();
        if (onChanged_) onChanged_(controller_->text());
    };
    // Enter sends the text even if typing has already reported it. A submit action takes the place
    // of the change action here; the two are not both called.
    o.onFieldSubmitted = [this] {
        const QString text = controller_->text();
        if (options_.onSubmitted) options_.onSubmitted(text);
        else if (onChanged_) onChanged_(text);
    };
    field_ = new lumen::LumenTextField(controller_, std::move(o), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_);
}

// The input loses focus as it goes: that is no edit of the caller's value.
StringField::~StringField() {
    onChanged_ = nullptr;
    options_.onSubmitted = nullptr;
}

QString StringField::text() const { return controller_->text(); }

// A value that arrives during editing is dropped, not kept for later. Equal text returns early, so
// the controller is left alone.
void StringField::setValue(const QString& value) {
    if (field_->isEditing() || controller_->text() == value) return;
    controller_->setText(value);
}

// ---- numbers ----

QString numberPrefix(NumberKind kind, const QString& text) {
    // Every part of both patterns is optional, so a match may be empty: "abc" gives "". "1.5"
    // gives "1" as an integer, and "-1.2.3" gives "-1.2" as a decimal. Both are anchored at the
    // start, so digits after a leading letter are not picked up.
    static const QRegularExpression integer(QStringLiteral("^-?\\d*"));
    static const QRegularExpression decimal(QStringLiteral("^-?\\d*\\.?\\d*"));
    const auto match = (kind == NumberKind::integer ? integer : decimal).match(text);
    return match.hasMatch() ? match.captured(0) : QString();
}

std::optional<NumberValue> parseNumber(NumberKind kind, const QString& text) {
    const std::string s = text.toStdString();
    // These are stages on the way to a number and not numbers yet. Turning "." away here also
    // means that dropping a final point further down cannot leave an empty string.
    if (s.empty() || s == "-" || s == "." || s == "-.") return std::nullopt;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    if (kind == NumberKind::integer) {
        std::int64_t v = 0;
        auto [at, ec] = std::from_chars(begin, end, v);
        // Comparing with the end refuses text with a numeric start and something after it, such as
        // "12a", which from_chars alone would read as 12.
        if (ec != std::errc() || at != end) return std::nullopt;  // out of range included
        return NumberValue(v);
    }
    // from_chars reads neither "5." nor ".5" the way a person means them.
    std::string d = s;
    // "5." becomes "5", ".5" becomes "0.5" and "-.5" becomes "-0.5"; the zero goes in at index 1
    // there, behind the sign.
    if (d.back() == '.') d.pop_back();
    if (d.starts_with(".")) d.insert(0, "0");
    if (d.starts_with("-.")) d.insert(1, "0");
    double v = 0;
    auto [at, ec] = std::from_chars(d.data(), d.data() + d.size(), v);
    // from_chars also accepts words such as "inf" and "nan", which the finiteness test refuses.
    if (ec != std::errc() || at != d.data() + d.size() || !std::isfinite(v)) return std::nullopt;
    return NumberValue(v);
}

QString numberText(const NumberValue& value) {
    if (const auto* i = std::get_if<std::int64_t>(&value)) return QString::number(*i);
    const double d = std::get<double>(value);
    // Whole doubles go through an integer to lose the point and exponent: 5.0 gives "5" and
    // 1234567.0 gives "1234567". Below 1e15 the cast fits easily in 64 bits, and a double still
    // holds every whole number exactly.
    if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 1e15) return QString::number(std::int64_t(d));
    char buf[64];
    // Without a precision, to_chars writes the shortest text that reads back as the same double,
    // so 0.1 gives "0.1".
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, d);
    if (ec != std::errc()) return QString::number(d);
    return QString::fromLatin1(buf, end - buf);
}

BasicNumberField::BasicNumberField(NumberKind kind, NumberValue value,
                                   std::function<void(const NumberValue&)> onChanged, bool enabled,
                                   std::function<bool(const NumberValue&)> accept, QWidget* parent)
    : QWidget(parent),
      kind_(kind),
      initial_(value),
      reported_(value),
      onChanged_(std::move(onChanged)),
      accept_(std::move(accept)) {
    controller_ = new lumen::TextController(numberText(value), this);
    lumen::LumenTextField::Options o;
    o.enabled = enabled;
    o.properties = true;
    o.decoration = lumen::LumenFieldDecoration{}.copyWith();
    o.decoration.keyboardType = lumen::KeyboardType::number;
    // Gets the text before and after an edit and returns the text to keep. "12a3" is cut to "12",
    // while 9223372036854775808 in an integer field brings back the old text. An empty text, "-",
    // "." and "-." parse as nothing but are let through; otherwise nobody could clear the field or
    // begin a negative number.
    o.inputFormatters = {[this](const QString& before, const QString& after) {
        const QString kept = numberPrefix(kind_, after);
        // A number that does not fit is refused as a whole, never wrapped or cut.
        if (auto n = parseNumber(kind_, kept)) {
            if (accept_ && !accept_(*n)) return before;
        } else if (kept != QStringLiteral("-") && kept != QStringLiteral(".") && kept != QStringLiteral("-.") &&
                   !kept.isEmpty()) {
            return before;
        }
        return kept;
    }};
    // Typing and Enter report without comparing; only a loss of focus checks whether the value has
    // been sent before.
    o.onChanged = [this] { report(); };
    o.onFocusChange = [this](bool focused) {
        if (!focused) report(true);
    };
    o.onFieldSubmitted = [this] { report(); };
    field_ = new lumen::LumenTextField(controller_, std::move(o), this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(field_);
}

BasicNumberField::~BasicNumberField() { onChanged_ = nullptr; }

QString BasicNumberField::text() const { return controller_->text(); }

void BasicNumberField::setText(const QString& text) { controller_->setText(text); }

// Sends the number the text stands for now. Built with 5, a field in which 7 is typed and then
// cleared reports 7 and then 5, because the fallback is the first value and not the latest one.
void BasicNumberField::report(bool leaving) {
    // Empty when the caller gave no action, and also once the destructor has cleared it.
    if (!onChanged_) return;
    // Text that reads as no number reports the value the field was built with.
    const NumberValue value = parseNumber(kind_, controller_->text()).value_or(initial_);
    if (leaving && reported_ == value) return;
    reported_ = value;
    // The call runs on a copy because the action may delete this field, and with it the function
    // being run.
    auto fn = onChanged_;
    fn(value);
}

// ---- durations ----

DurationInput::DurationInput(DurationData value, std::function<void(const DurationData&)> onChanged, bool enabled,
                             QWidget* parent)
    : QWidget(parent), value_(value), onChanged_(std::move(onChanged)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The number is a count of the current unit. The integer kind makes the number field report
    // the 64-bit alternative, which the std::get calls in both callbacks rely on.
    number_ = new BasicNumberField(
        NumberKind::integer, NumberValue(value.durationValue()),
        [this](const NumberValue& n) {
            try {
                const DurationData next = value_.setDuration(std::get<std::int64_t>(n));
                value_ = next;
                if (onChanged_) onChanged_(next);
            } catch (const std::out_of_range&) {
                // Refused by the field's range check before it gets here.
            }
        },
        enabled,
        [this](const NumberValue& n) {
            // Tests whether the count times the unit still fits in 64 bits of microseconds. In
            // days, 86,400,000,000 microseconds each, 106,751,991 is accepted and 106,751,992 is
            // refused. The unit is read from value_ at each call, so the limit moves with the
            // chosen unit.
            std::int64_t micros = 0;
            return !__builtin_mul_overflow(std::get<std::int64_t>(n), keystone::durationUnitMicros(value_.unit),
                                           &micros);
        },
        this);
    std::vector<lumen::LumenSelectItem<DurationUnit>> units;
    for (auto u : {DurationUnit::microseconds, DurationUnit::milliseconds, DurationUnit::seconds, DurationUnit::minutes,
                   DurationUnit::hours, DurationUnit::days})
        units.push_back(lumen::LumenSelectItem<DurationUnit>::single(durationUnitLabel(u), u));
    unit_ = new lumen::LumenSelect<DurationUnit>({
        .items = std::move(units),
        .enabled = enabled,
        .value = value.unit,
        .align = plinth::MenuAlign::bottomCenter,
        .offset = {0, 8},
        .onChanged =
            [this](const DurationUnit& u) {
                // The stored duration is carried over and only the unit is replaced. value_
                // changes before the caller is told, so value() is already current inside the
                // action.
                value_ = DurationData{value_.duration, u};
                unit_->setValue(u);
                if (onChanged_) onChanged_(value_);
            },
        .size = lumen::WidgetSize::medium,
    });
    row->addWidget(number_, 2);
    row->addWidget(unit_, 1);
}

DurationInput::~DurationInput() { onChanged_ = nullptr; }

// value_ is replaced first, since the number field's range check takes its unit from there.
void DurationInput::setValue(const DurationData& value) {
    value_ = value;
    unit_->setValue(value.unit);
    // The text follows the value whenever its whole number differs.
    const auto shown = parseNumber(NumberKind::integer, number_->text());
    // Numbers are compared, not texts, so "007" stays as typed when the value is 7. Text that
    // reads as no number is replaced.
    if (!shown || std::get<std::int64_t>(*shown) != value.durationValue())
        number_->setText(QString::number(value.durationValue()));
}

void DurationInput::changeEvent(QEvent* event) {
    // Qt sends this event also when a parent is enabled or disabled, so both parts follow the
    // effective state of the whole widget.
    if (event->type() == QEvent::EnabledChange) {
        number_->field()->setEnabled(isEnabled());
        unit_->setEnabled(isEnabled());
    }
    QWidget::changeEvent(event);
}

// ---- factories ----

namespace AtriumFields {

lumen::LumenLabel* labelled(const QString& label, QWidget* control, std::optional<QString> hint) {
    return new lumen::LumenLabel(label, control,
                                 {.size = lumen::WidgetSize::small, .horizontal = true, .hint = std::move(hint)});
}

lumen::LumenLabel* string(const QString& label, std::function<void(const QString&)> onChanged, const QString& value,
                          StringFieldOptions options) {
    // Copied out first: options is moved from in the call below, and the order in which arguments
    // are evaluated is not fixed.
    auto hint = options.hint;
    return labelled(label, new StringField(std::move(onChanged), value, std::move(options)), hint);
}

lumen::LumenLabel* numberField(NumberKind kind, bool enabled, const QString& label,
                               std::function<void(const NumberValue&)> onChanged, NumberValue value) {
    // No accept function is given, so the range of the number kind is the only limit.
    return labelled(label, new BasicNumberField(kind, value, std::move(onChanged), enabled));
}

lumen::LumenTabs* booleanTabs(std::function<void(bool)> onChanged, bool value, bool enabled) {
    // The callback has to reach tabs that do not exist yet when it is created. It shares this
    // holder, which is filled in after construction. The QPointer inside turns null when the tabs
    // are deleted, and it does not keep them alive.
    auto shown = std::make_shared<QPointer<lumen::LumenTabs>>();
    auto* tabs = lumen::LumenTabs::filled(
        {lumen::LumenTabItem::label(true, QStringLiteral("Yes")), lumen::LumenTabItem::label(false, QStringLiteral("No"))},
        [shown, onChanged = std::move(onChanged)](const QVariant& v) {
            if (*shown) (*shown)->setValue(v);
            if (onChanged) onChanged(v.toBool());
        },
        value, {.enabled = enabled, .properties = true});
    *shown = tabs;
    return tabs;
}

lumen::LumenLabel* boolean(std::optional<QString> hint, const QString& label, std::function<void(bool)> onChanged,
                           bool value, bool enabled) {
    return labelled(label, booleanTabs(std::move(onChanged), value, enabled), std::move(hint));
}

lumen::LumenLabel* dateTime(bool enabled, const QString& label,
                            std::function<void(const sprig::DateTime&)> onChanged, const sprig::DateTime& value) {
    // Remembered so that a picked time goes back to the caller as UTC or local, just as the value
    // came in.
    const bool utc = value.isUtc;
    // Filled in after construction, as in booleanTabs.
    auto shown = std::make_shared<QPointer<lumen::LumenDateTime>>();
    auto* control = new lumen::LumenDateTime({
        .value = toQDateTime(value),
        .enabled = enabled,
        .onChanged =
            [shown, onChanged = std::move(onChanged), utc](const QDateTime& v) {
                if (*shown) (*shown)->setValue(v);
                if (onChanged) onChanged(fromQDateTime(v, utc));
            },
        .size = lumen::WidgetSize::small,
    });
    *shown = control;
    return labelled(label, control);
}

lumen::LumenLabel* duration(bool enabled, const QString& label, std::function<void(const DurationData&)> onChanged,
                            const DurationData& value) {
    return labelled(label, new DurationInput(value, std::move(onChanged), enabled));
}

}  // namespace AtriumFields

}  // namespace atrium

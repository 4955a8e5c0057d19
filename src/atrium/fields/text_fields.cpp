#include "atrium/fields/text_fields.hpp"

#include "atrium/fields/unit_literal.hpp"

#include "lumen/components/date_time.hpp"

#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>

namespace atrium {

QDateTime toQDateTime(const sprig::DateTime& value) {
    const auto c = value.civil();
    return QDateTime(QDate(int(c.year), c.month, c.day), QTime(c.hour, c.minute, c.second, c.microsecond / 1000));
}

sprig::DateTime fromQDateTime(const QDateTime& value, bool isUtc) {
    const QDate d = value.date();
    const QTime t = value.time();
    return sprig::DateTime::fromCivil({d.year(), d.month(), d.day(), t.hour(), t.minute(), t.second(), t.msec() * 1000},
                                      isUtc);
}

// ---------------------------------------------------------------- content

ContentInput::ContentInput(QString text, std::optional<int> maxLines, OnChanged<QString> onChanged, QWidget* parent)
    : QWidget(parent), onChanged_(std::move(onChanged)), value_(text) {
    text_ = new lumen::TextController(std::move(text), this);
    QPointer<ContentInput> self(this);
    field_ = new lumen::LumenTextField(
        text_, {
                   .onChanged = [self] {
                       if (!self) return;
                       self->dirty_ = true;
                       self->report(false);
                   },
                   .onFocusChange = [self](bool focused) {
                       // Leaving commits what was typed, and nothing when nothing was;
                       // another window becoming active is not leaving.
                       if (!self || focused || !self->dirty_ || focusedInWindow(self->field_)) return;
                       self->dirty_ = false;
                       self->report(true);
                   },
                   .onFieldSubmitted = [self] {
                       if (!self) return;
                       self->dirty_ = false;
                       self->report(true);
                   },
                   .decoration = {.size = lumen::WidgetSize::small, .maxLines = maxLines, .filled = true},
                   .properties = true,
               },
        this);
    holdTextField(this, field_);
}

ContentInput::~ContentInput() { releaseTextField(this, field_); }

QString ContentInput::text() const { return text_->text(); }

void ContentInput::report(bool done) {
    if (!onChanged_) return;
    auto fn = onChanged_;
    fn(text_->text(), done);
}

void ContentInput::setValue(const QString& value) {
    value_ = value;
    // The input follows its value until the user types in it.
    if ((!focusedInWindow(field_) || !dirty_) && text_->text() != value_) text_->setText(value_);
}

void ContentInput::setSubject(const QString& subject) {
    if (subject == subject_) return;
    subject_ = subject;
    dirty_ = false;
    text_->setText(value_);
}

void ContentInput::setEnabledFlag(bool enabled) { field_->setEnabled(enabled); }

bool ContentInput::eventFilter(QObject* watched, QEvent* event) {
    // Enter submits in every form of the input; it never breaks the line.
    if (watched == field_->editor() && event->type() == QEvent::KeyPress && field_->textEdit()) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            dirty_ = false;
            report(true);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

ContentField::ContentField(FieldContext* context, QString label, keystone::Unit value,
                           OnChanged<keystone::Unit> onChanged, bool allowVariable, ContentFieldOptions options,
                           QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable,
                {.enabled = options.enabled, .hint = options.hint, .nullable = options.nullable},
                keystone::ValueKind::string, keystone::ValueType::string, parent),
      maxLines_(options.maxLines) {
    start();
}

QString ContentField::literal() const {
    const auto* s = literalKind<keystone::StringValue>(value_);
    return s ? QString::fromStdString(s->value) : QString();
}

QWidget* ContentField::makeLiteral() {
    auto* in = new ContentInput(literal(), maxLines_, [this](const QString& text, bool done) {
        report(keystone::toUnit(text.toStdString()), done);
    });
    in->setEnabledFlag(editable());
    return in;
}

void ContentField::updateLiteral(QWidget* editor) {
    auto* in = static_cast<ContentInput*>(editor);
    in->setValue(literal());
    in->setEnabledFlag(editable());
}

void ContentField::subjectChanged(QWidget* editor, const QString& subject) {
    static_cast<ContentInput*>(editor)->setSubject(subject);
}

// ---------------------------------------------------------------- date-time

DateTimeField::DateTimeField(FieldContext* context, QString label, keystone::Unit value,
                             OnChanged<keystone::Unit> onChanged, bool allowVariable, FieldOptions options,
                             QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable, options,
                keystone::ValueKind::dateTime, keystone::ValueType::dateTime, parent) {
    start();
}

lumen::LumenDateTime* DateTimeField::control() const { return qobject_cast<lumen::LumenDateTime*>(editor()); }

QWidget* DateTimeField::makeLiteral() {
    const auto* d = literalKind<keystone::DateTimeValue>(value_);
    return new lumen::LumenDateTime({
        .value = d ? toQDateTime(d->value) : QDateTime(),
        .enabled = editable(),
        .onChanged =
            [this](const QDateTime& v) {
                const auto* now = literalKind<keystone::DateTimeValue>(value_);
                report(keystone::toUnit(fromQDateTime(v, now && now->value.isUtc)), true);
            },
        .size = lumen::WidgetSize::small,
        .properties = true,
    });
}

void DateTimeField::updateLiteral(QWidget* editor) {
    auto* c = static_cast<lumen::LumenDateTime*>(editor);
    const auto* d = literalKind<keystone::DateTimeValue>(value_);
    const QDateTime v = d ? toQDateTime(d->value) : QDateTime();
    if (v != c->value()) c->setValue(v);
    c->setEnabled(editable());
}

// ---------------------------------------------------------------- duration

QString durationUnitLabel(keystone::DurationUnit unit) {
    switch (unit) {
    case keystone::DurationUnit::microseconds: return QStringLiteral("μs");
    case keystone::DurationUnit::milliseconds: return QStringLiteral("ms");
    case keystone::DurationUnit::seconds: return QStringLiteral("sec");
    case keystone::DurationUnit::minutes: return QStringLiteral("min");
    case keystone::DurationUnit::hours: return QStringLiteral("hr");
    case keystone::DurationUnit::days: return QStringLiteral("day");
    }
    return {};
}

DurationField::DurationField(FieldContext* context, QString label, keystone::Unit value,
                             OnChanged<keystone::Unit> onChanged, bool allowVariable, FieldOptions options,
                             QWidget* parent)
    : UnitField(context, std::move(label), std::move(value), std::move(onChanged), allowVariable, options,
                keystone::ValueKind::duration, keystone::ValueType::duration, parent) {
    start();
}

keystone::DurationData DurationField::literal() const {
    const auto* d = literalKind<keystone::DurationValue>(value_);
    return d ? d->value : keystone::DurationData{};
}

IntegerInput* DurationField::input() const { return input_; }

lumen::LumenSelect<keystone::DurationUnit>* DurationField::unitSelect() const {
    return static_cast<lumen::LumenSelect<keystone::DurationUnit>*>(select_.data());
}

QWidget* DurationField::makeLiteral() {
    auto* box = new QWidget;
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* in = new IntegerInput(
        literal().durationValue(),
        [this](std::int64_t n, bool done) {
            const keystone::DurationData now = literal();
            keystone::DurationData next = now;
            try {
                next = now.setDuration(n);
            } catch (const std::exception&) {
                // Too long to hold: the duration stays as it is.
            }
            report(keystone::toUnit(next), done);
        },
        editable(), false);
    std::vector<lumen::LumenSelectItem<keystone::DurationUnit>> items;
    for (auto u : {keystone::DurationUnit::microseconds, keystone::DurationUnit::milliseconds,
                   keystone::DurationUnit::seconds, keystone::DurationUnit::minutes, keystone::DurationUnit::hours,
                   keystone::DurationUnit::days})
        items.push_back(lumen::LumenSelectItem<keystone::DurationUnit>::single(durationUnitLabel(u), u));
    auto* select = new lumen::LumenSelect<keystone::DurationUnit>({
        .items = std::move(items),
        .enabled = editable(),
        .value = literal().unit,
        .onChanged =
            [this](const keystone::DurationUnit& u) {
                keystone::DurationData next = literal();
                next.unit = u;
                report(keystone::toUnit(next), true);
            },
        .size = lumen::WidgetSize::small,
        .properties = true,
    });
    row->addWidget(in, 1);
    row->addWidget(select, 1);
    input_ = in;
    select_ = select;
    return box;
}

void DurationField::updateLiteral(QWidget*) {
    const bool on = editable();
    if (auto* in = input()) {
        in->setValue(literal().durationValue());
        in->setEnabledFlag(on);
    }
    if (auto* s = unitSelect()) {
        s->setValue(literal().unit);
        s->setEnabled(on);
    }
}

void DurationField::subjectChanged(QWidget*, const QString& subject) {
    if (auto* in = input()) in->setSubject(subject);
}

}  // namespace atrium

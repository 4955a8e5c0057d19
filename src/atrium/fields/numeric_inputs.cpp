/*
 * Turns typing, arrow keys, slider drags and clicks into calls to an owner's callback, and shows
 * the numbers the owner sets. A reported number is not stored as the value: value_ moves only when
 * setValue is called. In the text inputs the base class decides when to report and when to rewrite
 * the text, guided by dirty_, stepping_ and pending_, while the subclass parses, formats and calls
 * back. A callback may delete the control, so state is settled before the call and a QPointer is
 * checked where work remains after it.
 */
#include "atrium/fields/numeric_inputs.hpp"

#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"

#include "sprig/util/truncate.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>
#include <limits>

namespace atrium {

namespace {
constexpr platform::Millis kStepDelay{100};
}

// The match is anchored at offset 0 and the rest is cut: with the whole-number pattern "12a3"
// gives "12", and "a12" gives an empty text since the digits are optional.
QString leadingMatch(const QString& text, const QRegularExpression& pattern) {
    const auto m = pattern.match(text, 0, QRegularExpression::NormalMatch, QRegularExpression::AnchorAtOffsetMatchOption);
    return m.hasMatch() ? m.captured(0) : QString();
}

std::optional<double> readDecimal(const QString& text, const QString& suffix) {
    QString t = text;
    if (!suffix.isEmpty()) t.remove(suffix);
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::int64_t> readWhole(const QString& text) {
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return std::int64_t(v);
}

std::int64_t saturatingAdd(std::int64_t value, std::int64_t delta) {
    std::int64_t out = 0;
    if (__builtin_add_overflow(value, delta, &out))
        return delta > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return out;
}

QString standardText(double value) { return QString::fromStdString(sprig::truncateString(value)); }

void holdTextField(QWidget* input, lumen::LumenTextField* field) {
    auto* box = new QVBoxLayout(input);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(field);
    field->editor()->installEventFilter(input);
}

bool focusedInWindow(const lumen::LumenTextField* field) {
    const QWidget* editor = field->editor();
    // focusWidget() still names the editor when another window is active, while hasFocus() would
    // already be false.
    return editor && editor->isVisible() && editor->window()->focusWidget() == editor;
}

void releaseTextField(QWidget* input, lumen::LumenTextField* field) {
    field->setOnChanged({});
    field->setOnFocusChange({});
    field->setOnFieldSubmitted({});
    field->editor()->removeEventFilter(input);
}

// ---------------------------------------------------------------- shared input

NumberInput::NumberInput(NumberInputLook look, QRegularExpression pattern, QWidget* parent)
    : QWidget(parent), look_(std::move(look)) {
    text_ = new lumen::TextController(this);
    QPointer<NumberInput> self(this);
    field_ = new lumen::LumenTextField(
        text_, {
                   .onChanged = [self] { if (self) self->edited(); },
                   .onFocusChange = [self](bool focused) { if (self && !focused) self->focusLost(); },
                   .onFieldSubmitted = [self] { if (self) self->submitted(); },
                   .decoration = {.size = lumen::WidgetSize::small,
                                  .radius = look_.radius,
                                  .maxLines = 1,
                                  .keyboardType = lumen::KeyboardType::text,
                                  .prefix = look_.prefix,
                                  .filled = true},
                   .inputFormatters = {[pattern](const QString&, const QString& after) {
                       return leadingMatch(after, pattern);
                   }},
                   .properties = true,
               },
        this);
    holdTextField(this, field_);
}

// The subclass is already destroyed here and its report() with it, so the callbacks have to go
// before the child field is deleted and its focus leaves.
NumberInput::~NumberInput() { releaseTextField(this, field_); }

QString NumberInput::text() const { return text_->text(); }

void NumberInput::setEnabledFlag(bool enabled) {
    // A step already scheduled would otherwise still report after the input was disabled.
    if (!enabled) pending_.reset();
    field_->setEnabled(enabled);
}

void NumberInput::setSubject(const QString& subject) {
    if (subject == subject_) return;
    subject_ = subject;
    pending_.reset();
    // Also lets the new element's value in when it arrives after this call; with dirty_ still set,
    // followValue would hold it back while the editor has the focus.
    dirty_ = false;
    text_->setText(valueText());
    if (field_->lineEdit()) field_->lineEdit()->deselect();
}

void NumberInput::followValue() {
    // Text being typed stays until it is committed; another member's value waits.
    if (dirty_ && !stepping_ && focusedInWindow(field_)) return;
    // Keeps the user's own spelling: "1.50" stays when the value is 1.5.
    if (readsAsValue(text_->text())) return;
    text_->setText(valueText());
    if (field_->lineEdit()) field_->lineEdit()->deselect();
}

void NumberInput::edited() {
    // Set before the report, because the owner may call setValue from inside it and followValue
    // must then leave the text alone.
    dirty_ = true;
    report(0, false);
}

void NumberInput::submitted() {
    pending_.reset();
    // Cleared before the report, so a value the owner sets in reply can replace the text even
    // though the editor keeps the focus.
    dirty_ = false;
    report(0, true);
}

void NumberInput::focusLost() {
    // Another window became active: the input keeps the focus of its own, and the typing goes on there.
    if (focusedInWindow(field_)) return;
    pending_.reset();
    // After Enter dirty_ is false, yet the text can still differ: if 7 was submitted and the owner
    // kept 5, leaving the input reports 7 once more.
    if (!dirty_ && !differs()) return;
    dirty_ = false;
    QPointer<NumberInput> self(this);
    if (!report(0, true) || !self) return;
    // Shows the number just reported and not value_, which the owner may not have updated yet.
    text_->setText(committedText());
    if (field_->lineEdit()) field_->lineEdit()->deselect();
}

// Each arrow event cancels the waiting step and starts the delay again. A tap pressed at 0 ms and
// released at 60 ms steps once, at 160 ms; a key held with repeats under 100 ms apart steps once,
// after the last event.
void NumberInput::arrow(int direction) {
    pending_.reset();
    QPointer<NumberInput> self(this);
    pending_ = platform::clock().schedule(kStepDelay, [self, direction] {
        if (!self) return;
        // The handle is released first: the report may replace it or delete this.
        auto done = std::move(self->pending_);
        // Marks the step as uncommitted, so leaving the input reports it with done true.
        self->dirty_ = true;
        // Lets followValue show a value set during the report, although dirty_ is set and the
        // editor has the focus.
        self->stepping_ = true;
        self->report(direction, false);
        if (self) self->stepping_ = false;
    });
}

bool NumberInput::eventFilter(QObject* watched, QEvent* event) {
    // Releases are taken as well as presses: both restart the delay, and returning true keeps them
    // from the editor.
    if (watched == field_->editor() && (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if ((key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) && field_->editor()->hasFocus() &&
            field_->isEnabled()) {
            arrow(key->key() == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QSize NumberInput::sizeHint() const { return {60, field_->sizeHint().height()}; }
QSize NumberInput::minimumSizeHint() const { return {20, field_->minimumSizeHint().height()}; }

// ---------------------------------------------------------------- decimal

namespace {
// Each part is optional so that half-typed text such as "-" or "." passes; number() then falls
// back to the value.
QRegularExpression decimalPattern(bool negative) {
    return QRegularExpression(negative ? QStringLiteral("-?\\d*\\.?\\d*") : QStringLiteral("\\d*\\.?\\d*"));
}
QRegularExpression wholePattern(bool negative) {
    return QRegularExpression(negative ? QStringLiteral("-?\\d*") : QStringLiteral("\\d*"));
}
}  // namespace

DoubleInput::DoubleInput(double value, OnChanged<double> onChanged, bool enabled, NumberInputLook look,
                         QWidget* parent)
    : NumberInput(look, decimalPattern(look.negative), parent), value_(value), onChanged_(std::move(onChanged)) {
    // The base constructor cannot do this, as valueText() and readsAsValue() are pure virtual
    // there.
    followValue();
    setEnabledFlag(enabled);
}

void DoubleInput::setValue(double value) {
    // Only a changed value replaces the text: an echo of the same number
    // leaves what is being typed (an emptied input included).
    if (value == value_) return;
    value_ = value;
    followValue();
}

QString DoubleInput::valueText() const { return standardText(value_) + look().suffix; }

// The suffix is not stripped, so "50%" does not read as 50 and a new value rewrites it in full. A
// typed "50" does match and stays bare until losing the focus writes committedText().
bool DoubleInput::readsAsValue(const QString& text) const {
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok && v == value_;
}

// Text that does not parse counts as the value: an emptied input at 5 reports 5, and arrow-up from
// there reports 6.
double DoubleInput::number() const { return readDecimal(text(), look().suffix).value_or(value_); }

bool DoubleInput::differs() const { return number() != value_; }

bool DoubleInput::report(int step, bool done) {
    double v = number() + step;
    if (!std::isfinite(v)) v = value_;
    lastReported_ = v;
    if (!onChanged_) return true;
    QPointer<DoubleInput> self(this);
    // Calls a copy, since the callback may replace onChanged_ or delete this input while it runs.
    auto fn = onChanged_;
    fn(v, done);
    return bool(self);
}

QString DoubleInput::committedText() const { return standardText(lastReported_) + look().suffix; }

// ---------------------------------------------------------------- whole

IntegerInput::IntegerInput(std::int64_t value, OnChanged<std::int64_t> onChanged, bool enabled, bool negative,
                           QWidget* parent)
    : NumberInput(NumberInputLook{.negative = negative}, wholePattern(negative), parent),
      value_(value),
      onChanged_(std::move(onChanged)) {
    followValue();
    setEnabledFlag(enabled);
}

void IntegerInput::setValue(std::int64_t value) {
    if (value == value_) return;
    value_ = value;
    followValue();
}

QString IntegerInput::valueText() const { return QString::number(qlonglong(value_)); }

bool IntegerInput::readsAsValue(const QString& text) const {
    const auto v = readWhole(text);
    return v && *v == value_;
}

// Digits past 9223372036854775807 do not fit, so the input then reports its present value.
std::int64_t IntegerInput::number() const { return readWhole(text()).value_or(value_); }

bool IntegerInput::differs() const { return number() != value_; }

bool IntegerInput::report(int step, bool done) {
    std::int64_t v = saturatingAdd(number(), step);
    // A non-negative input never steps below 0.
    if (!look().negative && v < 0) v = 0;
    lastReported_ = v;
    if (!onChanged_) return true;
    QPointer<IntegerInput> self(this);
    auto fn = onChanged_;
    fn(v, done);
    return bool(self);
}

QString IntegerInput::committedText() const { return QString::number(qlonglong(lastReported_)); }

// ---------------------------------------------------------------- slider

FieldSlider::FieldSlider(double value, double max, int divisions, OnChanged<double> onChanged, QWidget* parent)
    : QWidget(parent), value_(value), max_(max), divisions_(divisions), onChanged_(std::move(onChanged)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
}

void FieldSlider::setValue(double value) {
    if (value == value_) return;
    value_ = value;
    update();
}

void FieldSlider::setEnabledFlag(bool enabled) {
    enabled_ = enabled;
    // Ends the drag, so the moves and the release that follow report nothing, even if the slider
    // is enabled again before them.
    if (!enabled) dragging_ = false;
    update();
}

// The pointer spans the full width: at width 210, max 1 and 100 divisions, x 50 gives about 0.238,
// which snaps to 0.24. A pointer dragged outside is held to 0 or max.
double FieldSlider::valueAt(qreal x) const {
    const qreal w = std::max<qreal>(1, width());
    const double v = std::clamp<qreal>(x, 0, w) / w * max_;
    return divisions_ > 0 ? sprig::roundToNearestMultiple(v, max_ / divisions_) : v;
}

// The 5 at each side is the thumb's radius, so it stays inside the widget: 0.24 at width 210 and
// max 1 gives 53. A value above max, which the text input can hold, sits at the right end.
qreal FieldSlider::thumbX() const {
    const double f = max_ > 0 ? std::clamp(value_ / max_, 0.0, 1.0) : 0.0;
    return 5 + f * (width() - 10);
}

void FieldSlider::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal trackW = std::max<qreal>(0, width() - 10);
    const QRectF track(5, height() / 2.0 - 2, trackW, 4);
    QPainterPath back;
    back.addRoundedRect(track, 2, 2);
    p.fillPath(back, c.widget.base);
    const QColor primary = enabled_ ? c.primary.base : c.text.tertiary;
    const double f = max_ > 0 ? std::clamp(value_ / max_, 0.0, 1.0) : 0.0;
    QPainterPath fill;
    fill.addRoundedRect(QRectF(track.left(), track.top(), trackW * f, 4), 2, 2);
    p.fillPath(fill, primary);
    p.setPen(Qt::NoPen);
    p.setBrush(primary);
    p.drawEllipse(QPointF(thumbX(), height() / 2.0), 5, 5);
}

void FieldSlider::report(qreal x, bool done) {
    if (!onChanged_) return;
    // The copy outlives a callback that deletes the slider; value_ is left for the owner to
    // change.
    auto fn = onChanged_;
    fn(valueAt(x), done);
}

void FieldSlider::mousePressEvent(QMouseEvent* event) {
    if (!enabled_ || event->button() != Qt::LeftButton) return;
    // Set before the report, so a callback that disables the slider can still end the drag.
    dragging_ = true;
    report(event->position().x(), false);
}

void FieldSlider::mouseMoveEvent(QMouseEvent* event) {
    if (!enabled_ || !dragging_) return;
    report(event->position().x(), false);
}

void FieldSlider::mouseReleaseEvent(QMouseEvent* event) {
    if (!enabled_ || !dragging_ || event->button() != Qt::LeftButton) return;
    dragging_ = false;
    // Every release commits, also a click that never moved.
    report(event->position().x(), true);
}

// ---------------------------------------------------------------- -/+

StepButton::StepButton(char32_t icon, lumen::CornerRadii corners, std::function<void()> onTap, QWidget* parent)
    : plinth::NoFocusButton(parent), icon_(icon), corners_(corners) {
    setOnTap(std::move(onTap));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(30);
    // paintEvent reads hovered(), so each change of hover state has to trigger a repaint.
    connect(this, &plinth::HoverDetector::stateChanged, this, qOverload<>(&QWidget::update));
}

void StepButton::paintEvent(QPaintEvent*) {
    const auto& c = lumen::Lumen::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(corners_.path(QRectF(rect())), isEnabled() && hovered() ? c.widget.hover : c.widget.base);
    lumen::paintIcon(p, QRectF((width() - 16) / 2.0, (height() - 16) / 2.0, 16, 16), icon_,
                     isEnabled() ? c.text.primary : c.text.tertiary);
}

StepPair::StepPair(std::function<void()> minus, std::function<void()> plus, QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    minus_ = new StepButton(lumen::icons::minus, lumen::LumenRadius::lXS(), std::move(minus), this);
    plus_ = new StepButton(lumen::icons::add, lumen::LumenRadius::rXS(), std::move(plus), this);
    row->addWidget(minus_, 1);
    row->addWidget(plus_, 1);
}

// The halves have separate flags so that minus can stop at a lower bound while plus goes on.
void StepPair::setEnabledFlags(bool minus, bool plus) {
    minus_->setEnabled(minus);
    plus_->setEnabled(plus);
    minus_->update();
    plus_->update();
}

}  // namespace atrium

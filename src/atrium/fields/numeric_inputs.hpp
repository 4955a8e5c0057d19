#pragma once
// The numeric inputs the fields share (a decimal and a whole-number text
// input), the slider of the decimal field and the -/+ pair.
//
// The inputs keep only the text being typed. Each edit reports the input's
// number live; Enter commits; losing the focus commits when there is
// something to commit (an edit or step since the last commit, or a text that
// reads as another number than the value). Arrow-up and -down step the number
// 100 ms after the last arrow key event, live. A new value from the owner
// replaces the text unless the text already reads as it; a new subject (the
// element the input edits) drops the typed text and any pending step, so one
// element's text never reaches another.

#include "atrium/fields/field_frame.hpp"

#include "lumen/components/text_field.hpp"
#include "platform/clock.hpp"

#include <QRegularExpression>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <optional>

namespace atrium {

// The leading part of `text` that `pattern` matches from the start.
QString leadingMatch(const QString& text, const QRegularExpression& pattern);
// The number of a decimal input's text with every `suffix` removed; none
// when it does not parse or is not finite.
std::optional<double> readDecimal(const QString& text, const QString& suffix);
// The whole number of an integer input's text; none when it does not parse
// or does not fit in 64 bits.
std::optional<std::int64_t> readWhole(const QString& text);
// value + delta, held at the ends of the 64-bit range.
std::int64_t saturatingAdd(std::int64_t value, std::int64_t delta);
// A double in standard form: "12" for 12.0, "0.35" for 0.35.
QString standardText(double value);

// Lays `field` out as the whole of `input`, which filters its editor's events.
void holdTextField(QWidget* input, lumen::LumenTextField* field);
// Whether the field's input holds its window's focus: the user is typing in
// it, also while another window is active for a moment.
bool focusedInWindow(const lumen::LumenTextField* field);
// Undoes that and drops the field's callbacks: its focus may leave while the
// input's children go, and nothing reports then.
void releaseTextField(QWidget* input, lumen::LumenTextField* field);

struct NumberInputLook {
    bool negative = false;
    QString suffix = {};  // part of the text, after the number ("%")
    QString prefix = {};  // drawn before the text, in the tiny style
    std::optional<lumen::CornerRadii> radius = std::nullopt;
};

class NumberInput : public QWidget {
    Q_OBJECT
public:
    ~NumberInput() override;

    lumen::LumenTextField* field() const { return field_; }
    QString text() const;
    void setEnabledFlag(bool enabled);
    // The element (or other record) the input edits now.
    void setSubject(const QString& subject);
    bool hasPendingStep() const { return bool(pending_); }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    NumberInput(NumberInputLook look, QRegularExpression pattern, QWidget* parent);

    // The value's text in the initial form.
    virtual QString valueText() const = 0;
    // Whether the whole text reads as the value (the suffix left in).
    virtual bool readsAsValue(const QString& text) const = 0;
    // Whether the input's number differs from the value.
    virtual bool differs() const = 0;
    // Reports the input's number (stepped by `step`); false when the callback deleted this.
    virtual bool report(int step, bool done) = 0;
    // After a committing focus loss: the text in the initial form of the number reported.
    virtual QString committedText() const = 0;

    void followValue();
    const NumberInputLook& look() const { return look_; }

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void edited();
    void submitted();
    void focusLost();
    void arrow(int direction);

    NumberInputLook look_;
    lumen::TextController* text_;
    lumen::LumenTextField* field_;
    std::unique_ptr<platform::TimerHandle> pending_;
    QString subject_;
    bool dirty_ = false;
    bool stepping_ = false;  // an arrow step's report: its value is shown, not held back like typing
};

class DoubleInput : public NumberInput {
    Q_OBJECT
public:
    DoubleInput(double value, OnChanged<double> onChanged, bool enabled, NumberInputLook look = {},
                QWidget* parent = nullptr);

    double value() const { return value_; }
    void setValue(double value);
    void setOnChanged(OnChanged<double> fn) { onChanged_ = std::move(fn); }

protected:
    QString valueText() const override;
    bool readsAsValue(const QString& text) const override;
    bool differs() const override;
    bool report(int step, bool done) override;
    QString committedText() const override;

private:
    double number() const;

    double value_;
    double lastReported_ = 0;
    OnChanged<double> onChanged_;
};

class IntegerInput : public NumberInput {
    Q_OBJECT
public:
    IntegerInput(std::int64_t value, OnChanged<std::int64_t> onChanged, bool enabled, bool negative,
                 QWidget* parent = nullptr);

    std::int64_t value() const { return value_; }
    void setValue(std::int64_t value);
    void setOnChanged(OnChanged<std::int64_t> fn) { onChanged_ = std::move(fn); }

protected:
    QString valueText() const override;
    bool readsAsValue(const QString& text) const override;
    bool differs() const override;
    bool report(int step, bool done) override;
    QString committedText() const override;

private:
    std::int64_t number() const;

    std::int64_t value_;
    std::int64_t lastReported_ = 0;
    OnChanged<std::int64_t> onChanged_;
};

// The slider of the decimal field: 0 to `max` in `divisions` steps. A press
// and every move report live; every release commits, a plain click too.
class FieldSlider : public QWidget {
    Q_OBJECT
public:
    FieldSlider(double value, double max, int divisions, OnChanged<double> onChanged, QWidget* parent = nullptr);

    void setValue(double value);
    void setEnabledFlag(bool enabled);
    double value() const { return value_; }
    // The value under a pointer at x.
    double valueAt(qreal x) const;
    // The thumb's centre for the current value.
    qreal thumbX() const;

    QSize sizeHint() const override { return {100, 30}; }
    QSize minimumSizeHint() const override { return {20, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void report(qreal x, bool done);

    double value_;
    double max_;
    int divisions_;
    OnChanged<double> onChanged_;
    bool enabled_ = true;
    bool dragging_ = false;
};

// One half of the -/+ pair.
class StepButton : public plinth::NoFocusButton {
    Q_OBJECT
public:
    StepButton(char32_t icon, lumen::CornerRadii corners, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {40, 30}; }
    QSize minimumSizeHint() const override { return {20, 30}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char32_t icon_;
    lumen::CornerRadii corners_;
};

// The -/+ pair, 2 apart.
class StepPair : public QWidget {
    Q_OBJECT
public:
    StepPair(std::function<void()> minus, std::function<void()> plus, QWidget* parent = nullptr);
    StepButton* minus() const { return minus_; }
    StepButton* plus() const { return plus_; }
    void setEnabledFlags(bool minus, bool plus);

private:
    StepButton* minus_;
    StepButton* plus_;
};

}  // namespace atrium

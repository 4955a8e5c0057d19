#pragma once
// Unstyled press-and-hover controls. They draw nothing: a styled control
// subclasses one of them and paints from its state in paintEvent (hovered(),
// focusShown()), or hosts child widgets and restyles them on stateChanged().
// Every state change calls update() and emits stateChanged().
//
// Callbacks may delete the control; the control checks a QPointer to itself
// after each one.

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.hpp"

namespace plinth {

// Where a press went down: in the control and in its window.
struct PressDetails {
    QPointF local;
    QPointF window;
};

inline constexpr platform::Millis kLongPressTimeout{500};
inline constexpr platform::Millis kDoubleTapTimeout{300};
inline constexpr double kDoubleTapSlop = 100;  // max distance between the two presses
inline constexpr double kTapSlop = 18;         // movement that turns a press into no long press

// Reports the pointer entering and leaving; no cursor, no gestures (presses
// pass through to the parent).
class HoverDetector : public QWidget {
    Q_OBJECT
public:
    explicit HoverDetector(QWidget* parent = nullptr);

    bool hovered() const { return hovered_; }
    void setOnHoverChange(std::function<void(bool)> fn) { onHoverChange_ = std::move(fn); }

signals:
    void stateChanged();

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

    // Whether hover is reported now (a disabled Button reports none).
    virtual bool reportsHover() const { return true; }
    // Moves the hover state; false when a callback deleted the control.
    bool setHovered(bool hovered);
    // Repaints and announces a state change.
    void announce();
    // Re-reads hover from the pointer, e.g. after being enabled.
    void syncHover();

private:
    bool hovered_ = false;
    std::function<void(bool)> onHoverChange_;
};

// Focusable press-and-hover control: tap and Enter run onTap, Tab/Shift+Tab
// move focus except past the ends of a list (isFirst/isLast). Enabled is the
// QWidget enabled state: disabled means no tap, no keyboard, no focus, no
// hover and the cursor of what lies below.
class Button : public HoverDetector {
    Q_OBJECT
public:
    explicit Button(QWidget* parent = nullptr);

    void setOnTap(std::function<void()> fn) { onTap_ = std::move(fn); }
    bool hasOnTap() const { return bool(onTap_); }
    // Shown over the control while enabled; nullopt leaves the cursor to what lies below.
    void setCursorShape(std::optional<Qt::CursorShape> shape);
    // Takes focus when shown and when this becomes true; gives it up when false.
    void setAutofocus(bool on);
    bool autofocus() const { return autofocus_; }
    void setIsFirst(bool on) { isFirst_ = on; }
    void setIsLast(bool on) { isLast_ = on; }

    // Holds keyboard focus (the raw state).
    bool focused() const { return hasFocus(); }
    // What a styled control shows as focus: focused and not hovered, so a
    // control under the pointer never shows its focus look.
    bool focusShown() const { return focused() && !hovered(); }

    // Runs onTap as a tap or Enter would; false when it deleted the control.
    bool activate();

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool reportsHover() const override { return isEnabled(); }

private:
    void applyCursor();
    void applyFocusPolicy();

    std::function<void()> onTap_;
    std::optional<Qt::CursorShape> cursor_ = Qt::PointingHandCursor;
    bool autofocus_ = false;
    bool isFirst_ = false;
    bool isLast_ = false;
    bool pressed_ = false;
};

// A press control that never takes focus, with tap, double tap, secondary tap
// and long press. Hover is reported even while disabled. A tap fires at once;
// a second tap within kDoubleTapTimeout runs onDoubleTap in its place, and so
// does a tap whose press the system calls a double click (its first click may
// have gone to the control this one replaced: a row rebuilt by the selection).
// Long press and double tap are timed on the clock of the run.
class NoFocusButton : public HoverDetector {
    Q_OBJECT
public:
    explicit NoFocusButton(QWidget* parent = nullptr);
    ~NoFocusButton() override;

    void setOnTap(std::function<void()> fn) { onTap_ = std::move(fn); }
    void setOnDoubleTap(std::function<void()> fn) { onDoubleTap_ = std::move(fn); }
    void setOnSecondaryTap(std::function<void(PressDetails)> fn) { onSecondaryTap_ = std::move(fn); }
    void setOnLongPress(std::function<void(PressDetails)> fn) { onLongPress_ = std::move(fn); }
    void setCursorShape(std::optional<Qt::CursorShape> shape);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void applyCursor();
    void cancelPrimary();
    PressDetails detailsOf(const QMouseEvent* event) const;

    std::function<void()> onTap_;
    std::function<void()> onDoubleTap_;
    std::function<void(PressDetails)> onSecondaryTap_;
    std::function<void(PressDetails)> onLongPress_;
    std::optional<Qt::CursorShape> cursor_ = Qt::PointingHandCursor;

    bool primaryDown_ = false;
    bool longPressFired_ = false;
    std::optional<PressDetails> primaryPress_;
    std::optional<PressDetails> secondaryPress_;
    std::optional<platform::TimePoint> lastTapAt_;
    QPointF lastTapPos_;
    bool doublePress_ = false;  // the press under way is the system's double click
    std::unique_ptr<platform::TimerHandle> longPressTimer_;
};

}  // namespace plinth

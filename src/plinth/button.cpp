#include "plinth/button.hpp"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineF>

namespace plinth {

// ---- HoverDetector ----

HoverDetector::HoverDetector(QWidget* parent) : QWidget(parent) {}

void HoverDetector::enterEvent(QEnterEvent* event) {
    QWidget::enterEvent(event);
    if (reportsHover()) setHovered(true);
}

void HoverDetector::leaveEvent(QEvent* event) {
    QWidget::leaveEvent(event);
    setHovered(false);
}

bool HoverDetector::setHovered(bool hovered) {
    if (hovered_ == hovered) return true;
    hovered_ = hovered;
    QPointer<HoverDetector> self(this);
    announce();
    if (!self) return false;
    if (onHoverChange_) {
        auto fn = onHoverChange_;  // the callback may replace itself
        fn(hovered);
    }
    return !self.isNull();
}

void HoverDetector::announce() {
    update();
    emit stateChanged();
}

void HoverDetector::syncHover() { setHovered(reportsHover() && underMouse()); }

// ---- Button ----

Button::Button(QWidget* parent) : HoverDetector(parent) {
    applyFocusPolicy();
    applyCursor();
}

void Button::setCursorShape(std::optional<Qt::CursorShape> shape) {
    cursor_ = shape;
    applyCursor();
}

void Button::applyCursor() {
    if (isEnabled() && cursor_) setCursor(*cursor_);
    else unsetCursor();
}

void Button::applyFocusPolicy() {
    // Tab focus only: a click gives focus after onTap has run, not on press.
    setFocusPolicy(isEnabled() ? Qt::TabFocus : Qt::NoFocus);
}

void Button::setAutofocus(bool on) {
    if (autofocus_ == on) return;
    autofocus_ = on;
    if (on && isVisible() && isEnabled()) setFocus(Qt::OtherFocusReason);
    else if (!on && hasFocus()) clearFocus();
}

bool Button::activate() {
    if (!isEnabled() || !onTap_) return true;
    QPointer<Button> self(this);
    auto fn = onTap_;
    fn();
    return !self.isNull();
}

bool Button::event(QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool tab = key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab;
        if (tab && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
            const bool forward = key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier);
            if (forward ? isLast_ : isFirst_) {
                event->accept();
                return true;
            }
        }
    }
    return HoverDetector::event(event);
}

void Button::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        activate();
        return;
    }
    HoverDetector::keyPressEvent(event);
}

void Button::leaveEvent(QEvent* event) {
    QPointer<Button> self(this);
    HoverDetector::leaveEvent(event);
    // The pointer took the control's focus with a tap; it gives it up on leaving.
    if (self && hasFocus()) clearFocus();
}

void Button::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !isEnabled() || !onTap_) {
        event->ignore();
        return;
    }
    pressed_ = true;
    event->accept();
}

void Button::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) {
        event->ignore();
        return;
    }
    pressed_ = false;
    event->accept();
    if (!rect().contains(event->position().toPoint())) return;
    if (!activate()) return;
    if (isEnabled() && isVisible()) setFocus(Qt::MouseFocusReason);
}

void Button::focusInEvent(QFocusEvent* event) {
    HoverDetector::focusInEvent(event);
    announce();
}

void Button::focusOutEvent(QFocusEvent* event) {
    HoverDetector::focusOutEvent(event);
    announce();
}

void Button::changeEvent(QEvent* event) {
    HoverDetector::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    pressed_ = false;
    applyFocusPolicy();
    applyCursor();
    syncHover();
}

void Button::showEvent(QShowEvent* event) {
    HoverDetector::showEvent(event);
    if (autofocus_ && isEnabled()) setFocus(Qt::OtherFocusReason);
}

// ---- NoFocusButton ----

NoFocusButton::NoFocusButton(QWidget* parent) : HoverDetector(parent) {
    setFocusPolicy(Qt::NoFocus);
    applyCursor();
}

NoFocusButton::~NoFocusButton() = default;

void NoFocusButton::setCursorShape(std::optional<Qt::CursorShape> shape) {
    cursor_ = shape;
    applyCursor();
}

void NoFocusButton::applyCursor() {
    if (isEnabled() && cursor_) setCursor(*cursor_);
    else unsetCursor();
}

PressDetails NoFocusButton::detailsOf(const QMouseEvent* event) const {
    const QPointF local = event->position();
    return {local, window() ? mapTo(window(), local) : local};
}

void NoFocusButton::cancelPrimary() {
    primaryDown_ = false;
    doublePress_ = false;
    longPressFired_ = false;
    primaryPress_.reset();
    longPressTimer_.reset();
}

void NoFocusButton::mousePressEvent(QMouseEvent* event) {
    if (!isEnabled()) {
        event->ignore();
        return;
    }
    if (event->button() == Qt::RightButton && onSecondaryTap_) {
        secondaryPress_ = detailsOf(event);
        event->accept();
        return;
    }
    if (event->button() == Qt::LeftButton && (onTap_ || onDoubleTap_ || onLongPress_)) {
        cancelPrimary();
        primaryDown_ = true;
        primaryPress_ = detailsOf(event);
        event->accept();
        if (onLongPress_) {
            longPressTimer_ = platform::clock().schedule(kLongPressTimeout, [this] {
                longPressTimer_.reset();
                if (!primaryDown_ || !primaryPress_ || !onLongPress_) return;
                longPressFired_ = true;
                const PressDetails details = *primaryPress_;
                auto fn = onLongPress_;
                fn(details);
            });
        }
        return;
    }
    event->ignore();
}

void NoFocusButton::mouseDoubleClickEvent(QMouseEvent* event) {
    mousePressEvent(event);
    if (primaryDown_ && event->button() == Qt::LeftButton) doublePress_ = true;
}

void NoFocusButton::mouseMoveEvent(QMouseEvent* event) {
    if (primaryDown_ && primaryPress_ && longPressTimer_ &&
        QLineF(primaryPress_->local, event->position()).length() > kTapSlop) {
        longPressTimer_.reset();
    }
    HoverDetector::mouseMoveEvent(event);
}

void NoFocusButton::mouseReleaseEvent(QMouseEvent* event) {
    const bool inside = rect().contains(event->position().toPoint());
    if (event->button() == Qt::RightButton && secondaryPress_) {
        const PressDetails details = *secondaryPress_;
        secondaryPress_.reset();
        event->accept();
        if (inside && isEnabled() && onSecondaryTap_) {
            auto fn = onSecondaryTap_;
            fn(details);
        }
        return;
    }
    if (event->button() != Qt::LeftButton || !primaryDown_) {
        event->ignore();
        return;
    }
    event->accept();
    const bool longPressed = longPressFired_;
    const bool doublePress = doublePress_;
    const PressDetails press = primaryPress_.value_or(detailsOf(event));
    cancelPrimary();
    if (longPressed || !inside || !isEnabled()) return;

    const auto now = platform::clock().now();
    const bool isDouble = onDoubleTap_ && (doublePress || (lastTapAt_ && now - *lastTapAt_ <= kDoubleTapTimeout &&
                                                            QLineF(lastTapPos_, press.local).length() <= kDoubleTapSlop));
    if (isDouble) {
        lastTapAt_.reset();
        auto fn = onDoubleTap_;
        fn();
        return;
    }
    lastTapAt_ = now;
    lastTapPos_ = press.local;
    if (onTap_) {
        auto fn = onTap_;
        fn();
    }
}

void NoFocusButton::changeEvent(QEvent* event) {
    HoverDetector::changeEvent(event);
    if (event->type() != QEvent::EnabledChange) return;
    if (!isEnabled()) {
        cancelPrimary();
        secondaryPress_.reset();
        lastTapAt_.reset();
    }
    applyCursor();
}

}  // namespace plinth

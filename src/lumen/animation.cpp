/*
 * Eases a value that a widget paints with, and holds the one switch that turns easing off. A paint
 * handler passes follow the value it wants and draws the value returned. While the animation runs,
 * each step stores a new current value and requests a repaint, which leads back into follow.
 */
#include "lumen/animation.hpp"

#include "plinth/animations.hpp"

#include <QGuiApplication>
#include <QVariantAnimation>
#include <QWidget>

#include <optional>

namespace lumen {

namespace {

std::optional<bool>& animationSwitch() {
    static std::optional<bool> enabled;
    return enabled;
}

}  // namespace

bool animationsEnabled() {
    std::optional<bool>& enabled = animationSwitch();
    // Until a caller sets the switch, the platform is asked on each call and the answer is not
    // stored.
    if (!enabled) return QGuiApplication::platformName() != QStringLiteral("offscreen");
    return *enabled;
}

void setAnimationsEnabled(bool enabled) {
    animationSwitch() = enabled;
    plinth::setAnimationsEnabled(enabled);  // the behaviour controls' fades and slides go with it
}

Transition::Transition(QWidget* widget, QVariant initial, int durationMs)
    : QObject(widget), widget_(widget), animation_(new QVariantAnimation(this)), current_(std::move(initial)),
      target_(current_) {
    animation_->setDuration(durationMs);
    animation_->setEasingCurve(QEasingCurve::Linear);
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        current_ = value;
        if (widget_) widget_->update();
    });
}

bool Transition::isRunning() const { return animation_->state() == QAbstractAnimation::Running; }

QVariant Transition::follow(const QVariant& target) {
    // Repaints caused by the animation's own steps ask for the same target, and restarting here
    // would keep it from ever finishing.
    if (target == target_ && current_.isValid()) return current_;
    target_ = target;
    if (!current_.isValid() || !animationsEnabled() || !widget_ || !widget_->isVisible()) {
        animation_->stop();
        current_ = target;
        return current_;
    }
    animation_->stop();
    // A target that changes midway starts from the value now shown, so nothing jumps.
    animation_->setStartValue(current_);
    animation_->setEndValue(target);
    animation_->start();
    return current_;
}

void Transition::jumpTo(const QVariant& value) {
    animation_->stop();
    current_ = value;
    target_ = value;
    if (widget_) widget_->update();
}

}  // namespace lumen

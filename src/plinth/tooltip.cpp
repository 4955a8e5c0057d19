/*
 * Watches a control's pointer events and floats a view beside it on the window's overlay. A hover
 * waits on showTimer_ and a left press on longPressTimer_; both end in show, which builds the
 * view, places it and fades it in. Leaving, or a tap on the long-press barrier, goes through hide,
 * and removeNow clears up once the fade time is over. mode_ tells the two kinds apart: while it is
 * Long, hover changes are ignored. The filter never consumes an event, so the control still gets
 * its own input.
 */
#include "plinth/tooltip.hpp"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QLineF>
#include <QMouseEvent>
#include <QPropertyAnimation>
#include <QWidget>

#include <algorithm>

#include "plinth/animations.hpp"
#include "plinth/button.hpp"
#include "plinth/menu_align.hpp"
#include "plinth/overlay_host.hpp"

namespace plinth {

namespace {
constexpr platform::Millis kFade{100};

void fade(QWidget* view, double from, double to) {
    if (!animationsEnabled()) return;
    // Setting a new effect deletes the view's previous one, and with it the animation it owns, so
    // a new fade replaces one still running.
    auto* effect = new QGraphicsOpacityEffect(view);
    effect->setOpacity(from);
    view->setGraphicsEffect(effect);
    auto* animation = new QPropertyAnimation(effect, "opacity", effect);
    animation->setDuration(int(kFade.count()));
    animation->setStartValue(from);
    animation->setEndValue(to);
    animation->setEasingCurve(QEasingCurve::OutCubic);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

// Hidden at once, deleted later: a barrier left up until its deletion would
// take the next tap.
void drop(QWidget* widget) {
    if (!widget) return;
    widget->hide();
    widget->deleteLater();
}
}  // namespace

Tooltip::Tooltip(QWidget* control) : QObject(control), control_(control) { control->installEventFilter(this); }

Tooltip::~Tooltip() {
    drop(barrier_);
    drop(view_);
}

int Tooltip::maxWidth(int windowWidth, double centreX, int gap, int margin) {
    // The tooltip opens below the control's centre: offset (0, gap).
    const double right = windowWidth - centreX;
    // The gap comes off the left room only. In a window 400 wide with gap and margin 8, a centre
    // at 300 leaves 100 on the right and 292 on the left, so the limit is 2 * 100 - 8 = 192.
    const double left = centreX - gap;
    return std::max(0, int(2 * std::min(right, left)) - margin);
}

int Tooltip::maxWidth(MenuAlign align, const QRectF& control, int windowWidth, int gap, int margin) {
    const double x = triggerPoint(align, control).x() + getMenuOffset(align, gap).x();
    // Which way the tooltip grows from that point: its menu point's side.
    const double side = menuPoint(align, QSizeF(2, 2)).x() - 1;
    if (side < 0) return std::max(0, int(windowWidth - x) - margin);
    if (side > 0) return std::max(0, int(x) - margin);
    return maxWidth(windowWidth, x, gap, margin);
}

bool Tooltip::eventFilter(QObject* watched, QEvent* event) {
    if (watched != control_) return false;
    switch (event->type()) {
    case QEvent::Enter:
        hoverChanged(true);
        break;
    case QEvent::Leave:
    case QEvent::Hide:
        hoverChanged(false);
        break;
    case QEvent::Move:
    case QEvent::Resize:
        reposition();
        break;
    case QEvent::MouseButtonPress: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton) break;
        pressAt_ = me->position();
        longPressTimer_ = platform::clock().schedule(kLongPressTimeout, [this] {
            // Cleared first, so that a set longPressTimer_ means a press still waiting; MouseMove
            // relies on that.
            longPressTimer_.reset();
            show(Mode::Long);
        });
        break;
    }
    case QEvent::MouseMove:
        // Straying further than the slop from where the press began makes it a drag, not a long
        // press.
        if (longPressTimer_ && QLineF(pressAt_, static_cast<QMouseEvent*>(event)->position()).length() > kTapSlop)
            longPressTimer_.reset();
        break;
    case QEvent::MouseButtonRelease:
        longPressTimer_.reset();
        break;
    default:
        break;
    }
    return false;
}

void Tooltip::hoverChanged(bool hovered) {
    if (mode_ == Mode::Long) return;  // kept until the next tap
    if (hovered) {
        mode_ = Mode::Hover;
        // The old view is still up and fading, so it is kept and faded back in, with no new delay
        // and no call to the factory.
        if (hideTimer_ || hiding_) {
            // A new hover cancels the pending hide.
            hideTimer_.reset();
            hiding_ = false;
            if (view_) fade(view_, 0.5, 1.0);
            return;
        }
        if (view_ || showTimer_) return;
        showTimer_ = platform::clock().schedule(delay_, [this] {
            showTimer_.reset();
            show(Mode::Hover);
        });
        return;
    }
    // Leaving never shows: a pending show is dropped, a shown tooltip hides.
    showTimer_.reset();
    if (view_) hide();
    else mode_ = Mode::None;
}

void Tooltip::show(Mode mode) {
    // The control may have been hidden while the delay ran.
    if (!control_ || !factory_ || !control_->isVisible()) return;
    showTimer_.reset();
    hideTimer_.reset();
    hiding_ = false;
    if (view_ && mode == mode_) return;
    // A long press during a hover tooltip replaces its view. This resets mode_ to None, so the new
    // mode is set only after it, once the factory has delivered.
    removeNow();
    QPointer<Tooltip> self(this);
    QWidget* view = factory_();
    // The factory may have destroyed the control, and this object with it; the view has no parent
    // yet and must be deleted here.
    if (!self || !control_) {
        delete view;
        return;
    }
    if (!view) return;
    mode_ = mode;
    auto* host = OverlayHost::of(control_);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    view->setFocusPolicy(Qt::NoFocus);
    view_ = view;
    // Placed before it is shown: an entry that appears under the pointer
    // takes the hover from the control.
    if (mode == Mode::Long) {
        // The barrier takes the next tap anywhere in the window and hides the tooltip. It belongs
        // to the host, so its callback checks that this object still exists.
        barrier_ = host->addBarrier(OverlayLayer::Tooltip, [self] {
            if (self) self->hide();
        });
        view->setParent(barrier_);
        reposition();
    } else {
        view->setParent(host);
        reposition();
        host->add(view, OverlayLayer::Tooltip);
    }
    view->show();
    fade(view, 0.0, 1.0);
}

void Tooltip::reposition() {
    if (!view_ || !control_) return;
    QWidget* host = OverlayHost::of(control_);
    const QRectF control(host->mapFromGlobal(control_->mapToGlobal(QPoint(0, 0))), QSizeF(control_->size()));
    const int limit = maxWidth(align_, control, host->width(), gap_, margin_);
    // The limit goes in before the hint is read. With a limit of 192, a view asking for 300 is
    // laid out at 192 and its height is taken for that width.
    view_->setMaximumWidth(limit);
    const QSize hint = view_->sizeHint();
    const int width = std::min(hint.width(), limit);
    const int height = view_->hasHeightForWidth() ? view_->heightForWidth(width) : hint.height();
    const QRectF at =
        placeMenu(control, QSizeF(width, height), align_, getMenuOffset(align_, gap_), QSizeF(host->size()), 0);
    view_->setGeometry(at.toRect());
}

void Tooltip::hide() {
    showTimer_.reset();
    if (!view_) {
        mode_ = Mode::None;
        return;
    }
    if (!animationsEnabled()) {
        removeNow();
        return;
    }
    // view_ and mode_ stay set until the timer fires, though isShown() is already false. A hover
    // tooltip can therefore be brought back by a new hover, while a long-press one keeps ignoring
    // hovers until it is gone.
    hiding_ = true;
    fade(view_, 1.0, 0.0);
    hideTimer_ = platform::clock().schedule(kFade, [this] { removeNow(); });
}

void Tooltip::removeNow() {
    hideTimer_.reset();
    hiding_ = false;
    mode_ = Mode::None;
    // A long-press view is a child of the barrier and is dropped as well; Qt discards the pending
    // deletion of an object already destroyed, so the order does not matter.
    drop(barrier_);
    drop(view_);
    barrier_ = nullptr;
    view_ = nullptr;
}

}  // namespace plinth

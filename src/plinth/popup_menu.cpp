/*
 * Shows a widget built on demand inside a Barrier on the overlay host of the trigger's window, and
 * keeps it aligned to the trigger or to a given point. toggle and openAt lead to open, which makes
 * the barrier, asks the builder for content and places it. Later changes of the trigger, host,
 * content or width animation all come back to reposition, which works the whole placement out
 * again. A tap outside runs toggle, so it passes through requestClose, where onClose or an exit
 * delay may hold the closing back; close then takes everything down. A non-null barrier_ is what
 * counts as open.
 */
#include "plinth/popup_menu.hpp"

#include <QEvent>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include "plinth/animations.hpp"
#include "plinth/overlay_host.hpp"

namespace plinth {

namespace {
constexpr int kWidenMs = 100;
}

PopupMenu::PopupMenu(QWidget* trigger) : QObject(trigger), trigger_(trigger), widen_(new QVariantAnimation(this)) {
    trigger->installEventFilter(this);
    widen_->setDuration(kWidenMs);
    connect(widen_, &QVariantAnimation::valueChanged, this, &PopupMenu::reposition);
    // By the time finished arrives the animation is no longer running, so this last pass takes the
    // trigger's width itself, not an animated value.
    connect(widen_, &QVariantAnimation::finished, this, &PopupMenu::reposition);
}

PopupMenu::~PopupMenu() {
    exitTimer_.reset();
    // Later, not now: the trigger may be going from inside a tap on an entry.
    if (barrier_) {
        barrier_->hide();
        barrier_->deleteLater();
    }
}

void PopupMenu::setEdgeMargin(int margin) {
    margin_ = margin;
    reposition();
}

void PopupMenu::setOffset(QPointF offset) {
    offset_ = offset;
    reposition();
}

void PopupMenu::setAlign(MenuAlign align) {
    align_ = align;
    reposition();
}

void PopupMenu::setWidth(std::optional<int> width) {
    width_ = width;
    reposition();
}

void PopupMenu::setKeepTriggerClear(bool on) {
    keepTriggerClear_ = on;
    reposition();
}

PopupMenu::Toggle PopupMenu::toggleFunction() {
    return [self = QPointer<PopupMenu>(this)] {
        if (self) self->toggle();
    };
}

// During an exit delay barrier_ is still set, so a toggle goes to requestClose, which ignores it:
// the menu neither reopens nor restarts its exit.
void PopupMenu::toggle() {
    if (barrier_) requestClose();
    else if (enabled_) open(std::nullopt);
}

void PopupMenu::openAt(QPointF windowPos) {
    if (!barrier_ && enabled_) open(windowPos);
}

void PopupMenu::open(std::optional<QPointF> at) {
    if (!trigger_ || !builder_) return;
    QPointer<PopupMenu> self(this);
    if (onOpen_) {
        // Called through a copy, so the callback may replace onOpen_ while it runs. It may also
        // destroy this object or open the menu itself, hence the checks after it.
        auto fn = onOpen_;
        fn();
        if (!self || !trigger_ || barrier_) return;
    }
    auto* host = OverlayHost::of(trigger_);
    point_ = at;
    closing_ = false;
    widen_->stop();
    widenStarted_ = false;
    barrier_ = host->addBarrier(OverlayLayer::Popup, toggleFunction(), passThrough_);
    QWidget* content = builder_(toggleFunction());
    // The builder can destroy this object or close the menu. The content has no parent until
    // setParent below, so each early return has to delete it here.
    if (!self) {
        delete content;
        return;
    }
    if (!content || !barrier_) {
        delete content;
        close();
        return;
    }
    menu_ = content;
    menu_->setParent(barrier_);
    connect(barrier_, &Barrier::layoutRequested, this, &PopupMenu::reposition);
    // The barrier is the connection's context, so the connection ends with this opening and none
    // pile up on the long-lived host.
    connect(host, &OverlayHost::resized, barrier_, [self] {
        if (self) self->reposition();
    });
    reposition();
    emit opened();
}

void PopupMenu::reposition() {
    if (!barrier_ || !menu_ || !trigger_) return;
    QWidget* host = barrier_->parentWidget();
    if (!host) return;
    // Everything is computed in host coordinates; a menu opened at a point gets an empty rectangle
    // there as its trigger.
    const QRectF trigger = point_ ? QRectF(*point_, QSizeF(0, 0))
                                  : QRectF(host->mapFromGlobal(trigger_->mapToGlobal(QPoint(0, 0))),
                                           QSizeF(trigger_->size()));
    const QSize hint = menu_->sizeHint().isValid() ? menu_->sizeHint() : menu_->size();
    int width = width_ ? *width_ : point_ ? hint.width() : trigger_->width();
    if (!width_ && !point_) {
        // Opens at its own width, then widens to the trigger's.
        if (!widenStarted_ && animationsEnabled() && hint.width() != width) {
            // Set before the animation is touched, since giving it values or starting it can emit
            // valueChanged and re-enter this method. With a hint of 120 and a trigger of 200, the
            // menu opens 120 wide and grows to 200, once per opening.
            widenStarted_ = true;
            widen_->setStartValue(hint.width());
            widen_->setEndValue(width);
            widen_->start();
        }
        if (widen_->state() == QAbstractAnimation::Running) {
            // The trigger was resized during the widening: aim for its new width.
            if (widen_->endValue().toInt() != width) widen_->setEndValue(width);
            width = widen_->currentValue().toInt();
        }
    }
    // Asked at the current, possibly animated width, so wrapped content changes height as the menu
    // widens.
    const int height = menu_->hasHeightForWidth() ? menu_->heightForWidth(width) : hint.height();
    const QSizeF size(width, height);
    const QSizeF area(host->size());
    QRect placed;
    if (keepTriggerClear_ && !point_) {
        const ClearPlacement clear = placeMenuClear(trigger, size, align_, offset_, area, margin_);
        placedAlign_ = clear.align;
        placed = clear.rect.toRect();
    } else {
        placedAlign_ = align_;
        placed = placeMenu(trigger, size, align_, offset_, area, margin_).toRect();
    }
    // A menu placed at (40, 60) sized 200x120 gives the barrier that box and itself (0, 0, 200,
    // 120) within it.
    if (barrier_->passThrough()) {
        // The barrier is the menu's own box: the rest of the window stays live.
        barrier_->setGeometry(placed);
        placed.moveTopLeft(QPoint(0, 0));
    }
    menu_->setGeometry(placed);
    // Follows the trigger: not shown while the trigger is not.
    menu_->setVisible(point_ || trigger_->isVisible());
}

void PopupMenu::requestClose() {
    if (!barrier_ || closing_) return;
    // onClose takes over the decision. closing_ stays false, so if it never calls the function it
    // is given, the menu stays open and the next tap asks again.
    if (onClose_) {
        auto fn = onClose_;
        fn([self = QPointer<PopupMenu>(this)] {
            if (self) self->close();
        });
        return;
    }
    if (exitDuration_ > platform::Millis{0} && animationsEnabled()) {
        closing_ = true;
        QPointer<PopupMenu> self(this);
        emit closing();
        if (!self) return;
        exitTimer_ = platform::clock().schedule(exitDuration_, [this] { close(); });
        return;
    }
    close();
}

// Does nothing visible when already closed, so closed() is emitted once per closing. The fields
// are cleared before the signal, so a handler sees isOpen() false and may open the menu again. The
// barrier's deletion is deferred because this can run from a tap inside it, and its children go
// with it.
void PopupMenu::close() {
    exitTimer_.reset();
    widen_->stop();
    closing_ = false;
    if (!barrier_) return;
    barrier_->hide();
    barrier_->deleteLater();
    barrier_ = nullptr;
    menu_ = nullptr;
    point_.reset();
    emit closed();
}

bool PopupMenu::eventFilter(QObject* watched, QEvent* event) {
    if (watched == trigger_ && barrier_) {
        switch (event->type()) {
        case QEvent::Hide:
            // The trigger's page went (another project, another route): a
            // barrier left behind would take the next click. Closed from the
            // event loop, not from inside the hiding: that may be the window
            // or a parent going, whose close handlers must not run half-way.
            if (!event->spontaneous() && !point_) {
                QTimer::singleShot(0, this, [this] {
                    // Looked at again here because the trigger may have been shown once more, or
                    // the menu closed, before the event loop got to this.
                    if (barrier_ && !point_ && trigger_ && !trigger_->isVisible()) close();
                });
            }
            reposition();
            break;
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
            reposition();
            break;
        default:
            break;
        }
    }
    return false;
}

}  // namespace plinth

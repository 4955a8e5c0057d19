/*
 * Runs a drag from press to drop through three cooperating objects. A DragSource filters its
 * widget's mouse events and, once the pointer has moved far enough, puts a DragSession into the
 * window's OverlayHost. The session takes mouse and keyboard, moves the copy and picks a
 * DropTarget from a shared registry on every move. All endings go through finish(), which clears
 * the shared current pointer before any callback runs. Callbacks may delete the objects involved,
 * so these are held in QPointers and tested again after calls.
 */
#include "plinth/drag.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QWidget>

#include <vector>

#include "plinth/overlay_host.hpp"

namespace plinth {

namespace {
std::vector<QPointer<DropTarget>>& registry() {
    static std::vector<QPointer<DropTarget>> targets;
    return targets;
}
}  // namespace

// The running drag: a full-window entry of the overlay host that holds the
// pointer and the keyboard until the drag ends, with the copy inside it.
class DragSession : public QWidget {
public:
    // The session becomes the parent of the copy, so the copy is destroyed with it.
    DragSession(DragSource* source, QVariant payload, QWidget* copy, QPointF grabOffset)
        : source_(source), payload_(std::move(payload)), copy_(copy), grabOffset_(grabOffset) {
        setFocusPolicy(Qt::StrongFocus);
        copy->setParent(this);
        copy->setAttribute(Qt::WA_TransparentForMouseEvents);
        copy->show();
    }

    static inline QPointer<DragSession> current;

    // current is set first, so hover callbacks fired by moveTo() already see an active drag.
    // show() comes before the grabs because only a visible widget can grab the mouse.
    void begin(QPointF global) {
        current = this;
        show();
        grabMouse();
        grabKeyboard();
        moveTo(global);
    }

    void moveTo(QPointF global) {
        last_ = global;
        // Subtracting the grab offset keeps the pressed point under the pointer: a pointer at
        // (200, 150) with an offset of (10, 5) puts the copy at (190, 145).
        if (copy_) copy_->move((mapFromGlobal(global) - grabOffset_).toPoint());
        DropTarget* next = hit(global);
        if (next != target_) {
            // target_ changes before either callback, so Drag::target() gives the new target in
            // both. The old target is told to drop its highlight first.
            QPointer<DropTarget> previous = target_;
            target_ = next;
            if (previous) previous->setHovered(false);
            if (target_) target_->setHovered(true);
        }
        // The hover callbacks may have destroyed the target, so it is tested again. The function
        // is copied because the callback may replace or destroy the one stored in the target.
        if (target_ && target_->onMove_ && target_->widget()) {
            auto fn = target_->onMove_;
            fn(payload_, target_->widget()->mapFromGlobal(global));
        }
    }

    void finish(bool drop) {
        // Only the first call for the running session gets through. With current cleared, a
        // Drag::cancel() from one of the callbacks below does nothing.
        if (current != this) return;
        current = nullptr;
        releaseMouse();
        releaseKeyboard();
        hide();
        // Deletion is deferred because finish() can run inside this widget's own event handlers
        // and still uses members below.
        deleteLater();
        QPointer<DropTarget> target = drop ? target_ : QPointer<DropTarget>();
        if (target_) target_->setHovered(false);
        // Tested after the hover callback, which may have destroyed the target. A target without
        // an onDrop_ still counts as dropped on.
        const bool dropped = target && target->widget();
        if (dropped && target->onDrop_) {
            auto fn = target->onDrop_;
            fn(payload_, target->widget()->mapFromGlobal(last_));
        }
        if (source_ && source_->onDragEnd_) {
            auto fn = source_->onDragEnd_;
            fn(dropped);
        }
    }

    const QVariant& payload() const { return payload_; }
    DropTarget* target() const { return target_; }

protected:
    void mousePressEvent(QMouseEvent* event) override { event->accept(); }
    void mouseMoveEvent(QMouseEvent* event) override {
        event->accept();
        moveTo(event->globalPosition());
    }
    void mouseReleaseEvent(QMouseEvent* event) override {
        event->accept();
        if (event->button() != Qt::LeftButton) return;
        // The release can come at a point no move event reported, so the target is chosen again
        // before the drop.
        moveTo(event->globalPosition());
        finish(true);
    }
    void keyPressEvent(QKeyEvent* event) override {
        event->accept();
        if (event->key() == Qt::Key_Escape) finish(false);
    }

private:
    // The innermost target under the pointer that accepts the payload.
    DropTarget* hit(QPointF global) const {
        DropTarget* best = nullptr;
        int bestDepth = -1;
        for (const auto& t : registry()) {
            QWidget* w = t ? t->widget() : nullptr;
            if (!w || !w->isVisible() || w->window() != window()) continue;
            if (!w->rect().contains(w->mapFromGlobal(global).toPoint())) continue;
            int depth = 0;
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget()) ++depth;
            // A target must be strictly deeper to win, so of two at equal depth the one registered
            // first stays. If a target at depth 3 refuses the payload, an accepting one at depth 2
            // under the pointer is still chosen.
            if (depth <= bestDepth || !t->accepts(payload_)) continue;
            best = t;
            bestDepth = depth;
        }
        return best;
    }

    QPointer<DragSource> source_;
    QVariant payload_;
    QPointer<QWidget> copy_;
    QPointF grabOffset_;
    QPointer<DropTarget> target_;
    QPointF last_;
};

// ---- DropTarget ----

DropTarget::DropTarget(QWidget* widget) : QObject(widget) {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [](const auto& t) { return t.isNull(); }), r.end());
    r.emplace_back(this);
}

DropTarget::~DropTarget() {
    auto& r = registry();
    r.erase(std::remove_if(r.begin(), r.end(), [this](const auto& t) { return t.isNull() || t == this; }),
            r.end());
}

QWidget* DropTarget::widget() const { return qobject_cast<QWidget*>(parent()); }

// Callbacks fire only on a change of state. No member is used after the call, so the callback may
// delete the target.
void DropTarget::setHovered(bool hovered) {
    if (hovered_ == hovered) return;
    hovered_ = hovered;
    if (onHoverChange_) {
        auto fn = onHoverChange_;
        fn(hovered);
    }
}

// ---- DragSource ----

DragSource::DragSource(QWidget* widget, std::function<QVariant()> payload)
    : QObject(widget), widget_(widget), payload_(std::move(payload)) {
    widget->installEventFilter(this);
}

// Presses and releases pass on to the widget, so its ordinary clicks keep working; only the move
// that starts a drag is swallowed.
bool DragSource::eventFilter(QObject* watched, QEvent* event) {
    if (watched != widget_ || sendingRelease_) return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() != Qt::LeftButton || !enabled_ || Drag::active()) break;
        armed_ = true;
        pressGlobal_ = me->globalPosition();
        // Kept as the grab offset, so the copy hangs from the pressed point and not from where the
        // start distance was passed.
        pressLocal_ = widget_->mapFromGlobal(pressGlobal_);
        break;
    }
    case QEvent::MouseMove: {
        auto* me = static_cast<QMouseEvent*>(event);
        if (!armed_ || !(me->buttons() & Qt::LeftButton)) break;
        if ((me->globalPosition() - pressGlobal_).manhattanLength() < QApplication::startDragDistance()) break;
        // Disarmed before start(), which runs callbacks and sends events, so one press starts at
        // most one drag.
        armed_ = false;
        start(me->globalPosition());
        return true;
    }
    case QEvent::MouseButtonRelease:
        armed_ = false;
        break;
    default:
        break;
    }
    return false;
}

void DragSource::start(QPointF global) {
    if (!widget_) return;
    QVariant payload = payload_ ? payload_() : QVariant();
    if (!payload.isValid() || !widget_) return;
    QPointer<DragSource> self(this);
    QWidget* copy = preview_ ? preview_() : nullptr;
    // The preview callback may have destroyed this source. The copy has no session to own it yet,
    // so it is deleted here.
    if (!self) {
        delete copy;
        return;
    }
    if (!copy) {
        auto* picture = new QLabel;
        const QPixmap pixmap = widget_->grab();
        picture->setPixmap(pixmap);
        picture->setFixedSize(widget_->size());
        copy = picture;
    }
    // Takes the largest width and height of the three sizes: 80x20, 0x30 and 60x10 give 80x30.
    copy->resize(copy->sizeHint().expandedTo(copy->minimumSize()).expandedTo(copy->size()));

    // The widget's own press ends here: a release far outside it is no tap and
    // stops its long press.
    {
        const QPointF away(-1e5, -1e5);
        QMouseEvent release(QEvent::MouseButtonRelease, away, away, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        // Makes eventFilter() ignore this release, which is meant for the widget alone.
        sendingRelease_ = true;
        QCoreApplication::sendEvent(widget_, &release);
        if (!self) return;
        sendingRelease_ = false;
    }
    if (!widget_) {
        delete copy;
        return;
    }
    auto* host = OverlayHost::of(widget_);
    auto* session = new DragSession(this, std::move(payload), copy, pressLocal_);
    // Must come before begin(): it puts the session into the source's window, which hit() compares
    // with each target's window.
    host->add(session, OverlayLayer::Drag, true);
    session->begin(global);
    if (onDragStart_) {
        auto fn = onDragStart_;
        fn();
    }
}

// ---- Drag ----

bool Drag::active() { return !DragSession::current.isNull(); }
QVariant Drag::payload() { return DragSession::current ? DragSession::current->payload() : QVariant(); }
DropTarget* Drag::target() { return DragSession::current ? DragSession::current->target() : nullptr; }
void Drag::cancel() {
    if (DragSession::current) DragSession::current->finish(false);
}

}  // namespace plinth

/*
 * Keeps a window's overlays in one child widget that lies over its content. Entries are held in
 * layer order, which is also their stacking order, and the host is masked to the visible ones so
 * that input elsewhere reaches the content below. An event filter on the window, its native handle
 * and the entries keeps size, mask and stacking current. Escape and presses are seen at the native
 * handle first and may dismiss a Barrier, the entry type that reports taps outside its content.
 */
#include "plinth/overlay_host.hpp"

#include <QChildEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

namespace plinth {

// ---- Barrier ----

Barrier::Barrier(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
}

// The callback is copied because it may delete this barrier, and nothing here touches the barrier
// afterwards.
void Barrier::dismiss() {
    if (!onTap_) return;
    auto fn = onTap_;
    fn();
}

void Barrier::setPassThrough(bool on) { passThrough_ = on; }

void Barrier::setColor(QColor color) {
    color_ = color;
    update();
}

bool Barrier::event(QEvent* event) {
    if (event->type() == QEvent::LayoutRequest) emit layoutRequested();
    return QWidget::event(event);
}

void Barrier::paintEvent(QPaintEvent*) {
    if (color_.alpha() == 0) return;
    QPainter(this).fillRect(rect(), color_);
}

void Barrier::mousePressEvent(QMouseEvent* event) {
    event->accept();
    // A press that a child let through is absorbed: the content is not "outside".
    pressed_ = event->button() == Qt::LeftButton && !childAt(event->position().toPoint());
}

void Barrier::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    // A tap counts only if the left button went down and came up outside the content. The release
    // can also arrive from beyond the barrier, as the pressed widget keeps the mouse, so the rect
    // is checked too.
    if (event->button() != Qt::LeftButton || !pressed_) return;
    pressed_ = false;
    if (childAt(event->position().toPoint()) || !rect().contains(event->position().toPoint())) return;
    dismiss();
}

// Qt reports the second press of a quick pair as a double click; handled as a press, it can still
// make a tap.
void Barrier::mouseDoubleClickEvent(QMouseEvent* event) { mousePressEvent(event); }

void Barrier::wheelEvent(QWheelEvent* event) { event->accept(); }

// ---- OverlayHost ----

OverlayHost* OverlayHost::of(QWidget* widget) {
    if (!widget) return nullptr;
    QWidget* win = widget->window();
    // Only direct children are searched, so a host belonging to a child dialog is not taken for
    // this window's own.
    if (auto* host = win->findChild<OverlayHost*>(QString(), Qt::FindDirectChildrenOnly)) return host;
    return new OverlayHost(win);
}

OverlayHost::OverlayHost(QWidget* window) : QWidget(window) {
    setObjectName(QStringLiteral("plinthOverlayHost"));
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
    fitToWindow();
    window->installEventFilter(this);
    watchWindowHandle();
}

void OverlayHost::watchWindowHandle() {
    // The window's own input, before any of its widgets sees it: Escape and
    // presses are handled here for this window only.
    QWindow* handle = parentWidget() ? parentWidget()->windowHandle() : nullptr;
    // The native handle is null until the window is created and may be replaced later. This is
    // therefore called from several places, and moves the filter only when the handle has changed.
    if (handle == handle_) return;
    if (handle_) handle_->removeEventFilter(this);
    handle_ = handle;
    if (handle_) handle_->installEventFilter(this);
}

bool OverlayHost::windowInput(QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress:
        if (static_cast<QKeyEvent*>(event)->key() != Qt::Key_Escape) return false;
        // Escape is consumed only when a barrier was there to dismiss; otherwise it goes on to the
        // focused widget.
        return dismissTop();
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        dismissPassThroughAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        return false;
    default:
        return false;
    }
}

void OverlayHost::dismissPassThroughAt(QPoint windowPos) {
    const QPoint at = mapFrom(parentWidget(), windowPos);
    // A press on an entry above a pass-through barrier (a list it opened, a
    // toast) leaves it open; one anywhere else closes it and still lands.
    std::vector<QPointer<Barrier>> missed;
    bool covered = false;
    // Walks from the topmost entry down, so covered tells whether something above the current
    // entry already contains the press.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        QWidget* w = it->widget.data();
        if (!w || w->isHidden()) continue;
        const bool inside = w->geometry().contains(at);
        auto* barrier = qobject_cast<Barrier*>(w);
        if (barrier && barrier->passThrough() && barrier->dismissible() && !covered && !inside) missed.emplace_back(barrier);
        if (inside) covered = true;
    }
    // Dismissed only after the walk, since the callbacks may change entries_. One dismissal may
    // also close or delete another barrier on the list, hence the second test.
    for (const auto& barrier : missed)
        if (barrier && !barrier->isHidden()) barrier->dismiss();
}

void OverlayHost::add(QWidget* entry, OverlayLayer layer, bool fill) {
    watchWindowHandle();
    // Any earlier record of the entry goes first, so adding it again moves it to the end of its
    // layer instead of listing it twice.
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return !e.widget || e.widget == entry; }),
                   entries_.end());
    // Keep entries sorted by layer; a new entry goes last within its layer.
    auto at = std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.layer > layer; });
    entries_.insert(at, Entry{entry, layer, fill});
    // setParent() leaves the widget hidden. The caller shows it, and the filter installed below
    // then brings it into the mask.
    if (entry->parentWidget() != this) entry->setParent(this);
    entry->installEventFilter(this);
    connect(entry, &QObject::destroyed, this, &OverlayHost::forget, Qt::UniqueConnection);
    if (fill) entry->setGeometry(rect());
    restack();
    refresh();
}

Barrier* OverlayHost::addBarrier(OverlayLayer layer, std::function<void()> onTap, bool passThrough) {
    auto* barrier = new Barrier(this);
    barrier->setOnTap(std::move(onTap));
    barrier->setPassThrough(passThrough);
    // A pass-through barrier is not stretched over the window, so its geometry is left to the
    // caller.
    add(barrier, layer, !passThrough);
    barrier->show();
    return barrier;
}

Barrier* OverlayHost::topDismissible() const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        auto* barrier = qobject_cast<Barrier*>(it->widget.data());
        if (barrier && !barrier->isHidden() && barrier->dismissible()) return barrier;
    }
    return nullptr;
}

bool OverlayHost::dismissTop() {
    Barrier* barrier = topDismissible();
    if (!barrier) return false;
    barrier->dismiss();
    return true;
}

std::vector<QWidget*> OverlayHost::entries() const {
    std::vector<QWidget*> out;
    for (const auto& e : entries_)
        if (e.widget) out.push_back(e.widget);
    return out;
}

void OverlayHost::restack() {
    // Each raise() puts an entry above those before it, so the last one ends on top.
    for (const auto& e : entries_)
        if (e.widget) e.widget->raise();
}

OverlayHost::~OverlayHost() {
    // The entries die in ~QWidget, when this is no OverlayHost any more.
    dying_ = true;
    // Without this, their destroyed signals would reach forget() after entries_ is gone.
    for (const auto& e : entries_)
        if (e.widget) disconnect(e.widget, nullptr, this, nullptr);
}

void OverlayHost::forget(QObject* entry) {
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [&](const Entry& e) { return !e.widget || e.widget.data() == entry; }),
                   entries_.end());
    refresh();
}

void OverlayHost::refresh() {
    // Showing, hiding or raising the host may lead back here, so nested calls return at once.
    if (refreshing_ || dying_) return;
    refreshing_ = true;
    QRegion region;
    for (const auto& e : entries_)
        if (e.widget && !e.widget->isHidden()) region += e.widget->geometry();
    if (region.isEmpty()) {
        clearMask();
        hide();
    } else {
        // The mask limits both painting and mouse input to the entries: two small popups leave the
        // space between them clickable for the content below.
        setMask(region);
        if (isHidden()) show();
        raise();
    }
    refreshing_ = false;
}

void OverlayHost::fitToWindow() {
    if (!parentWidget()) return;
    setGeometry(parentWidget()->rect());
    for (const auto& e : entries_)
        if (e.widget && e.fill) e.widget->setGeometry(rect());
}

bool OverlayHost::eventFilter(QObject* watched, QEvent* event) {
    if (handle_ && watched == handle_.data()) return windowInput(event);
    if (watched == parentWidget()) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::WinIdChange:
            watchWindowHandle();
            break;
        case QEvent::Resize:
            // Fitted before the signal, so listeners find the host and its filling entries at the
            // new size.
            fitToWindow();
            refresh();
            emit resized(size());
            break;
        case QEvent::ChildAdded:
        case QEvent::ChildPolished:
            // Content added to the window later must stay below the overlays.
            if (static_cast<QChildEvent*>(event)->child() != this && !isHidden()) raise();
            break;
        default:
            break;
        }
        return false;
    }
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    // These arrive even while the host is hidden, when an entry gets no plain Show event; the
    // first entry shown relies on that to bring up the host.
    case QEvent::ShowToParent:
    case QEvent::HideToParent:
        refresh();
        break;
    case QEvent::ParentChange:
        // An entry moved to another parent is no longer managed here, so its filter and its record
        // are both removed.
        if (auto* w = qobject_cast<QWidget*>(watched); w && w->parentWidget() != this) {
            w->removeEventFilter(this);
            entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return !e.widget || e.widget == w; }),
                           entries_.end());
            refresh();
        }
        break;
    default:
        break;
    }
    return false;
}

}  // namespace plinth

#pragma once
// The overlay layer of a window: one child widget above the content that
// covers the window and holds popups, menus, tooltips, toasts, dialogs, side
// sheets and drag copies as child widgets. Being part of the window, they show
// in a grab of it and run under the offscreen platform.
//
// Only the entries take pointer input: the host masks itself to their
// geometry (and hides when it holds none), so the content stays usable around
// a tooltip or toast. A Barrier entry covers the window and catches the taps
// that would reach the content.

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <QWindow>

#include <functional>
#include <vector>

namespace plinth {

// Stacking order, lowest first; within a layer the newest entry is on top.
enum class OverlayLayer { SideSheet, Dialog, Popup, Toast, Tooltip, Drag };

// A full-window catcher: a primary tap on it (outside its children) runs
// onTap; no press, release or wheel reaches what lies beneath. Put the
// overlay's content inside it as children: taps on them never close it.
// Escape in its window runs onTap of the topmost barrier that has one.
//
// A pass-through barrier covers only its content: a press anywhere else in
// the window runs onTap and still reaches what it landed on.
class Barrier : public QWidget {
    Q_OBJECT
public:
    explicit Barrier(QWidget* parent = nullptr);
    void setOnTap(std::function<void()> fn) { onTap_ = std::move(fn); }
    // Whether a tap outside (or Escape) does anything.
    bool dismissible() const { return bool(onTap_); }
    // What a tap outside does.
    void dismiss();
    void setPassThrough(bool on);
    bool passThrough() const { return passThrough_; }
    // Transparent unless given (a dialog's scrim).
    void setColor(QColor color);

signals:
    // A child asked for a new layout (its size hint changed).
    void layoutRequested();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    std::function<void()> onTap_;
    QColor color_ = Qt::transparent;
    bool pressed_ = false;
    bool passThrough_ = false;
};

class OverlayHost : public QWidget {
    Q_OBJECT
public:
    // The host of the window of `widget`, made on first use.
    static OverlayHost* of(QWidget* widget);
    ~OverlayHost() override;

    // Places `entry` on the host (it becomes a child of the host, and is
    // deleted with it) above the other entries of its layer and below the
    // higher layers. A `fill` entry is kept covering the host.
    void add(QWidget* entry, OverlayLayer layer, bool fill = false);
    // A new barrier on `layer`, shown, covering the window (a pass-through
    // one covers only what its owner places in it).
    Barrier* addBarrier(OverlayLayer layer, std::function<void()> onTap, bool passThrough = false);
    // The topmost shown barrier with a tap to run, if any.
    Barrier* topDismissible() const;
    // Runs the topmost dismissible barrier's tap; false when there is none.
    bool dismissTop();

    // Entries currently on the host, lowest first.
    std::vector<QWidget*> entries() const;

signals:
    // The window (and so the host) changed size.
    void resized(QSize size);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit OverlayHost(QWidget* window);
    void watchWindowHandle();
    // Input of the window (its QWindow), before its widgets: true when taken.
    bool windowInput(QEvent* event);
    void dismissPassThroughAt(QPoint windowPos);
    void restack();
    void refresh();
    Q_SLOT void forget(QObject* entry);
    void fitToWindow();

    struct Entry {
        QPointer<QWidget> widget;
        OverlayLayer layer;
        bool fill;
    };
    std::vector<Entry> entries_;
    QPointer<QWindow> handle_;
    bool refreshing_ = false;
    bool dying_ = false;
};

}  // namespace plinth

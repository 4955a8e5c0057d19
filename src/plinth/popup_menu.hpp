#pragma once
// An anchored overlay bound to a trigger widget: the menu is built afresh at
// each opening, placed at its alignment on the trigger (or at a point, for
// context menus) inside the window with a margin on every side, and closed by
// a tap outside it that reaches nothing beneath, by Escape, or when its
// trigger is hidden (its page went).

#include <QObject>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

#include "platform/clock.hpp"
#include "plinth/menu_align.hpp"

class QVariantAnimation;
class QWidget;

namespace plinth {

class Barrier;

class PopupMenu : public QObject {
    Q_OBJECT
public:
    using Toggle = std::function<void()>;

    // A QObject child of `trigger`: the menu closes when the trigger is destroyed.
    explicit PopupMenu(QWidget* trigger);
    ~PopupMenu() override;

    // Builds the menu's content at each opening; given the toggle function so
    // that an entry can close the menu. The content is deleted on close.
    void setMenuBuilder(std::function<QWidget*(Toggle)> builder) { builder_ = std::move(builder); }
    // Runs just before the menu is shown.
    void setOnOpen(std::function<void()> fn) { onOpen_ = std::move(fn); }
    // Runs instead of closing: the menu goes only when `close` is called.
    void setOnClose(std::function<void(Toggle close)> fn) { onClose_ = std::move(fn); }
    // Without onClose, a close waits this long (on the clock, while animations
    // are on) after closing() before the menu goes, for an exit animation.
    void setExitDuration(platform::Millis d) { exitDuration_ = d; }
    void setEdgeMargin(int margin);
    void setOffset(QPointF offset);
    void setAlign(MenuAlign align);
    // When false the menu cannot be opened; an open menu still closes.
    void setEnabled(bool enabled) { enabled_ = enabled; }
    // The menu's width; the trigger's width when absent (the content's own
    // width for a menu opened at a point).
    // Without a width the menu opens at its content's own width and widens
    // to the trigger's over 100 ms (at once while animations are off).
    void setWidth(std::optional<int> width);
    // Never lay the menu over its trigger (a picker over its own field): see
    // placeMenuClear.
    void setKeepTriggerClear(bool on);
    // A press outside the open menu closes it and still reaches what it
    // landed on (a panel that shows a result, not a choice waiting for one).
    void setPassThrough(bool on) { passThrough_ = on; }

    MenuAlign align() const { return align_; }
    // Where the open menu sits: the alignment, or its opposite or a side
    // one when the trigger is kept clear.
    MenuAlign placedAlign() const { return placedAlign_; }
    bool isOpen() const { return barrier_ != nullptr; }
    bool isClosing() const { return closing_; }
    // The content while open.
    QWidget* menu() const { return menu_; }
    QWidget* trigger() const { return trigger_; }

    // Opens a closed menu (when enabled) or closes an open one.
    void toggle();
    // A toggle that is safe to call after this object is gone.
    Toggle toggleFunction();
    // Opens at a point of the window (a context menu), with the alignment
    // taken against a zero-size trigger there.
    void openAt(QPointF windowPos);
    // Hides at once, skipping onClose and the exit.
    void close();
    // Places the open menu again (the content's size or the trigger moved).
    void reposition();

signals:
    void opened();
    // A close began; the menu goes after the exit duration.
    void closing();
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void open(std::optional<QPointF> at);
    void requestClose();

    QPointer<QWidget> trigger_;
    std::function<QWidget*(Toggle)> builder_;
    std::function<void()> onOpen_;
    std::function<void(Toggle)> onClose_;
    platform::Millis exitDuration_{0};
    int margin_ = 16;
    QPointF offset_;
    MenuAlign align_ = MenuAlign::bottomCenter;
    bool enabled_ = true;
    std::optional<int> width_;
    bool keepTriggerClear_ = false;
    bool passThrough_ = false;
    MenuAlign placedAlign_ = MenuAlign::bottomCenter;

    QPointer<Barrier> barrier_;
    QPointer<QWidget> menu_;
    std::optional<QPointF> point_;
    bool closing_ = false;
    std::unique_ptr<platform::TimerHandle> exitTimer_;
    // The widening to the trigger's width of this opening.
    QVariantAnimation* widen_ = nullptr;
    bool widenStarted_ = false;
};

}  // namespace plinth

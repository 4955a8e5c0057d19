#pragma once
// The design system's drop-down menus over plinth::PopupMenu, in three forms:
//
// - the plain form: an icon button that opens a list of menu entries;
// - LumenPopupMenu::child: any trigger, built from its hover state, that opens
//   a list of entries;
// - LumenPopupMenu::basic: any trigger, given the toggle function, that opens
//   any content (pickers), as wide as the trigger unless told.
//
//     auto* more = new lumen::LumenPopupMenu(
//         {lumen::LumenContextMenuItem::single("Duplicate", [=] { duplicate(); })}, lumen::icons::more,
//         {.align = plinth::MenuAlign::bottomRight, .width = 160});
//
// Entries are drawn as in a context menu: an enabled entry's tap runs its
// callback and closes the menu. The box grows and fades in from the
// alignment's menu point over 200 ms, and on closing shrinks towards its
// centre for 200 ms before it goes (at once while animations are off). The
// menu is kept 16 from every edge of the window.

#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "plinth/menu_align.hpp"
#include "plinth/popup_menu.hpp"

#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace lumen {

struct LumenPopupMenuOptions {
    plinth::MenuAlign align = plinth::MenuAlign::bottomRight;
    QPointF offset = {};
    WidgetSize size = WidgetSize::small;  // the menu's entries and corners
    int width = 160;
    bool background = false;  // the icon button framed (a card's menu)
    bool enabled = true;
};

struct LumenChildPopupMenuOptions {
    bool enabled = true;
    QPointF offset = {};
    std::function<void(bool hovered)> onHoverChange = {};
    int width = 160;
};

struct LumenBasicPopupMenuOptions {
    plinth::MenuAlign align = plinth::MenuAlign::bottomCenter;
    bool enabled = true;
    QPointF offset = {};
    std::function<void()> onClose = {};  // after the menu has gone
    std::function<void()> onOpen = {};   // just before it shows
    std::optional<int> width = std::nullopt;  // else the trigger's width
};

class LumenPopupMenu : public QWidget {
    Q_OBJECT

public:
    using Toggle = plinth::PopupMenu::Toggle;
    using Options = LumenPopupMenuOptions;
    using ChildOptions = LumenChildPopupMenuOptions;
    using BasicOptions = LumenBasicPopupMenuOptions;

    // The plain form: an icon button (LumenButton::icon) opening the entries.
    LumenPopupMenu(LumenMenuItems items, char32_t icon, Options options = {}, QWidget* parent = nullptr);
    // A trigger built by `builder` from whether the pointer is over it (built
    // again when that changes), opening the entries.
    static LumenPopupMenu* child(LumenMenuItems items, plinth::MenuAlign align, LumenButton::HoverBuilder builder,
                                 ChildOptions options = {});
    // A trigger made by `childBuilder`, opening what `menuBuilder` makes at
    // each opening (in a frame with corners 8); both are given the toggle.
    static LumenPopupMenu* basic(std::function<QWidget*(Toggle)> childBuilder,
                                 std::function<QWidget*(Toggle)> menuBuilder, BasicOptions options = {});

    // Used from the next opening on.
    void setItems(LumenMenuItems items) { items_ = std::move(items); }
    const LumenMenuItems& items() const { return items_; }
    // Opens a closed menu (when enabled), closes an open one.
    void toggle() { popup_->toggle(); }
    bool isOpen() const { return popup_->isOpen(); }
    plinth::PopupMenu* popup() const { return popup_; }
    MenuEntrance* entrance() const { return entrance_; }
    // The trigger widget.
    QWidget* trigger() const { return trigger_; }
    // The open menu's framed box (a LumenMenuBox for the entry forms), else null.
    LumenMenuFrame* menu() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    explicit LumenPopupMenu(QWidget* parent);
    void setTrigger(QWidget* trigger);
    void useEntries(std::optional<int> width, WidgetSize size = WidgetSize::small);

    LumenMenuItems items_;
    QPointer<QWidget> trigger_;
    plinth::PopupMenu* popup_;
    MenuEntrance* entrance_;
    bool enabled_ = true;
};

}  // namespace lumen

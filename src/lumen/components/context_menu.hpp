#pragma once
// Menu entries and context menus. LumenContextMenuItem is the entry model of
// context and popup menus (a single entry or a divider); contextMenuItemBuilder
// draws one entry; LumenMenuFrame is the framed box a menu's content sits in,
// and LumenMenuBox the framed, scrolling list of entries. LumenContextMenu
// wraps a control so that a secondary click or a long press on it opens a
// menu of entries at the pointer.
//
//     auto* row = new lumen::LumenContextMenu(
//         {lumen::LumenContextMenuItem::single("Rename", [=] { startRename(); }),
//          lumen::LumenContextMenuItem::divider(),
//          lumen::LumenContextMenuItem::single("Delete", [=] { remove(); }, {.icon = lumen::icons::close})},
//         rowContent);
//
// An enabled entry's tap runs its callback and then closes the menu; a
// disabled entry is drawn in text.tertiary and does neither. Menus open with
// a 200 ms scale-and-fade entrance and close after playing it backwards
// (at once while animations are off).

#include "lumen/shortcut.hpp"
#include "lumen/widget_size.hpp"
#include "plinth/button.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QScrollArea;
namespace lumen {
class ColorTransition;
}
class QVBoxLayout;
class QVariantAnimation;

namespace lumen {

struct LumenContextMenuItemOptions {
    bool enabled = true;
    std::optional<char32_t> icon = std::nullopt;
    std::optional<QList<ShortcutLetter>> shortcuts = std::nullopt;  // shown at the right end
};

class LumenContextMenuItem {
public:
    enum class Kind { single, divider };

    static LumenContextMenuItem single(QString title, std::function<void()> onTap,
                                       LumenContextMenuItemOptions options = {});
    // The separating line (not enabled, empty title).
    static LumenContextMenuItem divider();

    Kind kind() const { return kind_; }
    bool isDivider() const { return kind_ == Kind::divider; }
    const QString& title() const { return title_; }
    bool enabled() const { return enabled_; }
    std::optional<char32_t> icon() const { return icon_; }
    const std::optional<QList<ShortcutLetter>>& shortcuts() const { return shortcuts_; }
    bool hasOnTap() const { return onTap_ && *onTap_; }
    // Runs the callback, when there is one.
    void tap() const;

    // Any two dividers are equal. Single entries are equal when their fields
    // are, and they hold the same callback (copies of one entry do; two
    // entries made from separate callbacks do not).
    bool operator==(const LumenContextMenuItem& other) const;

private:
    Kind kind_ = Kind::divider;
    QString title_;
    bool enabled_ = false;
    std::optional<char32_t> icon_;
    std::optional<QList<ShortcutLetter>> shortcuts_;
    std::shared_ptr<const std::function<void()>> onTap_;
};

using LumenMenuItems = std::vector<LumenContextMenuItem>;

// The button of one single entry: the size's padding and corners,
// widget.hover under the pointer or with focus; the icon at the size's icon
// size, the title in the size's text style (one line, elided) and the
// shortcuts in textSmall text.tertiary, 8 apart. Menus use the small size
// (padding 8, corners 4, icon 16, textSmall).
class LumenMenuEntry : public plinth::Button {
    Q_OBJECT

public:
    LumenMenuEntry(LumenContextMenuItem item, std::function<void()> close, WidgetSize size = WidgetSize::small,
                   QWidget* parent = nullptr);

    const LumenContextMenuItem& item() const { return item_; }
    QColor fillColor() const;
    QColor inkColor() const;  // icon and title

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    LumenContextMenuItem item_;
    WidgetSize size_;
    ColorTransition* fill_;
};

// The divider entry: a 1-pixel line with 4 above and below.
class LumenMenuDivider : public QWidget {
    Q_OBJECT

public:
    explicit LumenMenuDivider(QWidget* parent = nullptr);
    QSize sizeHint() const override { return {0, 9}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

// One entry's view: a single entry's button with 4 of space on either side,
// or the divider. `close` closes the menu the entry sits in.
QWidget* contextMenuItemBuilder(const LumenContextMenuItem& item, std::function<void()> close,
                                WidgetSize size = WidgetSize::small);

// The framed box of a menu: surface fill, a 1-pixel border.base border,
// `radius` corners and `inset` of space above and below the content. It is
// as wide as `width` (else its content), as high as its content, and the
// content scrolls when the box is given less height.
class LumenMenuFrame : public QWidget {
    Q_OBJECT

public:
    LumenMenuFrame(QWidget* content, qreal radius, int inset, std::optional<int> width, QWidget* parent = nullptr);

    QWidget* content() const { return content_; }
    QScrollArea* scrollArea() const { return scroll_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QPointer<QWidget> content_;
    QScrollArea* scroll_;
    qreal radius_;
    int inset_;
    std::optional<int> width_;
};

// The list of entries in its frame: the size's corners (4 for small), 4
// above and below.
class LumenMenuBox : public LumenMenuFrame {
    Q_OBJECT

public:
    LumenMenuBox(const LumenMenuItems& items, std::function<void()> close, std::optional<int> width,
                 WidgetSize size = WidgetSize::small, QWidget* parent = nullptr);

    std::vector<LumenMenuEntry*> entries() const;
};

// The shared entrance of the lumen menus: scale 0.8 to 1 and opacity 0 to 1
// together over 200 ms (ease out). Forward grows from `origin`; backwards
// shrinks towards the box's centre. Does nothing while animations are off.
class MenuEntrance : public QObject {
    Q_OBJECT

public:
    static constexpr int kDurationMs = 200;

    explicit MenuEntrance(QObject* parent = nullptr);

    void playForward(QWidget* box, QPointF origin);
    void playReverse(QWidget* box);
    bool isRunning() const;
    qreal progress() const { return progress_; }

private:
    void play(QWidget* box, qreal to, std::optional<QPointF> origin);

    QVariantAnimation* animation_;
    QPointer<QWidget> box_;
    qreal progress_ = 1;
};

// Binds a plinth popup to the lumen look: the 200 ms exit, and the entrance
// played on the box it opens.
void dressPopup(plinth::PopupMenu* popup, MenuEntrance* entrance, std::function<QPointF(QWidget* box)> origin);

struct LumenContextMenuOptions {
    bool enabled = true;
    int width = 160;
    WidgetSize size = WidgetSize::small;
};

// Opens a menu of `items` at a point of the window, as a context menu of
// `anchor` (it closes when the anchor goes): for controls that handle their
// own secondary taps and long presses.
void openContextMenu(QWidget* anchor, QPointF windowPos, LumenMenuItems items, LumenContextMenuOptions options = {});

// Makes tree rows (folder.hpp) open their menus with openContextMenu. Runs at
// start-up; call it again after replacing the rows' opener (tests do).
void installTreeRowContextMenus();

// Shows `child`; a secondary click or a long press on it opens the menu at
// the pointer, kept inside the window 16 from every edge (a list taller than
// the window less 32 scrolls). A long press reaches the menu also through a
// child that takes presses itself (a card's button): the child's release is
// then no tap.
class LumenContextMenu : public plinth::NoFocusButton {
    Q_OBJECT

public:
    LumenContextMenu(LumenMenuItems items, QWidget* child, LumenContextMenuOptions options = {},
                     QWidget* parent = nullptr);

    const LumenMenuItems& items() const { return items_; }
    // Used from the next opening on.
    void setItems(LumenMenuItems items) { items_ = std::move(items); }
    QWidget* child() const { return child_; }

    // Opens the menu at a point of the window, as a secondary click there would.
    void openAt(QPointF windowPos);
    bool isOpen() const { return popup_->isOpen(); }
    plinth::PopupMenu* popup() const { return popup_; }
    // The open menu's box, else null.
    LumenMenuBox* menu() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watch(QWidget* widget);
    void cancelLongPress();

    LumenMenuItems items_;
    QPointer<QWidget> child_;
    LumenContextMenuOptions options_;
    plinth::PopupMenu* popup_;
    MenuEntrance* entrance_;
    // The long press of a press inside the child.
    std::unique_ptr<platform::TimerHandle> longPress_;
    QPointF pressWindow_;
    QPointF pressGlobal_;
    quint64 pressStamp_ = 0;
    bool longPressFired_ = false;
    bool redirecting_ = false;
};

}  // namespace lumen

// Menu entries, the menu box, and popup and context menus opened, light and dark.

#include "gallery.hpp"
#include "overlay_stage.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/context_menu.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"

#include <QLabel>
#include <QTest>

namespace {

using namespace lumen;
using gallery::State;
using Item = LumenContextMenuItem;

// Pictures menus in two ways: single entries and a bare menu box placed directly on the page, and
// whole menus opened over a small stage. For the opened ones overlayStage first runs the build
// callback, which creates and places the menu, then shows the stage, runs the open callback and
// returns a still picture. rowEntries supplies the same sample list to the box and to the menus
// that show entries, so their pictures can be compared.
LumenMenuItems rowEntries() {
    return {Item::single(QStringLiteral("Rename"), [] {}, {.icon = icons::text}),
            Item::single(QStringLiteral("Duplicate"), [] {},
                         {.icon = icons::copy, .shortcuts = QList<ShortcutLetter>{ShortcutLetter::cmd, ShortcutLetter::d}}),
            Item::divider(),
            Item::single(QStringLiteral("Move to folder"), [] {}, {.enabled = false}),
            Item::single(QStringLiteral("Delete"), [] {}, {.icon = icons::close})};
}

// Makes one entry with a do-nothing callback, since the gallery only looks at it. The width is
// fixed so that entries with short and long titles fill equal cells.
QWidget* entry(const Item& item) {
    auto* e = new LumenMenuEntry(item, [] {});
    e->setFixedWidth(150);
    return e;
}

FW_GALLERY_PAGE("menus", [](gallery::GalleryPage& page) {
    page.section("Entries (150 wide)");
    // The factories ignore their state argument because the gallery applies these five states
    // itself, from outside. loading and error are left out: a factory would have to set them up.
    page.addStates("title", [](State) { return entry(Item::single(QStringLiteral("Rename"), [] {})); },
                   gallery::kInputStates);
    page.addStates("icon, shortcuts", [](State) {
        return entry(Item::single(QStringLiteral("Copy"), [] {},
                                  {.icon = icons::copy,
                                   .shortcuts = QList<ShortcutLetter>{ShortcutLetter::cmd, ShortcutLetter::c}}));
    }, gallery::kInputStates);
    // Here the item itself is disabled, in every column. That differs from the disabled column of
    // the other rows, where the gallery disables an entry whose item is enabled.
    page.addStates("disabled entry", [](State) {
        return entry(Item::single(QStringLiteral("Paste"), [] {}, {.enabled = false, .icon = icons::add}));
    }, gallery::kInputStates);
    page.addStates("long title", [](State) {
        return entry(Item::single(QStringLiteral("A title far too long for the menu"), [] {}));
    }, gallery::kInputStates);

    page.section("Menu box (160 wide)");
    page.add("entries", new LumenMenuBox(rowEntries(), [] {}, 160));

    page.section("Opened");
    // The pointer lives outside the callbacks because build assigns it and open reads it. Both run
    // inside the overlayStage call, so capturing it by reference works. The stage owns the menu
    // and is destroyed before that call returns, so the pointer must not be used afterwards. The
    // menus below follow the same pattern.
    LumenPopupMenu* plain = nullptr;
    page.add("icon menu, bottomRight",
             gallery::overlayStage(
                 QSize(360, 240),
                 [&plain](QWidget* stage) {
                     plain = new LumenPopupMenu(rowEntries(), icons::more, {}, stage);
                     // The stage has no layout, so each trigger is placed and sized by hand. Only
                     // what lies within the stage is grabbed, so its size has to leave room for
                     // the opened menu.
                     plain->move(260, 16);
                     plain->resize(plain->sizeHint());
                 },
                 [&plain] { plain->toggle(); }));
    LumenPopupMenu* medium = nullptr;
    page.add("medium, 200 wide",
             gallery::overlayStage(
                 QSize(360, 260),
                 [&medium](QWidget* stage) {
                     medium = new LumenPopupMenu(rowEntries(), icons::more, {.size = WidgetSize::medium, .width = 200},
                                                 stage);
                     medium->move(260, 16);
                     medium->resize(medium->sizeHint());
                 },
                 [&medium] { medium->toggle(); }));
    LumenPopupMenu* framed = nullptr;
    page.add("framed, bottomLeft",
             gallery::overlayStage(
                 QSize(360, 240),
                 [&framed](QWidget* stage) {
                     framed = new LumenPopupMenu(rowEntries(), icons::more,
                                                 {.align = plinth::MenuAlign::bottomLeft, .background = true}, stage);
                     framed->move(40, 16);
                     framed->resize(framed->sizeHint());
                 },
                 [&framed] { framed->toggle(); }));
    LumenPopupMenu* basic = nullptr;
    page.add("basic, trigger's width",
             gallery::overlayStage(
                 QSize(360, 200),
                 [&basic, text = page.text().textSmall](QWidget* stage) {
                     basic = LumenPopupMenu::basic(
                         [](LumenPopupMenu::Toggle toggle) {
                             // The toggle becomes the button's tap action, so a click would open
                             // the menu; for the picture the open callback calls toggle()
                             // directly.
                             auto* b = new LumenButton(QStringLiteral("March 3, 2025"),
                                                       {.onTap = toggle, .type = ButtonType::bland});
                             b->setFixedWidth(200);
                             return b;
                         },
                         [text](LumenPopupMenu::Toggle) {
                             auto* content = gallery::GalleryPage::label(QStringLiteral("picker content"), text);
                             content->setAlignment(Qt::AlignCenter);
                             content->setFixedHeight(100);
                             return content;
                         },
                         {.offset = QPointF(0, 8)});
                     // basic() is given no parent, unlike the constructor calls above. Parenting
                     // it here, before the stage is shown, makes it part of the picture and lets
                     // the stage delete it.
                     basic->setParent(stage);
                     basic->move(80, 16);
                     basic->resize(basic->sizeHint());
                 },
                 [&basic] { basic->toggle(); }));
    LumenContextMenu* context = nullptr;
    page.add("context menu at (200, 150)",
             gallery::overlayStage(
                 QSize(360, 240),
                 [&context, text = page.text().textSmall](QWidget* stage) {
                     context = new LumenContextMenu(
                         rowEntries(), gallery::GalleryPage::label(QStringLiteral("right-click here"), text), {}, stage);
                     // Covering the whole stage makes the menu's own coordinates equal the
                     // stage's, so (200, 150) lies inside the 360 x 240 picture in either.
                     context->setGeometry(stage->rect());
                 },
                 [&context] { context->openAt(QPointF(200, 150)); }));
});

}  // namespace

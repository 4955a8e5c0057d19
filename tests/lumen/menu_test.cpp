/*
 * Opens context menus and popup menus in a window and checks where they appear, what they look
 * like and when they close. Input goes through the window fixture's helpers at window coordinates,
 * and results are read from the menu widget, from grabbed pixels and from counters in the
 * callbacks. The long press and the closing delay are stepped by advancing the fixture's clock,
 * while the opening animations are waited for on the event loop. Tests that need animations switch
 * them on only after the window is shown.
 */
#include "lumen/components/context_menu.hpp"
#include "lumen/components/folder.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "plinth/button.hpp"
#include "window_fixture.hpp"

#include <QGraphicsEffect>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>

namespace {

using namespace lumen;
using namespace std::chrono_literals;
using MenuItem = LumenContextMenuItem;

// Supplies a standard list of entries and counts how often their callbacks run. The callbacks
// point back at the fixture, so the menus must not run them after it is gone.
class MenuTest : public LumenWindowTest {
protected:
    // Rename (counts), a divider, a disabled Delete (counts), Copy without a callback.
    LumenMenuItems entries() {
        // The menu's entries() skips the divider, so in the tests Rename is 0, Delete is 1 and
        // Copy is 2.
        return {MenuItem::single("Rename", [this] { ++renames; }, {.icon = icons::text}),
                MenuItem::divider(),
                MenuItem::single("Delete", [this] { ++deletes; }, {.enabled = false}),
                MenuItem::single("Copy", {}, {.shortcuts = QList<ShortcutLetter>{ShortcutLetter::cmd, ShortcutLetter::c}})};
    }
    // A context menu over a label filling the window.
    LumenContextMenu* contextMenu(LumenMenuItems items) {
        auto* label = new QLabel("row");
        auto* menu = new LumenContextMenu(std::move(items), label, {}, window.get());
        // There is no layout here, so the control is sized by hand to cover the window. A click at
        // any point of the window then lands on it.
        menu->setGeometry(window->rect());
        return menu;
    }
    QRect menuBox(QWidget* box) const { return boxOf(box); }

    int renames = 0;
    int deletes = 0;
};

TEST(MenuItems, DividersAreAllEqualAndEntriesCompareTheirFieldsAndCallback) {
    const std::function<void()> fn = [] {};
    const MenuItem a = MenuItem::single("Rename", fn);
    EXPECT_EQ(MenuItem::divider(), MenuItem::divider());
    EXPECT_EQ(a, a);
    const MenuItem copy = a;
    EXPECT_EQ(copy, a) << "copies share the callback";
    // A std::function cannot be compared with another, so equality rests on sharing the callback
    // that single() made. Passing the same fn twice still gives two different entries.
    EXPECT_NE(a, MenuItem::single("Rename", fn)) << "a callback made separately is another one";
    EXPECT_NE(MenuItem::single("Rename", {}), MenuItem::single("Delete", {}));
    // With no callback on either side, the remaining fields decide.
    EXPECT_EQ(MenuItem::single("Rename", {}), MenuItem::single("Rename", {}));
    EXPECT_NE(MenuItem::single("Rename", {}), MenuItem::single("Rename", {}, {.enabled = false}));
    EXPECT_NE(MenuItem::single("Rename", {}), MenuItem::divider());
    EXPECT_FALSE(MenuItem::divider().enabled());
    EXPECT_TRUE(MenuItem::divider().title().isEmpty());
}

TEST_F(MenuTest, SecondaryClickOpensAtThePointerAndAnEntryRunsAndCloses) {
    auto* menu = contextMenu(entries());
    showWindow();
    click(QPoint(100, 60), Qt::RightButton);
    ASSERT_TRUE(menu->isOpen());
    LumenMenuBox* box = menu->menu();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(menuBox(box).topLeft(), QPoint(100, 60)) << "top-left corner at the pointer";
    EXPECT_EQ(box->width(), 160);
    const auto items = box->entries();
    ASSERT_EQ(items.size(), 3u);
    // The small padding around a 16 icon or a line of textSmall; 4 of space either side.
    const int line = int(std::ceil(QFontMetricsF(Lumen::text(box).textSmall.font).height()));
    // The taller of icon and text line, plus 8 above and 8 below. With a line of up to 16 this
    // gives 32.
    EXPECT_EQ(items[0]->height(), std::max(16, line) + 16);
    // 160 less a border of 1 and a space of 4 on each side: 150.
    EXPECT_EQ(items[0]->width(), 160 - 2 - 8);
    EXPECT_EQ(boxOf(items[0]).top(), boxOf(box).top() + 1 + 4) << "4 above the list, inside the border";

    const LumenColors& c = Lumen::lightTheme();
    move(centreOf(items[0]));
    // x = 3 lies left of the icon and text, so the pixel shows only the row's background.
    EXPECT_EQ(pixel(items[0], {3, items[0]->height() / 2}), c.widget.hover);
    // Copy has no callback but is enabled, so its text keeps the normal colour.
    EXPECT_EQ(items[2]->inkColor(), c.text.primary);
    EXPECT_EQ(pixel(items[2], {3, items[2]->height() / 2}), c.surface);

    click(items[0]);
    EXPECT_EQ(renames, 1);
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuTest, ADisabledEntryIsTertiaryAndNeitherRunsNorCloses) {
    auto* menu = contextMenu(entries());
    showWindow();
    click(QPoint(40, 40), Qt::RightButton);
    ASSERT_TRUE(menu->isOpen());
    LumenMenuEntry* del = menu->menu()->entries()[1];
    EXPECT_EQ(del->inkColor(), Lumen::lightTheme().text.tertiary);
    // The inset leaves out the edges of the entry, so the strongest pixel found belongs to its
    // text.
    EXPECT_TRUE(near(inkIn(boxOf(del).adjusted(8, 4, -8, -4), Lumen::lightTheme().surface),
                     Lumen::lightTheme().text.tertiary));
    // The click is swallowed: the entry neither runs its callback nor lets the click count as one
    // outside the menu.
    click(del);
    EXPECT_EQ(deletes, 0);
    EXPECT_TRUE(menu->isOpen());
    // An entry without a callback only closes.
    click(menu->menu()->entries()[2]);
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuTest, NearTheEdgesTheMenuStays16Inside) {
    auto* menu = contextMenu(entries());
    showWindow();
    // Too close to both edges for a menu 160 wide to open down and to the right of the pointer.
    const QPoint at(window->width() - 20, window->height() - 10);
    click(at, Qt::RightButton);
    ASSERT_TRUE(menu->isOpen());
    const QRect box = menuBox(menu->menu());
    // QRect::bottom() is the last row inside the rectangle, hence the + 1 to get the edge.
    EXPECT_EQ(box.bottom() + 1, window->height() - 16) << "pushed up";
    EXPECT_EQ(box.right() + 1, window->width() - 16) << "kept inside on the right too";
}

TEST_F(MenuTest, ALongListIsCutToTheWindowLess32AndScrolls) {
    LumenMenuItems many;
    // At 32 px or more per entry, 40 of them need at least 1280 px.
    for (int i = 0; i < 40; ++i) many.push_back(MenuItem::single(QString("Entry %1").arg(i), [] {}));
    auto* menu = contextMenu(many);
    showWindow();
    click(QPoint(30, 30), Qt::RightButton);
    ASSERT_TRUE(menu->isOpen());
    LumenMenuBox* box = menu->menu();
    // 16 is kept free above and below.
    EXPECT_EQ(box->height(), window->height() - 32);
    // A maximum above 0 means the content is taller than the visible part.
    EXPECT_GT(box->scrollArea()->verticalScrollBar()->maximum(), 0);
}

TEST_F(MenuTest, PlainFormOpensUnderItsIconButtonAlignedRight) {
    auto* menu = new LumenPopupMenu(entries(), icons::more, {}, window.get());
    menu->move(300, 40);
    // Without a layout the control does not size itself, and its trigger needs a real area to be
    // clicked.
    menu->resize(menu->sizeHint());
    showWindow();
    ASSERT_NE(menu->trigger(), nullptr);
    click(menu->trigger());
    ASSERT_TRUE(menu->isOpen());
    const QRect box = boxOf(menu->menu());
    const QRect trigger = boxOf(menu->trigger());
    EXPECT_EQ(box.width(), 160);
    // Right edges meet, so the 160 px menu extends to the left of its button.
    EXPECT_EQ(box.right(), trigger.right()) << "bottomRight: right edges meet";
    EXPECT_EQ(box.top(), trigger.bottom() + 1);
    const LumenColors& c = Lumen::lightTheme();
    EXPECT_EQ(grab().pixelColor(box.left() + 2, box.top() + 2), c.surface);

    click(QPoint(10, 300));  // outside
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuTest, BasicTakesTheTriggersWidthAndTellsOfOpeningAndClosing) {
    std::vector<std::string> events;
    // Takes two builders, one for the trigger and one for the content. Each receives the toggle,
    // and here the trigger's button uses it as its tap callback.
    auto* menu = LumenPopupMenu::basic(
        [](LumenPopupMenu::Toggle toggle) {
            auto* b = new LumenButton("Date", {.onTap = toggle, .expand = true});
            b->setFixedWidth(240);
            return b;
        },
        [&events](LumenPopupMenu::Toggle) {
            events.push_back("built");
            auto* content = new QWidget;
            content->setFixedHeight(120);
            return content;
        },
        {.onClose = [&events] { events.push_back("closed"); }, .onOpen = [&events] { events.push_back("open"); }});
    menu->setParent(window.get());
    menu->move(100, 40);
    menu->resize(menu->sizeHint());
    showWindow();
    click(menu->trigger());
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menu->menu()->width(), 240);
    // onOpen is told before the content is built, so it can prepare what the content builder
    // reads.
    EXPECT_EQ(events, (std::vector<std::string>{"open", "built"}));

    setAnimationsEnabled(true);  // the close waits for the exit
    click(QPoint(10, 300));
    EXPECT_TRUE(menu->isOpen());
    // The exit takes 200 ms. At 199 the menu still counts as open and onClose has not run; the
    // last millisecond does both.
    clock.advance(199ms);
    EXPECT_EQ(events.back(), "built");
    clock.advance(1ms);
    EXPECT_FALSE(menu->isOpen());
    EXPECT_EQ(events.back(), "closed");

    // With animations on it opens at its content's width and widens to the trigger's.
    click(menu->trigger());
    ASSERT_TRUE(menu->isOpen());
    // Read right after the click, before the widening has got to the trigger's 240.
    EXPECT_LT(menu->menu()->width(), 240);
    // menu() is tested first, so the condition is also valid at a moment without a menu.
    EXPECT_TRUE(waitFor([&] { return menu->menu() && menu->menu()->width() == 240; }));
}

TEST_F(MenuTest, PlainFormSizeSetsItsEntriesAndCorners) {
    const WidgetSize sizes[] = {WidgetSize::small, WidgetSize::medium, WidgetSize::large};
    for (WidgetSize size : sizes) {
        SCOPED_TRACE(toString(size).toStdString());
        // Replacing the window deletes the previous one together with its menu, so each size
        // starts clean.
        window = std::make_unique<QWidget>();
        window->resize(480, 360);
        auto* menu = new LumenPopupMenu(entries(), icons::more, {.size = size}, window.get());
        menu->move(300, 40);
        menu->resize(menu->sizeHint());
        showWindow();
        click(menu->trigger());
        ASSERT_TRUE(menu->isOpen());
        // The popup can hold arbitrary content, as basic() shows, so its menu has to be cast to
        // reach the entries.
        auto* box = qobject_cast<LumenMenuBox*>(menu->menu());
        ASSERT_NE(box, nullptr);
        const QMarginsF pad = padding(size);
        const int line = int(std::ceil(QFontMetricsF(textStyle(size, box).font).height()));
        // The same rule as for the context menu, but icon, text and padding now come from the
        // size.
        EXPECT_EQ(box->entries()[0]->height(), int(std::max(iconSize(size), line) + pad.top() + pad.bottom()));
        // Corners 4 keep (2, 2) inside the fill; corners 8 leave (1, 1) outside it.
        const QRect at = boxOf(box);
        const QColor surface = Lumen::lightTheme().surface;
        if (size == WidgetSize::large) {
            EXPECT_NE(grab().pixelColor(at.left() + 1, at.top() + 1), surface);
        } else {
            EXPECT_EQ(grab().pixelColor(at.left() + 2, at.top() + 2), surface);
        }
    }
}

TEST_F(MenuTest, ChildFormBuildsItsTriggerFromHoverAndADisabledOneNeverOpens) {
    std::vector<bool> hovers;
    auto make = [&](bool enabled) {
        return LumenPopupMenu::child(
            entries(), plinth::MenuAlign::bottomLeft,
            [](bool hovered) { return new QLabel(hovered ? "hovered" : "resting"); },
            {.enabled = enabled, .onHoverChange = [&hovers](bool h) { hovers.push_back(h); }});
    };
    auto* on = make(true);
    auto* off = make(false);
    // Widgets given their parent before the window is shown appear together with it.
    on->setParent(window.get());
    off->setParent(window.get());
    on->setGeometry(20, 20, 100, 30);
    off->setGeometry(20, 100, 100, 30);
    showWindow();
    move(centreOf(on));
    // Exactly one report: entering the control tells true once.
    EXPECT_EQ(hovers, std::vector<bool>{true});
    // The trigger was built again with hovered set, which replaced the "resting" label.
    EXPECT_EQ(on->trigger()->findChild<QLabel*>()->text(), "hovered");
    click(on->trigger());
    EXPECT_TRUE(on->isOpen());
    EXPECT_EQ(on->menu()->width(), 160);
    click(QPoint(400, 300));
    EXPECT_FALSE(on->isOpen());

    click(off->trigger());
    EXPECT_FALSE(off->isOpen());
    EXPECT_NE(off->trigger()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(MenuTest, TheEntranceGrowsFromTheMenuPointAndShrinksToTheCentre) {
    auto* menu = new LumenPopupMenu(entries(), icons::more, {}, window.get());
    menu->move(300, 40);
    menu->resize(menu->sizeHint());
    showWindow();
    // Switched on after the window is shown, so only the menu is animated.
    setAnimationsEnabled(true);
    click(menu->trigger());
    ASSERT_TRUE(menu->isOpen());
    QWidget* box = menu->menu();
    ASSERT_NE(box->graphicsEffect(), nullptr);
    // The origin is in the menu's own coordinates. (width, 0) is its top-right corner, the one
    // that meets the trigger.
    EXPECT_EQ(box->graphicsEffect()->property("origin").toPointF(), QPointF(box->width(), 0)) << "top-right";
    ASSERT_TRUE(waitFor([&] { return !menu->entrance()->isRunning(); }));
    EXPECT_EQ(box->graphicsEffect(), nullptr) << "drawn directly once in";

    click(QPoint(10, 300));
    // Closing installs an effect again, this time with the middle of the menu as its origin. The
    // box stays alive until the exit ends, so the pointer is still good here.
    ASSERT_NE(box->graphicsEffect(), nullptr);
    EXPECT_EQ(box->graphicsEffect()->property("origin").toPointF(), QRectF(box->rect()).center());
    clock.advance(200ms);
    EXPECT_FALSE(menu->isOpen());
}

TEST_F(MenuTest, TreeRowsOpenTheirEntriesInALumenContextMenu) {
    installTreeRowContextMenus();
    int duplicates = 0;
    auto* file = new LumenFile<QString>({.data = LumenIconFileData<QString>{icons::page, "Home", "home"},
                                         .onRename = [](const QString&, Done done) { done(); },
                                         .items = {LumenContextMenuItem::single("Duplicate", [&] { ++duplicates; })},
                                         .editable = true},
                                        window.get());
    // Puts the row at the window's origin, so (60, 16) is a point halfway down it.
    file->setGeometry(0, 0, 240, 32);
    showWindow();
    click(QPoint(60, 16), Qt::RightButton);
    auto* box = window->findChild<LumenMenuBox*>();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(boxOf(box).topLeft(), QPoint(60, 16));
    const auto entries = box->entries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0]->item().title(), "Rename");
    EXPECT_EQ(entries[1]->item().title(), "Duplicate");
    EXPECT_EQ(box->findChildren<LumenMenuDivider*>().size(), 1);
    click(entries[1]);
    EXPECT_EQ(duplicates, 1);
    // The box is not gone as soon as the click returns; its removal needs the event loop.
    EXPECT_TRUE(waitFor([&] { return window->findChild<LumenMenuBox*>() == nullptr; }));
}

TEST_F(MenuTest, ALongPressOpensAtThePressAndTheMenuFollowsTheTheme) {
    auto* menu = contextMenu(entries());
    showWindow();
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(50, 70));
    // Just short of the 500 ms that make a long press; the next millisecond completes it.
    clock.advance(499ms);
    EXPECT_FALSE(menu->isOpen());
    clock.advance(1ms);
    ASSERT_TRUE(menu->isOpen());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(50, 70));
    EXPECT_TRUE(menu->isOpen()) << "the release of a long press is no tap";
    LumenMenuBox* box = menu->menu();
    EXPECT_EQ(menuBox(box).topLeft(), QPoint(50, 70));
    // y = 2 is below the 1 px border and above the first entry, which starts at 5, so neither
    // border nor hover fill is sampled.
    EXPECT_EQ(pixel(box, {box->width() / 2, 2}), Lumen::lightTheme().surface);
    Theme::instance().setMode(ThemeMode::dark);
    // The same box is read again without reopening it, so an open menu has to repaint itself when
    // the theme changes.
    EXPECT_EQ(pixel(box, {box->width() / 2, 2}), Lumen::darkTheme().surface);
    EXPECT_EQ(box->entries()[0]->inkColor(), Lumen::darkTheme().text.primary);
}

TEST_F(MenuTest, ALongPressReachesTheMenuThroughAChildThatTakesPresses) {
    // A card-like child: a button of its own, inside a plain box.
    auto* content = new QWidget;
    auto* button = new plinth::Button(content);
    // Covers the points pressed below, so the button receives those presses first and the menu has
    // to notice them as well.
    button->setGeometry(0, 0, 300, 200);
    int taps = 0;
    button->setOnTap([&taps] { ++taps; });
    auto* menu = new LumenContextMenu(entries(), content, {}, window.get());
    menu->setGeometry(window->rect());
    showWindow();

    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(60, 80));
    clock.advance(499ms);
    EXPECT_FALSE(menu->isOpen());
    clock.advance(1ms);
    ASSERT_TRUE(menu->isOpen());
    EXPECT_EQ(menuBox(menu->menu()).topLeft(), QPoint(60, 80));
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(60, 80));
    // Once the menu has opened, the button must drop the press it had already accepted.
    EXPECT_EQ(taps, 0) << "the long press's release is no tap of the child";
    EXPECT_TRUE(menu->isOpen());
    click(QPoint(400, 300));  // outside the menu: closes it
    ASSERT_FALSE(menu->isOpen());

    // A short click stays the child's; a press that moves off is neither.
    click(QPoint(60, 80));
    EXPECT_EQ(taps, 1);
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(60, 80));
    // 40 px is enough to give up the long press, but (60, 120) is still inside the 300 x 200
    // button. The release there is therefore the button's second tap.
    QTest::mouseMove(handle(), QPoint(60, 120));
    clock.advance(600ms);
    EXPECT_FALSE(menu->isOpen());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(60, 120));
    EXPECT_EQ(taps, 2);
    EXPECT_FALSE(menu->isOpen());

    // A child's widget added later is watched too.
    auto* later = new plinth::Button(content);
    // Lies below the first button, which ends at y = 200, so the press at 240 can only reach this
    // one.
    later->setGeometry(0, 220, 300, 60);
    later->setOnTap([] {});
    // Qt leaves a child hidden when it is added to a parent that is already visible.
    later->show();
    QTest::mousePress(handle(), Qt::LeftButton, {}, QPoint(60, 240));
    clock.advance(500ms);
    EXPECT_TRUE(menu->isOpen());
    QTest::mouseRelease(handle(), Qt::LeftButton, {}, QPoint(60, 240));
}

TEST_F(MenuTest, AnEntryThatDeletesItsOwnMenusControlClosesCleanly) {
    // Becomes null when the control is deleted, which is how the test sees that the entry did its
    // work.
    QPointer<LumenContextMenu> menu;
    // The lambda refers to the variable, not to its value, so it finds the control assigned after
    // the list was made. It deletes that control while the control's own menu is still handling
    // the click.
    menu = contextMenu({MenuItem::single("Delete row", [&] { delete menu.data(); })});
    showWindow();
    click(QPoint(40, 40), Qt::RightButton);
    ASSERT_TRUE(menu && menu->isOpen());
    click(menu->menu()->entries()[0]);
    EXPECT_TRUE(menu.isNull());
    // The box outlives the control for a moment and is removed from the event loop.
    EXPECT_TRUE(waitFor([&] { return window->findChild<LumenMenuBox*>() == nullptr; }));
    click(QPoint(40, 40));  // nothing left in the way
}

}  // namespace

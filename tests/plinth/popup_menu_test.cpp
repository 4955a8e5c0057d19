#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>

#include "fixture.hpp"
#include "plinth/animations.hpp"
#include "plinth/button.hpp"
#include "plinth/menu_align.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

namespace plinth {
namespace {

using namespace std::chrono_literals;

TEST(MenuAlign, OffsetsGroupsAndNames) {
    EXPECT_EQ(getMenuOffset(MenuAlign::bottomCenter, 8), QPointF(0, 8));
    EXPECT_EQ(getMenuOffset(MenuAlign::topLeftCorner, 8), QPointF(-8, -8));
    EXPECT_EQ(getMenuOffset(MenuAlign::rightBottom, 8), QPointF(8, 0));
    EXPECT_EQ(toString(MenuAlign::leftCenter), "MenuAlign.leftCenter");
    int top = 0, bottom = 0, left = 0, right = 0;
    for (auto a : kAllMenuAligns) {
        top += isTopGroup(a);
        bottom += isBottomGroup(a);
        left += isLeftGroup(a);
        right += isRightGroup(a);
    }
    EXPECT_EQ(std::vector<int>({top, bottom, left, right}), std::vector<int>({5, 5, 5, 5}));
}

TEST(MenuAlign, PlacementAttachesTheMenuPointToTheTriggerPoint) {
    const QRectF trigger(150, 100, 100, 40);
    const QSizeF menu(60, 30);
    const QSizeF area(400, 300);
    struct Case {
        MenuAlign align;
        QPointF topLeft;
    };
    const std::vector<Case> cases = {
        {MenuAlign::topLeftCorner, {90, 70}},     {MenuAlign::topRightCorner, {250, 70}},
        {MenuAlign::bottomLeftCorner, {90, 140}}, {MenuAlign::bottomRightCorner, {250, 140}},
        {MenuAlign::topLeft, {150, 70}},          {MenuAlign::topCenter, {170, 70}},
        {MenuAlign::topRight, {190, 70}},         {MenuAlign::bottomLeft, {150, 140}},
        {MenuAlign::bottomCenter, {170, 140}},    {MenuAlign::bottomRight, {190, 140}},
        {MenuAlign::leftTop, {90, 100}},          {MenuAlign::leftCenter, {90, 105}},
        {MenuAlign::leftBottom, {90, 110}},       {MenuAlign::rightTop, {250, 100}},
        {MenuAlign::rightCenter, {250, 105}},     {MenuAlign::rightBottom, {250, 110}},
    };
    for (const auto& c : cases) {
        // With room to spare the offset is added once and nothing moves.
        const QPointF gap = getMenuOffset(c.align, 8);
        EXPECT_EQ(placeMenu(trigger, menu, c.align, gap, area, 16), QRectF(c.topLeft + gap, menu))
            << toString(c.align).toStdString();
    }
}

TEST(MenuAlign, EveryAlignmentStaysInsideTheWindowWithItsMargin) {
    const QSizeF area(400, 300);
    const QSizeF menu(120, 80);
    const double margin = 16;
    const QRectF inside(margin, margin, area.width() - 2 * margin, area.height() - 2 * margin);
    // Triggers at the corners and edges of the window.
    const std::vector<QRectF> triggers = {
        {0, 0, 40, 20},   {360, 0, 40, 20},   {0, 280, 40, 20},  {360, 280, 40, 20},
        {180, 0, 40, 20}, {180, 280, 40, 20}, {0, 140, 40, 20},  {360, 140, 40, 20},
        {-30, -10, 40, 20},  // partly outside the window
    };
    for (auto align : kAllMenuAligns) {
        for (const auto& t : triggers) {
            for (QPointF offset : {QPointF(0, 0), getMenuOffset(align, 8), QPointF(-50, 50)}) {
                const QRectF at = placeMenu(t, menu, align, offset, area, margin);
                EXPECT_TRUE(inside.contains(at)) << toString(align).toStdString() << " trigger " << t.x() << ","
                                                 << t.y() << " offset " << offset.x() << "," << offset.y();
                EXPECT_EQ(at.size(), menu);
            }
        }
    }
}

TEST(MenuAlign, EdgeCases) {
    const QSizeF area(400, 300);
    // Trigger's lower edge 40 px above the window's, a 200 px high menu below it.
    EXPECT_EQ(placeMenu({100, 230, 80, 30}, {120, 200}, MenuAlign::bottomCenter, {}, area, 16).bottom(), 284);
    // Trigger's left edge at x = 50, a 160 px wide menu to its left.
    EXPECT_EQ(placeMenu({50, 100, 80, 30}, {160, 100}, MenuAlign::leftTop, {}, area, 16).left(), 16);
    // A top-aligned menu above a trigger near the top moves down into the window.
    EXPECT_EQ(placeMenu({100, 20, 80, 30}, {120, 100}, MenuAlign::topCenter, {0, -8}, area, 16).top(), 16);
    // A context menu 20 px from the right edge moves left into the window.
    EXPECT_EQ(placeMenu({380, 100, 0, 0}, {160, 100}, MenuAlign::bottomRightCorner, {}, area, 16).right(), 384);
    // A menu larger than the window is cut to the room between the margins.
    EXPECT_EQ(placeMenu({100, 100, 10, 10}, {500, 400}, MenuAlign::bottomLeft, {}, area, 16),
              QRectF(16, 16, 368, 268));
    // cutOffOffset returns the offset that keeps the menu inside.
    EXPECT_EQ(cutOffOffset({0, 0}, {100, 230, 80, 30}, area, {120, 200}, MenuAlign::bottomCenter, 16),
              QPointF(0, -176));
}

TEST(MenuAlign, KeepingTheTriggerClearFlipsThenGoesBesideThenCuts) {
    const QSizeF area(400, 300);
    const QSizeF menu(120, 100);
    const QPointF below(0, 8);
    struct Case {
        const char* what;
        QRectF trigger;
        MenuAlign align;
        QPointF offset;
        MenuAlign placed;
        QRectF rect;
    };
    const Case cases[] = {
        {"room below: as placeMenu", {100, 20, 80, 30}, MenuAlign::bottomCenter, below, MenuAlign::bottomCenter,
         {80, 58, 120, 100}},
        {"near the bottom: above, the gap mirrored", {100, 230, 80, 30}, MenuAlign::bottomCenter, below,
         MenuAlign::topCenter, {80, 122, 120, 100}},
        {"near the top: below", {100, 10, 80, 30}, MenuAlign::topLeft, {0, -8}, MenuAlign::bottomLeft,
         {100, 48, 120, 100}},
        {"no room above or below: beside, on the right", {20, 110, 80, 80}, MenuAlign::bottomLeft, below,
         MenuAlign::rightTop, {108, 110, 120, 100}},
        {"no room on the right either: on the left", {250, 110, 80, 80}, MenuAlign::bottomLeft, below,
         MenuAlign::leftTop, {122, 110, 120, 100}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const ClearPlacement at = placeMenuClear(k.trigger, menu, k.align, k.offset, area, 16);
        EXPECT_EQ(at.align, k.placed);
        EXPECT_EQ(at.rect, k.rect);
        EXPECT_FALSE(at.rect.intersects(k.trigger));
    }
    // Room nowhere for the whole menu: the roomier side, cut to its room.
    const ClearPlacement cut = placeMenuClear({0, 80, 400, 60}, {120, 200}, MenuAlign::bottomCenter, below, area, 16);
    EXPECT_EQ(cut.align, MenuAlign::bottomCenter);
    EXPECT_EQ(cut.rect, QRectF(140, 148, 120, 300 - 16 - 148));
}

// A widget with a fixed size hint, standing for a menu's content.
class Content : public QWidget {
public:
    explicit Content(QSize hint) : hint_(hint) {}
    QSize sizeHint() const override { return hint_; }

private:
    QSize hint_;
};

// Counts the presses of one key that reach the widget it watches.
class KeyCounter : public QObject {
public:
    explicit KeyCounter(int key) : key_(key) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == key_) ++count;
        return false;
    }
    int count = 0;

private:
    int key_;
};

class PopupMenuTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        beneath = new NoFocusButton(window.get());
        beneath->setGeometry(window->rect());
        beneath->setOnTap([this] { ++beneathTaps; });
        trigger = new Button(beneath);
        trigger->setGeometry(150, 100, 100, 30);
        popup = new PopupMenu(trigger);
        popup->setMenuBuilder([this](PopupMenu::Toggle) {
            ++builds;
            return new Content(QSize(60, 80));
        });
        trigger->setOnTap(popup->toggleFunction());
    }
    NoFocusButton* beneath = nullptr;
    Button* trigger = nullptr;
    PopupMenu* popup = nullptr;
    int beneathTaps = 0;
    int builds = 0;
};

TEST_F(PopupMenuTest, OpensUnderItsTriggerAndClosesOnAnOutsideTapThatReachesNothing) {
    showWindow();
    click({200, 115});
    ASSERT_TRUE(popup->isOpen());
    // Trigger's width, below its centre.
    EXPECT_EQ(popup->menu()->geometry(), QRect(150, 130, 100, 80));

    click({200, 170});  // on the menu
    EXPECT_TRUE(popup->isOpen());
    click({20, 280});  // outside
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(beneathTaps, 0);
    click({20, 280});
    EXPECT_EQ(beneathTaps, 1) << "once closed, taps reach the content again";

    // Each opening builds the content anew.
    click({200, 115});
    EXPECT_EQ(builds, 2);
}

TEST_F(PopupMenuTest, DisabledMenuOnlyCloses) {
    showWindow();
    popup->setEnabled(false);
    click({200, 115});
    EXPECT_FALSE(popup->isOpen());
    popup->setEnabled(true);
    popup->toggle();
    popup->setEnabled(false);
    popup->toggle();
    EXPECT_FALSE(popup->isOpen());
}

TEST_F(PopupMenuTest, OnCloseDefersTheCloseAndTheExitRunsOnTheClock) {
    PopupMenu::Toggle close;
    popup->setOnClose([&close](PopupMenu::Toggle c) { close = std::move(c); });
    showWindow();
    popup->toggle();
    click({20, 280});
    EXPECT_TRUE(popup->isOpen()) << "the caller has not closed it yet";
    ASSERT_TRUE(close);
    close();
    EXPECT_FALSE(popup->isOpen());

    popup->setOnClose({});
    popup->setExitDuration(200ms);
    setAnimationsEnabled(true);
    popup->toggle();
    int closings = 0;
    QObject::connect(popup, &PopupMenu::closing, [&closings] { ++closings; });
    click({20, 280});
    click({20, 280});  // still on the barrier while it exits
    EXPECT_EQ(closings, 1);
    clock.advance(199ms);
    EXPECT_TRUE(popup->isOpen());
    clock.advance(1ms);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(beneathTaps, 0);
}

TEST_F(PopupMenuTest, FollowsTheWindowAndClosesWithItsTrigger) {
    popup->setAlign(MenuAlign::topCenter);
    showWindow();
    popup->toggle();
    // Above the trigger, moved down into the window.
    trigger->move(150, 5);
    EXPECT_EQ(popup->menu()->geometry(), QRect(150, 16, 100, 80));
    window->resize(200, 150);
    EXPECT_EQ(popup->menu()->geometry().right(), 200 - 16 - 1);

    QPointer<QWidget> menu = popup->menu();
    delete trigger;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(menu.isNull());
    EXPECT_TRUE(OverlayHost::of(window.get())->entries().empty());
}

TEST_F(PopupMenuTest, WithoutAWidthItOpensAtItsOwnWidthAndWidensToTheTriggers) {
    showWindow();
    setAnimationsEnabled(true);
    click({200, 115});
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->menu()->width(), 60) << "the content's own width first";
    EXPECT_TRUE(QTest::qWaitFor([this] { return popup->menu() && popup->menu()->width() == 100; }, 2000));
    EXPECT_EQ(popup->menu()->geometry(), QRect(150, 130, 100, 80));

    // A given width, or animations off: the final width at once.
    popup->close();
    popup->setWidth(140);
    popup->toggle();
    EXPECT_EQ(popup->menu()->width(), 140);
    popup->close();
    popup->setWidth(std::nullopt);
    setAnimationsEnabled(false);
    popup->toggle();
    EXPECT_EQ(popup->menu()->width(), 100);
}

TEST_F(PopupMenuTest, ContextMenuOpensAtThePointerInsideTheWindow) {
    popup->setAlign(MenuAlign::bottomRightCorner);
    showWindow();
    popup->openAt(QPointF(380, 290));
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->menu()->geometry(), QRect(400 - 16 - 60, 300 - 16 - 80, 60, 80));
}

// Escape closes the topmost open menu, wherever the focus is in the window;
// with nothing open it reaches the focused widget as before.
TEST_F(PopupMenuTest, EscapeClosesTheTopmostMenuThenReachesTheFocusedWidget) {
    auto* field = new QLineEdit(window.get());
    field->setGeometry(10, 10, 100, 24);
    auto* inner = new Button(window.get());
    inner->setGeometry(10, 250, 60, 30);
    auto* second = new PopupMenu(inner);
    second->setMenuBuilder([](PopupMenu::Toggle) { return new Content(QSize(40, 40)); });
    KeyCounter escapes(Qt::Key_Escape);
    field->installEventFilter(&escapes);
    showWindow();
    field->setFocus();
    popup->toggle();
    second->toggle();
    ASSERT_TRUE(popup->isOpen() && second->isOpen());

    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_FALSE(second->isOpen()) << "the newest first";
    EXPECT_TRUE(popup->isOpen());
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(escapes.count, 0);
    QTest::keyClick(handle(), Qt::Key_Escape);
    EXPECT_EQ(escapes.count, 1) << "nothing open: the key is the widget's";
}

TEST_F(PopupMenuTest, APassThroughMenuClosesOnAPressElsewhereThatStillLands) {
    popup->setPassThrough(true);
    showWindow();
    click({200, 115});
    ASSERT_TRUE(popup->isOpen());
    EXPECT_EQ(popup->menu()->mapTo(window.get(), QPoint(0, 0)), QPoint(150, 130));
    click({200, 170});  // on the menu
    EXPECT_TRUE(popup->isOpen());
    click({20, 280});
    EXPECT_FALSE(popup->isOpen());
    EXPECT_EQ(beneathTaps, 1) << "the click that closed it was not swallowed";
    // A click on the trigger while open closes it and taps the trigger, which opens it again.
    click({200, 115});
    ASSERT_TRUE(popup->isOpen());
    click({200, 115});
    EXPECT_TRUE(popup->isOpen());
    EXPECT_EQ(builds, 3);
}

TEST_F(PopupMenuTest, AMenuWhoseTriggerIsHiddenClosesAndLeavesNoBarrier) {
    showWindow();
    popup->toggle();
    ASSERT_TRUE(popup->isOpen());
    trigger->hide();
    QCoreApplication::sendPostedEvents();
    EXPECT_FALSE(popup->isOpen());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    click({20, 280});
    EXPECT_EQ(beneathTaps, 1) << "the first click after reaches the content";
}

// Closing the window with a menu open runs none of the menu's close handlers
// inside the teardown: they may reach what is already gone.
TEST_F(PopupMenuTest, AWindowTornDownWithAMenuOpenRunsNoCloseHandler) {
    auto closes = std::make_shared<int>(0);
    QObject::connect(popup, &PopupMenu::closed, [closes] { ++*closes; });
    showWindow();
    popup->toggle();
    ASSERT_TRUE(popup->isOpen());
    window.reset();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(*closes, 0);
}

}  // namespace
}  // namespace plinth

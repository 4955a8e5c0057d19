/*
 * Takes a tooltip through hover, delay, hiding and long press, then checks its width arithmetic
 * and its placement. The pointer moves by real events while the delays pass on the fake clock,
 * advanced by hand, so the tests can stop one millisecond short of a deadline. showWindow() comes
 * before any pointer input, because it supplies the window handle and leaves the pointer off the
 * control.
 */
#include <QLabel>

#include "fixture.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/tooltip.hpp"

namespace plinth {
namespace {

using namespace std::chrono_literals;

class TooltipTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        control = new QWidget(window.get());
        control->setGeometry(150, 100, 100, 30);
        tooltip = new Tooltip(control);
        tooltip->setContent([] {
            auto* label = new QLabel("Hint");
            label->setTextFormat(Qt::PlainText);
            return label;
        });
    }
    // The null check comes first, so a tooltip without a view counts as not visible.
    bool visible() const { return tooltip->view() && tooltip->view()->isVisible(); }

    QWidget* control = nullptr;
    Tooltip* tooltip = nullptr;
};

TEST_F(TooltipTest, ShowsAfterTheDelayAndHidesOnLeave) {
    showWindow();
    move({200, 115});
    // 499 ms and then 1 ms more pin the delay to exactly 500 ms.
    clock.advance(499ms);
    EXPECT_FALSE(visible());
    clock.advance(1ms);
    ASSERT_TRUE(visible());
    // Below the control's centre, the gap away.
    const QRect at = tooltip->view()->geometry();
    // The control ends at 100 + 30 = 130 and the gap adds 8. The horizontal centre gets 1 px of
    // slack because QRect rounds centres to whole pixels.
    EXPECT_EQ(at.top(), 130 + 8);
    EXPECT_NEAR(at.center().x(), 200, 1);

    move({20, 280});
    EXPECT_FALSE(visible());
    clock.advance(1s);
    EXPECT_FALSE(visible()) << "leaving never shows it";
}

TEST_F(TooltipTest, LeavingBeforeTheDelayNeverShows) {
    showWindow();
    move({200, 115});
    clock.advance(300ms);
    move({20, 280});
    clock.advance(1s);
    EXPECT_FALSE(visible());
    // Leaving must cancel the timer itself, not just make it fire without effect.
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST_F(TooltipTest, ANewHoverCancelsAPendingHide) {
    setAnimationsEnabled(true);  // the hide waits for the fade
    showWindow();
    move({200, 115});
    clock.advance(500ms);
    ASSERT_TRUE(visible());
    move({20, 280});
    // isShown() turns false at once, while the view itself waits for the fade. Coming back within
    // that time must drop the pending hide, which has a full second to run below.
    EXPECT_FALSE(tooltip->isShown());
    move({200, 115});
    clock.advance(1s);
    EXPECT_TRUE(tooltip->isShown());
    EXPECT_TRUE(visible());
}

TEST_F(TooltipTest, LongPressShowsUntilTheNextTapWhichReachesNothing) {
    int beneathPresses = 0;
    struct Catcher : QWidget {
        int* presses;
        explicit Catcher(QWidget* parent, int* p) : QWidget(parent), presses(p) {}
        void mousePressEvent(QMouseEvent*) override { ++*presses; }
    };
    auto* beneath = new Catcher(window.get(), &beneathPresses);
    beneath->setGeometry(0, 200, 400, 100);
    showWindow();
    // The button stays down while the clock advances; released earlier, this would be a plain
    // click.
    press({200, 115});
    clock.advance(500ms);
    release({200, 115});
    ASSERT_TRUE(visible());
    EXPECT_EQ(tooltip->mode(), Tooltip::Mode::Long);
    move({20, 280});
    EXPECT_TRUE(visible()) << "leaving does not hide a long-press tooltip";
    // This point lies on the catcher, so its zero count shows that the closing tap was swallowed.
    click({20, 280});
    EXPECT_FALSE(visible());
    EXPECT_EQ(beneathPresses, 0);
}

TEST(TooltipWidth, IsTwiceTheNarrowerRoomLessTheMarginAndNeverNegative) {
    // Twice the room less 8 would be 392, but the expected value is 376: here the window's width
    // is the limit.
    EXPECT_EQ(Tooltip::maxWidth(400, 200, 8, 8), 400 - 2 * 8 - 8);
    EXPECT_EQ(Tooltip::maxWidth(400, 380, 8, 8), 2 * 20 - 8);
    // 2 * 3 - 8 is -2, which becomes 0.
    EXPECT_EQ(Tooltip::maxWidth(400, 3, 8, 8), 0);
    EXPECT_EQ(Tooltip::maxWidth(400, 398, 8, 8), 0);
    // Other alignments: the room on the side the tooltip grows towards.
    const QRectF c(100, 100, 40, 20);
    // The control spans x = 100 to 140 with its centre at 120. Beside it, the tooltip starts at
    // 140 + 8 = 148 or ends at 100 - 8 = 92.
    const std::pair<MenuAlign, int> cases[] = {
        {MenuAlign::bottomCenter, 2 * (120 - 8) - 8},
        {MenuAlign::topCenter, 2 * (120 - 8) - 8},
        {MenuAlign::bottomLeft, 400 - 100 - 8},   // grows right from the left edge
        {MenuAlign::bottomRight, 140 - 8},        // grows left from the right edge
        {MenuAlign::rightCenter, 400 - 148 - 8},  // beside, the gap away
        {MenuAlign::leftCenter, 92 - 8},
    };
    for (const auto& [align, width] : cases) EXPECT_EQ(Tooltip::maxWidth(align, c, 400, 8, 8), width) << toString(align).toStdString();
    EXPECT_EQ(Tooltip::maxWidth(MenuAlign::leftCenter, QRectF(4, 100, 40, 20), 400, 8, 8), 0);
}

TEST_F(TooltipTest, OpensAtItsAlignmentTheGapAway) {
    tooltip->setGap(8);
    tooltip->setAlign(MenuAlign::rightCenter);
    showWindow();
    move(centreOf(control));
    clock.advance(500ms);
    ASSERT_TRUE(visible());
    const QRect view = tooltip->view()->geometry();
    EXPECT_EQ(view.left(), 250 + 8);
    EXPECT_NEAR(view.center().y(), control->geometry().center().y(), 1);
}

}  // namespace
}  // namespace plinth

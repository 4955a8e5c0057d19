/*
 * Drives Button, NoFocusButton and HoverDetector with simulated pointer and key events and checks
 * hover, focus, taps and timed gestures. Each test places its controls in the fixture's window,
 * sets callbacks that write into a Seen, and only then calls showWindow(). The pointer helpers
 * take positions in the window, so a control's own coordinates differ by its offset. Long presses
 * and double taps follow the fixture's clock, which the tests advance by hand, so the limits can
 * be checked to the millisecond.
 */
#include <QTest>
#include <QVBoxLayout>

#include <vector>

#include "fixture.hpp"
#include "plinth/button.hpp"

namespace plinth {
namespace {

using test::WindowTest;
using namespace std::chrono_literals;

// What the callbacks saw; members so that they outlive the window.
struct Seen {
    int taps = 0;
    int belowTaps = 0;
    int doubles = 0;
    std::vector<bool> hovers;
    std::vector<std::pair<bool, bool>> painted;  // (hovered, focusShown) at each state change
    std::vector<PressDetails> secondary;
    std::vector<PressDetails> longPresses;
};

class ButtonTest : public WindowTest {
protected:
    Seen seen;
};

// Follows one button through a whole visit of the pointer: enter, tap, repeat by key, leave. A
// second button holds focus at the start, so that the moment focus moves can be observed.
TEST_F(ButtonTest, HoverTapAndFocusFollowThePointer) {
    auto* other = new Button(window.get());
    other->setGeometry(200, 10, 50, 30);
    auto* button = new Button(window.get());
    button->setGeometry(10, 10, 100, 30);
    button->setOnTap([this, other] {
        ++seen.taps;
        // Checked on the first tap only, because by the second one, made with Enter, the button
        // itself has focus.
        if (seen.taps == 1) {
            EXPECT_TRUE(other->hasFocus()) << "onTap runs before focus moves";
        }
    });
    button->setOnHoverChange([&](bool h) { seen.hovers.push_back(h); });
    // Reads the state inside the handler, so an entry is right only if the signal comes after
    // hover and focus have been updated.
    QObject::connect(button, &HoverDetector::stateChanged,
                     [this, button] { seen.painted.emplace_back(button->hovered(), button->focusShown()); });
    showWindow();
    other->setFocus(Qt::TabFocusReason);

    // Inside the button, which spans x 10 to 110 and y 10 to 40.
    move(QPoint(50, 25));
    EXPECT_TRUE(button->hovered());
    click(QPoint(50, 25));
    EXPECT_EQ(seen.taps, 1);
    EXPECT_TRUE(button->hasFocus());
    EXPECT_FALSE(button->focusShown()) << "a hovered control never shows its focus look";

    // Enter repeats the action while focused.
    QTest::keyClick(button, Qt::Key_Return);
    EXPECT_EQ(seen.taps, 2);

    // Outside both buttons, so the pointer leaves without entering another control.
    move(QPoint(300, 200));
    EXPECT_FALSE(button->hovered());
    EXPECT_FALSE(button->hasFocus()) << "focus is given up when the pointer leaves";
    // Exactly one enter and one leave: neither the click nor the key press may report hover again.
    EXPECT_EQ(seen.hovers, (std::vector<bool>{true, false}));
    ASSERT_FALSE(seen.painted.empty());
    // The last announced state must have both flags off, or the button would be left drawn with a
    // focus look it no longer has.
    EXPECT_EQ(seen.painted.back(), std::make_pair(false, false));

    // Focused by keyboard and not hovered: the focus look shows.
    button->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(button->focusShown());
}

// The buttons before and after the list carry no flag; they are where focus would land if Tab
// escaped at either end.
TEST_F(ButtonTest, TabStaysInsideAListAtItsEnds) {
    auto* layout = new QVBoxLayout(window.get());
    auto* before = new Button;
    auto* first = new Button;
    auto* middle = new Button;
    auto* last = new Button;
    auto* after = new Button;
    first->setIsFirst(true);
    last->setIsLast(true);
    for (auto* b : {before, first, middle, last, after}) layout->addWidget(b);
    showWindow();

    struct Case {
        Button* from;
        int key;
        Qt::KeyboardModifiers mods;
        Button* expected;
    };
    // Shift+Tab can arrive as Key_Tab with Shift or as Key_Backtab, so the first button is tried
    // with both. At an end the expected button is the one already focused.
    const std::vector<Case> cases = {
        {first, Qt::Key_Tab, {}, middle},
        {first, Qt::Key_Tab, Qt::ShiftModifier, first},
        {first, Qt::Key_Backtab, Qt::ShiftModifier, first},
        {middle, Qt::Key_Tab, Qt::ShiftModifier, first},
        {middle, Qt::Key_Tab, {}, last},
        {last, Qt::Key_Tab, {}, last},
        {last, Qt::Key_Tab, Qt::ShiftModifier, middle},
    };
    // Focus is set anew for each case, so no case depends on where the one before it ended.
    for (const auto& c : cases) {
        c.from->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(c.from->hasFocus());
        QTest::keyClick(c.from, Qt::Key(c.key), c.mods);
        EXPECT_TRUE(c.expected->hasFocus()) << "key " << c.key << " mods " << int(c.mods);
    }

    // Enter without onTap does nothing and keeps focus where it is.
    middle->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad's key; the main one is Key_Return, used in the test above.
    QTest::keyClick(middle, Qt::Key_Enter);
    EXPECT_TRUE(middle->hasFocus());
}

TEST_F(ButtonTest, DisabledButtonIgnoresEverythingAndLetsTapsThrough) {
    auto* below = new NoFocusButton(window.get());
    below->setGeometry(0, 0, 200, 100);
    below->setOnTap([&] { ++seen.belowTaps; });
    // A child of `below`, so a press that it does not take can reach the parent at the same point.
    auto* button = new Button(below);
    button->setGeometry(10, 10, 100, 30);
    button->setOnTap([&] { ++seen.taps; });
    button->setEnabled(false);
    showWindow();

    move(QPoint(50, 25));
    EXPECT_FALSE(button->hovered());
    // Qt sets this attribute when a widget has a cursor of its own, so a disabled button must not
    // show one.
    EXPECT_FALSE(button->testAttribute(Qt::WA_SetCursor));
    click(QPoint(50, 25));
    EXPECT_EQ(seen.taps, 0);
    EXPECT_EQ(seen.belowTaps, 1) << "the tap belongs to what lies below";
    button->setFocus();
    EXPECT_FALSE(button->hasFocus());
    // Sent to the window, as the button has no focus to receive it.
    QTest::keyClick(window.get(), Qt::Key_Return);
    EXPECT_EQ(seen.taps, 0);

    // Enabled again under the pointer: hover comes back at once.
    button->setEnabled(true);
    // The pointer has not moved since the click, so hover must be worked out on enabling and not
    // wait for the next move event.
    EXPECT_TRUE(button->hovered());
}

// Covers the flag set before the window is shown, cleared while the button has focus, and set
// again while another button has it. The last two must act at once.
TEST_F(ButtonTest, AutofocusTakesAndGivesUpFocus) {
    auto* other = new Button(window.get());
    auto* button = new Button(window.get());
    button->move(0, 40);
    button->setAutofocus(true);
    showWindow();
    EXPECT_TRUE(button->hasFocus());
    button->setAutofocus(false);
    EXPECT_FALSE(button->hasFocus());
    other->setFocus(Qt::TabFocusReason);
    button->setAutofocus(true);
    EXPECT_TRUE(button->hasFocus());
}

// Whatever the button does once onTap returns must allow for the button being gone.
TEST_F(ButtonTest, TapCallbackMayDeleteTheButton) {
    auto* button = new Button(window.get());
    button->setGeometry(10, 10, 100, 30);
    // A QPointer turns null when its object is destroyed, so it can be tested after the deletion
    // where the plain pointer cannot.
    QPointer<Button> guard(button);
    button->setOnTap([&] { delete button; });
    showWindow();
    click(QPoint(50, 25));
    EXPECT_TRUE(guard.isNull());
}

// Makes one button at (20, 20), 100 by 40, before the window is shown; a window position minus 20
// on each axis is the button's local position.
class NoFocusButtonTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        button = new NoFocusButton(window.get());
        button->setGeometry(20, 20, 100, 40);
    }
    NoFocusButton* button = nullptr;
    Seen seen;
};

TEST_F(NoFocusButtonTest, SecondaryTapAndLongPressDeliverThePressPosition) {
    button->setOnSecondaryTap([&](PressDetails d) { seen.secondary.push_back(d); });
    button->setOnLongPress([&](PressDetails d) { seen.longPresses.push_back(d); });
    button->setOnTap([&] { ++seen.taps; });
    showWindow();

    click(QPoint(30, 35), Qt::RightButton);
    ASSERT_EQ(seen.secondary.size(), 1u);
    // The press at window (30, 35) minus the button's origin (20, 20) gives (10, 15).
    EXPECT_EQ(seen.secondary[0].local, QPointF(10, 15));
    EXPECT_EQ(seen.secondary[0].window, QPointF(30, 35));
    EXPECT_EQ(seen.taps, 0);

    // Held 500 ms: a long press at the press position, and the release is no tap.
    press(QPoint(40, 30));
    // Stops one millisecond short, so this and the next step pin the limit at exactly 500 ms.
    clock.advance(499ms);
    EXPECT_TRUE(seen.longPresses.empty());
    clock.advance(1ms);
    ASSERT_EQ(seen.longPresses.size(), 1u);
    EXPECT_EQ(seen.longPresses[0].local, QPointF(20, 10));
    release(QPoint(40, 30));
    EXPECT_EQ(seen.taps, 0);

    // Released earlier: a tap and no long press.
    press(QPoint(40, 30));
    clock.advance(400ms);
    release(QPoint(40, 30));
    // Runs well past the limit, so a long press still pending after the release would show up in
    // the count.
    clock.advance(1s);
    EXPECT_EQ(seen.taps, 1);
    EXPECT_EQ(seen.longPresses.size(), 1u);

    // Moving away while held cancels the long press.
    press(QPoint(40, 30));
    // Still inside the button, which reaches to x 120, so it is the distance moved that cancels
    // and not leaving the button.
    move(QPoint(90, 30));
    clock.advance(1s);
    EXPECT_EQ(seen.longPresses.size(), 1u);
    release(QPoint(90, 30));
}

// The first click is a tap and the second, 200 ms later, counts only as a double tap. At 301 ms
// the pair is two taps, which brings the total to 1 + 2 = 3.
TEST_F(NoFocusButtonTest, SecondTapInTimeIsADoubleTap) {
    button->setOnTap([&] { ++seen.taps; });
    button->setOnDoubleTap([&] { ++seen.doubles; });
    showWindow();

    click(QPoint(40, 30));
    clock.advance(200ms);
    click(QPoint(40, 30));
    EXPECT_EQ(seen.taps, 1);
    EXPECT_EQ(seen.doubles, 1);

    clock.advance(1s);
    click(QPoint(40, 30));
    clock.advance(301ms);
    click(QPoint(40, 30));
    EXPECT_EQ(seen.taps, 3);
    EXPECT_EQ(seen.doubles, 1);
    EXPECT_FALSE(button->hasFocus());
}

// The visible button never saw the first click, so the double tap cannot be judged from its own
// history alone.
TEST_F(NoFocusButtonTest, ADoubleClickWhoseFirstClickSelectedTheRowItReplacedIsADoubleTap) {
    // The first click lands on a row that a selection replaces by this one.
    auto* before = new NoFocusButton(window.get());
    // The same geometry puts both clicks at one window position, although they land on different
    // widgets.
    before->setGeometry(button->geometry());
    button->hide();
    before->setOnTap([&] {
        before->hide();
        button->show();
    });
    button->setOnTap([&] { ++seen.taps; });
    button->setOnDoubleTap([&] { ++seen.doubles; });
    showWindow();
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, QPoint(40, 30));
    EXPECT_EQ(seen.doubles, 1);
    EXPECT_EQ(seen.taps, 0);
}

// Differs from Button, which gives up hover as well when it is disabled.
TEST_F(NoFocusButtonTest, DisabledStillReportsHoverButNoGestures) {
    button->setOnHoverChange([&](bool h) { seen.hovers.push_back(h); });
    button->setOnTap([&] { ++seen.taps; });
    button->setEnabled(false);
    showWindow();

    move(QPoint(40, 30));
    EXPECT_TRUE(button->hovered());
    click(QPoint(40, 30));
    move(QPoint(300, 200));
    EXPECT_EQ(seen.taps, 0);
    EXPECT_EQ(seen.hovers, (std::vector<bool>{true, false}));
}

TEST_F(NoFocusButtonTest, HoverDetectorLetsPressesThrough) {
    auto* detector = new HoverDetector(button);
    // Covers the left half of the button, window x 20 to 70, so the pointer at (30, 30) is over
    // both.
    detector->setGeometry(0, 0, 50, 40);
    button->setOnTap([&] { ++seen.taps; });
    showWindow();
    move(QPoint(30, 30));
    EXPECT_TRUE(detector->hovered());
    EXPECT_TRUE(button->hovered()) << "the parent stays hovered while the pointer is over a child";
    click(QPoint(30, 30));
    EXPECT_EQ(seen.taps, 1);
}

}  // namespace
}  // namespace plinth

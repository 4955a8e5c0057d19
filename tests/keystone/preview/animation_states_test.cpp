/*
 * Exercises the state that lets switches and endless indicators keep moving while their widgets
 * are rendered again and again. A rendering asks for its motion by key, and sweep() marks the end
 * of that rendering so that unused keys can be forgotten. Time comes from a fake clock, so frames
 * run only when a test advances it. The frame handler counts how often a redraw is requested,
 * which shows both that motion runs and that it stops.
 */
#include "keystone/preview/animation_states.hpp"

#include <gtest/gtest.h>

namespace {

using keystone::preview::AnimationStates;
using keystone::preview::BoxShadow;
using keystone::preview::SwitchLook;
using sprig::Millis;

// The two end looks differ in track colour and in thumb position, 1.0 for on and 0.0 for off; the
// rest is equal.
SwitchLook on() { return {QColor(0xFF18181B), QColor(Qt::white), 1.0, 4, {}}; }
SwitchLook off() { return {QColor(0xFFE4E4E7), QColor(Qt::white), 0.0, 4, {}}; }

TEST(AnimationStates, TheEaseInOutCubicCurve) {
    EXPECT_DOUBLE_EQ(AnimationStates::switchEase(0), 0);
    EXPECT_DOUBLE_EQ(AnimationStates::switchEase(1), 1);
    // Halfway along x the curve's parameter is 0.5 too: y = 3/8 (0.045 + 1) + 1/8.
    EXPECT_NEAR(AnimationStates::switchEase(0.5), 0.516875, 1e-6);
    EXPECT_LT(AnimationStates::switchEase(0.2), 0.2);           // slow start
    EXPECT_GT(AnimationStates::switchEase(0.8), 0.8);           // slow end
    double previous = 0;
    // Steps of one hundredth: the eased value may never fall, or the thumb would jerk backwards.
    for (int i = 1; i <= 100; ++i) {
        const double eased = AnimationStates::switchEase(i / 100.0);
        EXPECT_GE(eased, previous);
        previous = eased;
    }
}

TEST(AnimationStates, ASwitchMovesFromTheLookItShowedToItsNewLook) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    int frames = 0;
    states.setFrameHandler([&] { ++frames; });

    // The first rendering shows its look at once.
    auto first = states.switchMotion("sw", on(), Millis(150));
    EXPECT_EQ(first->current(), on());
    // Nothing to move from, so no motion starts and no frames are requested.
    EXPECT_FALSE(states.animating());
    clock.advance(Millis(100));
    EXPECT_EQ(frames, 0);

    // A re-render with the value turned off moves the thumb across in 150 ms.
    auto second = states.switchMotion("sw", off(), Millis(150));
    EXPECT_EQ(second, first);  // one motion shared by every rendering
    EXPECT_EQ(second->current().thumbPosition, 1.0);
    clock.advance(Millis(75));
    // Halfway in time the curve gives about 0.517, so the thumb is near 1 - 0.517 = 0.483, inside
    // the tolerance of 0.02.
    EXPECT_NEAR(second->current().thumbPosition, 0.5, 0.02);
    const QColor halfway = second->current().track;
    EXPECT_GT(halfway.red(), 0x18);
    EXPECT_LT(halfway.red(), 0xE4);
    clock.advance(Millis(75));
    EXPECT_EQ(second->current(), off());
    EXPECT_FALSE(states.animating());
    // About one frame each 16 ms while moving, and none after.
    EXPECT_GE(frames, 150 / 16 - 1);
    // Integer division makes the lower bound above 150 / 16 - 1 = 8 frames. After the end, one
    // frame that was already due is tolerated.
    const int settled = frames;
    clock.advance(Millis(500));
    EXPECT_LE(frames, settled + 1);

    // The same look again starts nothing.
    states.switchMotion("sw", off(), Millis(150));
    EXPECT_FALSE(states.animating());
}

TEST(AnimationStates, ATurnMidMoveStartsFromWhereTheThumbIs) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    auto motion = states.switchMotion("sw", on(), Millis(150));
    states.switchMotion("sw", off(), Millis(150));
    clock.advance(Millis(75));
    const double there = motion->current().thumbPosition;
    states.switchMotion("sw", on(), Millis(150));
    // No time passes between reading the position and turning back, so the new move must begin at
    // that position instead of jumping to an end.
    EXPECT_NEAR(motion->current().thumbPosition, there, 1e-9);
    // The turn gets the full 150 ms from the moment it is made.
    clock.advance(Millis(150));
    EXPECT_EQ(motion->current(), on());
}

TEST(AnimationStates, ShadowsFadeInAndOut) {
    SwitchLook plain = on();
    SwitchLook shaded = on();
    BoxShadow shadow;
    shadow.color = QColor(0, 0, 0, 200);
    shadow.blur = 8;
    shaded.shadows = {shadow};
    const SwitchLook half = keystone::preview::lerp(plain, shaded, 0.5);
    // A shadow missing on one side fades by alpha alone: 200 at 0.5 gives 100, while the blur
    // stays at 8 instead of shrinking.
    ASSERT_EQ(half.shadows.size(), 1u);
    EXPECT_EQ(half.shadows[0].color.alpha(), 100);
    EXPECT_EQ(half.shadows[0].blur, 8);
}

TEST(AnimationStates, EndlessIndicatorsRunOnAcrossRendersUntilTheyLeave) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    int frames = 0;
    states.setFrameHandler([&] { ++frames; });

    const auto spinner = states.endless("spin");
    clock.advance(Millis(400));
    // Ends the rendering that asked for the spinner. A key used since the last sweep survives, so
    // its elapsed time runs on.
    states.sweep();
    auto again = states.endless("spin");  // the next rendering
    EXPECT_EQ(again, spinner);
    EXPECT_EQ(again->elapsed(), Millis(400));
    // At about 16 ms a frame, 400 ms allows some 25 frames; 20 leaves room for rounding.
    EXPECT_GT(frames, 20);

    // A rendering without it forgets it, and the frames stop.
    states.sweep();
    // Two sweeps are needed: the first closes the rendering that used the key, the second closes
    // one that did not.
    states.sweep();
    EXPECT_FALSE(states.animating());
    const int before = frames;
    clock.advance(Millis(400));
    EXPECT_LE(frames, before + 1);
    EXPECT_EQ(states.endless("spin")->elapsed(), Millis(0));  // shown again: starts anew
}

TEST(AnimationStates, ASweptSwitchShowsItsNextLookAtOnce) {
    sprig::FakeClock clock;
    AnimationStates states(clock);
    states.switchMotion("sw", on(), Millis(150));
    states.sweep();
    states.sweep();
    // With the old motion forgotten there is no earlier look to start from, so the switch is off
    // immediately instead of sliding from on.
    EXPECT_EQ(states.switchMotion("sw", off(), Millis(150))->current(), off());
}

}  // namespace

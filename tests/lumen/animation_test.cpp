#include "lumen/animation.hpp"
#include "plinth/animations.hpp"
#include "lumen_fixture.hpp"

namespace {

using namespace lumen;

using AnimationTest = LumenTest;

TEST_F(AnimationTest, TransitionsJumpWhenAnimationsAreOffAndEaseWhenOn) {
    QWidget widget;
    widget.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&widget));
    EXPECT_FALSE(plinth::animationsEnabled());  // one switch for both
    ColorTransition fill(&widget);
    EXPECT_EQ(fill.follow(Qt::red), QColor(Qt::red));  // the first value is taken at once
    EXPECT_EQ(fill.follow(Qt::blue), QColor(Qt::blue));
    EXPECT_FALSE(fill.isRunning());

    setAnimationsEnabled(true);
    EXPECT_TRUE(plinth::animationsEnabled());
    EXPECT_EQ(fill.follow(Qt::green), QColor(Qt::blue));  // still where it was
    EXPECT_TRUE(fill.isRunning());
    EXPECT_TRUE(waitFor([&] { return fill.value() == QColor(Qt::green); }));
    EXPECT_FALSE(fill.isRunning());

    // Hidden widgets never animate.
    widget.hide();
    EXPECT_EQ(fill.follow(Qt::red), QColor(Qt::red));
}

}  // namespace

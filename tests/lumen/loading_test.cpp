/*
 * Checks the loading mark and the spinner through their geometry and painted pixels. The mark is
 * shown in a window while the theme changes, and its artboard is measured at several sizes without
 * being shown. The spinner is painted into an image at phase 0 and sampled around its ring.
 */
#include "lumen/animation.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QPainter>
#include <QTest>

namespace {

using namespace lumen;

using LoadingTest = LumenTest;

TEST_F(LoadingTest, TheMarkFlipsItsDarkInputWithTheThemeWhileShown) {
    LoadingIndicator indicator;
    indicator.resize(200, 120);
    indicator.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&indicator));
    EXPECT_FALSE(indicator.isDark());
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_TRUE(indicator.isDark());
    Theme::instance().setMode(ThemeMode::light);
    EXPECT_FALSE(indicator.isDark());

    // The mark is drawn in the primary colour of the brightness.
    const QImage image = indicator.grab().toImage();
    const QPoint tile = indicator.markRect().topLeft().toPoint() + QPoint(3, 3);
    EXPECT_EQ(image.pixelColor(tile), Lumen::lightTheme().primary.base);
}

TEST_F(LoadingTest, TheArtboardKeepsItsMarginAndIsAtMost300Square) {
    LoadingIndicator indicator;
    indicator.resize(200, 120);
    // 16 of margin on each side leaves 168 x 88, so the square is 88 and is centred at x = (200 -
    // 88) / 2 = 56.
    EXPECT_EQ(indicator.artboard(), QRectF(56, 16, 88, 88));
    indicator.resize(800, 600);
    // 568 of height would be free, but the side stops at 300: (800 - 300) / 2 = 250 and (600 -
    // 300) / 2 = 150.
    EXPECT_EQ(indicator.artboard(), QRectF(250, 150, 300, 300));
    // Twice the margin is more than 20, so no room is left.
    indicator.resize(20, 20);
    EXPECT_TRUE(indicator.artboard().isEmpty());
    EXPECT_TRUE(indicator.grab().toImage().width() > 0);  // paints nothing, does not fail
}

// Share of the ring's circumference that carries ink.
qreal inkedShare(std::optional<qreal> progress) {
    QImage image(100, 100, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        paintSpinner(painter, QRectF(0, 0, 100, 100), 4, Qt::black, progress, 0);
    }
    int inked = 0;
    constexpr int kSamples = 360;
    for (int i = 0; i < kSamples; ++i) {
        // The half step keeps samples off the exact start of the arc, where antialiasing would
        // decide.
        const qreal angle = (i + 0.5) * 2 * M_PI / kSamples;
        // The 4 px stroke runs from radius 46 to 50, so 48 is its middle.
        const QPoint p(qRound(50 + 48 * std::cos(angle)), qRound(50 + 48 * std::sin(angle)));
        inked += image.pixelColor(p).alpha() > 128;
    }
    return qreal(inked) / kSamples;
}

TEST_F(LoadingTest, TheSpinnerShowsItsProgressAsAShareOfTheRing) {
    // 0.02 allows for about 7 of the 360 samples.
    EXPECT_NEAR(inkedShare(0.4), 0.4, 0.02);
    EXPECT_NEAR(inkedShare(1.0), 1.0, 0.01);
    EXPECT_EQ(inkedShare(0.0), 0.0);
    EXPECT_GT(inkedShare(std::nullopt), 0.2);  // endless: some arc at every phase

    LumenSpinner spinner(16);
    spinner.setProgress(1.7);
    EXPECT_EQ(spinner.progress(), 1.0);
}

}  // namespace

/*
 * Checks how a change of brightness reaches widgets. A small probe widget paints the background
 * that applies to it and counts its paints, while the tests change the shared theme's mode, the
 * application palette or an override on one widget. They then compare the change signal, the paint
 * count, the resolved brightness and the grabbed pixels.
 */
#include "lumen/lumen.hpp"
#include "lumen_fixture.hpp"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {

using namespace lumen;

// Paints the page background of whatever brightness applies to it.
class Swatch : public QWidget {
public:
    using QWidget::QWidget;
    int paints = 0;

protected:
    void paintEvent(QPaintEvent*) override {
        ++paints;
        // The colours are looked up at each paint and not kept, so a repaint is enough to show a
        // new theme.
        QPainter(this).fillRect(rect(), Lumen::colors(this).background);
    }
};

// grab() renders the widget by itself, so each call also runs paintEvent and raises the count.
QColor centre(QWidget& widget) { return widget.grab().toImage().pixelColor(widget.width() / 2, widget.height() / 2); }

using ThemeTest = LumenTest;

TEST_F(ThemeTest, SwitchingTheModeRepaintsShownWidgetsInTheNewColours) {
    Swatch swatch;
    swatch.resize(40, 40);
    swatch.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&swatch));
    EXPECT_EQ(centre(swatch), Lumen::lightTheme().background);

    QSignalSpy changed(&Theme::instance(), &Theme::changed);
    // The count is read after the grab above, so that its paint is not taken for the repaint the
    // switch must cause.
    const int paintsBefore = swatch.paints;
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(waitFor([&] { return swatch.paints > paintsBefore; }));  // repainted without anyone asking
    EXPECT_EQ(centre(swatch), Lumen::darkTheme().background);

    // Choosing a mode that resolves to the same brightness announces nothing.
    Theme::instance().setMode(ThemeMode::dark);
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(ThemeTest, SystemModeFollowsTheApplicationPalette) {
    const QPalette original = QApplication::palette();
    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    dark.setColor(QPalette::WindowText, QColor(0xF0, 0xF0, 0xF0));

    Theme::instance().setMode(ThemeMode::system);
    ASSERT_EQ(Theme::instance().brightness(), Theme::brightnessOf(original));
    QSignalSpy changed(&Theme::instance(), &Theme::changed);
    QApplication::setPalette(dark);
    EXPECT_EQ(Theme::instance().brightness(), Brightness::dark);
    // The signal tells of a change in brightness, so on a desktop that was dark from the start the
    // dark palette need not cause one.
    if (Theme::brightnessOf(original) == Brightness::light) {
        EXPECT_EQ(changed.count(), 1);
    }
    // The palette belongs to the whole application and has to be put back for later tests; the way
    // back is checked as well.
    QApplication::setPalette(original);
    EXPECT_EQ(Theme::instance().brightness(), Theme::brightnessOf(original));
}

TEST_F(ThemeTest, AnOverrideHoldsForTheWidgetAndItsChildrenOnly) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    auto* pinned = new QWidget;
    auto* inner = new Swatch(pinned);
    auto* free = new Swatch;
    layout->addWidget(pinned);
    layout->addWidget(free);

    // The override is set on the parent alone, and the inner swatch must find it from there.
    Theme::setBrightnessOverride(pinned, Brightness::dark);
    EXPECT_EQ(Lumen::brightness(inner), Brightness::dark);
    EXPECT_EQ(Lumen::brightness(free), Brightness::light);
    EXPECT_EQ(Lumen::brightness(&root), Brightness::light);

    Theme::instance().setMode(ThemeMode::dark);
    Theme::setBrightnessOverride(pinned, Brightness::light);
    EXPECT_EQ(Lumen::brightness(inner), Brightness::light);
    EXPECT_EQ(Lumen::brightness(free), Brightness::dark);

    // Without its override the widget follows the application's mode again, which was set to dark
    // above.
    Theme::setBrightnessOverride(pinned, std::nullopt);
    EXPECT_EQ(Lumen::brightness(inner), Brightness::dark);
}

}  // namespace

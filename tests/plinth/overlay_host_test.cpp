/*
 * Drives an overlay host with real clicks and reads pixels back from window grabs, to check
 * stacking, blocked input and geometry. The fixture fills the window with a button, so a tap that
 * gets past an overlay shows up in contentTaps, while barrier callbacks count in barrierTaps. Each
 * test sets up its overlays before showWindow() and clicks after it, since clicks go through the
 * native handle of a shown window.
 */
#include <QPainter>

#include "fixture.hpp"
#include "plinth/button.hpp"
#include "plinth/overlay_host.hpp"

namespace plinth {
namespace {

// A plain filled box, to see in grabs and to click on.
class Box : public QWidget {
public:
    explicit Box(QColor color, QWidget* parent = nullptr) : QWidget(parent), color_(color) {}

protected:
    // The temporary painter is destroyed at the end of the statement, so painting has ended before
    // the handler returns, as Qt requires.
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), color_); }

private:
    QColor color_;
};

class OverlayHostTest : public test::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        content = new NoFocusButton(window.get());
        content->setGeometry(window->rect());
        content->setOnTap([this] { ++contentTaps; });
    }
    NoFocusButton* content = nullptr;
    int contentTaps = 0;
    int barrierTaps = 0;
};

TEST_F(OverlayHostTest, BarrierCatchesTapsOutsideItsContentAndNothingReachesBeneath) {
    auto* host = OverlayHost::of(content);
    EXPECT_EQ(OverlayHost::of(window.get()), host) << "one host per window";
    Barrier* barrier = host->addBarrier(OverlayLayer::Popup, [this] { ++barrierTaps; });
    auto* menu = new Box(Qt::red, barrier);
    menu->setGeometry(100, 100, 80, 60);
    showWindow();

    click({120, 120});  // on the menu
    EXPECT_EQ(barrierTaps, 0);
    click({20, 20});  // outside it
    // Two clicks land outside the menu but one tap is expected: the right button does not count as
    // a tap on the barrier.
    click({20, 20}, Qt::RightButton);
    EXPECT_EQ(barrierTaps, 1);
    EXPECT_EQ(contentTaps, 0);

    // A grab of the window shows the overlay.
    EXPECT_EQ(window->grab().toImage().pixelColor(120, 120), QColor(Qt::red));

    // The barrier was the host's only entry, so deleting it must hide the host, and the same point
    // then reaches the button.
    delete barrier;
    EXPECT_TRUE(host->isHidden()) << "an empty host takes no input";
    click({20, 20});
    EXPECT_EQ(contentTaps, 1);
}

TEST_F(OverlayHostTest, EntriesWithoutBarrierLeaveTheRestOfTheWindowUsable) {
    auto* host = OverlayHost::of(window.get());
    auto* toast = new Box(Qt::blue);
    host->add(toast, OverlayLayer::Toast);
    toast->setGeometry(300, 250, 90, 40);
    toast->show();
    showWindow();
    click({20, 20});
    EXPECT_EQ(contentTaps, 1);
    EXPECT_EQ(window->grab().toImage().pixelColor(350, 270), QColor(Qt::blue));
}

TEST_F(OverlayHostTest, LayersStackInOrderAndStayAboveContentAndWindowSize) {
    auto* host = OverlayHost::of(window.get());
    auto* dialogBarrier = host->addBarrier(OverlayLayer::Dialog, [this] { ++barrierTaps; });
    auto* tooltip = new Box(Qt::green);
    host->add(tooltip, OverlayLayer::Tooltip);
    tooltip->setGeometry(0, 0, 10, 10);
    tooltip->show();
    // Added last but expected in the middle: entries are ordered by layer, not by when they were
    // added.
    auto* popupBarrier = host->addBarrier(OverlayLayer::Popup, {});
    EXPECT_EQ(host->entries(), (std::vector<QWidget*>{dialogBarrier, popupBarrier, tooltip}));

    // Content added after the host, and a resize of the window.
    auto* late = new Box(Qt::yellow, window.get());
    // A child created later normally stacks above its older siblings, so this box would cover the
    // host if the host did not raise itself again.
    late->setGeometry(window->rect());
    showWindow();
    window->resize(600, 500);
    EXPECT_EQ(host->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(popupBarrier->geometry(), QRect(0, 0, 600, 500));
    EXPECT_EQ(window->grab().toImage().pixelColor(5, 5), QColor(Qt::green));
    click({550, 450});
    EXPECT_EQ(contentTaps, 0);
}

}  // namespace
}  // namespace plinth

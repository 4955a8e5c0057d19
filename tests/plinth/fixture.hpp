#pragma once
// A shown, active window on the fake clock, for driving controls with real
// input events.

#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.hpp"
#include "plinth/animations.hpp"

namespace plinth::test {

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::setClock(&clock);
        plinth::setAnimationsEnabled(false);
        window = std::make_unique<QWidget>();
        window->resize(400, 300);
    }
    void TearDown() override {
        window.reset();
        platform::setClock(nullptr);
        plinth::setAnimationsEnabled(true);
    }
    // Shows the window and waits until it takes input.
    void showWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        // Start with the pointer over nothing in particular.
        move(QPoint(399, 299));
    }
    // Pointer input through the window system, as a real mouse: hit-tested,
    // with enter/leave and the implicit grab. Positions in window coordinates.
    QWindow* handle() const { return window->windowHandle(); }
    void move(QPoint at) { QTest::mouseMove(handle(), at); }
    void press(QPoint at, Qt::MouseButton b = Qt::LeftButton) { QTest::mousePress(handle(), b, {}, at); }
    void release(QPoint at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseRelease(handle(), b, {}, at); }
    void click(QPoint at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(handle(), b, {}, at); }
    // Centre of `w` in window coordinates.
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }

    platform::FakeClock clock;
    std::unique_ptr<QWidget> window;
};

}  // namespace plinth::test

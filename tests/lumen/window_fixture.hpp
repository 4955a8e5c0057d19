#pragma once
// A shown, active window on the fake clock, for driving lumen controls with
// real pointer and key events and reading colours from grabs.

#include "lumen_fixture.hpp"
#include "platform/clock.hpp"

#include <QWindow>

#include <memory>

class LumenWindowTest : public LumenTest {
protected:
    void SetUp() override {
        LumenTest::SetUp();
        platform::setClock(&clock);
        window = std::make_unique<QWidget>();
        window->resize(480, 360);
    }
    void TearDown() override {
        window.reset();
        platform::setClock(nullptr);
        LumenTest::TearDown();
    }
    void showWindow() {
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
        move({window->width() - 1, window->height() - 1});
    }
    QWindow* handle() const { return window->windowHandle(); }
    void move(QPoint at) { QTest::mouseMove(handle(), at); }
    void click(QPoint at, Qt::MouseButton b = Qt::LeftButton) { QTest::mouseClick(handle(), b, {}, at); }
    void click(QWidget* w, Qt::MouseButton b = Qt::LeftButton) { click(centreOf(w), b); }
    void key(Qt::Key k) { QTest::keyClick(handle(), k); }
    QPoint centreOf(QWidget* w) const { return w->mapTo(window.get(), w->rect().center()); }
    QRect boxOf(QWidget* w) const { return {w->mapTo(window.get(), QPoint()), w->size()}; }
    QImage grab() const { return window->grab().toImage(); }
    // The colour at `local` inside `w`.
    QColor pixel(QWidget* w, QPoint local) const { return grab().pixelColor(w->mapTo(window.get(), local)); }
    // The strongest ink inside `area` (window coordinates) against `backdrop`.
    QColor inkIn(const QRect& area, const QColor& backdrop) const { return strongestInk(grab(), backdrop, area); }
    static bool near(const QColor& a, const QColor& b, int tolerance = 40) { return distance(a, b) <= tolerance; }

    platform::FakeClock clock;
    std::unique_ptr<QWidget> window;
};

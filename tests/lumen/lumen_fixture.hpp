#pragma once
// Every lumen test starts from the light theme, with the fonts registered and
// animations off; the theme is put back afterwards.

#include "lumen/animation.hpp"
#include "lumen/fonts.hpp"
#include "lumen/style.hpp"
#include "lumen/theme.hpp"

#include <gtest/gtest.h>
#include <QApplication>
#include <QImage>
#include <QTest>
#include <QWidget>

#include <cstdlib>

class LumenTest : public ::testing::Test {
public:
    void SetUp() override {
        lumen::installStyle();
        ASSERT_TRUE(lumen::loadFonts());
        lumen::setAnimationsEnabled(false);
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
    }
    void TearDown() override {
        lumen::Theme::instance().setMode(lumen::ThemeMode::light);
        lumen::setAnimationsEnabled(false);
    }

    // The widget drawn over a plain backdrop (no window background of its own).
    static QImage render(QWidget& widget, const QColor& backdrop) {
        QImage image(widget.size(), QImage::Format_ARGB32);
        image.fill(backdrop);
        widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
        return image;
    }

    // The pixel of `area` that stands out most from `backdrop`: the core of
    // antialiased text or strokes.
    static QColor strongestInk(const QImage& image, const QColor& backdrop, const QRect& area) {
        QColor best = backdrop;
        int bestDistance = -1;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const int d = distance(image.pixelColor(x, y), backdrop);
                if (d > bestDistance) {
                    bestDistance = d;
                    best = image.pixelColor(x, y);
                }
            }
        }
        return best;
    }

    static int distance(const QColor& a, const QColor& b) {
        return std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue());
    }

    // Runs the event loop until `done` holds or `timeoutMs` passed.
    template <typename Pred>
    static bool waitFor(Pred done, int timeoutMs = 2000) {
        return QTest::qWaitFor(done, timeoutMs);
    }
};

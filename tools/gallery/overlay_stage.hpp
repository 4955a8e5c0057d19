#pragma once
// A still picture of a small window of its own in which an overlay (a menu,
// a tooltip) is opened: `build` fills the stage, the stage is shown, then
// `open` opens the overlay on it and the window is grabbed with it.

#include "gallery.hpp"
#include "lumen/lumen.hpp"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTest>
#include <QWidget>

#include <cstdio>
#include <functional>
#include <memory>

namespace gallery {

inline QWidget* overlayStage(QSize size, const std::function<void(QWidget* stage)>& build,
                             const std::function<void()>& open, int waitMs = 0) {
    struct Stage : QWidget {
        void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }
    };
    auto stage = std::make_unique<Stage>();
    stage->setAttribute(Qt::WA_ShowWithoutActivating);
    stage->setFixedSize(size);
    build(stage.get());
    parkPointer();
    stage->show();
    if (!QTest::qWaitForWindowExposed(stage.get())) std::fprintf(stderr, "gallery: a stage was never exposed\n");
    QTest::mouseMove(stage.get(), QPoint(size.width() - 1, size.height() - 1));
    if (QWidget* focused = stage->focusWidget()) focused->clearFocus();  // no focus look unless asked
    open();
    if (waitMs > 0) QTest::qWait(waitMs);
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    auto* still = new QLabel;
    still->setPixmap(stage->grab());
    still->setFixedSize(size);
    parkPointer();
    return still;
}

}  // namespace gallery

// One step of a drag on the colour picker's area: the pointer event, the new
// HSV colour, the area, sliders and input row brought up to it, the live
// report of the field, and the repaint. Against a bare repaint of the same
// picker. A step should cost at most twice the repaint; the ratio is printed
// last.
#include "atrium/fields/color_field.hpp"
#include "lumen/animation.hpp"
#include "lumen/fonts.hpp"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <memory>

namespace {

struct Picker {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    atrium::ColorPickerMenu* menu = nullptr;
    int reports = 0;

    Picker() {
        window->resize(300, 460);
        auto* column = new QVBoxLayout(window.get());
        auto* context = new atrium::FieldContext(window.get());
        context->setCanEdit(true);
        menu = new atrium::ColorPickerMenu(context, atrium::colorLiteral(0xFF3366CC),
                                           [this](const keystone::Unit&, bool) { ++reports; });
        column->addWidget(menu);
        window->show();
        QApplication::processEvents();
    }
};

void BM_AreaDragStep(benchmark::State& state) {
    Picker picker;
    auto* area = picker.menu->controls()->area();
    const QPointF start(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, start, area->mapToGlobal(start), Qt::LeftButton, Qt::LeftButton, {});
    QApplication::sendEvent(area, &press);
    int step = 0;
    for (auto _ : state) {
        // Across and down the area, a new colour at every step.
        const QPointF at(10 + step % (area->width() - 20), 10 + (step / 7) % (area->height() - 20));
        ++step;
        QMouseEvent move(QEvent::MouseMove, at, area->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(area, &move);
        picker.menu->repaint();
    }
    benchmark::DoNotOptimize(picker.reports);
}
BENCHMARK(BM_AreaDragStep)->Unit(benchmark::kMicrosecond);

void BM_BareRepaint(benchmark::State& state) {
    Picker picker;
    for (auto _ : state) picker.menu->repaint();
}
BENCHMARK(BM_BareRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumen::loadFonts();
    lumen::setAnimationsEnabled(false);
    // Repeated and interleaved, so the step and the repaint share the machine's load.
    return fwbench::runBenchmarks(argc, argv, {{"drag step / bare repaint", "BM_AreaDragStep", "BM_BareRepaint", 2.0}});
}

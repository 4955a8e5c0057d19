// Opening a select of the 1,598 font families and typing a letter into its
// search, against the same for the first 50 families. The list draws only
// the rows in view, so the long select should stay within 1.5 times the
// short one; the ratio is printed last.
#include "keystone/fonts/font.hpp"
#include "lumen/animation.hpp"
#include "lumen/components/select.hpp"
#include "lumen/fonts.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <memory>

namespace {

using Item = lumen::LumenSelectItem<keystone::Font>;

// Takes families in the order allFonts() gives them, so the 50-entry list is the start of the
// longer one. A count above the number of fonts yields them all, with no error.
std::vector<Item> fontItems(std::size_t count) {
    std::vector<Item> items;
    for (keystone::Font font : keystone::allFonts()) {
        if (items.size() == count) break;
        const auto family = keystone::fontFamily(font);
        items.push_back(Item::single(QString::fromUtf8(family.data(), qsizetype(family.size())), font));
    }
    return items;
}

void BM_OpenSelectAndType(benchmark::State& state) {
    auto window = std::make_unique<QWidget>();
    window->resize(800, 700);
    auto* select = new lumen::LumenSelect<keystone::Font>(
        {.items = fontItems(std::size_t(state.range(0))),
         .value = keystone::kDefaultFont,
         .onChanged = [](const keystone::Font&) {},
         .size = lumen::WidgetSize::small,
         .width = 240,
         .showSearch = true},
        window.get());
    select->setGeometry(20, 20, 200, select->sizeHint().height());
    window->show();
    window->activateWindow();
    // Handles the events queued by showing the window before the click position is mapped to
    // global coordinates.
    QApplication::processEvents();
    const QPointF field = QRectF(select->rect()).center();
    const QPointF global = select->mapToGlobal(field);
    for (auto _ : state) {
        // sendEvent delivers synchronously, so the list can be looked up right after the release
        // without running the event loop.
        QMouseEvent press(QEvent::MouseButtonPress, field, global, Qt::LeftButton, Qt::LeftButton, {});
        QApplication::sendEvent(select, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, field, global, Qt::LeftButton, Qt::NoButton, {});
        QApplication::sendEvent(select, &release);
        lumen::SelectList* list = select->list();
        // Leaving the loop keeps the null list from being used below. RatioReporter drops runs
        // with an error, so if every repetition fails the ratio prints as "not run".
        if (!list || !list->searchField()) {
            state.SkipWithError("the list did not open");
            break;
        }
        // repaint() paints at once, where update() would only queue it, so the drawing falls
        // inside the timed part.
        window->repaint();
        // The event goes straight to the line edit, whatever has focus; its text "r" is what gets
        // inserted.
        QKeyEvent key(QEvent::KeyPress, Qt::Key_R, {}, QStringLiteral("r"));
        QApplication::sendEvent(list->searchField()->lineEdit(), &key);
        window->repaint();
        benchmark::DoNotOptimize(list->rows().size());
        // Closing is left out of the time, and each pass starts from a closed select.
        state.PauseTiming();
        select->popup()->close();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["entries"] = double(state.range(0));
}
// The arguments become part of the run names, so they must match the "/50" and "/1598" keys given
// to the reporter in main.
BENCHMARK(BM_OpenSelectAndType)->Arg(50)->Arg(1598)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Must precede QApplication, which reads the variable when constructed; a platform already set
    // is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    lumen::loadFonts();
    lumen::setAnimationsEnabled(false);
    benchmark::Initialize(&argc, argv);
    // Without a repetitions flag each median is of a single time. No bound is given, so the ratio
    // prints without a verdict.
    fwbench::RatioReporter reporter(
        {{"1,598 fonts / 50 fonts", "BM_OpenSelectAndType/1598", "BM_OpenSelectAndType/50"}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

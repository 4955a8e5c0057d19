// The editor's canvas on a page of 2,000 (and 4,000) elements: a property edit
// from the layout the store hands over to the repainted canvas (the editor's
// state derived again, rendered, laid out and painted), a change of hover and
// selection (a repaint with the marks), and 1,000 hit tests, each against the
// baseline of the same run that bounds it. The edit's growth with the page is
// measured on a page of the same depth at both sizes (and again from 4,000 to
// 8,000 elements), and apart on one that
// grows deeper as it grows larger (each section inside the one before): laying
// out a deeper tree costs more per element.
#include "atrium/editor/canvas_scene.hpp"
#include "atrium/editor/presentation_details_model.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "element_page.hpp"
#include "ratio_reporter.hpp"

namespace {

using namespace atrium;

const atrium::PresentationIds kIds{"proj_bench", "layout_bench", "page_bench"};
const QSizeF kFrame(430, 932);
const QSize kCanvas(918, 860);  // the canvas of a 1440 x 900 window

keystone::Member owner() {
    keystone::Member m;
    m.role = keystone::MemberRole::owner;
    return m;
}

// The editor's state over a page of `count` elements, rendered and laid out as
// the canvas shows it, fitted like a newly opened page.
struct Canvas {
    explicit Canvas(int count, bool nested = true) : page(count, nested), image(kCanvas, QImage::Format_ARGB32_Premultiplied) {
        transform = fitTransform(kFrame, QSizeF(1440, 900), 80);
        show(std::make_shared<const keystone::Layout>(page.layout));
        // A leaf and a box near the top of the page, where they are on screen.
        for (const auto& e : page.layout.elements) {
            if (!leaf.empty() && !box.empty()) break;
            if (e.type == keystone::ElementType::text && leaf.empty()) leaf = e.id;
            if (e.type == keystone::ElementType::container && e.elementId && e.children.size() == 4 && box.empty())
                box = e.id;
        }
    }

    // What a change of the layout costs the editor: the view model compares it
    // with the one it shows and derives its state again, which the canvas
    // renders and lays out. The layout comes shared, as the project's data
    // hands it over.
    void show(std::shared_ptr<const keystone::Layout> layout) {
        if (scene.state()) benchmark::DoNotOptimize(*scene.state()->layout == *layout);
        auto state = presentationState(owner(), std::move(layout), kIds);
        scene.render(std::make_shared<const PresentationViewState>(std::move(*state)), uiState, kFrame, false,
                     Qt::white);
    }

    void paint(const CanvasMarks* marks = nullptr) {
        QPainter p(&image);
        p.fillRect(image.rect(), QColor(0xF5, 0xF5, 0xF5));
        p.setRenderHint(QPainter::Antialiasing);
        p.save();
        p.setTransform(transform);
        scene.paint(p);
        p.restore();
        if (marks) scene.paintMarks(p, transform, *marks);
    }

    fwbench::ElementPage page;
    keystone::UiState uiState{{"breakpoint", "mobile"}};
    CanvasScene scene;
    QTransform transform;
    QImage image;
    std::string leaf, box;
};

// Arguments: the element count, and 1 for the page whose sections nest.
void BM_PropertyEdit(benchmark::State& state) {
    Canvas canvas(int(state.range(0)), state.range(1) != 0);
    double width = 100;
    for (auto _ : state) {
        // The store hands over the layout with the one element changed.
        state.PauseTiming();
        auto next = std::make_shared<keystone::Layout>(canvas.page.layout);
        for (auto& e : next->elements)
            if (e.id == canvas.box) e.properties = e.properties.updateSize(width, std::nullopt);
        width = width == 100 ? 101 : 100;
        state.ResumeTiming();
        canvas.show(next);
        canvas.paint();
    }
    state.counters["elements"] = double(canvas.page.layout.elements.size());
}
BENCHMARK(BM_PropertyEdit)
    ->Args({2000, 1})
    ->Args({2000, 0})
    ->Args({4000, 0})
    ->Args({4000, 1})
    ->Args({8000, 0})
    ->Unit(benchmark::kMillisecond);

// The baseline of an edit: the same page laid out and painted again.
void BM_LayoutPaint(benchmark::State& state) {
    Canvas canvas(int(state.range(0)));
    for (auto _ : state) {
        canvas.scene.relayout(kFrame);
        canvas.paint();
    }
}
BENCHMARK(BM_LayoutPaint)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_Repaint(benchmark::State& state) {
    Canvas canvas(int(state.range(0)));
    for (auto _ : state) canvas.paint();
}
BENCHMARK(BM_Repaint)->Arg(2000)->Unit(benchmark::kMillisecond);

// Hover and selection move between two elements: only the marks change.
void BM_SelectionRepaint(benchmark::State& state) {
    Canvas canvas(int(state.range(0)));
    CanvasMarks marks[] = {
        {.hovered = canvas.leaf, .selected = canvas.box, .handles = ResizeSize{100, 100}, .dropOver = std::nullopt},
        {.hovered = canvas.box, .selected = canvas.leaf, .handles = ResizeSize{80, std::nullopt}, .dropOver = std::nullopt},
    };
    int i = 0;
    for (auto _ : state) canvas.paint(&marks[i++ % 2]);
}
BENCHMARK(BM_SelectionRepaint)->Arg(2000)->Unit(benchmark::kMillisecond);

void BM_HitTests(benchmark::State& state) {
    Canvas canvas(int(state.range(0)));
    // 1,000 points spread over the frame.
    std::vector<QPointF> points;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 25; ++x) points.emplace_back((x + 0.5) * kFrame.width() / 25, (y + 0.5) * kFrame.height() / 40);
    std::size_t found = 0;
    for (auto _ : state)
        for (const QPointF& p : points) found += canvas.scene.elementsAt(p).size();
    benchmark::DoNotOptimize(found);
}
BENCHMARK(BM_HitTests)->Arg(2000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return fwbench::runBenchmarks(
        argc, argv,
        {{"property edit / layout and paint, 2,000 elements", "BM_PropertyEdit/2000/1", "BM_LayoutPaint/2000", 2.5},
         {"hover and selection change / repaint", "BM_SelectionRepaint/2000", "BM_Repaint/2000", 1.2},
         {"1,000 hit tests / repaint", "BM_HitTests/2000", "BM_Repaint/2000", 0.25},
         {"property edit, 4,000 / 2,000 elements, same depth", "BM_PropertyEdit/4000/0", "BM_PropertyEdit/2000/0", 2.3},
         {"property edit, 4,000 / 2,000 elements, twice as deep", "BM_PropertyEdit/4000/1", "BM_PropertyEdit/2000/1"},
         {"property edit, 8,000 / 4,000 elements, same depth", "BM_PropertyEdit/8000/0", "BM_PropertyEdit/4000/0", 2.3}});
}

// Layout and paint of a preview page of 5,000 and 10,000 nested nodes, and of
// a page of 5,000 and 10,000 nested elements built by the element renderer
// (whose build is timed in element_tree.cpp); the 5,000 run is the baseline
// of the 10,000 run, and each should take about twice as long there: the
// ratios are printed last.
#include "keystone/elements/element_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/decorated_box_node.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/flex_node.hpp"
#include "keystone/preview/stack_node.hpp"
#include "keystone/preview/text_node.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "element_page.hpp"
#include "ratio_reporter.hpp"

#include <optional>
#include <string>
#include <unordered_map>

namespace {

using namespace keystone::preview;
using fwbench::ElementPage;

// Builds a tree of exactly `budget` nodes: elements (padding around a
// decorated box around a row, column, wrap or stack) with four children each,
// down to text leaves in sized boxes.
NodePtr build(int budget, int depth, int& made) {
    // A small budget ends the recursion in one leaf chain: the text is the first node, the sized
    // box the second, and paddings use up the rest. A budget of 5 gives a text, a sized box and
    // three paddings. A budget of 1 gives the bare text.
    if (budget <= 6) {
        NodePtr leaf = std::make_unique<TextNode>(QStringLiteral("Item %1").arg(made), TextStyle{});
        ++made;
        if (budget >= 2) {
            leaf = std::make_unique<SizedBoxNode>(80, std::nullopt, std::move(leaf));
            ++made;
        }
        for (int i = 2; i < budget; ++i, ++made)
            leaf = std::make_unique<PaddingNode>(QMarginsF(1, 1, 1, 1), std::move(leaf));
        return leaf;
    }
    // Counts the padding, the decorated box and the layout node made below, before the children
    // are built. Since made only grows, and a leaf takes its label from it, no two texts of a page
    // read the same.
    made += 3;
    const int rest = budget - 3;
    std::vector<NodePtr> children;
    // The remainder goes to the first children one by one, so no node of the budget is lost: 98
    // leaves 95 for the children, split 24, 24, 24 and 23. The smallest budget that gets here is
    // 7, which gives four children of 1.
    for (int i = 0; i < 4; ++i) children.push_back(build(rest / 4 + (i < rest % 4 ? 1 : 0), depth + 1, made));
    NodePtr layout;
    // The container changes with depth in a cycle of four: column, wrap, row, stack.
    switch (depth % 4) {
    case 0:
    case 2: {
        std::vector<FlexChild> flex;
        for (std::size_t i = 0; i < children.size(); ++i) flex.push_back({std::move(children[i]), i == 1});
        layout = std::make_unique<FlexNode>(
            FlexNode::Options{.axis = depth % 4 == 0 ? Axis::vertical : Axis::horizontal, .gap = 4, .shrinkWrap = true},
            std::move(flex));
        break;
    }
    case 1: layout = std::make_unique<WrapNode>(WrapNode::Options{.spacing = 4, .runSpacing = 4}, std::move(children)); break;
    default: {
        std::vector<StackChild> stack;
        // The first child keeps the default position, the others are set 4, 8 and 12 from the
        // left.
        for (std::size_t i = 0; i < children.size(); ++i)
            stack.push_back({std::move(children[i]), i == 0 ? StackPosition{} : StackPosition{.left = 4.0 * double(i)}});
        layout = std::make_unique<ZStackNode>(std::move(stack));
        break;
    }
    }
    BoxDecoration decoration;
    decoration.fill = QColor::fromRgba(kDefaultFillColor);
    decoration.radii = {4, 4, 4, 4};
    decoration.border = BoxBorder{Qt::black, 1, 1, 1, 1};
    return std::make_unique<PaddingNode>(
        QMarginsF(2, 2, 2, 2),
        std::make_unique<DecoratedBoxNode>(std::move(decoration), QMarginsF(2, 2, 2, 2), false, std::move(layout)));
}

// Sections of 100 nodes, each nested inside the one before it, so the page
// grows deeper as it grows larger while every section has the same shape.
NodePtr section(int remaining, int depth, int& made) {
    std::vector<FlexChild> children;
    // 98 nodes of content plus the decorated box and the column counted below make the 100 of a
    // section. The next section goes in as this column's second child, which is what makes the
    // page deeper.
    children.push_back({build(98, depth, made), false});
    if (remaining > 1) children.push_back({section(remaining - 1, depth + 1, made), false});
    made += 2;
    BoxDecoration decoration;
    decoration.fill = QColor(Qt::white);
    return std::make_unique<DecoratedBoxNode>(
        std::move(decoration), QMarginsF(), false,
        std::make_unique<FlexNode>(FlexNode::Options{.gap = 2, .shrinkWrap = true}, std::move(children)));
}

NodePtr page(int nodes, int& made) {
    // Starts at 1 for the scroll node, so a request for 5,000 nodes gives 50 nested sections and a
    // count of 5,001.
    made = 1;
    return std::make_unique<ScrollNode>(Axis::vertical, QMarginsF(), section(nodes / 100, 0, made));
}

const BoxConstraints kPage = BoxConstraints::tight({1280, 2000});

void BM_Layout(benchmark::State& state) {
    int made = 0;
    auto root = page(int(state.range(0)), made);
    // The tree is built once, before the loop, and the same root is laid out again in each pass,
    // so building it is not timed.
    for (auto _ : state) benchmark::DoNotOptimize(root->layout(kPage));
    state.counters["nodes"] = made;
    state.SetComplexityN(made);
}
BENCHMARK(BM_Layout)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_Paint(benchmark::State& state) {
    int made = 0;
    auto root = page(int(state.range(0)), made);
    // One layout ahead of the loop, so that the passes time painting alone.
    root->layout(kPage);
    QImage image(1280, 2000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        // The painter lives for a single pass: its destructor ends painting before the next pass
        // fills the image again. The fill and the painter's setup are part of the measured time.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        root->paint(painter);
    }
    state.counters["nodes"] = made;
    state.SetComplexityN(made);
}
BENCHMARK(BM_Paint)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

const BoxConstraints kDevice = BoxConstraints::tight({1280, 2000});

void BM_ElementLayout(benchmark::State& state) {
    const ElementPage page(int(state.range(0)));
    // The page size given to the renderer is the same 1280 by 2000 that kDevice later imposes on
    // the root, so change the two together.
    ElementRenderer renderer(page.layout, {.pageSize = {1280, 2000}});
    NodePtr root = renderer.render(*page.tree);
    for (auto _ : state) benchmark::DoNotOptimize(root->layout(kDevice));
    state.counters["elements"] = double(page.layout.elements.size());
    // Shown beside the time, so that a run whose renderer recorded failures can be told from a
    // full one.
    state.counters["failures"] = double(renderer.failures().size());
    // The fit uses the requested size, while the counter above shows how many elements the layout
    // really holds.
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ElementLayout)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

void BM_ElementPaint(benchmark::State& state) {
    const ElementPage page(int(state.range(0)));
    ElementRenderer renderer(page.layout, {.pageSize = {1280, 2000}});
    NodePtr root = renderer.render(*page.tree);
    root->layout(kDevice);
    QImage image(1280, 2000, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        root->paint(painter);
    }
    state.counters["elements"] = double(page.layout.elements.size());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ElementPaint)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    // Has to come before the application object, which picks its platform plugin while it is
    // constructed. A value already set by the caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    std::vector<fwbench::Ratio> ratios;
    for (const std::string name : {"BM_Layout", "BM_Paint", "BM_ElementLayout", "BM_ElementPaint"})
        ratios.push_back({name + " 10,000 / 5,000 (2 is linear)", name + "/10000", name + "/5000"});
    return fwbench::runBenchmarks(argc, argv, std::move(ratios));
}

// Building the element tree of one page: the time must grow linearly with the
// number of elements, so the printed ratio of the 20,000 run over the 10,000
// run should stay near 2.
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include <benchmark/benchmark.h>

#include "ratio_reporter.hpp"

#include <algorithm>

namespace {

using namespace keystone;

// A page whose elements form a tree where every element holds ten children,
// stored in a shuffled but deterministic order. Some parents are list views
// and animations, so the scope entries of items and actions are built too.
Layout makeLayout(int count) {
    Layout layout;
    Page page;
    page.id = "page_bench";
    page.name = "Bench";
    page.route = "/";
    page.layoutId = "layout_bench";
    page.properties.fill = units::colorValue(0xFFFFFFFF);
    layout.pages.push_back(page);

    std::vector<Element> elements;
    elements.reserve(count);
    for (int i = 0; i < count; ++i) {
        const ElementType type = i % 30 == 10   ? ElementType::listView
                                 : i % 30 == 20 ? ElementType::animation
                                 : i % 3 == 0   ? ElementType::container
                                                : ElementType::text;
        Element e;
        e.id = "ele_" + std::to_string(i);
        e.name = "Element " + std::to_string(i);
        e.type = type;
        e.layoutId = "layout_bench";
        if (i > 0) e.elementId = "ele_" + std::to_string((i - 1) / 10);
        e.usageId = page.id;
        e.properties =
            ElementProperties::empty(std::nullopt, ElementSize::fromSides(defaultWidth(type), defaultHeight(type)), type);
        if (type == ElementType::listView) {
            ListViewProperties list = ListViewProperties::empty();
            list.list = toUnit(std::vector<Unit>{toUnit("a"), toUnit("b"), toUnit("c")});
            e.properties.core = ListViewElementProperties{list};
        }
        elements.push_back(std::move(e));
    }
    for (int i = 0; i < count; ++i) {
        for (int c = i * 10 + 1; c <= i * 10 + 10 && c < count; ++c) elements[i].children.push_back(elements[c].id);
    }
    // Children listed in reverse of their storage order, so ordering by the
    // parent's list does real work.
    for (auto& e : elements) std::reverse(e.children.begin(), e.children.end());
    for (int i = 1; i + 7 < count; i += 7) std::swap(elements[i], elements[i + 7]);
    layout.elements = std::move(elements);
    return layout;
}

void BM_BuildPageTree(benchmark::State& state) {
    const Layout layout = makeLayout(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto trees = PageTree::build(layout.pages, layout);
        benchmark::DoNotOptimize(trees);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BuildPageTree)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

}  // namespace

int main(int argc, char** argv) {
    return fwbench::runBenchmarks(
        argc, argv, {{"20,000 / 10,000 elements (2 is linear)", "BM_BuildPageTree/20000", "BM_BuildPageTree/10000"}});
}

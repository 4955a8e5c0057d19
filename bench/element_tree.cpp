// Building the element tree of one page, alone (PageTree::build) and with the
// preview's render of it: the time must grow linearly with the number of
// elements on pages whose depth stays the same as they grow, so those ratios
// of a run over the run of half its size should stay near 2 (at most 2.2).
// Pages that grow deeper as they grow larger are reported apart, unbounded.
// The page trees point at the layout's elements, as the preview's and the
// editor's do; trees that copy every element are reported apart.
//
// In a loop of builds, a page's elements and its last tree stay in the
// processor's caches from one build to the next only as far as they fit: more
// of the smaller page does than of the larger, so that ratio measures the
// caches too. Both builds are also measured from caches that hold none of the
// page (as after an edit, when painting and events ran in between), with the
// same bound, and the page tree at twice the larger size, at most 2.3.
#include "keystone/elements/kinds/container.hpp"
#include "keystone/elements/kinds/text.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "element_page.hpp"
#include "ratio_reporter.hpp"

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace keystone;

// Sections of 1,111 elements under the root: each a full tree where every
// element holds ten children, three levels below the section's own element.
// Side by side the page is five levels deep at any size; nested, each
// section's element sits in the one before and every section adds a level.
// The elements are stored in a shuffled but deterministic order. Some parents
// are list views and animations, so the scope entries of items and actions
// are built too.
constexpr int kSection = 1 + 10 + 100 + 1000;

Layout makeLayout(int count, bool nested) {
    Layout layout;
    Page page;
    page.id = "page_bench";
    page.name = "Bench";
    page.route = "/";
    page.layoutId = "layout_bench";
    page.properties.fill = units::colorValue(0xFFFFFFFF);
    layout.pages.push_back(page);

    auto parentOf = [&](int i) {
        const int section = (i - 1) / kSection;
        const int k = (i - 1) % kSection;
        const int first = 1 + section * kSection;
        if (k > 0) return first + (k - 1) / 10;
        return nested && section > 0 ? first - kSection : 0;
    };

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
        if (i > 0) e.elementId = "ele_" + std::to_string(parentOf(i));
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
    for (int i = 1; i < count; ++i) elements[parentOf(i)].children.push_back(elements[i].id);
    // Children listed in reverse of their storage order, so ordering by the
    // parent's list does real work.
    for (auto& e : elements) std::reverse(e.children.begin(), e.children.end());
    for (int i = 1; i + 7 < count; i += 7) std::swap(elements[i], elements[i + 7]);
    layout.elements = std::move(elements);
    return layout;
}

// Writes 128 MB, untimed: more than the last-level cache one core reaches
// (tens of megabytes; a server's total may be larger, but split between core
// groups), so the next build finds none of its page there.
void evictCaches(benchmark::State& state) {
    static std::vector<char> buffer(std::size_t(128) << 20);
    state.PauseTiming();
    for (std::size_t i = 0; i < buffer.size(); i += 64) buffer[i] += 1;
    benchmark::ClobberMemory();
    state.ResumeTiming();
}

void buildPageTree(benchmark::State& state, bool nested, bool copy, bool cold = false) {
    const Layout layout = makeLayout(static_cast<int>(state.range(0)), nested);
    const std::shared_ptr<const void> owner = copy ? nullptr : borrowed(&layout);
    for (auto _ : state) {
        if (cold) evictCaches(state);
        auto trees = PageTree::build(layout.pages, layout, owner);
        benchmark::DoNotOptimize(trees);
    }
    state.SetComplexityN(state.range(0));
}

void BM_BuildPageTree(benchmark::State& state) { buildPageTree(state, false, false); }
void BM_BuildDeepPageTree(benchmark::State& state) { buildPageTree(state, true, false); }
void BM_CopyPageTree(benchmark::State& state) { buildPageTree(state, false, true); }
void BM_ColdPageTree(benchmark::State& state) { buildPageTree(state, false, false, true); }
BENCHMARK(BM_BuildPageTree)
    ->Arg(10000)
    ->Arg(20000)
    ->Arg(40000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);
BENCHMARK(BM_ColdPageTree)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildDeepPageTree)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_CopyPageTree)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The preview's render of a page's element tree (sections of 100 elements;
// see element_page.hpp), as the canvas builds it on every change.
void elementBuild(benchmark::State& state, bool nested, bool cold = false) {
    const fwbench::ElementPage page(int(state.range(0)), nested);
    for (auto _ : state) {
        if (cold) evictCaches(state);
        preview::ElementRenderer renderer(page.layout, {.pageSize = {1280, 2000}});
        benchmark::DoNotOptimize(renderer.render(*page.tree));
    }
    state.SetComplexityN(state.range(0));
}

// What the render reads of each element, alone: its general properties and
// the main fields of its kind's record, with nothing built. Reported apart:
// it shows how much of the render's growth is reading the page's records once
// they outgrow the processor's caches.
double readElement(const Layout& layout, const ElementTree& node) {
    const Element& element = node.element;
    const Scope& scope = node.variables();
    const GeneralElementProperties& general = *element.properties.general;
    double sum = general.size.width.getSize(layout, scope).value_or(0) +
                 general.size.height.getSize(layout, scope).value_or(0) +
                 general.transform.opacity.getDouble(layout, scope).value_or(0) +
                 general.transform.rotation.getDouble(layout, scope).value_or(0);
    if (const auto limits = general.size.constraints(layout, scope)) sum += limits->minWidth;
    if (const auto insets = general.padding.toEdgeInsets(layout, scope)) sum += insets->left;
    if (element.properties.parent->position.show()) sum += 1;
    if (element.type == ElementType::text) {
        const TextProperties& text = std::get<TextElementProperties>(element.properties.core).record();
        const TextElementStyleData& style = text.style.styleData;
        sum += double(text.content.getString(layout, scope).value_or("").size()) +
               style.size.getDouble(layout, scope).value_or(0) + style.height.getDouble(layout, scope).value_or(0) +
               style.letterSpacing.getDouble(layout, scope).value_or(0) +
               style.wordSpacing.getDouble(layout, scope).value_or(0) +
               style.decorationThickness.getDouble(layout, scope).value_or(0) +
               double(text.maxLines.getInteger(layout, scope).value_or(0));
        if (text.color.getColor(layout, scope, Brightness::light)) sum += 1;
    } else if (element.type == ElementType::container) {
        const ContainerProperties& container =
            std::get<ContainerElementProperties>(element.properties.core).record();
        sum += container.stack.gap.main.getDouble(layout, scope).value_or(0) +
               container.stack.gap.cross.getDouble(layout, scope).value_or(0) +
               container.decoration.radius.toBorderRadius(layout, scope).topLeft +
               double(container.clip.getBool(layout, scope).value_or(false));
    }
    for (const ElementTree& child : node.children) sum += readElement(layout, child);
    return sum;
}

void BM_ElementRead(benchmark::State& state) {
    const fwbench::ElementPage page(int(state.range(0)), false);
    for (auto _ : state) benchmark::DoNotOptimize(readElement(page.layout, *page.tree));
    state.SetComplexityN(state.range(0));
}

void BM_ElementBuild(benchmark::State& state) { elementBuild(state, false); }
void BM_DeepElementBuild(benchmark::State& state) { elementBuild(state, true); }
void BM_ColdElementBuild(benchmark::State& state) { elementBuild(state, false, true); }
BENCHMARK(BM_ElementBuild)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_DeepElementBuild)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);
BENCHMARK(BM_ColdElementBuild)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ElementRead)->Arg(5000)->Arg(10000)->Unit(benchmark::kMillisecond)->Complexity(benchmark::oN);

// The bytes the allocator has handed out and not taken back, in every arena
// and in blocks mapped on their own.
std::size_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
}

void reportHeapPerElement(int count) {
    const Layout source = makeLayout(count, false);
    std::vector<std::string> texts;
    texts.reserve(source.elements.size());
    std::size_t jsonBytes = 0;
    for (const Element& e : source.elements) {
        texts.push_back(e.toJson().dump());
        jsonBytes += texts.back().size();
    }
    const std::size_t before = heapInUse();
    auto layout = std::make_unique<Layout>();
    layout->pages = source.pages;
    layout->elements.reserve(texts.size());
    for (const std::string& text : texts) layout->elements.push_back(Element::fromJson(sprig::parse(text)));
    const auto trees = PageTree::build(layout->pages, *layout, borrowed(layout.get()));
    const std::size_t held = heapInUse() - before;
    const double ratio = double(held) / double(jsonBytes);
    std::printf("heap per element / JSON bytes: %.3f (%zu elements and their page tree: %.0f bytes held per element, "
                "%.0f bytes of JSON), at most 1: %s\n",
                ratio, source.elements.size(), double(held) / count, double(jsonBytes) / count,
                ratio <= 1.0 ? "kept" : "NOT KEPT");
    std::fflush(stdout);
    benchmark::DoNotOptimize(trees);
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int status = fwbench::runBenchmarks(argc, argv,
                                  {{"page tree, same depth: 20,000 / 10,000 elements (2 is linear)",
                                    "BM_BuildPageTree/20000", "BM_BuildPageTree/10000", 2.2},
                                   {"element build, same depth: 10,000 / 5,000 elements (2 is linear)",
                                    "BM_ElementBuild/10000", "BM_ElementBuild/5000", 2.2},
                                   {"page tree, deeper as it grows (no bound): 20,000 / 10,000 elements",
                                    "BM_BuildDeepPageTree/20000", "BM_BuildDeepPageTree/10000"},
                                   {"element build, deeper as it grows (no bound): 10,000 / 5,000 elements",
                                    "BM_DeepElementBuild/10000", "BM_DeepElementBuild/5000"},
                                   {"page tree copying its elements, same depth (no bound): 20,000 / 10,000 elements",
                                    "BM_CopyPageTree/20000", "BM_CopyPageTree/10000"},
                                   {"element reads alone, same depth (no bound): 10,000 / 5,000 elements",
                                    "BM_ElementRead/10000", "BM_ElementRead/5000"},
                                   {"page tree from cold caches, same depth: 20,000 / 10,000 elements",
                                    "BM_ColdPageTree/20000", "BM_ColdPageTree/10000", 2.2},
                                   {"element build from cold caches, same depth: 10,000 / 5,000 elements",
                                    "BM_ColdElementBuild/10000", "BM_ColdElementBuild/5000", 2.2},
                                   {"page tree, same depth, twice larger: 40,000 / 20,000 elements",
                                    "BM_BuildPageTree/40000", "BM_BuildPageTree/20000", 2.3}});
    if (status == 0) reportHeapPerElement(10000);
    return status;
}

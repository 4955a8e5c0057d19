// Rendering and laying out a page whose list view repeats its template for
// 1,000 and 8,000 items held in the list view itself, and a page whose grid
// repeats it for items held in a page variable, as the preview does on every
// edit. Each item's subtree shares the list instead of copying it, so 8,000
// items take 8 times as long as 1,000: the printed ratios must stay at most
// 8.5. Repetitions are interleaved at random.
#include "ratio_reporter.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using namespace keystone;
using keystone::preview::BoxConstraints;
using keystone::preview::ElementRenderer;

constexpr const char* kPage = "page_bench";

Element element(std::string id, std::optional<std::string> parent, ElementType type) {
    Element e;
    e.id = std::move(id);
    e.name = e.id;
    e.type = type;
    e.layoutId = "layout_bench";
    e.elementId = std::move(parent);
    e.usageId = kPage;
    e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(std::nullopt, 40.0), type);
    return e;
}

// Every item's text has the same length ("Item 00042"), so both sizes lay
// out as much text per item: with "Item 42" the larger list's items were a
// character longer on average, and laying out that character added about 0.2
// to the ratio of a render whose time per item of equal text does not grow.
Unit items(int count) {
    std::vector<Unit> units;
    units.reserve(std::size_t(count));
    for (int i = 0; i < count; ++i) {
        const std::string number = std::to_string(i);
        units.push_back(toUnit("Item " + std::string(5 - std::min<std::size_t>(5, number.size()), '0') + number));
    }
    return toUnit(std::move(units));
}

// A page whose root repeater (a list view or a grid) shows `count` items,
// each a box holding a text bound to the item.
Layout repeaterPage(ElementType type, int count) {
    Layout layout;
    Page page;
    page.id = kPage;
    page.name = "Bench";
    page.route = "/";
    page.layoutId = "layout_bench";
    page.properties.fill = units::colorValue(0xFFFFFFFF);

    Element repeater = element("ele_list", std::nullopt, type);
    repeater.properties.general.mut().size = ElementSize::fromSides(390.0, 844.0);
    repeater.children = {"ele_item"};
    if (type == ElementType::listView) {
        ListViewProperties list = ListViewProperties::empty();
        list.type = TypeDetails::empty(ValueType::string);
        list.list = items(count);
        list.childId = "ele_item";
        repeater.properties.core = ListViewElementProperties{list};
    } else {
        page.properties.variables.push_back(StateVariable{"var_items", "items", std::nullopt,
                                                          TypeDetails::listOf(TypeDetails::empty(ValueType::string)),
                                                          items(count)});
        GridProperties grid = GridProperties::empty();
        grid.type = TypeDetails::empty(ValueType::string);
        grid.list = Unit::ofVariable("var_items", {}, ValueKind::unitList);
        grid.childId = "ele_item";
        repeater.properties.core = GridElementProperties{grid};
    }
    layout.pages.push_back(page);

    Element item = element("ele_item", "ele_list", ElementType::container);
    item.children = {"ele_label"};
    Element label = element("ele_label", "ele_item", ElementType::text);
    std::get<TextElementProperties>(label.properties.core).mutableRecord().content =
        Unit::ofVariable("value_ele_list", {}, ValueKind::string);
    layout.elements = {repeater, item, label};
    return layout;
}

void renderAndLayOut(benchmark::State& state, ElementType type) {
    const Layout layout = repeaterPage(type, int(state.range(0)));
    for (auto _ : state) {
        ElementRenderer renderer(layout, {});
        auto view = renderer.renderPage(kPage);
        benchmark::DoNotOptimize(view->layout(BoxConstraints::tight({390, 844})));
        if (!renderer.failures().empty()) state.SkipWithError(renderer.failures().front().message.c_str());
    }
    state.SetComplexityN(state.range(0));
}

void BM_ListView(benchmark::State& state) { renderAndLayOut(state, ElementType::listView); }
BENCHMARK(BM_ListView)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

void BM_Grid(benchmark::State& state) { renderAndLayOut(state, ElementType::grid); }
BENCHMARK(BM_Grid)->Arg(1000)->Arg(8000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    return fwbench::runBenchmarks(argc, argv,
                                  {{"list view, 8,000 / 1,000 items (8 is linear)", "BM_ListView/8000",
                                    "BM_ListView/1000", 8.5},
                                   {"grid, 8,000 / 1,000 items (8 is linear)", "BM_Grid/8000", "BM_Grid/1000", 8.5}});
}

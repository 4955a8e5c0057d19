// The offscreen preview of a layout's pages and components as the canvas
// draws them: whatever the content, the renderer throws nothing (a failing
// element draws a placeholder), every view lays out to a finite size inside
// the device frame, and painting and hit tests do not crash. The input is a
// layout record, or the pages, components and elements of one (the shape of
// the preview fixtures).
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/snapshot.hpp"
#include "record_round_trip.hpp"

#include <QGuiApplication>
#include <cmath>

using namespace keystone;
using namespace keystone::preview;

namespace {

Layout readLayout(const sprig::Json& j) {
    if (j.is_object() && j.contains("projectId")) return Layout::fromJson(j);
    Layout layout;
    for (const auto& page : sprig::readArray(j, "pages")) layout.pages.push_back(Page::fromJson(page));
    for (const auto& component : sprig::readArray(j, "components"))
        layout.components.push_back(Component::fromJson(component));
    for (const auto& element : sprig::readArray(j, "elements")) layout.elements.push_back(Element::fromJson(element));
    return layout;
}

void check(NodePtr view, QSizeF frame) {
    if (!view) return;
    const BoxConstraints constraints = BoxConstraints::loose(frame);
    const QSizeF size = view->layout(constraints);
    FW_FUZZ_CHECK(std::isfinite(size.width()) && std::isfinite(size.height()));
    FW_FUZZ_CHECK(size.width() >= 0 && size.width() <= frame.width());
    FW_FUZZ_CHECK(size.height() >= 0 && size.height() <= frame.height());
    (void)view->hitTest({size.width() / 2, size.height() / 2});
    // A quarter of the pixels: painting runs every node all the same.
    (void)renderToImage(*view, constraints, 0.25);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Under libFuzzer the application lives until the process ends; the
    // replay owns one of its own and tears it down before leaks are checked.
    static int argc = 1;
    static char name[] = "fuzz_preview_render";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QGuiApplication(argc, argv);
    }

    const auto document = fwfuzz::json(data, size);
    if (!document) return 0;
    const auto layout =
        fwfuzz::readOrRefuse<sprig::FormatError>([&] { return readLayout(*document); }, "reading the layout");
    if (!layout) return 0;
    const QSizeF frame(390, 844);
    fwfuzz::mustNotThrow(
        [&] {
            // Either theme, by the input's length: colour styles resolve per theme.
            const Brightness brightness = size % 2 ? Brightness::dark : Brightness::light;
            ElementRenderer renderer(*layout, {.pageSize = frame, .brightness = brightness});
            for (const Page& page : layout->pages) check(renderer.renderPage(page.id), frame);
            for (const Component& component : layout->components) check(renderer.renderComponent(component.id), frame);
            return 0;
        },
        "the preview");
    return 0;
}

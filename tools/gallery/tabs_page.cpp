// Tab bars: underlined and filled, in each state, light and dark.

#include "gallery.hpp"

#include "lumen/components/tabs.hpp"
#include "lumen/icons.hpp"

namespace {

using namespace lumen;
using gallery::State;

// Shows tab bars with text or icon tabs, underlined and filled, in the five input states. labels()
// and modes() return new item lists numbered 0 to 2, and each factory call builds a new bar from
// one of them with a callback that does nothing. The chosen tab is thus fixed by the value passed
// in.
std::vector<LumenTabItem> labels() {
    return {LumenTabItem::label(0, QStringLiteral("Pages")), LumenTabItem::label(1, QStringLiteral("Components")),
            LumenTabItem::label(2, QStringLiteral("Assets"))};
}

std::vector<LumenTabItem> modes() {
    return {LumenTabItem::icon(0, icons::lightMode), LumenTabItem::icon(1, icons::darkMode),
            LumenTabItem::icon(2, icons::systemMode)};
}

FW_GALLERY_PAGE("tabs", [](gallery::GalleryPage& page) {
    page.section("Underlined (medium)");
    page.addStates("labels", [](State) { return new LumenTabs(labels(), 0, [](const QVariant&) {}); },
                   gallery::kInputStates);
    // The labels have the values 0 to 2, so 9 selects none of them.
    page.addStates("value none", [](State) { return new LumenTabs(labels(), 9, [](const QVariant&) {}); },
                   gallery::kInputStates);
    page.addStates("icons", [](State) { return new LumenTabs(modes(), 1, [](const QVariant&) {}); },
                   gallery::kInputStates);

    page.section("Filled (small)");
    page.addStates("labels", [](State) {
        // filled() takes the callback before the value, the reverse of the constructor's order;
        // here 1 chooses Components.
        auto* tabs = LumenTabs::filled(labels(), [](const QVariant&) {}, 1);
        tabs->setFixedWidth(280);
        return tabs;
    }, gallery::kInputStates);
    page.addStates("properties", [](State) {
        auto* tabs = LumenTabs::filled(labels(), [](const QVariant&) {}, 2, {.properties = true});
        tabs->setFixedWidth(280);
        return tabs;
    }, gallery::kInputStates);
    page.addStates("icons, properties", [](State) {
        auto* tabs = LumenTabs::filled(modes(), [](const QVariant&) {}, 0, {.properties = true});
        // Narrower than the 280 of the text bars, since these tabs hold only icons.
        tabs->setFixedWidth(160);
        return tabs;
    }, gallery::kInputStates);
});

}  // namespace

// Buttons: every kind in each state, light and dark.

#include "gallery.hpp"

#include "lumen/components/button.hpp"
#include "lumen/icons.hpp"

#include <QHBoxLayout>

namespace {

using namespace lumen;
using gallery::State;

LumenButton* mainButton(State state, ButtonType type, WidgetSize size, const QString& text = QStringLiteral("Save")) {
    return new LumenButton(text, {.onTap = [] {}, .size = size, .loading = state == State::loading, .type = type});
}

FW_GALLERY_PAGE("buttons", [](gallery::GalleryPage& page) {
    page.section("Main button: types (medium)");
    for (auto [name, type] : {std::pair{"basic", ButtonType::basic}, std::pair{"bland", ButtonType::bland},
                              std::pair{"properties", ButtonType::properties}, std::pair{"danger", ButtonType::danger}}) {
        page.addStates(name, [type](State s) { return mainButton(s, type, WidgetSize::medium); });
    }

    page.section("Main button: sizes");
    for (auto [name, size] : {std::pair{"small", WidgetSize::small}, std::pair{"medium", WidgetSize::medium},
                              std::pair{"large", WidgetSize::large}}) {
        page.addStates(name, [size](State s) { return mainButton(s, ButtonType::basic, size); });
    }
    page.addStates("properties, large", [](State s) { return mainButton(s, ButtonType::properties, WidgetSize::large); });

    page.section("Main button: extras");
    auto* expanded = new LumenButton(QStringLiteral("Create project"), {.onTap = [] {}, .expand = true});
    expanded->setFixedWidth(320);
    page.add("expand (320 wide)", expanded);
    page.addStates("prefix and suffix", [](State s) {
        return new LumenButton(QStringLiteral("Export"), {.onTap = [] {},
                                                          .loading = s == State::loading,
                                                          .suffixPrefix = {.prefix = icons::exportLayout,
                                                                           .suffix = icons::next}});
    });
    QList<QWidget*> progress;
    for (qreal value : {0.0, 0.4, 1.0}) {
        progress.append(new LumenButton(QStringLiteral("Upload"), {.loading = true, .progress = value}));
    }
    page.addRow("progress 0, .4, 1", progress);

    page.section("Outline");
    page.addStates("medium", [](State) {
        auto* b = LumenButton::outline(QStringLiteral("Continue with email"), {.onTap = [] {}});
        b->setFixedWidth(260);
        return b;
    }, gallery::kInputStates);
    page.addStates("with prefix", [](State) {
        auto* b = LumenButton::outline(QStringLiteral("Continue with Google"),
                                       {.onTap = [] {}, .suffixPrefix = {.prefix = icons::google}});
        b->setFixedWidth(260);
        return b;
    }, gallery::kInputStates);

    page.section("Text");
    page.addStates("plain", [](State) { return LumenButton::text(QStringLiteral("Forgot password?"), [] {}); },
                   gallery::kInputStates);
    page.addStates("underlined", [](State) {
        return LumenButton::text(QStringLiteral("Terms of service"), [] {}, {.underline = true});
    }, gallery::kInputStates);
    page.addStates("with icon", [](State) {
        return LumenButton::text(QStringLiteral("Delete project"), [] {}, {.icon = icons::close});
    }, gallery::kInputStates);

    page.section("Icon");
    page.addStates("background", [](State) { return LumenButton::icon(icons::close, [] {}); }, gallery::kInputStates);
    page.addStates("properties", [](State) { return LumenButton::icon(icons::add, [] {}, {.properties = true}); },
                   gallery::kInputStates);
    page.addStates("no background", [](State) { return LumenButton::icon(icons::more, [] {}, {.background = false}); },
                   gallery::kInputStates);
    page.addStates("outline", [](State) { return LumenButton::iconOutline(icons::settings, [] {}); },
                   gallery::kInputStates);

    page.section("Navigation");
    page.addStates("icon", [](State) { return LumenButton::navigation(icons::home, false, [] {}); },
                   gallery::kInputStates);
    page.addStates("selected", [](State) { return LumenButton::navigation(icons::home, true, [] {}); },
                   gallery::kInputStates);
    page.addStates("with label", [](State) {
        auto* b = LumenButton::navigation(icons::layouts, false, [] {}, {.label = QStringLiteral("Layouts")});
        b->setFixedWidth(180);
        return b;
    }, gallery::kInputStates);
    page.addStates("label, selected", [](State) {
        auto* b = LumenButton::navigation(icons::layouts, true, [] {}, {.label = QStringLiteral("Layouts")});
        b->setFixedWidth(180);
        return b;
    }, gallery::kInputStates);

    page.section("Tab buttons");
    page.addStates("tab", [](State) {
        return LumenButton::tab(QStringLiteral("Pages"), false, true, false, [] {}, WidgetSize::medium);
    }, gallery::kInputStates);
    page.addStates("tab, selected", [](State) {
        return LumenButton::tab(QStringLiteral("Pages"), true, true, false, [] {}, WidgetSize::medium);
    }, gallery::kInputStates);
    // A filled tab's label sits on the primary indicator drawn by the tab bar.
    auto* indicator = new QWidget;
    indicator->setAutoFillBackground(true);
    QPalette palette = indicator->palette();
    palette.setColor(QPalette::Window, page.colors().primary.base);
    indicator->setPalette(palette);
    auto* indicatorLayout = new QHBoxLayout(indicator);
    indicatorLayout->setContentsMargins(0, 0, 0, 0);
    indicatorLayout->addWidget(LumenButton::tab(QStringLiteral("Pages"), true, true, true, [] {}, WidgetSize::small, true));
    page.add("filled, selected", indicator);
    page.addStates("icon tab", [](State) {
        return LumenButton::tabIcon(icons::grid, false, true, false, [] {}, WidgetSize::small, true);
    }, gallery::kInputStates);
    page.addStates("widget tab", [](State) {
        return LumenButton::tabWidget(
            [](bool hovered) {
                auto* icon = new LumenIcon(hovered ? icons::lightMode : icons::darkMode, 16);
                return icon;
            },
            true, [] {}, WidgetSize::small, true);
    }, gallery::kInputStates);
});

}  // namespace

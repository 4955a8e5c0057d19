// Select: the field in each state and size, and the open list (grouped,
// searched, long), light and dark.

#include "gallery.hpp"

#include "lumen/components/select.hpp"
#include "plinth/overlay_host.hpp"
#include "plinth/popup_menu.hpp"

#include <QApplication>
#include <QLineEdit>
#include <QPalette>
#include <QTest>

namespace {

using namespace lumen;
using gallery::State;
using Item = LumenSelectItem<int>;

// Shows the select closed, in each size and input state, and open, with its list. Closed fields
// come from field() and go through addStates, which puts every cell in its state. Open ones come
// from opened(), which shows a backdrop, toggles the select's popup, may type into the search
// field, and returns the live backdrop for the page to own.
const QList<State> kFieldStates = {State::normal, State::hover, State::focus, State::pressed, State::disabled};

std::vector<Item> roles() {
    return {Item::single("Owner", 1), Item::single("Editor", 2), Item::single("Viewer", 3),
            Item::group("Other", {{4, "Billing"}, {5, "Guest (invite only)", false}})};
}

// The default value 2 is Editor in roles(), so a plain call shows a chosen entry. Passing a value
// that no item has shows the field without a match.
LumenSelect<int>* field(WidgetSize size, bool properties = false, std::optional<int> value = 2) {
    auto* s = new LumenSelect<int>({.items = roles(), .value = value, .onChanged = [](const int&) {}, .size = size,
                                    .properties = properties});
    s->setFixedWidth(150);
    return s;
}

// A window-sized backdrop with a select opened in it, so the list (which lives
// in the window's overlay) is part of the picture.
QWidget* opened(const gallery::GalleryPage& page, LumenSelect<int>::Options options, QSize size,
                const QString& typed = {}) {
    auto* content = new QWidget;
    content->setFixedSize(size);
    content->setAutoFillBackground(true);
    QPalette palette = content->palette();
    // The backdrop is a plain QWidget, so it gets the page's background through its palette;
    // without the auto-fill set above, that colour would not be painted.
    palette.setColor(QPalette::Window, page.colors().background);
    content->setPalette(palette);
    auto* s = new LumenSelect<int>(std::move(options), content);
    s->setGeometry(12, 12, 180, s->sizeHint().height());
    // This must be set before show(): the backdrop then counts as shown, which the popup is opened
    // on, without a window appearing on screen.
    content->setAttribute(Qt::WA_DontShowOnScreen);
    content->show();
    s->popup()->toggle();
    // Typing needs an open list that has a search field, so this comes after the toggle and checks
    // both pointers. Without typed text the list stays unfiltered.
    if (!typed.isEmpty() && s->list() && s->list()->searchField())
        QTest::keyClicks(s->list()->searchField()->lineEdit(), typed);
    // Handles the events queued by opening and typing before the backdrop is handed to the page.
    QApplication::processEvents();
    return content;
}

FW_GALLERY_PAGE("select", [](gallery::GalleryPage& page) {
    page.section("Field");
    for (auto [name, size] : {std::pair{"small", WidgetSize::small}, std::pair{"medium", WidgetSize::medium},
                              std::pair{"large", WidgetSize::large}}) {
        page.addStates(name, [size](State) { return field(size); }, kFieldStates);
    }
    page.addStates("properties (small)", [](State) { return field(WidgetSize::small, true); }, kFieldStates);
    // roles() holds the values 1 to 5, so 99 matches nothing.
    page.addStates("no match: Unknown", [](State) { return field(WidgetSize::small, false, 99); }, kFieldStates);

    page.section("Open list");
    page.addRow("grouped, medium", {opened(page, {.items = roles(), .value = 2, .onChanged = [](const int&) {}},
                                           QSize(220, 400))});
    page.addRow("small, search", {opened(page, {.items = roles(), .value = 1, .onChanged = [](const int&) {},
                                               .size = WidgetSize::small, .showSearch = true},
                                        QSize(220, 330)),
                                  opened(page, {.items = roles(), .value = 1, .onChanged = [](const int&) {},
                                                .size = WidgetSize::small, .showSearch = true},
                                         QSize(220, 200), QStringLiteral("er"))});
    std::vector<Item> fonts;
    // Each font's value is its index, because size() is read before the entry is added: ABeeZee
    // gets 0 and Akronim 12. The value 9 chosen below is therefore Advent Pro, far enough down the
    // list to need scrolling.
    for (const char* name : {"ABeeZee", "Abel", "Abhaya Libre", "Aboreto", "Abril Fatface", "Aclonica", "Acme",
                             "Actor", "Adamina", "Advent Pro", "Aguafina Script", "Akaya Kanadaka", "Akronim"})
        fonts.push_back(Item::single(name, int(fonts.size())));
    page.addRow("long, scrolled to the chosen", {opened(page, {.items = fonts, .value = 9, .onChanged = [](const int&) {},
                                                            .size = WidgetSize::small, .width = 200},
                                                     QSize(240, 240))});
});

}  // namespace

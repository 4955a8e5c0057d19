// The layout frame end to end: side bar, top bar, the workspace tab it keeps,
// the layout's disappearance, the search palette and the source viewer.

#include "layout_window_fixture.hpp"

#include "atrium/api/api_page.hpp"
#include "atrium/api/api_side_panel.hpp"
#include "atrium/code/dart_highlight.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/settings/layout_settings_page.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/structure/structure_page.hpp"

#include "lumen/components/folder.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/lumen.hpp"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QTextLayout>

using namespace atriumtest;

namespace {

// Tests that open the layout frame in a shown window, drive it with clicks, keys and route
// changes, and check that the page, the router and the workspace tabs agree afterwards. Data
// changes go through applyLocally into the local store, and the frame, the tab name and the
// providers are expected to pick them up from there. Each window test calls open() first and stops
// if that fails, since it supplies the page the rest works on. The tab and the page catch up over
// turns of the event loop, so most checks wait for a state before they read it. Pages are looked
// up again after a navigation, because the route can bring a new one.
class LayoutPageTest : public LayoutWindowTest {
protected:
    // Writes `actions` to the local store, as an edit or a realtime event would.
    void applyLocally(std::vector<keystone::ProjectDataAction> actions) {
        // The write is awaited, so the store has answered before the caller's next wait begins. A
        // failed assertion returns from this helper only; the test is marked failed but runs on to
        // its next check.
        ASSERT_TRUE(await(projectData->local->projectDataTransaction(std::move(actions))).has_value());
    }
};

}  // namespace

TEST(LayoutTabType, TheFirstKeywordOfThePathNamesTheTabType) {
    // A keyword counts wherever the path goes on after it: "settings/assets" is still settings and
    // "structures/struct_1" still structures. The last case has no keyword after the layout id and
    // falls back to presentation.
    const std::pair<const char*, TabType> cases[] = {
        {"/projects/p/layouts/l/settings/assets", TabType::settings},
        {"/projects/p/layouts/l/code", TabType::code},
        {"/projects/p/layouts/l/structures/struct_1", TabType::structures},
        {"/projects/p/layouts/l/apis", TabType::apis},
        {"/projects/p/layouts/l/functions", TabType::functions},
        {"/projects/p/layouts/l/presentation/page_1", TabType::presentation},
        {"/projects/p/layouts/l", TabType::presentation},
    };
    // The path is streamed into the message, since every case fails on this same line.
    for (const auto& [path, type] : cases) EXPECT_EQ(tabTypeOfPath(path), type) << path;
}

TEST_F(LayoutPageTest, TheFrameShowsTheLayoutKeepsItsTabAndSwitchesBranches) {
    ASSERT_NO_FATAL_FAILURE(open());
    LayoutSidebar* side = page()->sidebar();
    for (LayoutTab t : {LayoutTab::presentation, LayoutTab::structure, LayoutTab::api, LayoutTab::function,
                        LayoutTab::code, LayoutTab::settings})
        EXPECT_EQ(side->entry(t)->selected(), t == LayoutTab::code) << static_cast<int>(t);
    EXPECT_FALSE(side->searchEntry()->selected());
    EXPECT_EQ(page()->topBar()->projectName(), "Shop");
    EXPECT_EQ(page()->topBar()->layoutName(), "Shop App");
    EXPECT_FALSE(page()->topBar()->centre()->isVisible());  // the canvas controls belong to the editor

    // The selected tab follows the page: its path, type and the layout's name.
    const std::string code = CodeRoute{project.id, layout.id, std::nullopt}.location();
    // The tab is updated after the page, so it is waited for; selectedTab() is tested first
    // because there may be none yet.
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->tabType == TabType::code; }));
    EXPECT_EQ(selectedTab()->path, code);
    EXPECT_EQ(selectedTab()->tabName, "Shop App");

    // The functions entry opens its branch; the tab follows.
    click(side->entry(LayoutTab::function));
    const std::string functions = FunctionRoute{project.id, layout.id}.location();
    ASSERT_TRUE(at(functions));
    // The condition runs while the route is changing, when page() may still be null, so it is
    // tested before showsState().
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    EXPECT_TRUE(page()->sidebar()->entry(LayoutTab::function)->selected());
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->path == functions; }));
    EXPECT_EQ(selectedTab()->tabType, TabType::functions);

    // A rename reaches the top bar and the tab's name.
    keystone::Layout renamed = layout;
    // The copy keeps the layout's id, so saving it replaces the stored layout instead of adding a
    // second one. The fixture's own object keeps the old name.
    renamed.name = "Shop Two";
    applyLocally({renamed.save()});
    ASSERT_TRUE(waitUntil([&] { return page()->topBar()->layoutName() == "Shop Two"; }));
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->tabName == "Shop Two"; }));

    // The layout goes: the frame falls back to its placeholder and the tab closes.
    applyLocally({keystone::ProjectDataAction::delete_(keystone::LayoutElement(renamed))});
    // Both endings count: the page may be gone altogether or stay without a layout to show.
    ASSERT_TRUE(waitUntil([&] { return !page() || !page()->showsState(); }));
    ASSERT_TRUE(waitUntil([&] {
        const auto& s = atrium->tabs->state();
        // The status must be data as well, so that a tab list that is merely loading or failed
        // does not pass for one with the tab closed. The tab is sought by the functions path, the
        // last one it was given.
        return s.status == Tabs::State::Status::data &&
               std::ranges::none_of(s.value.tabs, [&](const Tab& t) { return t.path == functions; });
    }));
}

TEST_F(LayoutPageTest, ANamePutBackWhileTheTabStillTakesTheNewOneEndsOnTheTab) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Starting from an idle tab matters: a write left over from opening would otherwise be taken
    // for the one the rename starts.
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->tabName == "Shop App" && !atrium->tabs->busy(); }));
    // A rename the server will refuse shows, and the tab starts taking its name...
    keystone::Layout broken = layout;
    broken.name = "Broken Name";
    // The result is kept but not awaited, unlike in applyLocally, because the old name has to be
    // put back while the tab is still taking the new one.
    auto renaming = projectData->local->projectDataTransaction({broken.save()});
    // On a loaded machine one turn of the event loop can start and end the
    // tab's write; the put-back must then still bring the old name back.
    ASSERT_TRUE(waitUntil([&] { return atrium->tabs->busy() || selectedTab()->tabName == "Broken Name"; }));
    // ...when the refusal puts the old name back, before that write is seen.
    applyLocally({layout.save()});
    // The top bar shows the old name first; the tab may still be writing "Broken Name" at this
    // point, so its name is read only at the end.
    ASSERT_TRUE(waitUntil([&] { return page()->topBar()->layoutName() == "Shop App"; }));
    ASSERT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
    // Being idle once is not enough: the tab can be idle between the end of the "Broken Name"
    // write and the start of the one that restores "Shop App". The pause gives that second write
    // time to start, and the next wait lets it finish.
    QTest::qWait(50);
    ASSERT_TRUE(waitUntil([&] { return !atrium->tabs->busy(); }));
    EXPECT_EQ(selectedTab()->tabName, "Shop App");
}

TEST_F(LayoutPageTest, ADoubleClickOnAnUnselectedApiOrDataTypeRowRenamesItOnThePageItsFirstClickOpened) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The new API belongs to the open layout, and its id serves both to find its row and to build
    // the route it should open.
    keystone::Api api = keystone::Api::empty(layout.id);
    api.name = "getUser";
    applyLocally({api.save()});
    // Hidden rows become null, so a non-null result means a row that can be clicked.
    auto shown = [](lumen::TreeRow* row) { return row && row->isVisible() ? row : nullptr; };
    struct Case {
        const char* what;
        LayoutTab tab;
        std::string list;
        std::string item;
        // A function instead of a pointer, because the first click opens another page and the row
        // has to be found again there.
        std::function<lumen::TreeRow*()> row;
    };
    const Case cases[] = {
        {"an API", LayoutTab::api, BaseApiRoute{project.id, layout.id}.location(),
         ApiRoute{project.id, layout.id, api.id}.location(),
         [&]() -> lumen::TreeRow* {
             // The page is null while another page fills the frame, so the lookup gives null and
             // the wait goes on.
             auto* p = content<ApiPage>();
             return shown(p ? p->sidePanel()->rowOf(api.id) : nullptr);
         }},
        {"a data type", LayoutTab::structure, BaseStructureRoute{project.id, layout.id}.location(),
         StructureRoute{project.id, layout.id, "struct_status"}.location(),
         [&]() -> lumen::TreeRow* {
             auto* p = content<StructurePage>();
             if (!p) return nullptr;
             // Data type rows are searched by their shown name, while the route in this case uses
             // the id "struct_status".
             for (const auto& file : p->sidePanel()->fileRows())
                 if (file && file->row()->name() == "Status") return shown(file->row());
             return nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        click(page()->sidebar()->entry(c.tab));
        ASSERT_TRUE(at(c.list));
        ASSERT_TRUE(waitUntil([&] { return c.row() != nullptr; }));
        // The row must start unselected, or the double click would not cover the case where its
        // first click changes the page.
        ASSERT_FALSE(c.row()->selected());
        // Both presses come before the event loop turns, as when the program is busy.
        QTest::mouseDClick(window->windowHandle(), Qt::LeftButton, {}, c.row()->mapTo(window.get(), c.row()->rect().center()));
        // The first click selected it, which shows the item's own page; the second renames there.
        EXPECT_TRUE(at(c.item));
        // The row is looked up anew on each turn, so the one found renaming is the row on the
        // item's own page.
        ASSERT_TRUE(waitUntil([&] { return c.row() && c.row()->isRenaming(); }));
        EXPECT_TRUE(c.row()->selected());
    }
}

TEST_F(LayoutPageTest, PagesWithNothingChosenShowTheEmptyStateWithItsHelp) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::pair<LayoutTab, QString> cases[] = {
        {LayoutTab::structure, "No Data Type Selected"},
        {LayoutTab::api, "No API Selected"},
        {LayoutTab::function, "No Functions Yet"},
    };
    for (const auto& [tab, title] : cases) {
        SCOPED_TRACE(title.toStdString());
        click(page()->sidebar()->entry(tab));
        QWidget* empty = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            empty = nullptr;
            // Only a visible match counts, so a hidden empty page elsewhere in the content is
            // passed over.
            if (page() && page()->content())
                for (auto* w : page()->content()->findChildren<QWidget*>(QStringLiteral("emptyPage")))
                    if (w->isVisible()) empty = w;
            return empty != nullptr;
        }));
        auto* shownTitle = empty->findChild<QLabel*>(QStringLiteral("empty_state_title"));
        auto* help = empty->findChild<QWidget*>(QStringLiteral("empty_state_subtitle"));
        ASSERT_TRUE(shownTitle && help);
        EXPECT_EQ(shownTitle->text(), title);
        EXPECT_TRUE(help->isVisible());
        // A widget squeezed to no height still reports itself visible, so the height is checked
        // too.
        EXPECT_GT(help->height(), 0);
    }
}

TEST_F(LayoutPageTest, ALocationReachedWithoutItsTabRetargetsTheSelectedTabOrSelectsTheTabShowingIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string code = CodeRoute{project.id, layout.id, std::nullopt}.location();
    // The tab must be idle on the code path before its id is noted, as the second case below
    // relies on this tab still showing that path.
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->path == code && !atrium->tabs->busy(); }));
    // Tabs are followed by id from here on, since their paths and names are what the cases change.
    const std::string shopTab = selectedTab()->id;
    // The other layout's settings in a tab of their own, as the layouts page opens them.
    const std::string settings = LayoutGeneralSettingsRoute{project.id, adminLayout.id}.location();
    await(atrium->tabs->addTab(settings, "Admin", TabType::settings));
    ASSERT_TRUE(at(settings));
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState() && !atrium->tabs->busy(); }));
    // Opening the second tab also selected it, so the selected tab's id is now that of the Admin
    // tab.
    ASSERT_TRUE(selectedTab() && selectedTab()->path == settings);
    const std::string adminTab = selectedTab()->id;

    const std::string functions = FunctionRoute{project.id, layout.id}.location();
    struct Case {
        const char* what;
        std::string location;
        std::string tabId;
        std::string name;
        TabType type;
    };
    // The order matters, as each case starts where the last one ended. No tab shows the functions
    // page, so the selected Admin tab takes it; the first tab still shows the code page, so it is
    // selected; no tab shows Admin's API page, so that first tab takes it and becomes "Admin".
    const Case cases[] = {
        {"the other layout's page takes the selected tab", functions, adminTab, "Shop App", TabType::functions},
        {"a page another tab shows selects that tab", code, shopTab, "Shop App", TabType::code},
        {"and back in the first layout", BaseApiRoute{project.id, adminLayout.id}.location(), shopTab, "Admin",
         TabType::apis},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        atrium->router->go(c.location);
        ASSERT_TRUE(at(c.location));
        // Id, path and idleness must hold in the same turn; a matching path alone could be read
        // before the write has ended.
        ASSERT_TRUE(waitUntil([&] {
            const auto s = selectedTab();
            return s && s->id == c.tabId && s->path == c.location && !atrium->tabs->busy();
        }));
        EXPECT_EQ(selectedTab()->tabName, c.name);
        EXPECT_EQ(selectedTab()->tabType, c.type);
        // Still two tabs: going to a location neither opens a third nor closes one.
        EXPECT_EQ(atrium->tabs->state().value.tabs.size(), 2u);
        EXPECT_EQ(atrium->router->location(), c.location) << "the window stays where it went";
    }
    // The tab left behind kept its place.
    for (const Tab& t : atrium->tabs->state().value.tabs) {
        // This tab took the functions page in the first case and lost the selection in the second,
        // so the third case must not have touched it.
        if (t.id == adminTab) {
            EXPECT_EQ(t.path, functions);
        }
    }
}

TEST_F(LayoutPageTest, TheLayoutProviderFollowsTheDataAndIsAbsentWithoutIt) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The same provider object is kept through the rename, so the check shows that it updates
    // itself and need not be read again.
    auto provider = container->read(layoutProvider, LayoutIds{project.id, layout.id});
    ASSERT_TRUE(provider->state());
    EXPECT_EQ(provider->state()->name, "Shop App");
    keystone::Layout renamed = layout;
    renamed.name = "Renamed";
    applyLocally({renamed.save()});
    ASSERT_TRUE(waitUntil([&] { return provider->state() && provider->state()->name == "Renamed"; }));
    // Unknown layouts and projects whose data has not come are absent, not errors.
    EXPECT_FALSE(container->read(layoutProvider, LayoutIds{project.id, "layout_gone"})->state());
    // The layout id is a real one here and only the project is unknown, so the layout must not be
    // found through another project.
    EXPECT_FALSE(container->read(layoutProvider, LayoutIds{"proj_never", layout.id})->state());
}

TEST_F(LayoutPageTest, CtrlKOpensThePaletteArrowsAndEnterOpenALayout) {
    ASSERT_NO_FATAL_FAILURE(open());
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return palette() != nullptr; }));
    LayoutSearch* search = palette();
    // Inside the layout it lists the open tab, both layouts and the other project.
    ASSERT_TRUE(waitUntil([&] { return search->shownNames().size() == 4; })) << search->shownNames().join(",").toStdString();
    // "Shop App" comes twice: row 0 is the open tab and row 1 the layout itself. Admin is row 2
    // and Blog, the other project, row 3; the footer's action changes with the kind of row
    // highlighted.
    EXPECT_EQ(search->shownNames(), (QStringList{"Shop App", "Shop App", "Admin", "Blog"}));
    EXPECT_EQ(search->highlight(), 0);
    EXPECT_EQ(search->footerAction(), "Open Tab");

    key(Qt::Key_Up);  // stays at the top
    EXPECT_EQ(search->highlight(), 0);
    key(Qt::Key_Down);
    EXPECT_EQ(search->footerAction(), "Open Layout");
    // From row 1, three presses reach 2, then 3, and the third changes nothing.
    key(Qt::Key_Down);
    key(Qt::Key_Down);
    key(Qt::Key_Down);  // stays at the bottom
    EXPECT_EQ(search->highlight(), 3);
    EXPECT_EQ(search->footerAction(), "Switch Project");
    // The pointer moves the highlight too.
    hover(search->row(2));
    ASSERT_TRUE(waitUntil([&] { return search->highlight() == 2; }));
    EXPECT_TRUE(search->row(2)->highlighted());
    EXPECT_FALSE(search->row(3)->highlighted());

    // Return acts on the row the pointer highlighted, row 2, not on row 3 where the arrow keys had
    // stopped.
    key(Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return palette() == nullptr; }));
    // The editor of "Admin" (which goes on to its home page), in its own tab.
    const std::string admin = BasePresentationRoute{project.id, adminLayout.id}.location();
    // A prefix is compared because the location goes on from the base path to the home page's own.
    auto inAdmin = [&] { return atrium->router->location().starts_with(admin); };
    ASSERT_TRUE(waitUntil(inAdmin));
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->path.starts_with(admin); }));
    EXPECT_EQ(selectedTab()->tabName, "Admin");
    EXPECT_EQ(selectedTab()->tabType, TabType::presentation);

    // A query that matches nothing.
    ASSERT_TRUE(waitUntil([&] { return page() && page()->showsState(); }));
    click(page()->sidebar()->searchEntry());
    ASSERT_TRUE(waitUntil([&] { return palette() != nullptr; }));
    // The reopened palette is fetched again; the earlier pointer belongs to the one that closed.
    search = palette();
    QTest::keyClicks(search->field()->lineEdit(), "zzz");
    ASSERT_TRUE(waitUntil([&] { return search->showsNoResults(); }));
    EXPECT_TRUE(search->shownNames().isEmpty());
    EXPECT_EQ(search->footerAction(), "");
    key(Qt::Key_Return);  // nothing to open
    // The same palette is still open, so Return neither closed it nor led anywhere.
    EXPECT_EQ(palette(), search);
    EXPECT_TRUE(inAdmin());
    key(Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return palette() == nullptr; }));
}

TEST_F(LayoutPageTest, ThePaletteIsAHelperDialogThatLeavesThePageUndimmed) {
    ASSERT_NO_FATAL_FAILURE(open());
    // The theme is set before the first picture, so that both pictures are taken in dark mode and
    // any difference comes from the palette.
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    QCoreApplication::processEvents();
    const QPoint aside(window->width() - 20, window->height() - 20);  // under the barrier, beside the panel
    const QColor before = window->grab().toImage().pixelColor(aside);
    key(Qt::Key_K, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return palette() != nullptr; }));
    LayoutSearch* search = palette();
    // The rows are waited for before the picture is taken, so the list is filled when its empty
    // space is sampled.
    ASSERT_TRUE(waitUntil([&] { return search->shownNames().size() == 4; }));
    QCoreApplication::processEvents();

    Dialog* dialog = dialogOf(search);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->kind(), DialogKind::helper);
    EXPECT_EQ(dialog->barrierLabel(), "Helper Dialog");
    EXPECT_EQ(dialog->width(), 760);
    EXPECT_EQ(dialog->height(), 480);
    const QImage shot = window->grab().toImage();
    // This gives the colour comparison its meaning: the point has to lie beside the panel, where a
    // dimming barrier would change the pixel.
    EXPECT_FALSE(dialog->geometry().contains(aside));
    EXPECT_EQ(shot.pixelColor(aside), before);
    // The list's empty space below the rows is the panel's surface.
    auto* list = search->findChild<QScrollArea*>()->viewport();
    // The point is 8 pixels above the bottom of the list's viewport, and is mapped to the window
    // because the picture covers the whole window.
    const QPoint empty = list->mapTo(window.get(), QPoint(list->width() / 2, list->height() - 8));
    EXPECT_EQ(shot.pixelColor(empty), lumen::Lumen::darkTheme().surface);

    // A click beside it closes it.
    QTest::mouseClick(window->windowHandle(), Qt::LeftButton, {}, aside);
    ASSERT_TRUE(waitUntil([&] { return palette() == nullptr; }));
}

TEST_F(LayoutPageTest, TheLayoutSettingsShowInsideTheFrameAndKeepTheirPlaceAcrossBranches) {
    ASSERT_NO_FATAL_FAILURE(open());
    const std::string general = LayoutGeneralSettingsRoute{project.id, layout.id}.location();
    const std::string assets = LayoutAssetsSettingsRoute{project.id, layout.id}.location();
    auto settings = [&] { return content<LayoutSettingsPage>(); };
    // The argument is a null pointer that carries only the page type to look for; its value is
    // never used. The wait ends once the settings page holds content of that type and has finished
    // loading.
    auto showing = [&]<typename T>(T*) {
        return waitUntil([&] {
            return page() && page()->showsState() && settings() && qobject_cast<T*>(settings()->content()) &&
                   !settings()->showsLoading();
        });
    };

    // The side bar's settings entry opens the general page, with the side bar and top bar around it.
    click(page()->sidebar()->entry(LayoutTab::settings));
    ASSERT_TRUE(at(general));
    ASSERT_TRUE(showing(static_cast<LayoutGeneralSettingsPage*>(nullptr)));
    EXPECT_TRUE(page()->sidebar()->entry(LayoutTab::settings)->selected());
    EXPECT_EQ(page()->topBar()->layoutName(), "Shop App");
    EXPECT_FALSE(page()->topBar()->centre()->isVisible());
    EXPECT_TRUE(settings()->generalButton()->selected());

    // The settings' own list switches to the assets page inside the same frame.
    click(settings()->assetsButton());
    ASSERT_TRUE(at(assets));
    ASSERT_TRUE(showing(static_cast<LayoutAssetsSettingsPage*>(nullptr)));
    EXPECT_TRUE(page()->sidebar()->entry(LayoutTab::settings)->selected());
    EXPECT_TRUE(settings()->assetsButton()->selected());
    ASSERT_TRUE(waitUntil([&] { return selectedTab() && selectedTab()->path == assets; }));
    EXPECT_EQ(selectedTab()->tabType, TabType::settings);

    // Another branch and back: the settings branch shows the assets page again.
    click(page()->sidebar()->entry(LayoutTab::code));
    // Waiting for the code page makes sure the settings were really left before the way back is
    // tried.
    ASSERT_TRUE(waitUntil([&] { return content<CodePage>() != nullptr; }));
    click(page()->sidebar()->entry(LayoutTab::settings));
    // The same entry led to the general page the first time; now it returns to the assets page,
    // the place the branch was left at.
    ASSERT_TRUE(at(assets));
    ASSERT_TRUE(showing(static_cast<LayoutAssetsSettingsPage*>(nullptr)));
}

TEST_F(LayoutPageTest, TheViewerListsNestedDataTypesOpensThemAndColoursKeywords) {
    ASSERT_NO_FATAL_FAILURE(open());
    // Kept to tell this page from the one that opens when a data type is chosen.
    CodePage* code = content<CodePage>();
    ASSERT_TRUE(code);
    EXPECT_TRUE(code->source()->toPlainText().isEmpty());

    // Outer, then Inner, then the data type inside.
    auto findRow = [&](const QString& name) -> QWidget* {
        // Only visible rows are returned, so a row inside a closed folder counts as absent. The
        // search covers tree rows alone, which is why the casts of its result below are sound.
        for (auto* row : page()->findChildren<lumen::TreeRow*>())
            if (row->name() == name && row->isVisible()) return row;
        return nullptr;
    };
    ASSERT_TRUE(findRow("Structures") && findRow("APIs") && findRow("Status"));
    EXPECT_FALSE(findRow("Person"));
    click(findRow("Outer"));
    ASSERT_TRUE(waitUntil([&] { return findRow("Inner") != nullptr; }));
    auto* inner = static_cast<lumen::TreeRow*>(findRow("Inner"));
    auto* outer = static_cast<lumen::TreeRow*>(findRow("Outer"));
    EXPECT_GT(inner->depth(), outer->depth());
    click(inner);
    ASSERT_TRUE(waitUntil([&] { return findRow("Person") != nullptr; }));
    auto* person = static_cast<lumen::TreeRow*>(findRow("Person"));
    EXPECT_GT(person->depth(), inner->depth());
    click(person);

    const std::string opened = CodeRoute{project.id, layout.id, "struct_person"}.location();
    ASSERT_TRUE(at(opened));
    EXPECT_TRUE(opened.ends_with("/code?id=struct_person"));
    // Choosing a data type brings a new code page; without comparing pointers the wait could end
    // on the old one, whose source is empty.
    ASSERT_TRUE(waitUntil([&] { return content<CodePage>() && content<CodePage>() != code; }));
    code = content<CodePage>();
    ASSERT_TRUE(waitUntil([&] { return findRow("Person") != nullptr; }));  // opened to the selection
    // Nobody opened Outer or Inner on this new page, so a visible Person row means the folders
    // opened by themselves.
    EXPECT_TRUE(static_cast<lumen::TreeRow*>(findRow("Person"))->selected());
    // Read-only: the source can be selected, not edited.
    EXPECT_TRUE(code->source()->isReadOnly());

    // "class" carries the keyword colour, in light and then in dark.
    const QString text = code->source()->toPlainText();
    const int at = text.indexOf(QStringLiteral("class Person"));
    ASSERT_GE(at, 0) << text.toStdString();
    // The colours are read from the block's layout, where a syntax highlighter puts its formats,
    // and not from the document's character formats. Ranges count from the start of the block:
    // position 120 in a block starting at 115 is offset 5, which a range with start 0 and length 5
    // does not cover.
    auto colourAt = [&](int position) -> QColor {
        const QTextBlock block = code->source()->document()->findBlock(position);
        const int offset = position - block.position();
        for (const auto& range : block.layout()->formats())
            if (offset >= range.start && offset < range.start + range.length)
                return range.format.foreground().color();
        // No range covers the position, so an invalid colour stands for plain text.
        return {};
    };
    EXPECT_EQ(colourAt(at), CodeColors::light().keyword);
    // In "class Person" the offsets 0 to 4 are the keyword, 5 is the blank and 6 begins the name,
    // so this is the keyword's last letter.
    EXPECT_EQ(colourAt(at + 4), CodeColors::light().keyword);
    EXPECT_EQ(colourAt(at + 6), CodeColors::light().typeName);
    EXPECT_FALSE(colourAt(at + 5).isValid());  // the blank between them is plain
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    // The switch to dark recolours the text on a later turn, so the new colour is waited for.
    ASSERT_TRUE(waitUntil([&] { return colourAt(at) == CodeColors::dark().keyword; }));
    EXPECT_EQ(code->source()->font().family(), codeFont().family());
}

TEST_F(LayoutPageTest, AGeneratorErrorShowsItsMessageInTheMainArea) {
    ASSERT_NO_FATAL_FAILURE(open());
    using namespace codegen_fixture;
    // The field is named "default", a reserved word that the generator refuses, which is the error
    // this test needs.
    auto bad = record("struct_bad", "Bad", {field("default", normal(ValueType::string))});
    bad.layoutId = layout.id;
    applyLocally({keystone::ProjectDataAction::save(keystone::LayoutElement(bad))});
    atrium->router->go(CodeRoute{project.id, layout.id, "struct_bad"}.location());
    ASSERT_TRUE(waitUntil([&] { return content<CodePage>() && !content<CodePage>()->error().isEmpty(); }));
    EXPECT_NE(content<CodePage>()->error().indexOf("reserved word"), -1) << content<CodePage>()->error().toStdString();
    // The message takes the place of the source, which must be hidden and not just empty.
    EXPECT_FALSE(content<CodePage>()->source()->isVisible());
}

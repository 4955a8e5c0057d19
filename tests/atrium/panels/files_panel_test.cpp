// The files panel's pages tab, driven by real input events against the
// stateful test server.
#include "atrium/panels/panels_fixture.hpp"

#include "atrium/editor/editor_edits.hpp"
#include "atrium/store/tables.hpp"

#include "lumen/components/tabs.hpp"
#include "lumen/lumen.hpp"
#include "lumen/theme.hpp"

#include <QLineEdit>

using namespace atriumtest;
using keystone::Page;
using keystone::PageType;

namespace {

class FilesPanelTest : public PanelsTest {
protected:
    std::vector<Page> serverPages() { return serverLayout().pages; }
    std::optional<Page> shownPage(const std::string& id) const {
        const Page* p = shownLayout().findPage(id);
        return p ? std::optional(*p) : std::nullopt;
    }
    // The pages shown with this route, in the layout's order.
    std::vector<std::string> routes() const {
        std::vector<std::string> out;
        for (const auto& p : shownLayout().pages) out.push_back(p.route);
        return out;
    }
    lumen::FolderView* row(const std::string& id) const { return files()->pagesPanel()->row(QString::fromStdString(id)); }
    Page made(QCoro::Task<std::optional<Page>> task) {
        auto p = await(std::move(task));
        EXPECT_TRUE(p.has_value());
        EXPECT_TRUE(waitUntil([&] { return shownPage(p->id).has_value(); }));
        return *p;
    }
};

TEST_F(FilesPanelTest, NewPagesTakeFreeRoutesAndRouteRulesRefuseWithAToast) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    EXPECT_EQ(files()->tabs()->value().toInt(), int(FileTab::pages));
    ASSERT_EQ(files()->pagesPanel()->trees().size(), 1u);
    EXPECT_EQ(files()->pagesPanel()->trees().front()->row()->name(), "Home");
    EXPECT_TRUE(files()->pagesPanel()->trees().front()->row()->selected());

    auto* menu = files()->pagesPanel()->newPageMenu();
    for (int i = 1; i <= 3; ++i) {
        click(menu);
        lumen::LumenMenuEntry* e = nullptr;
        ASSERT_TRUE(waitUntil([&] { return (e = entry("New Page")) != nullptr; }));
        EXPECT_NE(entry("New Shell Page"), nullptr);
        click(e);
        ASSERT_TRUE(waitUntil([&] { return shownLayout().pages.size() == std::size_t(1 + i); }));
        ASSERT_TRUE(waitUntil([&] { return !form->state().isLoading; }));
    }
    EXPECT_EQ(routes(), (std::vector<std::string>{"/", "/page", "/new-page", "/new-new-page"}));
    std::vector<std::string> onServer;
    for (const auto& p : serverPages()) {
        onServer.push_back(p.route);
        if (p.id != home.id) {
            EXPECT_EQ(p.name, "New Page");
        }
    }
    std::ranges::sort(onServer);
    EXPECT_EQ(onServer, (std::vector<std::string>{"/", "/new-new-page", "/new-page", "/page"}));
    ASSERT_TRUE(waitUntil([&] { return files()->pagesPanel()->trees().size() == 4u; }));
    EXPECT_EQ(files()->pagesPanel()->trees()[1]->row()->name(), "New Page");

    // A route a sibling carries, and a route with a space: a toast each, nothing sent.
    const std::size_t sent = transactions().size();
    Page second = *shownPage(shownLayout().pages[2].id);
    struct Case {
        std::string route;
        std::string toast;
    };
    for (const Case& c : {Case{"/page", "error: A page with the same route already exists."},
                          Case{"about us", "error: Page route cannot contain spaces"}}) {
        Page changed = second;
        changed.route = c.route;
        EXPECT_FALSE(await(ops->savePage(changed)));
        EXPECT_TRUE(hasToast(c.toast)) << c.toast;
    }
    EXPECT_EQ(transactions().size(), sent);
    // A valid route is saved normalised.
    second.route = "about/";
    EXPECT_TRUE(await(ops->savePage(second)));
    EXPECT_TRUE(std::ranges::any_of(serverPages(), [](const Page& p) { return p.route == "/about"; }));
}

TEST_F(FilesPanelTest, RowsOpenRenameAndMovePagesAndTheHomeRowKeepsItsPlace) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const Page a = made(ops->createPage(PageType::normal));
    const Page b = made(ops->createPage(PageType::shell));
    ASSERT_TRUE(waitUntil([&] { return row(b.id) != nullptr; }));

    // A tap opens the page.
    click(row(a.id)->row());
    EXPECT_EQ(router->current, (PresentationRoute{project.id, layout.id, a.id}.location()));

    // Renamed in place, taken as typed.
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, centreOf(row(a.id)->row()));
    ASSERT_TRUE(row(a.id)->row()->isRenaming());
    QLineEdit* edit = row(a.id)->row()->renameField()->lineEdit();
    edit->selectAll();
    QTest::keyClicks(edit, "About");
    QTest::keyClick(edit, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return shownPage(a.id)->name == "About"; }));
    ASSERT_TRUE(waitUntil([&] { return row(a.id)->row()->name() == "About"; }));
    // The rename's commit has ended: no later state rebuilds the rows under the drag.
    ASSERT_TRUE(waitUntil([&] { return !form->state().isLoading; }));

    // Dropped onto the shell page: under it, and in its list.
    drag(row(a.id)->row(), row(b.id)->row());
    ASSERT_TRUE(waitUntil([&] { return shownPage(a.id)->pageId == b.id; }));
    EXPECT_EQ(shownPage(b.id)->properties.pages, std::vector<std::string>{a.id});
    ASSERT_TRUE(waitUntil([&] { return files()->pagesPanel()->trees().size() == 2u; }));

    // The home row: no rename, its "New Page" and "Delete" are disabled.
    auto* homeRow = row(home.id);
    QTest::mouseDClick(handle(), Qt::LeftButton, {}, centreOf(homeRow->row()));
    EXPECT_FALSE(homeRow->row()->isRenaming());
    click(homeRow->row(), Qt::RightButton);
    lumen::LumenMenuEntry* del = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (del = entry("Delete")) != nullptr; }));
    EXPECT_FALSE(del->item().enabled());
    EXPECT_FALSE(entry("New Page")->item().enabled());
    QTest::keyClick(window.get(), Qt::Key_Escape);
}

TEST_F(FilesPanelTest, InTheDarkThemeTheRowsShowTheirIconsOverThePanelsOwnSurface) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const Page other = made(ops->createPage(PageType::normal));
    ASSERT_TRUE(waitUntil([&] { return row(other.id) != nullptr; }));
    struct Light {
        ~Light() { lumen::Theme::instance().setMode(lumen::ThemeMode::light); }
    } restore;
    lumen::Theme::instance().setMode(lumen::ThemeMode::dark);
    settle();
    const QImage shot = files()->grab().toImage();
    const QColor surface = lumen::Lumen::colors(files()).surface;
    // Below the rows the list shows the panel's surface, not a palette's grey.
    const QPoint below = files()->pagesPanel()->mapTo(files(), QPoint(files()->width() / 2, files()->pagesPanel()->height() - 20));
    EXPECT_EQ(shot.pixelColor(below).name().toStdString(), surface.name().toStdString());
    // Each row's icon stands out from what is behind it, selected or not.
    for (const std::string& id : {home.id, other.id}) {
        auto* r = row(id)->row();
        const QPoint origin = r->mapTo(files(), QPoint());
        const QColor behind = shot.pixelColor(origin + QPoint(r->width() - 4, r->height() / 2));
        int contrast = 0;
        const QRect icon = r->iconRect();
        for (int y = icon.top(); y <= icon.bottom(); ++y)
            for (int x = icon.left(); x <= icon.right(); ++x)
                contrast = std::max(contrast, std::abs(shot.pixelColor(origin + QPoint(x, y)).lightness() - behind.lightness()));
        EXPECT_GT(contrast, 80) << id;
    }
}

TEST_F(FilesPanelTest, DeletingAPageSendsEveryDeleteAndAFreshDownloadStoresCleanly) {
    ASSERT_NO_FATAL_FAILURE(openShared(false));
    openEditor();
    ASSERT_NO_FATAL_FAILURE(showPage());
    const Page shell = made(ops->createPage(PageType::shell));
    const Page doomed = made(ops->createPage(PageType::normal, shell.id));
    const Page below = made(ops->createPage(PageType::normal, doomed.id));
    // An element on each of the two pages.
    for (const Page& p : {doomed, below}) {
        const auto e = newElement("ele_" + p.id, ElementType::text, layout.id, p.id, std::nullopt);
        ASSERT_TRUE(run(form->transact({e.save()}, {e.delete_()})));
    }
    ASSERT_TRUE(waitUntil([&] { return row(doomed.id) != nullptr; }));
    click(row(shell.id)->row()->chevronButton());
    ASSERT_TRUE(waitUntil([&] { return row(doomed.id)->isVisible(); }));

    menuOn(row(doomed.id)->row(), "Delete");
    DeleteDialog* dialog = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (dialog = deleteDialog()) != nullptr; }));
    EXPECT_TRUE(dialog->bodyText().contains(QString::fromStdString(doomed.route)));  // named by its route
    click(dialog->deleteButton());
    ASSERT_TRUE(waitUntil([&] { return !shownPage(doomed.id) && !shownPage(below.id); }))
        << ::testing::PrintToString(toastTexts()) << " sent: " << transactions().size()
        << " dialog open: " << (deleteDialog() != nullptr);
    ASSERT_TRUE(waitUntil([&] { return !form->state().isLoading; }));

    std::vector<std::string> deleted;
    for (const auto& a : lastSent())
        if (std::string(a.action()) == "delete") deleted.push_back(a.layoutElement()->id());
    std::ranges::sort(deleted);
    std::vector<std::string> expected{doomed.id, below.id, "ele_" + doomed.id, "ele_" + below.id};
    std::ranges::sort(expected);
    EXPECT_EQ(deleted, expected);
    const auto remote = serverLayout();
    EXPECT_EQ(remote.findPage(shell.id)->properties.pages, std::vector<std::string>{});
    EXPECT_TRUE(std::ranges::none_of(remote.elements, [&](const auto& e) { return e.usageId == below.id; }));

    // What a restart downloads is stored without error.
    store::Schema schema = atriumSchema();
    schema.name = "atrium_restart";
    std::optional<AtriumDatabase> fresh;
    fresh.emplace(store::Database::open(schema));
    ProjectLocalRepository projectsHere(*fresh);
    auto projectsNow = await(api->getProjects()).value();
    ASSERT_TRUE(await(projectsHere.saveProjects(projectsNow)));
    ProjectDataLocalRepository local(*fresh);
    auto data = await(api->getProjectData(project.id)).value();
    EXPECT_TRUE(await(local.saveProjectData(data)));
}

}  // namespace

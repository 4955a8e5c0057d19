/*
 * Runs tab operations through the notifier against a database in a temporary directory and checks
 * both ends: the rows read back through the repository and the state the notifier shows. Tests
 * compare the paths in order, with a star after the selected one. The user state held by the
 * fixture drives the notifier as well, since losing the user or the first name empties the tabs.
 * The first load has to end before a test starts, and pending work has to end before the notifier,
 * repository and database are dropped in that order.
 */
#include "atrium/shell/tabs.hpp"

#include "atrium/support/await.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace atrium;
using atriumtest::await;

namespace {

// Only firstName varies, so two users made here differ in nothing but their name; std::nullopt
// gives a signed-in user without one.
keystone::WardenUser named(std::optional<std::string> firstName) {
    keystone::WardenUser u;
    u.id = "user_1";
    u.email = "ada@example.com";
    u.firstName = std::move(firstName);
    return u;
}

class TabsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Set before open(), which takes no path, so that the database lands in this test's own
        // directory and starts empty.
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        db.emplace(AtriumDatabase::open());
        repository = std::make_shared<TabsRepository>(*db);
        // A named user is in place before the notifier gets the stream, so the clearing for a
        // missing name stays out of the other tests.
        users.setState(UserValue::of(named("Ada")));
        tabs = Tabs::create(repository, users.changes());
        ASSERT_TRUE(fwtest::waitUntil([&] { return !tabs->state().isLoading(); }));
    }
    void TearDown() override {
        // Work still queued would need the repository and database dropped below, so the notifier
        // has to be idle first.
        EXPECT_TRUE(fwtest::waitUntil([&] { return !tabs->busy(); }));
        tabs.reset();
        repository.reset();
        db.reset();
        qunsetenv("FRAMEWRIGHT_DATA_DIR");
    }

    // The stored tabs as "path" with "*" after the selected one.
    std::vector<std::string> stored() {
        std::vector<std::string> out;
        // This local list hides the fixture's member of the same name. It comes straight from the
        // store, whether or not the notifier has caught up.
        const auto tabs = await(repository->getTabs()).value();
        for (const auto& t : tabs) out.push_back(t.path + (t.selected ? "*" : ""));
        return out;
    }
    // The state's tabs in the same form, as they are now.
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const auto& t : tabs->state().value.tabs) out.push_back(t.path + (t.selected ? "*" : ""));
        return out;
    }
    // Waits until the notifier's state shows what the store holds.
    bool stateFollows() {
        // The store is read anew on each poll, and a loading state does not count, whatever value
        // it carries.
        return fwtest::waitUntil([&] {
            const auto& s = tabs->state();
            return !s.isLoading() && s.value == TabsState::of(await(repository->getTabs()).value());
        });
    }
    // Each add is awaited before the next, so the last path ends up selected: "/a", "/b" gives /a,
    // /b*.
    void open(std::initializer_list<const char*> paths) {
        for (const char* p : paths) await(tabs->addTab(p, std::string("Tab ") + p, TabType::presentation));
    }
    // Needs an open tab with this path: the first value() unwraps the query's result, the second
    // the tab found.
    std::string idOf(const std::string& path) { return await(repository->getTabByPath(path)).value().value().id; }

    QTemporaryDir dir;
    std::optional<AtriumDatabase> db;
    std::shared_ptr<TabsRepository> repository;
    StateHolder<UserValue> users;
    std::shared_ptr<Tabs> tabs;
};

}  // namespace

TEST_F(TabsTest, AddingOpensOrRetitlesATabAndSelectsIt) {
    open({"/a", "/b"});
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a", "/b*"}));
    EXPECT_TRUE(idOf("/a").starts_with("tab_"));

    // A path an unselected tab shows: that tab, renamed and retyped, in its place.
    await(tabs->addTab("/a", "Renamed", TabType::settings));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a*", "/b"}));
    const Tab a = await(repository->getTabByPath("/a")).value().value();
    EXPECT_EQ(a.tabName, "Renamed");
    EXPECT_EQ(a.tabType, TabType::settings);
    ASSERT_TRUE(stateFollows());
    EXPECT_EQ(tabs->state().value.selectedTab->path, "/a");
    // rfind limited to position 0 is a starts-with check, which leaves the generated rest of the
    // id out of the comparison.
    EXPECT_EQ(tabs->state().value.toString().rfind("TabsState(tabs: [Tab(id: tab_", 0), 0u);
}

TEST_F(TabsTest, SelectingTheSelectedTabKeepsItAndAnUnknownIdClearsTheSelection) {
    open({"/a", "/b"});
    await(tabs->selectTab(idOf("/b")));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a", "/b*"}));
    await(tabs->selectTab(idOf("/a")));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a*", "/b"}));
    // An id that matches no tab is not ignored: /a loses its selection, just as with the call
    // without an id below.
    await(tabs->selectTab("tab_gone"));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a", "/b"}));
    // Selected again first, or the call without an id would have nothing to clear.
    await(tabs->selectTab(idOf("/b")));
    await(tabs->selectTab());
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a", "/b"}));
    ASSERT_TRUE(stateFollows());
    EXPECT_EQ(tabs->state().value.selectedTab, std::nullopt);
}

TEST_F(TabsTest, UpdatingRetargetsTheSelectedTabOrSwitchesToTheOneShowingThePath) {
    // No selection and no tab for the path: nothing.
    await(tabs->updateTab("/x"));
    EXPECT_TRUE(stored().empty());

    open({"/a", "/b"});
    // /a is open already, so the selection moves there and that tab takes the new name and type.
    // Retargeting /b would have left two tabs on /a.
    await(tabs->updateTab("/a", "A", TabType::apis));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a*", "/b"}));  // /b kept its old path
    EXPECT_EQ(await(repository->getTabByPath("/a")).value()->tabName, "A");

    // No tab shows this path, so the selected /a tab takes it over. The null name keeps "A", while
    // the type goes from apis to code.
    await(tabs->updateTab("/a/apis/api_1", std::nullopt, TabType::code));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a/apis/api_1*", "/b"}));
    const Tab moved = await(repository->getTabByPath("/a/apis/api_1")).value().value();
    EXPECT_EQ(moved.tabName, "A");
    EXPECT_EQ(moved.tabType, TabType::code);
}

TEST_F(TabsTest, ReorderingAndClosing) {
    open({"/a", "/b", "/c"});
    // The target may equal the number of tabs: 0 to 3 moves /a behind the last of three. /c stays
    // selected though its index drops from 2 to 1.
    await(tabs->reorderTabs(0, 3));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/b", "/c*", "/a"}));
    await(tabs->reorderTabs(7, 0));  // no such tab: nothing
    EXPECT_EQ(stored(), (std::vector<std::string>{"/b", "/c*", "/a"}));

    await(tabs->deleteTab("/a"));  // another tab: the selection stays
    EXPECT_EQ(stored(), (std::vector<std::string>{"/b", "/c*"}));
    await(tabs->deleteTab());  // the selected one
    // Closing the selected tab selects no neighbour, which is why the next call without an id
    // finds nothing to close.
    EXPECT_EQ(stored(), (std::vector<std::string>{"/b"}));
    await(tabs->deleteTab());  // none selected: nothing
    EXPECT_EQ(stored(), (std::vector<std::string>{"/b"}));
    await(tabs->clearTabs());
    EXPECT_TRUE(stored().empty());
}

TEST_F(TabsTest, AnAwaitedOperationEndsWithTheStateShowingWhatItWrote) {
    // Read at once after each operation: whoever navigates next never meets the old tabs.
    open({"/a", "/b", "/c"});
    // Copied before stored() is called, because stored() awaits and would give a late state update
    // time to arrive unnoticed.
    std::vector<std::string> now = shown();
    EXPECT_EQ(now, stored());
    await(tabs->selectTab(idOf("/a")));
    now = shown();
    EXPECT_EQ(now, stored());
    await(tabs->reorderTabs(0, 3));
    now = shown();
    EXPECT_EQ(now, stored());
    await(tabs->deleteTab());
    now = shown();
    // The move left /a last and still selected, so closing without an id removed it.
    EXPECT_EQ(now, (std::vector<std::string>{"/b", "/c"}));
    await(tabs->clearTabs());
    EXPECT_TRUE(shown().empty());
}

TEST_F(TabsTest, OperationsStartedTogetherRunInTheOrderTheyWereCalled) {
    open({"/a"});
    // None waits for the one before: each must see what the one before wrote.
    auto adding = tabs->addTab("/b", "B", TabType::presentation);
    auto closing = tabs->deleteTab();  // the selected tab, which is /b by then
    auto adding2 = tabs->addTab("/c", "C", TabType::presentation);
    // The list is /a, /c by then, so moving index 1 to 0 puts /c first. Run before /c was added,
    // this would find no tab at index 1.
    auto moving = tabs->reorderTabs(1, 0);
    auto selecting = tabs->selectTab(std::nullopt);
    // All five have been called by now; awaiting them in turn only collects their ends.
    await(std::move(adding));
    await(std::move(closing));
    await(std::move(adding2));
    await(std::move(moving));
    await(std::move(selecting));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/c", "/a"}));
    ASSERT_TRUE(stateFollows());
}

TEST_F(TabsTest, AMissingLayoutClosesItsOwnTabsNotTheSelectedOne) {
    const std::string gone = LayoutShellRoute{"project_1", "layout_1"}.location();
    const std::string kept = BasePresentationRoute{"project_1", "layout_2"}.location();
    const std::string twin = BasePresentationRoute{"project_1", "layout_10"}.location();  // shares a prefix
    // kept is opened last so that it is the selected tab. The temporary strings live to the end of
    // this statement and open() awaits each add, so the pointers stay valid.
    open({(gone + "/presentation").c_str(), (gone + "/settings/general").c_str(), (gone + "/code?id=x").c_str(),
          twin.c_str(), kept.c_str()});
    await(tabs->closeLayoutTabs("project_1", "layout_1"));
    EXPECT_EQ(stored(), (std::vector<std::string>{twin, kept + "*"}));
}

TEST_F(TabsTest, ALocationCarryingATokenIsNeverStored) {
    await(tabs->addTab("/auth/verify?token=T", "Sign in", TabType::presentation));
    EXPECT_TRUE(stored().empty());
    open({"/a"});
    // Without the token this would retarget the selected /a; with it, the tab keeps its old path.
    await(tabs->updateTab("/verify-change-email?token=T"));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/a*"}));
}

TEST_F(TabsTest, ClearedWhenTheUserGoesAwayOrHasNoFirstName) {
    open({"/a", "/b"});
    users.setState(UserValue::of(named("Ada")));  // the same: nothing
    EXPECT_EQ(stored().size(), 2u);
    users.setState(UserValue::of(std::nullopt));
    // Nothing here can await the clearing a user change starts, so the store is polled.
    ASSERT_TRUE(fwtest::waitUntil([&] { return stored().empty(); }));
    open({"/c"});
    users.setState(UserValue::of(named(std::nullopt)));  // still no name: no second clearing
    users.setState(UserValue::of(named("Ada")));
    // A clearing started by mistake would have to finish before the tabs are compared.
    EXPECT_TRUE(fwtest::waitUntil([&] { return !tabs->busy(); }));
    EXPECT_EQ(stored(), (std::vector<std::string>{"/c*"}));
    users.setState(UserValue::of(named(std::nullopt)));
    ASSERT_TRUE(fwtest::waitUntil([&] { return stored().empty(); }));
}

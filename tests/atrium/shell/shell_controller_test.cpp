/*
 * Tests how the shell controller connects the router with tabs and app links. Selecting a tab
 * moves the router to the tab's path, clearing the selection leads to the project's layouts, and
 * an account link opens its page once the user is known. The tabs are stored in a real database in
 * a temporary directory and work asynchronously, so the tests wait with settled() or waitUntil()
 * before checking a place. Where nothing may happen, they run the event loop ten times and check
 * that the router has not moved.
 */
#include "atrium/shell/shell_controller.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/tabs.hpp"

#include "platform/app_links.hpp"
#include "atrium/support/await.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QTemporaryDir>

using namespace atrium;
using atriumtest::await;
using fwtest::waitUntil;

namespace {

// A user with a first name, so sign-in counts as finished and project pages are not redirected.
keystone::WardenUser ada() {
    keystone::WardenUser u;
    u.id = "user_1";
    u.email = "ada@example.com";
    u.firstName = "Ada";
    return u;
}

class ShellControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // Must be set before the database is opened, so that its files go to the temporary
        // directory.
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        db.emplace(AtriumDatabase::open());
        tabs = Tabs::create(std::make_shared<TabsRepository>(*db), user->changes());
        // The controller is made only after the stored tabs have been loaded, so each test starts
        // from a settled, empty state.
        ASSERT_TRUE(waitUntil([&] { return !tabs->state().isLoading(); }));
        // The last argument is the web address whose host the links in these tests have to carry.
        shell = std::make_unique<ShellController>(router, tabs, user, links, "https://app.example.com");
    }
    void TearDown() override {
        // Pending work on the tabs has to finish while the database is still open. A failed
        // expectation does not leave the function, so the cleanup below runs in any case.
        EXPECT_TRUE(waitUntil([&] { return !tabs->busy(); }));
        // Taken down in the reverse order of SetUp(): the controller uses the tabs, and the tabs
        // use the database.
        shell.reset();
        tabs.reset();
        db.reset();
        qunsetenv("FRAMEWRIGHT_DATA_DIR");
    }
    // Lets the tab state and the navigation it schedules run.
    bool settled(const std::string& location) {
        return waitUntil([&] { return !tabs->busy() && router->location() == location; });
    }

    QTemporaryDir dir;
    sprig::Subject<std::optional<keystone::WardenUser>> accounts;
    std::shared_ptr<CurrentUser> user = std::make_shared<CurrentUser>(accounts.stream());
    std::shared_ptr<AppRouter> router = std::make_shared<AppRouter>(user);
    std::shared_ptr<platform::AppLinkInbox> links = std::make_shared<platform::AppLinkInbox>();
    // Optional because it can be opened only after SetUp() has set the data directory.
    std::optional<AtriumDatabase> db;
    std::shared_ptr<Tabs> tabs;
    std::unique_ptr<ShellController> shell;
};

}  // namespace

TEST_F(ShellControllerTest, ALinkGivenAtStartWaitsForTheSplashToBeLeftAndReplacesThePage) {
    links->deliver("framewright-atrium://app.example.com/auth/verify?token=T1");
    router->start();
    // There is nothing to wait for when nothing should happen, so a few rounds of events give a
    // wrong move the chance to show.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), "/splash");  // the user is still loading
    // The link is kept in the inbox and not lost while the user is unknown.
    EXPECT_EQ(links->waiting(), 1u);

    accounts.add(std::nullopt);
    ASSERT_TRUE(settled("/auth/verify?token=T1"));
    EXPECT_FALSE(router->canPop());  // the sign-in page it replaced is no history

    // Not an account link of the web domain: ignored.
    links->deliver("framewright-atrium://evil.example.com/auth/verify?token=T2");
    links->deliver("framewright-atrium://app.example.com/projects/p/layouts");
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), "/auth/verify?token=T1");
    links->deliver("framewright-atrium://app.example.com/verify-delete-user?token=T3");
    EXPECT_EQ(router->location(), "/auth");  // signed out: the redirect applies as anywhere
}

// For a signed-in user the link's page is put over the current one, whereas the test above has it
// replace the sign-in page.
TEST_F(ShellControllerTest, AnAccountLinkOpensOverThePageTheUserWasOnWhichComesBack) {
    accounts.add(ada());
    router->start();
    const std::string settings = LayoutGeneralSettingsRoute{"project_1", "layout_a"}.location();
    router->go(settings);
    for (const std::string link : {"/verify-change-email?token=T1", "/verify-delete-user?token=T2"}) {
        links->deliver(QString::fromStdString("framewright-atrium://app.example.com" + link));
        ASSERT_TRUE(waitUntil([&] { return router->location() == link; }));
        router->maybePop();  // what the page does before its call
        EXPECT_EQ(router->location(), settings);
        // After going back nothing is left on the stack, so the second link starts from the same
        // state as the first.
        EXPECT_FALSE(router->canPop());
    }
}

// The tabs lead and the router follows: adding a tab also selects it, and each change of selection
// is waited for until the router has arrived.
TEST_F(ShellControllerTest, TheSelectedTabIsShownAndClearingTheSelectionShowsTheProjectsLayouts) {
    accounts.add(ada());
    router->start();
    const std::string a = BasePresentationRoute{"project_1", "layout_a"}.location();
    const std::string b = BaseApiRoute{"project_1", "layout_b"}.location();
    router->go(LayoutsRoute{"project_1"}.location());

    await(tabs->addTab(a, "A", TabType::presentation));
    ASSERT_TRUE(settled(a));
    await(tabs->addTab(b, "B", TabType::apis));
    ASSERT_TRUE(settled(b));
    ASSERT_TRUE(waitUntil([&] { return tabs->state().value.tabs.size() == 2u; }));
    // The first tab in the list is the one added first, so selecting it must lead back to a.
    await(tabs->selectTab(tabs->state().value.tabs.front().id));
    ASSERT_TRUE(settled(a));

    shell->home();  // no tab selected: the layouts of the project shown
    ASSERT_TRUE(settled(LayoutsRoute{"project_1"}.location()));
    EXPECT_EQ(tabs->state().value.selectedTab, std::nullopt);

    // A user who has not finished signing in is not moved by the tabs.
    keystone::WardenUser unnamed = ada();
    unnamed.firstName.reset();
    accounts.add(unnamed);
    ASSERT_TRUE(settled("/auth"));
    await(tabs->addTab(a, "A", TabType::presentation));
    // The new tab is added for a user without a name, so the router must stay on sign-in.
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), "/auth");
}

// A selected tab's path can change without a new tab being selected. The router follows such a
// change only if it has not gone elsewhere in the meantime.
TEST_F(ShellControllerTest, AMoveOfTheSelectedTabThatArrivesAfterTheRouterWentOnLeavesTheRouterWhereItIs) {
    accounts.add(ada());
    router->start();
    const std::string a = BasePresentationRoute{"project_1", "layout_a"}.location();
    const std::string apis = BaseApiRoute{"project_1", "layout_a"}.location();
    const std::string layouts = LayoutsRoute{"project_1"}.location();
    router->go(layouts);
    await(tabs->addTab(a, "A", TabType::presentation));
    ASSERT_TRUE(settled(a));

    // The user goes on; the page left a moment ago moves the tab to itself only now.
    router->go(layouts);
    await(tabs->updateTab(apis, "A", TabType::apis));
    // The tab must really have taken its new path first; otherwise the check below would pass
    // before anything could have gone wrong.
    ASSERT_TRUE(waitUntil([&] { return tabs->state().value.selectedTab && tabs->state().value.selectedTab->path == apis; }));
    for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->location(), layouts) << "the tab's late move took the router back";

    // Selecting another tab still shows it.
    await(tabs->addTab(a, "A again", TabType::presentation));
    ASSERT_TRUE(settled(a));
}

#include "atrium/app/atrium.hpp"

#include "atrium/support/state_fixture.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/tabs.hpp"

using namespace atriumtest;

namespace {

class AtriumTest : public AtriumStateTest {
protected:
    // Lets go of this run's root, as the end of the process would.
    void endRun() {
        ASSERT_TRUE(releaseRun());
    }
};

}  // namespace

TEST_F(AtriumTest, WithoutASessionTheRootIsBuiltAtOnceAndASignInLaterEmptiesTheStoreAndReconnects) {
    boot("");  // built without advancing the clock: no wait for the socket
    EXPECT_FALSE(warden->cachedSession().has_value());
    EXPECT_FALSE(session->user().has_value());
    EXPECT_EQ(container->read(atriumProvider)->router, router);
    EXPECT_EQ(container->read(routerProvider), atrium->router);
    EXPECT_EQ(container->read(tabsProvider), atrium->tabs);
    EXPECT_FALSE(container->read(currentUserProvider)->value().loading);

    // Rows of someone else, then a sign-in in the same run.
    keystone::Project old;
    old.id = "project_old";
    old.name = "Old";
    ASSERT_TRUE(await(projects->local->saveProjects({old})));
    me = toMemberUser(signIn(*warden, "ada@example.com").user);
    settle();
    EXPECT_TRUE(await(projects->local->getProjects()).value().empty());
    EXPECT_EQ(container->read(currentUserProvider)->value().user->email, "ada@example.com");
}

TEST_F(AtriumTest, WithASessionAtStartTheStoreIsEmptiedAndTheSocketUpBeforeStartUpEnds) {
    boot();
    ownProject("Shop");
    ASSERT_EQ(await(projects->local->getProjects()).value().size(), 1u);
    endRun();

    // The next start, with the token stored by the first. The fake clock runs
    // far ahead of the real connection on a loaded machine, so the wait for it
    // is long in fake time.
    AtriumOptions options = atriumOptions();
    options.socketWait = std::chrono::seconds{600};
    atrium = Atrium::create(std::move(options));
    std::optional<sprig::Result<void>> built;
    auto start = [&]() -> QCoro::Task<void> {
        auto initializing = atrium->initialize();
        built = co_await initializing;
    };
    auto starting = start();
    ASSERT_TRUE(advanceUntil([&] { return built.has_value(); }));
    ASSERT_TRUE(built->has_value()) << (*built).error().message;
    warden = atrium->warden;
    EXPECT_TRUE(warden->cachedSession().has_value());
    EXPECT_TRUE(atrium->session->user().has_value());
    EXPECT_TRUE(warden->socket().connected());
    EXPECT_TRUE(await(atrium->project->local->getProjects()).value().empty());
}

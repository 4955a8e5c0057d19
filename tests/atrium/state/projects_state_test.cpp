/*
 * Drives the project list, invitations and project creation against the test server, with a local
 * store between server and list and a clock the tests move by hand. Fetches and realtime events
 * write to the store, and the provider passes on what the store then holds. The list tests prepare
 * their data before follow(), because reading the provider is what sets off its fetch or its check
 * for an own project. Where a test resets the server's record first, its request counts cover only
 * what came after.
 */
#include "atrium/state/create_project_view_model.hpp"
#include "atrium/state/notifications_view_model.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/projects_provider.hpp"

#include "atrium/support/state_fixture.hpp"

using namespace atriumtest;
using keystone::MemberRole;
using keystone::Project;

namespace {

// Sorted, so that lists compare by name whatever order they come in; duplicates stay.
std::vector<std::string> names(const std::vector<Project>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.name);
    std::sort(out.begin(), out.end());
    return out;
}

class ProjectsStateTest : public AtriumStateTest {
protected:
    std::shared_ptr<ProjectsProvider> list;
    // Holds what the provider passed on, loading included as an empty value, so a test can check
    // what was shown on the way and not just the end.
    std::vector<ProjectsProvider::Value> seen;
    sprig::Subscription sub;

    void follow() {
        list = container->read(projectsProvider);
        sub = list->changes().subscribe([this](const ProjectsProvider::Value& v) { seen.push_back(v); });
    }
    // False while the list is loading. The expected names are taken by value because they are
    // sorted here to match names().
    bool shows(std::vector<std::string> expected) {
        std::sort(expected.begin(), expected.end());
        return list->state() && names(*list->state()) == expected;
    }
    std::size_t posts(TestServer& s) { return requestsTo(s, "POST", "/projects").size(); }

    void TearDown() override {
        // The callback writes to seen through this, so it goes before the waiting below can bring
        // further values.
        sub = {};
        // Watches the provider without owning it. Where follow() was not called it is expired from
        // the start and the wait ends at once.
        std::weak_ptr<ProjectsProvider> gone = list;
        list.reset();
        // The container keeps its providers too, so it has to go before the weak pointer can
        // expire.
        if (atrium) atrium->container.reset();
        container = nullptr;
        // A check still waiting for its second holds the provider and the account client: let it end.
        EXPECT_TRUE(waitUntil([&] {
            // Advanced again on each poll, since a wait may be set up only after an earlier
            // advance.
            clock.advance(sprig::Millis(1000));
            return gone.expired();
        }));
        AtriumStateTest::TearDown();
    }
};

}  // namespace

TEST_F(ProjectsStateTest, TheFirstFetchFillsTheStoreAndTheStoreFeedsTheListFromThenOn) {
    boot();
    auto shop = await(api->createProject({"Shop"})).value();
    // The server's own event stores it here too: take it out, so only the server has it.
    ASSERT_TRUE(waitUntil([&] { return !await(projects->local->getProjects()).value().empty(); }));
    ASSERT_TRUE(await(projects->local->deleteProject(shop.id)));
    server.reset();
    follow();
    ASSERT_TRUE(waitUntil([&] { return shows({"Shop"}); }));
    EXPECT_EQ(requestsTo(server, "GET", "/projects").size(), 1u);
    // Compares whole projects in their order, not just names.
    EXPECT_EQ(await(projects->local->getProjects()).value(), *list->state());

    // Later changes come through the store, without asking the server again.
    ASSERT_TRUE(await(api->updateProjectName(shop.id, {"Store"})));
    ASSERT_TRUE(waitUntil([&] { return shows({"Store"}); }));
    EXPECT_EQ(requestsTo(server, "GET", "/projects").size(), 1u);
    // Shop is an own project, so no "My Project" is made beside it.
    EXPECT_EQ(posts(server), 0u);
}

TEST_F(ProjectsStateTest, MyProjectIsCreatedOneSecondAfterAConfirmedListWithoutAnOwnProject) {
    boot();
    auto bob = peer("bob@example.com");
    auto team = await(bob->api->createProject({"Team"})).value();
    ASSERT_TRUE(await(bob->api->inviteNewMembers(team.id, {{"ada@example.com"}, MemberRole::editor})));
    // The invitation reaches the store by the server's event, so nothing is fetched at first.
    ASSERT_TRUE(waitUntil([&] { return !await(projects->local->getProjects()).value().empty(); }));
    server.reset();
    // Other timers may be pending already, so this is the baseline; a rise above it shows that the
    // check has been armed.
    const auto timers = clock.pendingTimers();
    follow();
    ASSERT_TRUE(waitUntil([&] { return clock.pendingTimers() > timers; }));
    EXPECT_FALSE(list->state().has_value());  // the check holds the invitations-only list
    // At 999 of the 1000 ms the check must still be waiting, so neither the confirming GET nor the
    // POST may be out.
    clock.advance(sprig::Millis(999));
    // Lets queued events run, so that a request sent too early would show in the counts below.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(posts(server), 0u);
    EXPECT_EQ(requestsTo(server, "GET", "/projects").size(), 0u);

    // After the second the server confirms there is no own project, then it is made.
    clock.advance(sprig::Millis(1));
    ASSERT_TRUE(waitUntil([&] { return shows({"My Project", "Team"}); }));
    EXPECT_EQ(requestsTo(server, "GET", "/projects").size(), 1u);
    EXPECT_EQ(requestsTo(server, "POST", "/projects").at(0)["json"], (Json{{"name", "My Project"}}));
    EXPECT_EQ(posts(server), 1u);
    EXPECT_EQ(names(await(projects->local->getProjects()).value()), (std::vector<std::string>{"My Project", "Team"}));
}

TEST_F(ProjectsStateTest, AFailedFirstFetchShowsItsErrorOnceAndIsTriedAgainUntilTheServerAnswers) {
    boot();
    auto shop = await(api->createProject({"Shop"})).value();
    ASSERT_TRUE(waitUntil([&] { return !await(projects->local->getProjects()).value().empty(); }));
    // Leaves the project on the server alone, so the list depends on the fetch.
    ASSERT_TRUE(await(projects->local->deleteProject(shop.id)));
    server.reset();
    // The first two GETs fail and the third gets the server's real answer, which makes the three
    // fetches counted below.
    server.scriptJson({{"method", "GET"}, {"path", "/projects"}, {"status", 500}, {"body", "server_error"}, {"times", 2}});
    follow();
    ASSERT_TRUE(waitUntil([&] { return !toasts->messages()->empty(); }));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error: Server error. Try again later"});
    // Loading meanwhile, and nothing is made of a list the server never gave.
    auto fetches = [&] { return requestsTo(server, "GET", "/projects").size(); };
    // The retry comes as time passes, so the clock has to move. After the second failure the list
    // must still be loading, not empty.
    ASSERT_TRUE(advanceUntil([&] { return fetches() == 2u; }));
    EXPECT_FALSE(list->state().has_value());
    ASSERT_TRUE(advanceUntil([&] { return shows({"Shop"}); }));
    EXPECT_EQ(fetches(), 3u);
    EXPECT_EQ(posts(server), 0u);
    // An empty list would claim that the user has no projects, so only loading or a filled list
    // may have been passed on.
    for (const auto& v : seen) EXPECT_TRUE(!v || !v->empty());
}

TEST_F(ProjectsStateTest, AChangeOfAccountEmptiesTheCacheBeforeTheNextUserSeesIt) {
    boot();
    ownProject("Ada's shop");
    follow();
    ASSERT_TRUE(waitUntil([&] { return shows({"Ada's shop"}); }));

    await(warden->signOut());
    // The list going back to loading and the rows leaving the store are separate steps, so each
    // has its own wait.
    ASSERT_TRUE(waitUntil([&] { return !list->state().has_value(); }));
    ASSERT_TRUE(waitUntil([&] { return await(projects->local->getProjects()).value().empty(); }));

    // Values up to here rightly hold Ada's project; only those passed on from now on are checked
    // against it.
    seen.clear();
    auto carol = peer("carol@example.com");
    auto carolsTeam = await(carol->api->createProject({"Carol's team"})).value();
    signIn(*warden, "bob@example.com");
    settle();
    // Bob owns nothing yet, so the check's second has to pass before "My Project" is made, hence
    // the moving clock.
    ASSERT_TRUE(advanceUntil([&] { return shows({"My Project"}); }));
    EXPECT_EQ(requestsTo(server, "GET", "/projects").size(), 1u);  // Bob's; Ada's list came from her store
    for (const auto& v : seen) {
        if (!v) continue;
        for (const auto& p : *v) EXPECT_NE(p.name, "Ada's shop");
    }

    // The realtime handlers stayed, and listen for the new account.
    ASSERT_TRUE(await(carol->api->inviteNewMembers(carolsTeam.id, {{"bob@example.com"}, MemberRole::viewer})));
    ASSERT_TRUE(waitUntil([&] { return shows({"My Project", "Carol's team"}); }));
}

TEST_F(ProjectsStateTest, InvitationsAreAcceptedAndDeclinedWithTheirToasts) {
    boot();
    // With a project of her own, the list is not held back by the check for one.
    ownProject("Mine");
    auto bob = peer("bob@example.com");
    auto first = await(bob->api->createProject({"First"})).value();
    auto second = await(bob->api->createProject({"Second"})).value();
    for (const auto& p : {first, second})
        ASSERT_TRUE(await(bob->api->inviteNewMembers(p.id, {{"ada@example.com"}, MemberRole::editor})));
    follow();
    auto vm = container->read(notificationsViewModelProvider);
    ASSERT_TRUE(waitUntil([&] { return vm->state().value && vm->state().value->invites.size() == 2u; }));

    // A copy, because accepting changes the state this element lives in.
    auto invited = *std::ranges::find_if(vm->state().value->invites, [&](const Project& p) { return p.id == first.id; });
    // Not awaited at once, so that the loading state and its toast can be seen; both are set by
    // the time the call returns its task.
    auto accepting = vm->acceptInvite(invited);
    EXPECT_TRUE(vm->state().isLoading);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"loading: Accepting invite..."});
    await(std::move(accepting));
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"success: Invite accepted"});
    EXPECT_FALSE(vm->state().isLoading);
    EXPECT_FALSE(vm->state().isError);
    // The invitations follow the list, which may catch up only after the call has ended, so this
    // waits.
    ASSERT_TRUE(waitUntil([&] { return vm->state().value->invites.size() == 1u; }));
    EXPECT_EQ(vm->state().value->invites.front().id, second.id);
    auto accepted = await(projects->local->getProject(first.id)).value().value();
    // Accepting puts the user's id on her member row, and the store has it without further
    // waiting.
    EXPECT_TRUE(std::ranges::any_of(accepted.members, [&](const auto& m) { return m.userId == me.id; }));

    // Project and member are kept as copies, so the same invitation can be declined a second time
    // after it has left the state.
    Project pending = vm->state().value->invites.front();
    // A member row without a user id is the pending invitation.
    const auto invite = *std::ranges::find_if(pending.members, [](const auto& m) { return !m.userId; });
    await(vm->declineInvite(pending, invite));
    EXPECT_EQ(toastTexts().back(), "success: Invite declined");
    EXPECT_EQ(await(projects->local->getProject(second.id)).value(), std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return vm->state().value->invites.empty(); }));

    // Declining what is gone fails with the server's reason and changes nothing.
    await(vm->declineInvite(pending, invite));
    EXPECT_EQ(toastTexts().back(), "error: Project you are trying to access does not exist");
    EXPECT_TRUE(vm->state().isError);
    // One accepted, one declined and one error make three, as the test has not moved the clock
    // since the first.
    EXPECT_EQ(toasts->messages()->size(), 3u);  // each loading toast went; the results stay their 5 seconds
    clock.advance(sprig::Millis(5000));
    EXPECT_TRUE(toasts->messages()->empty());
}

TEST_F(ProjectsStateTest, AMemberInvitedAgainInTheSameRunGetsTheProjectsDataOnAccepting) {
    boot();
    ownProject("Mine");
    auto bob = peer("bob@example.com");
    auto team = await(bob->api->createProject({"Team"})).value();
    ASSERT_TRUE(await(bob->api->projectDataTransaction(team.id, newLayoutSteps(team.id))));
    follow();
    auto invitations = container->read(notificationsViewModelProvider);
    // A failed ASSERT inside the lambda returns from the lambda alone, so its calls are wrapped in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    auto inviteAndAccept = [&] {
        ASSERT_TRUE(await(bob->api->inviteNewMembers(team.id, {{"ada@example.com"}, MemberRole::editor})));
        ASSERT_TRUE(waitUntil([&] { return invitations->state().value && invitations->state().value->invites.size() == 1u; }));
        await(invitations->acceptInvite(invitations->state().value->invites.front()));
        EXPECT_EQ(toastTexts().back(), "success: Invite accepted");
    };
    ASSERT_NO_FATAL_FAILURE(inviteAndAccept());
    // Held through the removal and the second acceptance, so this same provider has to empty and
    // fill again.
    auto data = container->read(projectDataProvider, team.id);  // kept for the run
    ASSERT_TRUE(waitUntil([&] { return data->state() && data->state()->layouts.size() == 1u; }));

    // Removed: the project goes from the store, and its data with it.
    auto shared = await(bob->api->getProjects()).value();
    // members refers into shared, which has to stay alive while it is used.
    const auto& members = std::ranges::find_if(shared, [&](const Project& p) { return p.id == team.id; })->members;
    // Found by user id, but removeMember takes the id of the member row.
    const auto ada = *std::ranges::find_if(members, [&](const auto& m) { return m.userId == me.id; });
    ASSERT_TRUE(await(bob->api->removeMember(team.id, ada.id)));
    // The provider keeps a value with no layouts instead of going back to loading.
    ASSERT_TRUE(waitUntil([&] { return data->state() && data->state()->layouts.empty(); }));

    ASSERT_NO_FATAL_FAILURE(inviteAndAccept());
    // Nobody changed the data on the server meanwhile, so the layout can come back only by being
    // fetched again on accepting.
    ASSERT_TRUE(waitUntil([&] { return data->state() && data->state()->layouts.size() == 1u; }));
}

TEST_F(ProjectsStateTest, CreatingAProjectStoresItClosesTheTabsAndOpensItsLayouts) {
    boot();
    auto vm = container->read(createProjectViewModelProvider);
    EXPECT_EQ(vm->state(), CreateProjectViewModel::State::data(std::nullopt));

    // A name of nothing but spaces is refused before any request goes out: the error stays in the
    // state, without a toast.
    await(vm->createProject(keystone::ProjectName("   ")));
    ASSERT_TRUE(vm->state().hasError());
    EXPECT_EQ(vm->state().error->message, "invalid name");
    EXPECT_TRUE(toasts->messages()->empty());
    EXPECT_EQ(posts(server), 0u);

    // The outer spaces are trimmed, so "  Garden " is created as "Garden".
    auto creating = vm->createProject(keystone::ProjectName("  Garden "));
    EXPECT_TRUE(vm->state().isLoading());
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"loading: Creating project..."});
    await(std::move(creating));
    ASSERT_EQ(vm->state().status, CreateProjectViewModel::State::Status::data);
    const Project made = vm->state().value.value();
    EXPECT_EQ(made.name, "Garden");
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"success: Project created"});
    // One pop, one clearing of the tabs and one navigation in all, so the refused attempt above
    // added none.
    EXPECT_EQ(router->pops, 1);
    EXPECT_EQ(tabs->clears, 1);
    EXPECT_EQ(router->locations, std::vector<std::string>{"/projects/" + made.id + "/layouts"});
    // Read without waiting: the project is in the store once the call has ended.
    EXPECT_EQ(await(projects->local->getProject(made.id)).value(), made);
}

TEST_F(ProjectsStateTest, AFailedCreationShowsTheServersMessage) {
    boot("ada@example.com", /*scriptedApi=*/true);
    // The code in the body is turned into a readable text, which the state's error and the toast
    // both carry.
    scripted->script("POST", "/projects", 400, "invalid_data");
    auto vm = container->read(createProjectViewModelProvider);
    await(vm->createProject(keystone::ProjectName("Garden")));
    ASSERT_TRUE(vm->state().hasError());
    EXPECT_EQ(vm->state().error->message, "Invalid data provided");
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error: Invalid data provided"});
    // Navigation needs a created project, so a failure leaves the user where they are.
    EXPECT_TRUE(router->locations.empty());
}

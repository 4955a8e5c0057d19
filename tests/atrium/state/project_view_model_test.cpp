#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"

#include "atrium/support/state_fixture.hpp"

using namespace atriumtest;
using keystone::Member;
using keystone::MemberRole;
using keystone::Project;

namespace {

class ProjectViewModelTest : public AtriumStateTest {
protected:
    // As the screen of the project's route does: the router shows it first.
    std::shared_ptr<ProjectViewModel> open(std::optional<std::string> id) {
        if (id) router->show(*id);
        return container->read(projectViewModelProvider, std::move(id));
    }
    std::size_t joins(const std::string& projectId) {
        std::size_t n = 0;
        for (const auto& e : server.events())
            if (e["event"] == "join" && e["args"] == Json::array({projectId})) ++n;
        return n;
    }
    std::optional<std::string> lastProject() { return await(preferences->getProjectId()).value(); }
    void listed(std::size_t count) {
        auto list = container->read(projectsProvider);
        ASSERT_TRUE(waitUntil([&] { return list->state() && list->state()->size() == count; }));
    }
};

}  // namespace

TEST_F(ProjectViewModelTest, OpensTheProjectWithTheOwnMembershipAndJoinsOnceItsDataIsThere) {
    boot();
    auto shop = ownProject("Shop");
    ASSERT_TRUE(await(api->projectDataTransaction(shop.id, newLayoutSteps(shop.id))));
    listed(1);
    auto vm = open(shop.id);
    ASSERT_TRUE(waitUntil([&] { return vm->state().value.has_value(); }));
    const ProjectViewState& view = *vm->state().value;
    EXPECT_EQ(view.project, shop);
    EXPECT_EQ(view.authMember.userId, me.id);
    EXPECT_EQ(view.projects, std::vector{shop});
    EXPECT_EQ(view.data.layouts.size(), 1u);
    EXPECT_FALSE(vm->state().isLoading);
    EXPECT_EQ(lastProject(), shop.id);
    ASSERT_TRUE(waitUntil([&] { return joins(shop.id) >= 1u; }));
    ASSERT_NE(vm->realtime(), nullptr);

    // The realtime view model lives as long as the project view model.
    std::weak_ptr<ProjectRealtimeViewModel> realtime = vm->realtime();
    vm.reset();
    EXPECT_FALSE(realtime.expired());
}

TEST_F(ProjectViewModelTest, WithoutAnIdItOpensTheLastProjectElseTheFirstOwnAndStoresNothing) {
    boot();
    auto a = ownProject("A");
    auto b = ownProject("B");
    listed(2);
    auto vm = open(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return router->locations.size() == 1u; }));
    const auto first = container->read(projectsProvider)->state()->front().id;
    EXPECT_EQ(router->locations.back(), "/projects/" + first + "/layouts");
    EXPECT_EQ(lastProject(), std::nullopt);
    EXPECT_FALSE(vm->state().value.has_value());

    ASSERT_TRUE(await(preferences->saveProjectId(b.id == first ? a.id : b.id)));
    const std::string last = *lastProject();
    ProviderContainer another;  // the next run, at its start location
    another.provide(atriumProvider, container->read(atriumProvider));
    router->current = "/";
    auto again = another.read(projectViewModelProvider, std::optional<std::string>());
    ASSERT_TRUE(waitUntil([&] { return router->locations.size() == 2u; }));
    EXPECT_EQ(router->locations.back(), "/projects/" + last + "/layouts");
}

TEST_F(ProjectViewModelTest, AnUnknownIdLeadsToTheFirstOwnProjectAndAnInvitationOpensFromTheStore) {
    boot();
    auto mine = ownProject("Mine");
    auto bob = peer("bob@example.com");
    auto team = await(bob->api->createProject({"Team"})).value();
    ASSERT_TRUE(await(bob->api->inviteNewMembers(team.id, {{"ada@example.com"}, MemberRole::viewer})));
    listed(2);

    auto lost = open("project_nope");
    ASSERT_TRUE(waitUntil([&] { return router->locations.size() == 1u; }));
    EXPECT_EQ(router->locations.back(), "/projects/" + mine.id + "/layouts");
    EXPECT_EQ(lastProject(), mine.id);
    EXPECT_FALSE(lost->state().value.has_value());

    // Left out of the own list, an invitation still opens; its member is the invitation.
    auto invited = open(team.id);
    ASSERT_TRUE(waitUntil([&] { return invited->state().value.has_value(); }));
    EXPECT_EQ(invited->state().value->project.id, team.id);
    EXPECT_EQ(invited->state().value->authMember.email, "ada@example.com");
    EXPECT_EQ(invited->state().value->authMember.userId, std::nullopt);
    EXPECT_EQ(invited->state().value->projects, std::vector{mine});
}

TEST_F(ProjectViewModelTest, AnEmptyOwnListLeavesTheStateEmptyWithoutNavigating) {
    boot("ada@example.com", /*scriptedApi=*/true);
    scripted->script("GET", "/projects", 200, Json::array());
    scripted->script("POST", "/projects", 500, "server_error");
    auto list = container->read(projectsProvider);
    // The empty list is passed on once the one-second check and the failed creation are over.
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(sprig::Millis(1000));
        return list->state() && list->state()->empty();
    }));
    auto none = open(std::nullopt);
    auto unknown = open("project_nope");
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    ASSERT_TRUE(waitUntil([&] { return lastProject() == "project_nope"; }));
    EXPECT_TRUE(router->locations.empty());
    EXPECT_EQ(none->state(), ProjectViewModel::State{});
    EXPECT_EQ(unknown->state(), ProjectViewModel::State{});
}

// Kept view models of projects the user has left: list changes, a return to an
// earlier project and a project deleted elsewhere.
TEST_F(ProjectViewModelTest, AKeptViewModelNavigatesAndStoresOnlyWhileItsPlaceIsShown) {
    boot();
    auto a = ownProject("A");
    auto b = ownProject("B");
    listed(2);
    auto start = open(std::nullopt);
    ASSERT_TRUE(waitUntil([&] { return router->locations.size() == 1u; }));

    auto vmA = open(a.id);
    ASSERT_TRUE(waitUntil([&] { return lastProject() == a.id; }));
    auto vmB = open(b.id);
    ASSERT_TRUE(waitUntil([&] { return lastProject() == b.id; }));

    // Every list change rebuilds all three; only B's place is shown.
    ASSERT_TRUE(await(api->updateProjectName(a.id, {"A2"})));
    ASSERT_TRUE(waitUntil([&] { return vmA->state().value && vmA->state().value->project.name == "A2"; }));
    ASSERT_TRUE(waitUntil([&] { return vmB->state().value && vmB->state().value->projects.front().name == "A2"; }));
    EXPECT_EQ(router->locations.size(), 1u);
    EXPECT_EQ(lastProject(), b.id);

    // Back to A: its next build stores it again.
    router->show(a.id);
    ASSERT_TRUE(await(api->updateProjectName(b.id, {"B2"})));
    ASSERT_TRUE(waitUntil([&] { return lastProject() == a.id; }));

    // B is deleted elsewhere while A is shown: B's view model stays put.
    ASSERT_TRUE(await(api->deleteProject(b.id)));
    ASSERT_TRUE(waitUntil([&] { return !vmB->state().value.has_value(); }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(router->locations.size(), 1u);
    EXPECT_EQ(lastProject(), a.id);
}

TEST_F(ProjectViewModelTest, AnotherAccountGetsFreshViewModelsAndTheLastAccountsStayQuiet) {
    boot();
    auto shop = ownProject("Shop");
    ASSERT_TRUE(await(api->projectDataTransaction(shop.id, newLayoutSteps(shop.id))));
    listed(1);
    auto vm = open(shop.id);
    ASSERT_TRUE(waitUntil([&] { return vm->state().value.has_value(); }));
    auto data = container->read(projectDataProvider, shop.id);
    auto downloads = [&] { return requestsTo(server, "GET", "/projects/" + shop.id + "/data").size(); };
    const auto downloadsBefore = downloads();

    await(warden->signOut());
    signIn(*warden, "bob@example.com");
    settle();
    auto list = container->read(projectsProvider);
    ASSERT_TRUE(advanceUntil([&] { return list->state() && list->state()->size() == 1u; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();

    // Ada's project is neither fetched for Bob (which the server would refuse with
    // a toast) nor left: Bob's router is not moved by it.
    EXPECT_TRUE(vm->ended());
    EXPECT_TRUE(data->ended());
    EXPECT_EQ(downloads(), downloadsBefore);
    EXPECT_EQ(toastTexts(), std::vector<std::string>{});
    EXPECT_TRUE(router->locations.empty());
    EXPECT_FALSE(vm->state().value.has_value());

    // Bob's screens get fresh ones.
    EXPECT_NE(container->read(projectViewModelProvider, std::optional(shop.id)), vm);
    EXPECT_NE(container->read(projectDataProvider, shop.id), data);
}

TEST(OwnProjectsTest, AnInvitationIsNoOwnProjectWhateverTheLetterCase) {
    keystone::Project p;
    p.id = "p1";
    Member invited;
    invited.email = "Ada@Example.com";
    p.members = {invited};
    EXPECT_TRUE(isInvitation(p, "ada@example.com"));
    EXPECT_TRUE(ownProjects({p}, "ada@example.com").empty());
    p.members.front().userId = "user_ada";  // accepted
    EXPECT_FALSE(isInvitation(p, "ada@example.com"));
    EXPECT_EQ(ownProjects({p}, "ada@example.com").size(), 1u);
    // A second, pending row of the same address beside the accepted one.
    Member again;
    again.email = "ADA@example.com";
    p.members.push_back(again);
    EXPECT_FALSE(isInvitation(p, "ada@example.com"));
    // After an e-mail change the accepted row is found by the user's id.
    Member renamed;
    renamed.email = "ada@new.example.com";
    p.members.push_back(renamed);
    EXPECT_TRUE(isInvitation(p, "ada@new.example.com"));
    EXPECT_FALSE(isInvitation(p, "ada@new.example.com", std::string("user_ada")));
}

TEST(OwnMemberTest, TheUserIdComesFirstAndEmailsIgnoreLetterCase) {
    keystone::WardenUser user;
    user.id = "u1";
    user.email = "Ada@Example.com";
    auto member = [](const char* id, const char* email, std::optional<std::string> userId) {
        Member m;
        m.id = id;
        m.email = email;
        m.userId = std::move(userId);
        return m;
    };
    Project p;
    p.members = {member("m1", "ada@example.com", std::nullopt), member("m2", "old@example.com", "u1")};
    EXPECT_EQ(findOwnMember(p, user)->id, "m2");  // the account, though its e-mail changed since
    p.members = {member("m1", "bob@example.com", "u2"), member("m3", "ADA@EXAMPLE.COM", std::nullopt)};
    EXPECT_EQ(findOwnMember(p, user)->id, "m3");
    p.members = {member("m1", "bob@example.com", "u2")};
    EXPECT_EQ(findOwnMember(p, user), std::nullopt);
    // Another account's accepted row with the same address is not the user's.
    p.members = {member("m4", "ada@example.com", "u9")};
    EXPECT_EQ(findOwnMember(p, user), std::nullopt);
}

/*
 * Drives Ada's realtime view model against the test server while Bob and Carol act through
 * connections of their own, and checks what reaches her presence list, her local store and the
 * server's event log. openShared sets up the usual situation and fills the fixture's members; a
 * test then sends traffic through a peer's socket, or puts it straight into a project's room with
 * relay or server.emitEvent. Delivery is asynchronous, so an expected result is waited for with
 * waitUntil. To show that a message is ignored, several tests send an acceptable one after it and
 * compare the state once that one has landed.
 */
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"

#include "atrium/support/logged_warnings.hpp"
#include "atrium/support/state_fixture.hpp"

#include <set>

using namespace atriumtest;
using keystone::LayoutElement;
using keystone::MemberRole;
using keystone::ProjectDataAction;
using keystone::ProjectRealtimeSelection;

namespace {

// Helpers that use project, layoutId, vm or rt need openShared to have run. The viewer test is the
// exception: it calls boot itself and sets vm and rt by hand.
class RealtimeTest : public AtriumStateTest {
protected:
    // A copy from the moment of creation: it does not follow later changes of name or members. The
    // tests read only its id and take current members from the store or the view model.
    keystone::Project project;
    std::string layoutId;
    std::unique_ptr<Peer> bob;    // editor
    std::unique_ptr<Peer> carol;  // viewer
    std::shared_ptr<ProjectViewModel> vm;
    std::shared_ptr<ProjectRealtimeViewModel> rt;

    // The view models hold the account, which the base checks is let go.
    void TearDown() override {
        // These resets cannot be left to the destructor, which runs only after TearDown and so
        // after the base's check. rt comes from vm and goes first; a pointer a test never set is
        // simply null here.
        rt.reset();
        vm.reset();
        bob.reset();
        carol.reset();
        AtriumStateTest::TearDown();
    }

    // Ada owns a project with one layout; Bob edits it, Carol views it; Ada has it open.
    void openShared() {
        boot();
        project = ownProject("Shared");
        // The first of these steps saves the layout and the last one its page, so the ids are read
        // from front() and back(). std::get throws if that order ever changes.
        auto steps = newLayoutSteps(project.id);
        layoutId = std::get<keystone::Layout>(steps.front().layoutElement()->variant()).id;
        // Sent through api, so the server has the layout too. Tests that want a row in Ada's store
        // alone write it through projectData->local instead.
        ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
        bob = peer("bob@example.com");
        carol = peer("carol@example.com");
        ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
        ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"carol@example.com"}, MemberRole::viewer})));
        ASSERT_TRUE(await(bob->api->acceptProjectInvitation(project.id)));
        ASSERT_TRUE(await(carol->api->acceptProjectInvitation(project.id)));
        // A member counts here only once it has a userId. Three means Ada, Bob and Carol, so both
        // acceptances have reached Ada's own store before her view model is opened.
        ASSERT_TRUE(waitUntil([&] {
            auto p = await(projects->local->getProject(project.id)).value();
            return p && std::ranges::count_if(p->members, [](const auto& m) { return m.userId.has_value(); }) == 3;
        }));
        router->show(project.id);
        vm = container->read(projectViewModelProvider, std::optional(project.id));
        ASSERT_TRUE(waitUntil([&] { return vm->state().value && vm->state().value->project.members.size() == 3u; }));
        rt = vm->realtime();
        // An event emitted to the room before Ada's socket is in it would never reach her, so no
        // test may start before this holds.
        ASSERT_TRUE(waitUntil([&] { return joined(project.id); }));
    }
    // Asks the server, not the client, which rooms are joined. Matching the id of Ada's current
    // socket leaves out her peers and also a connection she had before a reconnection, since each
    // connection gets an id of its own.
    bool joined(const std::string& projectId) {
        for (const auto& s : server.control("GET", "/__control/sockets"))
            for (const auto& r : s["rooms"])
                if (r == "project:" + projectId && s["id"] == warden->socket().id()) return true;
        return false;
    }
    // Built with the program's own serialiser, so the result can be sent as a payload and also
    // compared with what a peer received.
    Json selection(const std::string& layout, const char* page, std::optional<std::string> element = std::nullopt) {
        return keystone::ProjectRealtime(ProjectRealtimeSelection{layout, page, element}).toJson();
    }
    // Emits from the server itself, so `from` can be anyone, even a user who is no member, and
    // nothing on the sending side can refuse it: only Ada's client decides. The room is that of
    // `project`, whatever layout the data names.
    void relay(const std::string& from, const Json& data) {
        server.emitEvent("projectData:realtime", Json::array({Json{{"userId", from}, {"data", data}}}),
                         QString::fromStdString("project:" + project.id));
    }
    Json edit(const keystone::Folder& f) {
        return keystone::ProjectRealtime(keystone::ProjectRealtimeTransaction{{ProjectDataAction::save(f)}}).toJson();
    }
    // Reads Ada's local store, not the view model. Folders of all layouts come in the order the
    // store gives them, and a project without data yields an empty list, the same as one without
    // folders.
    std::vector<std::string> folderIds() {
        std::vector<std::string> ids;
        auto data = await(projectData->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& l : data->layouts)
                for (const auto& f : l.folders) ids.push_back(f.id);
        return ids;
    }
    // Keeps the order of the entries, so a comparison with Bob then Carol fails for Carol then
    // Bob.
    std::vector<std::string> online() {
        std::vector<std::string> ids;
        for (const auto& e : rt->state()) ids.push_back(e.user.id);
        return ids;
    }
    // Presence messages carry no "userId" or "data": a missing key reads as null.
    static Json field(const Json& j, const char* key) {
        // The lookup on a const Json needs the key to exist, hence the test before it. Because
        // null is no object, calls can be nested: field(field(m, "data"), "type") is null for a
        // message without "data".
        return j.is_object() && j.contains(key) ? j[key] : Json();
    }
    std::size_t count(const std::string& event) {
        std::size_t n = 0;
        for (const auto& e : server.events())
            if (e["event"] == event) ++n;
        return n;
    }
    // Events of `event` from Ada's sockets, whichever connection sent them.
    std::size_t sentByAda(const std::string& event) {
        // The token tells Ada from her peers and, unlike the socket id, is the same before and
        // after a reconnection. It is read at each call, so counts can be compared only while her
        // session keeps its token.
        const std::string bearer = "Bearer " + warden->cachedSession()->token;
        std::size_t n = 0;
        for (const auto& e : server.events())
            if (e["event"] == event && e["handshake"]["headers"]["authtoken"] == bearer) ++n;
        return n;
    }
    // Once the server has Ada's selection, it has everything her socket sent before it.
    void flushAda() {
        // Counting before the send keeps an earlier selection in the log from ending the wait at
        // once. A failed ASSERT leaves only this function, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        const auto before = sentByAda("realtime-selection");
        rt->selection(ProjectRealtimeSelection{layoutId, "page_flush", std::nullopt});
        ASSERT_TRUE(waitUntil([&] { return sentByAda("realtime-selection") > before; }));
    }
    // Looks at the view model's value, first layout only, and asks for a subset: with fol_1 and
    // fol_local held, asking for fol_1 alone is true. It is false while no value is there.
    bool adaHolds(const std::vector<std::string>& folders) {
        const auto& value = vm->state().value;
        if (!value) return false;
        std::set<std::string> held;
        for (const auto& f : value->data.layouts.front().folders) held.insert(f.id);
        return std::ranges::all_of(folders, [&](const auto& id) { return held.contains(id); });
    }
    // Each poll moves the test's clock by 500 ms so that a retry delay timed on it runs out: one
    // of 2000 ms would be over by the fourth poll.
    bool reconnectAda() {
        return waitUntil([&] {
            clock.advance(sprig::Millis(500));
            return warden->socket().connected();
        });
    }
};


}  // namespace

TEST_F(RealtimeTest, PresenceAndSelectionsFollowTheOtherMembersOfThisProject) {
    openShared();
    bob->send("join", project.id);
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{bob->userId}; }));  // never Ada herself
    // Joining alone makes an entry; its selection stays empty until the member sends one.
    EXPECT_FALSE(rt->state().front().selection);

    bob->send("realtime-selection", Json{{"projectId", project.id}, {"userId", bob->userId},
                                         {"data", selection(layoutId, "page_home")}});
    ASSERT_TRUE(waitUntil([&] { return rt->state().front().selection.has_value(); }));
    EXPECT_EQ(*rt->state().front().selection, (ProjectRealtimeSelection{layoutId, "page_home", std::nullopt}));

    // A selection on another project's layout, and one from a user without an entry, change nothing.
    relay(bob->userId, selection("layout_elsewhere", "page_x"));
    relay(carol->userId, selection(layoutId, "page_carol"));
    relay(bob->userId, selection(layoutId, "page_home", "element_7"));
    // All three messages went to the same room in order, so once element_7 shows, the two before
    // it have been handled. Had page_x been taken, it would have been overwritten by now; what the
    // next check can still show is whether Carol got an entry.
    ASSERT_TRUE(waitUntil([&] { return rt->state().front().selection->elementId == "element_7"; }));
    EXPECT_EQ(rt->state().size(), 1u);

    carol->send("join", project.id);
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{bob->userId, carol->userId}; }));
    EXPECT_EQ(rt->state().front().selection->elementId, "element_7");  // kept through presence

    // The own selection goes to the others.
    rt->selection(ProjectRealtimeSelection{layoutId, "page_home", std::nullopt});
    // Carol's received list also holds presence messages, which is why the keys are read through
    // field. The sender must be Ada's id and the data exactly what the selection serialises to.
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(carol->received, [&](const auto& e) {
            return e.first == "projectData:realtime" && field(e.second, "userId") == me.id &&
                   field(e.second, "data") == selection(layoutId, "page_home");
        });
    }));

    bob->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{carol->userId}; }));
    // Carol is still connected, so only this made-up empty list can remove her: a presence list
    // replaces the entries and is not merged into them.
    server.emitEvent("projectData:realtime", Json::array({Json{{"type", "users"}, {"users", Json::array()}}}),
                     QString::fromStdString("project:" + project.id));
    ASSERT_TRUE(waitUntil([&] { return rt->state().empty(); }));
}

TEST_F(RealtimeTest, LiveEditsAreAppliedOnlyFromMembersWhoMayEditAndOnlyToThisProjectsLayouts) {
    openShared();
    auto other = ownProject("Other");
    auto otherSteps = newLayoutSteps(other.id);
    const auto otherLayout = std::get<keystone::Layout>(otherSteps.front().layoutElement()->variant()).id;
    // This layout is written to Ada's store, which is where a stray edit would do its damage.
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(otherSteps)));

    bob->send("join", project.id);
    // Bob's own socket sends a bare list of steps under "data", while relay carries the wrapped
    // form a receiver gets, with a "type" beside the transactions.
    bob->send("realtime-change", Json{{"projectId", project.id}, {"userId", bob->userId},
                                      {"data", toJson(std::vector{ProjectDataAction::save(folder("fol_bob", layoutId))})}});
    ASSERT_TRUE(waitUntil([&] { return folderIds() == std::vector<std::string>{"fol_bob"}; }));

    relay(carol->userId, edit(folder("fol_viewer", layoutId)));        // may not edit
    relay("user_stranger", edit(folder("fol_stranger", layoutId)));    // no member
    relay(bob->userId, edit(folder("fol_astray", otherLayout)));        // another project's layout
    // The marker: it is acceptable and comes last, so the three before it have been handled when
    // it is stored.
    relay(bob->userId, edit(folder("fol_last", layoutId)));
    ASSERT_TRUE(waitUntil([&] { return folderIds().size() == 2u; }));
    // A count of two could also come from fol_bob and a wrongly accepted folder, so the ids are
    // compared as well.
    EXPECT_EQ(folderIds(), (std::vector<std::string>{"fol_bob", "fol_last"}));
    // folderIds reads only the shared project, so fol_astray, which names the other layout, has to
    // be looked for here.
    auto otherData = await(projectData->local->getProjectData(other.id)).value();
    EXPECT_TRUE(otherData->layouts.front().folders.empty());

    // The owner's own edits go out to the others.
    bob->received.clear();
    rt->transact({ProjectDataAction::save(folder("fol_ada", layoutId))});
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(bob->received, [&](const auto& e) {
            return e.first == "projectData:realtime" && field(e.second, "userId") == me.id &&
                   field(field(e.second, "data"), "type") == "transactions";
        });
    }));
}

TEST_F(RealtimeTest, LiveEditsNeverReachRowsOfAnotherProjectWhateverLayoutTheyName) {
    openShared();
    // Ada's own project, with a folder, Bob has no part in.
    auto other = ownProject("Other");
    auto otherSteps = newLayoutSteps(other.id);
    auto otherLayout = std::get<keystone::Layout>(otherSteps.front().layoutElement()->variant());
    auto otherPage = std::get<keystone::Page>(otherSteps.back().layoutElement()->variant());
    otherSteps.push_back(ProjectDataAction::save(folder("fol_other", otherLayout.id)));
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(otherSteps)));
    ASSERT_TRUE(await(projectData->local->projectDataTransaction({ProjectDataAction::save(folder("fol_mine", layoutId))})));
    const auto otherBefore = await(projectData->local->getProjectData(other.id)).value();
    // The snapshot must really hold fol_other; otherwise finding it unchanged at the end would
    // prove nothing.
    ASSERT_TRUE(otherBefore && otherBefore->layouts.front().folders.size() == 1u);

    // Each names the shared project's layout (or project) but a row the other project holds.
    auto pageHere = otherPage;
    // Only the parent changes; the id stays that of the stored row. A save checked by its layout
    // alone would look fair and yet take the page from the other project.
    pageHere.layoutId = layoutId;
    auto layoutHere = otherLayout;
    layoutHere.projectId = project.id;
    auto transaction = [](std::vector<ProjectDataAction> steps) {
        return keystone::ProjectRealtime(keystone::ProjectRealtimeTransaction{std::move(steps)}).toJson();
    };
    // The last entry checks that a list is taken whole or not at all: fol_fair would be fine
    // alone, but beside the delete of fol_other it must not be stored either.
    const std::vector<std::pair<const char*, std::vector<ProjectDataAction>>> hostile{
        {"delete of its folder", {ProjectDataAction::delete_(folder("fol_other", layoutId))}},
        {"its folder moved here", {ProjectDataAction::save(folder("fol_other", layoutId, "Taken"))}},
        {"its home page moved here", {ProjectDataAction::save(pageHere)}},
        {"its layout moved here", {ProjectDataAction::save(layoutHere)}},
        {"a fair step with a bad one",
         {ProjectDataAction::save(folder("fol_fair", layoutId)), ProjectDataAction::delete_(folder("fol_other", layoutId))}},
    };
    for (const auto& [what, steps] : hostile) relay(bob->userId, transaction(steps));

    // Received lists are applied in order, so once this one is in, the ones before were refused.
    relay(bob->userId, transaction({ProjectDataAction::delete_(folder("fol_mine", layoutId)),
                                    ProjectDataAction::delete_(folder("fol_never_stored", layoutId)),
                                    ProjectDataAction::save(folder("fol_last", layoutId))}));
    // Exactly fol_last means that the delete of fol_mine worked, that deleting a folder never
    // stored did not get the list refused, and that neither fol_fair nor fol_other came in.
    ASSERT_TRUE(waitUntil([&] { return folderIds() == std::vector<std::string>{"fol_last"}; }));
    EXPECT_EQ(await(projectData->local->getProjectData(other.id)).value(), otherBefore);
    auto shared = await(projectData->local->getProjectData(project.id)).value();
    ASSERT_TRUE(shared);
    // An accepted layoutHere would make two layouts here, and an accepted pageHere two pages.
    EXPECT_EQ(shared->layouts.size(), 1u);
    EXPECT_EQ(shared->layouts.front().pages.size(), 1u);
}

TEST_F(RealtimeTest, PresenceIsTakenOnlyForTheProjectJoinedLast) {
    openShared();
    bob->send("join", project.id);
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{bob->userId}; }));

    // Ada opens a second project of hers that Bob also works in.
    auto second = ownProject("Second");
    ASSERT_TRUE(await(api->projectDataTransaction(second.id, newLayoutSteps(second.id))));
    ASSERT_TRUE(await(api->inviteNewMembers(second.id, {{"bob@example.com"}, MemberRole::editor})));
    ASSERT_TRUE(await(bob->api->acceptProjectInvitation(second.id)));
    // Two here: Ada and Bob. With Bob a member of both projects, a presence list naming him would
    // fit either one.
    ASSERT_TRUE(waitUntil([&] {
        auto p = await(projects->local->getProject(second.id)).value();
        return p && std::ranges::count_if(p->members, [](const auto& m) { return m.userId.has_value(); }) == 2;
    }));
    router->show(second.id);
    auto secondVm = container->read(projectViewModelProvider, std::optional(second.id));
    ASSERT_TRUE(waitUntil([&] { return secondVm->state().value && secondVm->realtime(); }));
    auto secondRt = secondVm->realtime();
    ASSERT_TRUE(waitUntil([&] { return joined(second.id); }));
    bob->send("join", second.id);
    ASSERT_TRUE(waitUntil([&] { return secondRt->state().size() == 1u; }));

    // The socket is in both rooms; a list from the first one cannot be told apart from one of the second.
    server.emitEvent("projectData:realtime", Json::array({Json{{"type", "users"}, {"users", Json::array()}}}),
                     QString::fromStdString("project:" + project.id));
    // The empty list was sent to the first project's room, yet it clears the second's entries,
    // because the second was joined last. Bob's entry in the first must stay.
    ASSERT_TRUE(waitUntil([&] { return secondRt->state().empty(); }));
    EXPECT_EQ(online(), std::vector{bob->userId});

    // Selections are still told apart by their layout.
    relay(bob->userId, selection(layoutId, "page_home"));
    ASSERT_TRUE(waitUntil([&] { return rt->state().front().selection.has_value(); }));

    // Back on the first project: its next build joins it on screen, and the lists are its own again.
    router->show(project.id);
    ASSERT_TRUE(await(api->updateProjectName(project.id, {"Shared again"})));
    // The rename gives the first view model a new value to build from. Waiting for the new name
    // makes sure that build has happened before the next list is sent.
    ASSERT_TRUE(waitUntil([&] { return vm->state().value && vm->state().value->project.name == "Shared again"; }));
    server.emitEvent("projectData:realtime", Json::array({Json{{"type", "users"}, {"users", Json::array()}}}),
                     QString::fromStdString("project:" + second.id));
    ASSERT_TRUE(waitUntil([&] { return rt->state().empty(); }));
}

// The roles are turned round: Bob owns the project and Ada only views it, which openShared cannot
// set up.
TEST_F(RealtimeTest, AViewerSendsSelectionsButNoEdits) {
    boot();
    auto bobPeer = peer("bob@example.com");
    auto team = await(bobPeer->api->createProject({"Team"})).value();
    auto steps = newLayoutSteps(team.id);
    const auto layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant()).id;
    ASSERT_TRUE(await(bobPeer->api->projectDataTransaction(team.id, steps)));
    ASSERT_TRUE(await(bobPeer->api->inviteNewMembers(team.id, {{"ada@example.com"}, MemberRole::viewer})));
    ASSERT_TRUE(await(api->acceptProjectInvitation(team.id)));
    ownProject("Mine");
    router->show(team.id);
    vm = container->read(projectViewModelProvider, std::optional(team.id));
    // Ada's own membership must be known before she tries to edit, or the missing edit could be
    // due to an unfinished set-up.
    ASSERT_TRUE(waitUntil([&] { return vm->state().value && vm->state().value->authMember.userId.has_value(); }));
    rt = vm->realtime();

    // The edit is tried before the selection. Once the server has the selection, an edit sent
    // ahead of it would be in the log too, so a count of zero is conclusive.
    rt->transact({ProjectDataAction::save(folder("fol_nope", layout))});
    rt->selection(ProjectRealtimeSelection{layout, "page_home", std::nullopt});
    ASSERT_TRUE(waitUntil([&] { return count("realtime-selection") == 1u; }));
    EXPECT_EQ(count("realtime-change"), 0u);
}

TEST_F(RealtimeTest, AfterAReconnectionTheProjectIsJoinedAgainAndWhatWasMissedIsFetched) {
    openShared();
    auto data = container->read(projectDataProvider, project.id);
    const auto joinsBefore = count("join");
    auto downloads = [&] { return requestsTo(server, "GET", "/projects/" + project.id + "/data").size(); };
    // Opening the project has read its data once; this baseline lets a later count of two mean
    // exactly one more download.
    ASSERT_EQ(downloads(), 1u);

    server.control("POST", "/__control/drop");
    // Bob must not save before Ada's socket is down, or she could hear of fol_missed live and the
    // test would not show that the download brought it.
    ASSERT_TRUE(waitUntil([&] { return !warden->socket().connected(); }));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(
        project.id, std::vector{ProjectDataAction::save(folder("fol_missed", layoutId))})));

    ASSERT_TRUE(waitUntil(
        [&] {
            clock.advance(sprig::Millis(500));
            return warden->socket().connected();
        },
        15000));
    // Bob and Carol never join the room in this test, so a higher join count comes from Ada's new
    // connection.
    ASSERT_TRUE(waitUntil([&] { return count("join") > joinsBefore && downloads() == 2u; }));
    ASSERT_TRUE(waitUntil([&] { return folderIds() == std::vector<std::string>{"fol_missed"}; }));
    ASSERT_TRUE(waitUntil([&] { return joined(project.id); }));
}

TEST_F(RealtimeTest, JoinsOnceWhenOpenedAndOnceAfterTheServerEndsTheConnectionThenFetchesWithoutDeleting) {
    openShared();
    bob->send("join", project.id);
    // Three separate messages change Ada's data three times, giving a join that wrongly follows
    // each data change the chance to show.
    for (const char* id : {"fol_1", "fol_2", "fol_3"})
        bob->send("realtime-change", Json{{"projectId", project.id}, {"userId", bob->userId},
                                          {"data", toJson(std::vector{ProjectDataAction::save(folder(id, layoutId))})}});
    ASSERT_TRUE(waitUntil([&] { return adaHolds({"fol_1", "fol_2", "fol_3"}); }));
    ASSERT_NO_FATAL_FAILURE(flushAda());
    EXPECT_EQ(sentByAda("join"), 1u);  // not again at each change of the data

    // A row only this store holds: a download must not take it away.
    ASSERT_TRUE(
        await(projectData->local->projectDataTransaction({ProjectDataAction::save(folder("fol_local", layoutId))})));
    auto downloads = [&] { return requestsTo(server, "GET", "/projects/" + project.id + "/data").size(); };
    ASSERT_EQ(downloads(), 1u);

    server.disconnectAll();  // "io server disconnect", which the socket.io client takes as final
    ASSERT_TRUE(waitUntil([&] { return !warden->socket().connected(); }));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(
        project.id, std::vector{ProjectDataAction::save(folder("fol_missed", layoutId))})));

    ASSERT_TRUE(reconnectAda());
    // fol_missed proves that the download arrived. fol_local was written only to Ada's store, so
    // its presence shows that the downloaded data was added to the store and did not replace it.
    ASSERT_TRUE(waitUntil([&] { return downloads() == 2u && adaHolds({"fol_missed", "fol_local", "fol_1"}); }));
    ASSERT_TRUE(waitUntil([&] { return joined(project.id); }));
    ASSERT_NO_FATAL_FAILURE(flushAda());
    // One join for the opening and one for the reconnection. The flush before it makes sure that a
    // surplus join would already be in the log.
    EXPECT_EQ(sentByAda("join"), 2u);
}

TEST_F(RealtimeTest, LiveChangesMadeWhileOfflineAreDroppedNotSentAfterTheReconnection) {
    openShared();
    // Connections are refused before the drop; in the other order Ada's client could be back
    // before the edit below is made, and nothing would be tested.
    server.control("POST", "/__control/engine", Json{{"accept", false}});
    server.control("POST", "/__control/drop");
    ASSERT_TRUE(waitUntil([&] { return !warden->socket().connected(); }));
    // By default a socket.io client keeps what is emitted while disconnected and sends it on
    // connecting. Live edits must not be kept that way, since they would arrive late over newer
    // data.
    rt->transact({ProjectDataAction::save(folder("fol_stale", layoutId))});

    server.control("POST", "/__control/engine", Json{{"accept", true}});
    ASSERT_TRUE(reconnectAda());
    ASSERT_TRUE(waitUntil([&] { return joined(project.id); }));
    bob->send("join", project.id);
    // Bob has to be in the room before the fresh edit is sent, or he would never receive it.
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{bob->userId}; }));
    rt->transact({ProjectDataAction::save(folder("fol_fresh", layoutId))});
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(bob->received, [](const auto& e) {
            return e.first == "projectData:realtime" && e.second.dump().find("fol_fresh") != std::string::npos;
        });
    }));
    // A kept fol_stale would have gone out ahead of fol_fresh and made this two. The next check
    // searches the text of the whole log, in case it travelled in another event.
    EXPECT_EQ(sentByAda("realtime-change"), 1u);
    EXPECT_EQ(server.events().dump().find("fol_stale"), std::string::npos);
}

TEST_F(RealtimeTest, EachMessageIsHandledOnlyByTheOpenProjectItBelongsTo) {
    openShared();  // Bob edits and Carol views the first project
    // A second project of Ada's, with Carol alone, opened after it: now on screen.
    auto second = ownProject("Second");
    auto steps = newLayoutSteps(second.id);
    const auto secondLayout = std::get<keystone::Layout>(steps.front().layoutElement()->variant()).id;
    ASSERT_TRUE(await(api->projectDataTransaction(second.id, steps)));
    // Bob is not invited here, so a list naming him can only belong to the first project, unlike
    // in the test above where he is in both.
    ASSERT_TRUE(await(api->inviteNewMembers(second.id, {{"carol@example.com"}, MemberRole::editor})));
    ASSERT_TRUE(await(carol->api->acceptProjectInvitation(second.id)));
    ASSERT_TRUE(waitUntil([&] {
        auto p = await(projects->local->getProject(second.id)).value();
        return p && std::ranges::count_if(p->members, [](const auto& m) { return m.userId.has_value(); }) == 2;
    }));
    router->show(second.id);
    auto secondVm = container->read(projectViewModelProvider, std::optional(second.id));
    ASSERT_TRUE(waitUntil([&] { return secondVm->state().value && secondVm->realtime(); }));
    auto secondRt = secondVm->realtime();
    ASSERT_TRUE(waitUntil([&] { return joined(second.id); }));
    auto secondOnline = [&] {
        std::vector<std::string> ids;
        for (const auto& e : secondRt->state()) ids.push_back(e.user.id);
        return ids;
    };
    carol->send("join", second.id);
    ASSERT_TRUE(waitUntil([&] { return secondOnline() == std::vector{carol->userId}; }));

    LoggedWarnings warnings;
    // Bob comes online in the first project: its room's list is the first project's, not the one on screen.
    bob->send("join", project.id);
    ASSERT_TRUE(waitUntil([&] { return online() == std::vector{bob->userId}; }));
    // Checked only after Bob shows in the first project, when his list has been handled; the
    // second must still name Carol alone.
    EXPECT_EQ(secondOnline(), std::vector{carol->userId});

    // His edit is the first project's alone; Carol's selection the second's.
    bob->send("realtime-change", Json{{"projectId", project.id}, {"userId", bob->userId},
                                      {"data", toJson(std::vector{ProjectDataAction::save(folder("fol_bob", layoutId))})}});
    carol->send("realtime-selection", Json{{"projectId", second.id}, {"userId", carol->userId},
                                           {"data", selection(secondLayout, "page_carol")}});
    ASSERT_TRUE(waitUntil([&] { return folderIds() == std::vector<std::string>{"fol_bob"}; }));
    ASSERT_TRUE(waitUntil([&] { return secondRt->state().front().selection.has_value(); }));
    // A message for the first project must pass the second one by in silence, so no logged line
    // may name the second project's id.
    for (const auto& line : LoggedWarnings::lines()) EXPECT_EQ(line.find(second.id), std::string::npos) << line;
}

/*
 * Sets up two members of one project against the test server and gives tests several places to
 * look at the same element. A test calls openShared(), which creates the project, joins Bob and
 * waits for the sockets, and then openEditor(), which reads the view and form models. Edits go
 * through the form; shown(), stored(), onServer() and Bob's element() then tell how far a change
 * has travelled. Since these places catch up at different moments, tests poll with waitUntil()
 * where a change arrives by event.
 */
#pragma once
// The visual editor over the project state of the stateful test server: Ada
// (the signed-in user) owns a project with one layout and its home page, Bob
// edits it from a store of his own that follows the realtime events, so a
// test can see a change reach another member's store.

#include "atrium/editor/presentation_form_view_model.hpp"
#include "atrium/editor/presentation_view_model.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/store/tables.hpp"

#include "atrium/support/state_fixture.hpp"

#include "warden/net/socket_client.hpp"

namespace atriumtest {

using keystone::Element;
using keystone::ElementType;
using keystone::MemberRole;
using keystone::ProjectDataAction;

// Another member's account over the peer's own socket.
struct PeerAccount final : Account {
    // The socket remains the peer's; the teardown drops the store with this account before it
    // drops the peer.
    explicit PeerAccount(warden::net::SocketClient& socket) : adapter(socket) {}
    // No user is reported and no user change is ever announced: the socket is the one part of this
    // account with anything behind it.
    std::optional<keystone::WardenUser> currentUser() const override { return std::nullopt; }
    sprig::Stream<std::optional<keystone::WardenUser>> userChanges() const override { return {}; }
    void signOut() override {}
    RealtimeSocket& socket() override { return adapter; }
    SocketClientAdapter adapter;
};

// A member's own store, filled from the server and kept by the realtime events.
struct PeerStore {
    // Declared first so that it is destroyed last of these members, after the repository built on
    // it.
    std::optional<AtriumDatabase> db;
    std::shared_ptr<PeerAccount> account;
    std::shared_ptr<ProjectDataLocalRepository> local;
    std::shared_ptr<ProjectRealtimeViewModel> realtime;

    // Looks through all layouts of the project and returns a copy. A project without data gives
    // the same empty result as an unknown id.
    std::optional<Element> element(const std::string& projectId, const std::string& id) const {
        auto data = await(local->getProjectData(projectId)).value();
        if (data)
            for (const auto& l : data->layouts)
                for (const auto& e : l.elements)
                    if (e.id == id) return e;
        return std::nullopt;
    }
};

class EditorTest : public AtriumStateTest {
protected:
    keystone::Project project;
    // The layout and the home page as they were created. Later edits do not reach these copies, so
    // use their ids and read current content through the helpers below.
    keystone::Layout layout;
    keystone::Page home;
    std::unique_ptr<Peer> bob;
    std::optional<PeerStore> bobStore;
    std::shared_ptr<ProjectViewModel> projectVm;
    std::shared_ptr<PresentationViewModel> view;
    std::shared_ptr<PresentationFormViewModel> form;

    // Takes things down in the reverse order of their making: the form and view before the project
    // model they were opened over, Bob's store before his socket, and the base fixture last.
    void TearDown() override {
        form.reset();
        view.reset();
        projectVm.reset();
        if (bobStore) {
            // No more events; what Bob's store still applies ends before it closes.
            bob->socket->disconnect();
            for (int i = 0; i < 3; ++i) (void)await(bobStore->local->getProjectData(project.id));
            // The realtime model works on the local repository, so it goes before the rest of the
            // store.
            bobStore->realtime.reset();
        }
        bobStore.reset();
        bob.reset();
        AtriumStateTest::TearDown();
    }

    // Ada's project with a layout (and its home page) on the server and here;
    // Bob an editor of it with his own store.
    void openShared(bool withBob = true) {
        // A failed ASSERT leaves this function alone, not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        boot();
        project = ownProject("Shared");
        // The steps begin with the layout's save and end with its page's, which is why front() and
        // back() can be unpacked below.
        auto steps = newLayoutSteps(project.id);
        layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant());
        home = std::get<keystone::Page>(steps.back().layoutElement()->variant());
        ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
        if (withBob) {
            bob = peer("bob@example.com");
            ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
            ASSERT_TRUE(await(bob->api->acceptProjectInvitation(project.id)));
            // An invited member has no user id before accepting. Ada as owner and Bob after
            // accepting make two, and the wait ends when Ada's own store knows it.
            ASSERT_TRUE(waitUntil([&] {
                auto p = await(projects->local->getProject(project.id)).value();
                return p && std::ranges::count_if(p->members, [](const auto& m) { return m.userId.has_value(); }) == 2;
            }));
            startBobStore();
        }
        router->current = PresentationRoute{project.id, layout.id, home.id}.location();
        projectVm = container->read(projectViewModelProvider, std::optional(project.id));
        // Both conditions matter: the state has to be loaded, and the server has to list Ada's
        // socket in the project's room before a test counts events.
        ASSERT_TRUE(waitUntil([&] { return projectVm->state().value && joined(warden->socket().id(), project.id); }));
    }

    void startBobStore() {
        PeerStore s;
        store::Schema schema = atriumSchema();
        // A name of its own keeps Bob's database apart from Ada's within the same process.
        schema.name = "atrium_bob";
        s.db.emplace(store::Database::open(schema));
        ProjectLocalRepository projectsHere(*s.db);
        auto shared = await(bob->api->getProjects()).value();
        // The project is stored before the data that belongs to it.
        ASSERT_TRUE(await(projectsHere.saveProjects(shared)));
        s.local = std::make_shared<ProjectDataLocalRepository>(*s.db);
        auto data = await(bob->api->getProjectData(project.id)).value();
        ASSERT_TRUE(await(s.local->saveProjectData(data)));
        const keystone::Project& p = shared.front();
        auto member = std::ranges::find_if(p.members, [&](const auto& m) { return m.userId == bob->userId; });
        // Checked before the iterator is dereferenced for the state below.
        ASSERT_NE(member, p.members.end());
        s.account = std::make_shared<PeerAccount>(*bob->socket);
        // The project state is a stream of a single value and the other inputs are left empty, so
        // after this first fill Bob's store changes through socket events.
        s.realtime = ProjectRealtimeViewModel::create(
            project.id, ProjectRealtimeViewModel::Deps{
                            .account = s.account,
                            .local = s.local,
                            .project = sprig::Stream<std::optional<ProjectViewState>>::just(
                                ProjectViewState{shared, p, *member, data}),
                            .refetch = {},
                            .receive = {},
                            .online = {},
                            .connectionLost = {},
                        });
        s.realtime->initialize();
        bobStore = std::move(s);
        // Events sent before Bob's socket is in the room would not reach his store.
        ASSERT_TRUE(waitUntil([&] { return joined(bob->socket->id(), project.id); }));
    }

    // Asks the server rather than the client, so a true result means the join has been processed
    // there. Each call is one request, made anew at each poll.
    bool joined(const std::string& socketId, const std::string& projectId) {
        for (const auto& s : server.control("GET", "/__control/sockets"))
            for (const auto& r : s["rooms"])
                if (r == "project:" + projectId && s["id"] == socketId) return true;
        return false;
    }

    // The editor of `id` (the home page by default), once its state is derived.
    void openEditor(std::optional<std::string> id = std::nullopt, bool waitForState = true) {
        // A missing id becomes the home page's, so this helper cannot open the editor without an
        // id; a test of that case reads the provider directly.
        const PresentationIds ids{project.id, layout.id, id ? id : std::optional(home.id)};
        view = container->read(presentationViewModelProvider, ids);
        form = container->read(presentationFormViewModelProvider, ids);
        if (waitForState) {
            ASSERT_TRUE(waitUntil([&] { return view->state().value != nullptr; }));
        }
    }

    bool run(QCoro::Task<bool>&& task) { return await(std::move(task)); }

    // The element as the view state holds it now.
    std::optional<Element> shown(const std::string& id) const {
        // Searches the elements of the whole layout, not just those of the open page. Empty while
        // no state is derived.
        const auto& value = view->state().value;
        if (!value) return std::nullopt;
        for (const auto& e : value->layout->elements)
            if (e.id == id) return e;
        return std::nullopt;
    }
    // Reads Ada's local store, which can be ahead of the view state derived from it. It looks in
    // the first layout alone, as onServer() does, so the edited layout has to be the first one.
    std::optional<Element> stored(const std::string& id) {
        auto data = await(projectData->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& e : data->layouts.front().elements)
                if (e.id == id) return e;
        return std::nullopt;
    }
    std::optional<Element> onServer(const std::string& id) {
        auto data = await(api->getProjectData(project.id)).value();
        for (const auto& e : data.layouts.front().elements)
            if (e.id == id) return e;
        return std::nullopt;
    }

    // The element saves and deletes of every transaction the server received, one list per request.
    std::vector<Json> transactions() {
        // Requests count when they arrive, whoever sent them and whatever the answer, so refused
        // transactions and Bob's own are in the list too. Tests therefore compare with a count
        // taken beforehand.
        std::vector<Json> out;
        for (const auto& r : requestsTo(server, "POST", "/projects/" + project.id + "/data")) out.push_back(r["json"]);
        return out;
    }
    // Events of `name` Ada's socket sent.
    std::vector<Json> sent(const std::string& name) {
        std::vector<Json> out;
        for (const auto& e : server.events())
            if (e["event"] == name && e["socketId"] == warden->socket().id()) out.push_back(e["args"][0]);
        return out;
    }
    // Live edits Bob heard from Ada.
    std::size_t heardEdits() const {
        // The broadcast of a committed transaction matches as well: two live edits and a commit
        // add three.
        return std::ranges::count_if(bob->received, [](const auto& e) {
            return e.first == "projectData:realtime" && e.second.is_object() && e.second.contains("data") &&
                   e.second["data"].value("type", "") == "transactions";
        });
    }

    // False for a missing element, so it can be polled before the element has arrived.
    static bool hasWidth(const std::optional<Element>& e, double w) {
        return e && e->properties.general->size.width == keystone::ElementLength::empty(w);
    }
    static bool hasHeight(const std::optional<Element>& e, double h) {
        return e && e->properties.general->size.height == keystone::ElementLength::empty(h);
    }
    // The width is captured by value and no element is named, so the change can be kept and
    // applied later to whichever element the caller gives.
    static std::function<void(keystone::ElementProperties&)> setWidth(double w) {
        return [w](keystone::ElementProperties& p) { p.general.mut().size.width = keystone::ElementLength::empty(w); };
    }
    static std::function<void(keystone::ElementProperties&)> setHeight(double h) {
        return [h](keystone::ElementProperties& p) { p.general.mut().size.height = keystone::ElementLength::empty(h); };
    }

    // A root container with a child container holding a text: ids in pre-order.
    std::vector<std::string> nestedTree() {
        // createElement() reports success but not the new id, so each id is read from the view
        // state once it shows up. EXPECT is used because ASSERT cannot leave a function that
        // returns a value.
        EXPECT_TRUE(run(form->createElement(ElementType::container, std::nullopt)));
        auto root = waitForRoot();
        EXPECT_TRUE(run(form->createElement(ElementType::container, root)));
        std::string child;
        EXPECT_TRUE(waitUntil([&] {
            auto r = shown(root);
            if (!r || r->children.empty()) return false;
            child = r->children.front();
            // The parent's list may name the child before it can be found itself; the next insert
            // needs both.
            return shown(child).has_value();
        }));
        EXPECT_TRUE(run(form->createElement(ElementType::text, child)));
        std::string leaf;
        EXPECT_TRUE(waitUntil([&] {
            auto c = shown(child);
            if (!c || c->children.empty()) return false;
            leaf = c->children.front();
            return shown(leaf).has_value();
        }));
        return {root, child, leaf};
    }
    // Waits until the open item has a root element and returns its id, or an empty string if none
    // appears in time.
    std::string waitForRoot() {
        std::string id;
        EXPECT_TRUE(waitUntil([&] {
            const auto& v = view->state().value;
            if (!v || !v->element) return false;
            id = v->element->element->id;
            return true;
        }));
        return id;
    }
};

}  // namespace atriumtest

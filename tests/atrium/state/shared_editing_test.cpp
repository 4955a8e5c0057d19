// Two members editing one project, each through a store, an edit road and a
// realtime view model of their own, against the stateful test server.

#include "atrium/editor/editor_edits.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/state/edit_road.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/store/tables.hpp"

#include "atrium/editor/editor_fixture.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <atomic>
#include <chrono>
#include <deque>
#include <map>
#include <random>
#include <set>
#include <thread>

using namespace atriumtest;
using keystone::Element;
using keystone::ElementLength;
using keystone::ProjectDataAction;

namespace {

std::optional<Element> elementIn(const keystone::ProjectData& data, const std::string& id) {
    for (const auto& l : data.layouts)
        for (const auto& e : l.elements)
            if (e.id == id) return e;
    return std::nullopt;
}

// What one member runs: its own store, repositories, realtime view model and road.
struct SharingMember {
    explicit SharingMember(std::string n) : name(std::move(n)) {}

    std::string name;
    std::unique_ptr<Peer> peer;
    std::optional<AtriumDatabase> db;
    std::shared_ptr<PeerAccount> account;
    std::shared_ptr<ProjectDataRepository> data;
    std::shared_ptr<keystone::Toasts> toasts;
    std::shared_ptr<ProjectRealtimeViewModel> realtime;
    std::shared_ptr<EditRoad> road;
    std::shared_ptr<const keystone::ProjectData> shown;  // the store's latest value
    sprig::Subscription following;
    int busy = 0;  // its operations still running

    std::optional<Element> element(const std::string& id) const {
        return shown ? elementIn(*shown, id) : std::nullopt;
    }
    bool online() const { return peer->socket->connected(); }
};

enum class SharePart { width, height, name };
constexpr SharePart kShareParts[] = {SharePart::width, SharePart::height, SharePart::name};

std::string sharePartValue(const Element& e, SharePart part) {
    switch (part) {
    case SharePart::width: return e.properties.general->size.width.toJson().dump();
    case SharePart::height: return e.properties.general->size.height.toJson().dump();
    case SharePart::name: return e.name;
    }
    return {};
}

void setSharePart(Element& e, SharePart part, int value) {
    switch (part) {
    case SharePart::width: e.properties.general.mut().size.width = ElementLength::empty(value); break;
    case SharePart::height: e.properties.general.mut().size.height = ElementLength::empty(value); break;
    case SharePart::name: e.name = "Box " + std::to_string(value); break;
    }
}

std::string shareValueOf(SharePart part, int value) {
    Element e = newElement("ele_probe", keystone::ElementType::container, "l", "p", std::nullopt);
    setSharePart(e, part, value);
    return sharePartValue(e, part);
}

// A project's data with every list in id order, so two copies compare whatever order they were read in.
keystone::ProjectData sortedData(keystone::ProjectData data) {
    auto byId = [](auto& list) { std::ranges::sort(list, {}, [](const auto& r) { return r.id; }); };
    std::ranges::sort(data.layouts, {}, [](const auto& l) { return l.id; });
    for (auto& l : data.layouts) {
        byId(l.folders);
        byId(l.pages);
        byId(l.components);
        byId(l.elements);
        byId(l.structures);
        byId(l.apiGroups);
        byId(l.apis);
        byId(l.assets);
    }
    return data;
}

QCoro::Task<void> finishOp(QCoro::Task<bool> task, int* busy, bool* accepted) {
    const bool ok = co_await std::move(task);
    if (accepted) *accepted = ok;
    --*busy;
}

class SharedEditingTest : public AtriumStateTest {
protected:
    using AtriumStateTest::AtriumStateTest;

    keystone::Project project;
    keystone::Layout layout;
    keystone::Page home;
    std::vector<std::string> elementIds;
    platform::SystemClock wallClock;
    SharingMember a{"a"};
    SharingMember b{"b"};
    // The records commits sent (by JSON text; two commits can send the same
    // record), each with the record it was built on, in the order sent.
    std::map<std::string, std::deque<Json>> builtOn;

    void TearDown() override {
        for (SharingMember* m : {&a, &b}) {
            if (!m->peer) continue;
            m->peer->socket->disconnect();
            (void)waitUntil([&] { return m->busy == 0 && (!m->road || m->road->pendingCommits() == 0); });
            m->following.reset();
            m->road.reset();
            m->realtime.reset();
            if (m->data) (void)await(m->data->local->getProjectData(project.id));
            m->data.reset();
            m->db.reset();
            m->peer.reset();
        }
        AtriumStateTest::TearDown();
    }

    // Bob owns the project and Carol edits it; each starts with the server's
    // data in a store of their own. The page holds `elements` containers.
    void share(int elements = 2) {
        // The members' sockets keep the server's time: the run's clock jumps
        // seconds at once, which would read as the server's pings gone quiet.
        warden::net::SocketOptions wallTime;
        wallTime.clock = &wallClock;
        a.peer = peer("bob@example.com", wallTime);
        b.peer = peer("carol@example.com", wallTime);
        project = await(a.peer->api->createProject({"Together"})).value();
        auto steps = newLayoutSteps(project.id);
        layout = std::get<keystone::Layout>(steps.front().layoutElement()->variant());
        home = std::get<keystone::Page>(steps.back().layoutElement()->variant());
        for (int i = 0; i < elements; ++i) {
            Element e = newElement("ele_shared_" + std::to_string(i), keystone::ElementType::container, layout.id,
                                   home.id, std::nullopt);
            setSharePart(e, SharePart::width, 100);
            setSharePart(e, SharePart::height, 100);
            elementIds.push_back(e.id);
            steps.push_back(ProjectDataAction::save(e));
        }
        ASSERT_TRUE(await(a.peer->api->projectDataTransaction(project.id, steps)));
        ASSERT_TRUE(await(a.peer->api->inviteNewMembers(project.id, {{"carol@example.com"}, keystone::MemberRole::editor})));
        ASSERT_TRUE(await(b.peer->api->acceptProjectInvitation(project.id)));
        for (SharingMember* m : {&a, &b}) ASSERT_NO_FATAL_FAILURE(open(*m));
        ASSERT_TRUE(waitUntil([&] { return a.realtime->state().size() == 1 && b.realtime->state().size() == 1; }));
    }

    void open(SharingMember& m) {
        if (!m.db) {
            store::Schema schema = atriumSchema();
            schema.name = "atrium_" + m.name;
            m.db.emplace(store::Database::open(schema));
            ProjectLocalRepository projectsHere(*m.db);
            auto shared = await(m.peer->api->getProjects()).value();
            ASSERT_TRUE(await(projectsHere.saveProjects(shared)));
            m.account = std::make_shared<PeerAccount>(*m.peer->socket);
            m.data = std::make_shared<ProjectDataRepository>(
                std::make_shared<ProjectDataLocalRepository>(*m.db),
                std::make_shared<ProjectDataRemoteRepository>(m.account, m.peer->api));
            m.data->initializeRealtime(m.account->socket());
            m.toasts = std::make_shared<keystone::Toasts>(clock);
            SharingMember* raw = &m;
            m.following = m.data->local->getProjectDataChanges(project.id).subscribe(
                [raw](const keystone::ProjectData& d) { raw->shown = std::make_shared<const keystone::ProjectData>(d); });
        }
        ASSERT_TRUE(await(m.data->fetchAgain(project.id)));
        auto shared = await(m.peer->api->getProjects()).value();
        const keystone::Project& p = *std::ranges::find_if(shared, [&](const auto& x) { return x.id == project.id; });
        const keystone::Member member = *std::ranges::find_if(p.members, [&](const auto& x) { return x.userId == m.peer->userId; });
        auto slot = std::make_shared<std::weak_ptr<EditRoad>>();
        auto refetch = [data = m.data, id = project.id] {
            [](std::shared_ptr<ProjectDataRepository> data, std::string id) -> QCoro::Task<void> {
                auto fetching = data->fetchAgain(id);
                (void)co_await fetching;
            }(data, id);
        };
        auto road = [slot] { return slot->lock(); };
        m.realtime = ProjectRealtimeViewModel::create(
            project.id,
            ProjectRealtimeViewModel::Deps{
                .account = m.account,
                .local = m.data->local,
                .project = sprig::Stream<std::optional<ProjectViewState>>::just(
                    ProjectViewState{shared, p, member, await(m.data->local->getProjectData(project.id)).value().value()}),
                .refetch = refetch,
                .receive = [road](const std::string& user, const EditRoad::Actions& steps) { if (auto r = road()) r->received(user, steps); },
                .online = [road](const std::set<std::string>& users) { if (auto r = road()) r->online(users); },
                .connectionLost = [road] { if (auto r = road()) r->connectionLost(); },
            });
        SharingMember* raw = &m;
        m.road = EditRoad::create(project.id, EditRoad::Deps{
                                                  .repository = m.data,
                                                  .toasts = m.toasts,
                                                  .broadcast = [rt = std::weak_ptr(m.realtime)](const EditRoad::Actions& s) {
                                                      if (auto r = rt.lock()) r->transact(s);
                                                  },
                                                  .mayEdit = [] { return true; },
                                                  .refetch = refetch,
                                                  .stored = [raw]() { return raw->shown.get(); },
                                                  .connected = [raw] { return raw->online(); },
                                                  .clock = &clock,
                                                  .sending =
                                                      [this](const Json& base, const Json& sent) {
                                                          builtOn[sent.dump()].push_back(base);
                                                      },
                                              });
        *slot = m.road;
        // As the program does, the project is joined before its data is read
        // again: a save the server takes in between would reach neither.
        const std::size_t heard = m.peer->received.size();
        m.realtime->initialize();
        ASSERT_TRUE(waitUntil([&] {
            return std::any_of(m.peer->received.begin() + std::ptrdiff_t(heard), m.peer->received.end(),
                               [](const auto& e) { return e.first == "projectData:realtime" && e.second.contains("users"); });
        }));
        ASSERT_TRUE(await(m.data->fetchAgain(project.id)));
        ASSERT_TRUE(waitUntil([&] { return m.shown && m.element(elementIds.front()); }));
    }

    // The edit a panel makes: the element as this member's store shows it, with one part set.
    std::pair<EditRoad::Actions, EditRoad::Actions> edit(SharingMember& m, const std::string& id, SharePart part, int value) {
        Element before = m.element(id).value();
        Element after = before;
        setSharePart(after, part, value);
        return {{ProjectDataAction::save(after)}, {ProjectDataAction::save(before)}};
    }
    bool commit(SharingMember& m, const std::string& id, SharePart part, int value) {
        auto [steps, undo] = edit(m, id, part, value);
        return await(m.road->commit(steps, undo));
    }
    bool live(SharingMember& m, const std::string& id, SharePart part, int value) {
        auto [steps, undo] = edit(m, id, part, value);
        return await(m.road->live(steps, undo));
    }

    // The next read of the project's data fails on the server.
    void failNextRead() {
        server.scriptJson({{"method", "GET"}, {"path", "/projects/" + project.id + "/data"}, {"status", 500},
                           {"body", "server_error"}, {"times", 1}});
    }

    std::optional<Element> onServer(const std::string& id) {
        auto data = await(a.peer->api->getProjectData(project.id)).value();
        for (const auto& e : data.layouts.front().elements)
            if (e.id == id) return e;
        return std::nullopt;
    }
    std::optional<Element> stored(SharingMember& m, const std::string& id) {
        auto data = await(m.data->local->getProjectData(project.id)).value();
        if (data)
            for (const auto& e : data->layouts.front().elements)
                if (e.id == id) return e;
        return std::nullopt;
    }
    static bool has(const std::optional<Element>& e, SharePart part, int value) {
        return e && sharePartValue(*e, part) == shareValueOf(part, value);
    }

    // Both stores hold what the server holds.
    bool converged() { return differences().empty(); }

    // The elements whose stored record differs from the server's, by member.
    std::string differences() {
        const auto server = sortedData(await(a.peer->api->getProjectData(project.id)).value());
        std::string out;
        for (SharingMember* m : {&a, &b}) {
            auto data = await(m->data->local->getProjectData(project.id)).value();
            if (!data) {
                out += "\n  " + m->name + " holds no data";
                continue;
            }
            const auto here = sortedData(*data);
            if (here == server) continue;
            out += "\n  " + m->name + " differs";
            for (const auto& id : elementIds) {
                auto mine = elementIn(here, id);
                auto theirs = elementIn(server, id);
                if (mine == theirs) continue;
                out += " on " + id + ":";
                for (SharePart part : kShareParts)
                    out += " " + (mine ? sharePartValue(*mine, part) : "-") + "/" + (theirs ? sharePartValue(*theirs, part) : "-");
            }
        }
        return out;
    }

    void pump(int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
};

}  // namespace

TEST_F(SharedEditingTest, ACommitCarriesOnlyItsOwnChangeNeverAnotherMembersLiveValue) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    // A drags the width; B shows it at once, then commits a height.
    ASSERT_TRUE(live(a, id, SharePart::width, 240));
    ASSERT_TRUE(waitUntil([&] { return has(b.element(id), SharePart::width, 240); }));
    ASSERT_TRUE(commit(b, id, SharePart::height, 70));
    auto server = onServer(id);
    EXPECT_TRUE(has(server, SharePart::height, 70));
    EXPECT_TRUE(has(server, SharePart::width, 100)) << "B's commit carried A's live width";
    // A's typing is not overwritten by B's commit; A's commit then keeps B's height.
    ASSERT_TRUE(waitUntil([&] {
        return has(a.element(id), SharePart::height, 70) && has(a.element(id), SharePart::width, 240);
    }));
    ASSERT_TRUE(commit(a, id, SharePart::width, 250));
    server = onServer(id);
    EXPECT_TRUE(has(server, SharePart::width, 250));
    EXPECT_TRUE(has(server, SharePart::height, 70));
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
}

TEST_F(SharedEditingTest, ASaveThatPutsBackAJustCommittedPropertyIsAnsweredWithThatPropertyOnce) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    // B misses A's commit (its socket is down), cannot read the server's
    // record either, and saves the whole record from what it holds.
    b.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !b.online(); }));
    ASSERT_TRUE(commit(a, id, SharePart::height, 111));
    failNextRead();
    ASSERT_TRUE(commit(b, id, SharePart::width, 222));
    // A sees its height put back and commits it again on top of B's record.
    ASSERT_TRUE(waitUntil([&] {
        auto e = onServer(id);
        return has(e, SharePart::height, 111) && has(e, SharePart::width, 222);
    }));
    const std::size_t posts = requestsTo(server, "POST", "/projects/" + project.id + "/data").size();
    b.peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
    EXPECT_TRUE(has(stored(b, id), SharePart::height, 111));
    pump(100);
    EXPECT_EQ(requestsTo(server, "POST", "/projects/" + project.id + "/data").size(), posts) << "committed again more than once";
}

// A's commit is held at the server while B saves another part of the element:
// the server takes B's save first, then A's, which carries that part as A last
// saw it. B's program ends at once, so only A can tell what was lost.
TEST_F(SharedEditingTest, ACommitThatOverwroteACrossingSaveOfAnotherPartPutsThatPartBack) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    const std::string path = "/projects/" + project.id + "/data";
    const std::size_t posts = requestsTo(server, "POST", path).size();
    server.scriptJson({{"method", "POST"}, {"path", path}, {"pass", true}, {"delayMs", 1000}, {"times", 1}});
    auto [steps, undo] = edit(a, id, SharePart::width, 300);
    ++a.busy;
    finishOp(a.road->commit(steps, undo), &a.busy, nullptr);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, "POST", path).size() == posts + 1; }));
    ASSERT_TRUE(commit(b, id, SharePart::name, 7));
    b.peer->socket->disconnect();
    b.road.reset();
    b.realtime.reset();
    ASSERT_TRUE(waitUntil([&] { return a.busy == 0; }));
    ASSERT_TRUE(waitUntil([&] {
        auto e = onServer(id);
        return has(e, SharePart::width, 300) && has(e, SharePart::name, 7);
    })) << "B's name stayed overwritten";
    b.peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] { return b.online(); }));
    ASSERT_NO_FATAL_FAILURE(open(b));
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
}

// B learns that its width was put back only from the download after its socket
// comes back, however long it was down: that is the first it could know.
TEST_F(SharedEditingTest, APutBackLearnedOnlyAfterAReconnectIsAnsweredHoweverLongTheSocketWasDown) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    a.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !a.online(); }));
    ASSERT_TRUE(commit(b, id, SharePart::width, 222));
    b.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !b.online(); }));
    // A never heard of B's width, cannot read the server's record either, and
    // saves the whole record from what it holds.
    failNextRead();
    ASSERT_TRUE(commit(a, id, SharePart::height, 111));
    ASSERT_TRUE(has(onServer(id), SharePart::width, 100));
    clock.advance(kRaceWindow + sprig::Millis(5000));
    pump(20);
    for (SharingMember* m : {&a, &b}) m->peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] {
        auto e = onServer(id);
        return has(e, SharePart::width, 222) && has(e, SharePart::height, 111);
    })) << "B's width stayed put back";
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
}

// A, offline, missed both of B's heights: a commit built on A's copy would put
// back the height B's first commit replaced, and B would answer it with that
// first height, not its last.
TEST_F(SharedEditingTest, AMemberWhoCannotFollowTheServerBuildsItsCommitOnTheServersRecord) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    a.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !a.online(); }));
    ASSERT_TRUE(commit(b, id, SharePart::height, 111));
    ASSERT_TRUE(commit(b, id, SharePart::height, 222));
    ASSERT_TRUE(has(a.element(id), SharePart::height, 100));
    ASSERT_TRUE(commit(a, id, SharePart::width, 300));
    auto server = onServer(id);
    EXPECT_TRUE(has(server, SharePart::height, 222));
    EXPECT_TRUE(has(server, SharePart::width, 300));
    a.peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
    pump(100);
    server = onServer(id);
    EXPECT_TRUE(has(server, SharePart::height, 222));
    EXPECT_TRUE(has(server, SharePart::width, 300));
}

TEST_F(SharedEditingTest, AnotherMembersLiveValuesGoWhenItsGestureEndsWithoutACommit) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    auto shownOnB = [&](int width) { return waitUntil([&] { return has(b.element(id), SharePart::width, width); }); };

    // Silence: a gesture that sends nothing for a few seconds has ended.
    ASSERT_TRUE(live(a, id, SharePart::width, 240));
    ASSERT_TRUE(shownOnB(240));
    clock.advance(kLiveSilence - sprig::Millis(500));
    pump(50);
    EXPECT_TRUE(has(b.element(id), SharePart::width, 240)) << "withdrawn before the gesture fell silent";
    clock.advance(sprig::Millis(600));
    ASSERT_TRUE(shownOnB(100));

    // This member's socket drops: nothing would tell it the gesture ended.
    ASSERT_TRUE(live(a, id, SharePart::width, 241));
    ASSERT_TRUE(shownOnB(241));
    b.peer->socket->disconnect();
    ASSERT_TRUE(shownOnB(100));
    b.peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] { return b.online() && b.realtime->state().size() == 1; }));

    // The member goes (killed mid-drag): presence no longer lists it.
    ASSERT_TRUE(live(a, id, SharePart::width, 242));
    ASSERT_TRUE(shownOnB(242));
    a.peer->socket->disconnect();
    ASSERT_TRUE(shownOnB(100));
    // Nobody else ever writes it to the server: B's next edit is its own.
    ASSERT_TRUE(commit(b, id, SharePart::name, 5));
    EXPECT_TRUE(has(onServer(id), SharePart::width, 100));
    EXPECT_TRUE(has(onServer(id), SharePart::name, 5));
}

// A member back from a dropped socket downloads the project's data while
// another member drags: the drag's live values do not make that download
// stale, so what the other member saved meanwhile reaches the store during the
// drag, from one read of the project, not at every step until the drag ends.
TEST_F(SharedEditingTest, ADownloadAfterAReconnectStandsWhileAnotherMemberDrags) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& dragged = elementIds.at(0);
    const std::string& renamed = elementIds.at(1);
    const std::string path = "/projects/" + project.id + "/data";
    // Each read of the project takes longer than the drag's steps are apart.
    server.scriptJson({{"method", "GET"}, {"path", path}, {"pass", true}, {"delayMs", 300}, {"times", 1000}});
    a.peer->socket->disconnect();
    ASSERT_TRUE(commit(b, renamed, SharePart::name, 9));
    const std::size_t reads = requestsTo(server, "GET", path).size();
    a.peer->socket->connect();
    bool arrived = false;
    for (int step = 0; step < 20 && !arrived; ++step) {
        ASSERT_TRUE(live(b, dragged, SharePart::width, 300 + step));
        pump(100);
        arrived = has(a.element(renamed), SharePart::name, 9);
    }
    EXPECT_TRUE(arrived) << "the save reached the store only after the drag";
    EXPECT_LE(requestsTo(server, "GET", path).size() - reads, 2u) << "the project was read again at the drag's steps";
    ASSERT_TRUE(commit(b, dragged, SharePart::width, 400));
    ASSERT_TRUE(waitUntil([&] { return converged(); }));
}

// Another member's commit whose announcement this member missed reaches it as
// that member's broadcast, which the road cannot tell from a live value. One
// that begins no gesture shown here makes a download under way, read before
// that commit, fetch again: this member's next commit of the record is built
// on the newer record, not on the download, and keeps the other's value.
TEST_F(SharedEditingTest, ABroadcastThatBeginsNoGestureMakesADownloadReadBeforeItFetchAgain) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    const std::string path = "/projects/" + project.id + "/data";
    server.scriptJson({{"method", "GET"}, {"path", path}, {"pass", true}, {"replyDelayMs", 600}, {"times", 1}});
    bool downloaded = false;
    auto hearing = a.data->acceptedSteps().subscribe([&](const AcceptedSteps& s) { downloaded |= s.download; });
    const std::size_t reads = requestsTo(server, "GET", path).size();
    [](std::shared_ptr<ProjectDataRepository> data, std::string projectId) -> QCoro::Task<void> {
        auto fetching = data->fetchAgain(std::move(projectId));
        (void)co_await fetching;
    }(a.data, project.id);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, "GET", path).size() > reads; }));
    // Saved on a's own session, of which the server tells no socket of a's:
    // the announcement a missed.
    Element named = *b.element(id);
    setSharePart(named, SharePart::name, 9);
    const std::size_t heard = a.peer->received.size();
    ASSERT_TRUE(await(a.peer->api->projectDataTransaction(project.id, {ProjectDataAction::save(named)})));
    server.emitEvent("projectData:realtime",
                     Json::array({Json{{"userId", b.peer->userId},
                                       {"data", {{"type", "transactions"},
                                                 {"transactions", keystone::toJson(std::vector{ProjectDataAction::save(named)})}}}}}),
                     QString::fromStdString("user:" + a.peer->userId));
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(a.peer->received.begin() + std::ptrdiff_t(heard), a.peer->received.end(),
                           [](const auto& e) { return e.first == "projectData:realtime"; });
    }));
    ASSERT_FALSE(downloaded) << "the download ended before the broadcast came";
    ASSERT_TRUE(waitUntil([&] { return downloaded; }));
    ASSERT_TRUE(std::none_of(a.peer->received.begin() + std::ptrdiff_t(heard), a.peer->received.end(),
                             [](const auto& e) { return e.first == "projectData:transaction"; }));
    ASSERT_TRUE(commit(a, id, SharePart::height, 70));
    auto saved = onServer(id);
    EXPECT_TRUE(has(saved, SharePart::height, 70));
    EXPECT_TRUE(has(saved, SharePart::name, 9)) << "a's commit put back the name " << saved->name;
}

// The road writes another member's live values while a download is being
// saved, on the records it held before that download: here their withdrawal
// when this socket drops again. That write lands after the download's; what
// the road writes once the download is announced is built on it, so the
// store holds what the other member saved while this socket was away.
TEST_F(SharedEditingTest, WhatTheRoadWritesWhileADownloadIsSavedIsBuiltOnThatDownload) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    const std::string path = "/projects/" + project.id + "/data";
    a.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !a.online(); }));
    ASSERT_TRUE(commit(b, id, SharePart::name, 9));

    // The download after the reconnect reads at once and answers later.
    server.scriptJson({{"method", "GET"}, {"path", path}, {"pass", true}, {"replyDelayMs", 800}, {"times", 1}});
    bool downloaded = false;
    auto hearing = a.data->acceptedSteps().subscribe([&](const AcceptedSteps& s) { downloaded |= s.download; });
    const std::size_t reads = requestsTo(server, "GET", path).size();
    a.peer->socket->connect();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, "GET", path).size() > reads; }));
    ASSERT_TRUE(live(b, id, SharePart::width, 300));
    ASSERT_TRUE(waitUntil([&] { return a.road->liveValuesShown() > 0; }));
    ASSERT_FALSE(downloaded);
    std::atomic<bool> go = false;
    auto held = a.db->database().run([&go](store::Connection&) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    // The download's answer has come, and its save waits behind the held job.
    pump(1500);
    a.peer->socket->disconnect();
    ASSERT_TRUE(waitUntil([&] { return !a.online(); }));
    go = true;
    ASSERT_TRUE(await(std::move(held)));
    ASSERT_TRUE(waitUntil([&] { return downloaded; }));
    ASSERT_TRUE(await(a.db->database().run([](store::Connection&) {})));
    EXPECT_TRUE(has(stored(a, id), SharePart::name, 9)) << "a's store went back to " << stored(a, id)->name;

    a.peer->socket->connect();
    ASSERT_TRUE(commit(b, id, SharePart::width, 301));
    ASSERT_TRUE(waitUntil([&] { return converged(); })) << differences();
}

// Another member's broadcast of its last commit comes, then the server's
// announcement of its next one, while this member's store is still busy: the
// road writes what the broadcast shows only after a read of the store, so
// behind the newer record's write. Nothing fetches again after an echo, so
// what that write carries stays.
TEST_F(SharedEditingTest, AnEchoReadWhileANewerSaveIsStoredDoesNotPutTheOlderRecordBack) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    ASSERT_TRUE(commit(b, id, SharePart::width, 151));
    ASSERT_TRUE(waitUntil([&] { return has(a.element(id), SharePart::width, 151) && has(stored(a, id), SharePart::width, 151); }));
    const Element echo = *b.element(id);

    bool told = false;
    auto hearing = a.data->acceptedSteps().subscribe([&](const AcceptedSteps& accepted) {
        for (const auto& step : accepted.steps)
            if (const auto* c = step.layoutElement(); c && !accepted.download)
                if (const auto* e = std::get_if<Element>(&c->variant()); e && has(*e, SharePart::width, 152)) told = true;
    });
    std::atomic<bool> go = false;
    auto busy = a.db->database().run([&go](store::Connection&) {
        while (!go) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
    const std::size_t heard = a.peer->received.size();
    server.emitEvent("projectData:realtime",
                     Json::array({Json{{"userId", b.peer->userId},
                                       {"data", {{"type", "transactions"},
                                                 {"transactions", keystone::toJson(std::vector{ProjectDataAction::save(echo)})}}}}}),
                     QString::fromStdString("user:" + a.peer->userId));
    ASSERT_TRUE(waitUntil([&] { return a.peer->received.size() > heard; }));
    // Sent past the road, as a member whose socket dropped before its answer
    // came: no broadcast of it follows.
    Element wider = echo;
    setSharePart(wider, SharePart::width, 152);
    ASSERT_TRUE(await(b.peer->api->projectDataTransaction(project.id, {ProjectDataAction::save(wider)})));
    ASSERT_TRUE(waitUntil([&] {
        return std::any_of(a.peer->received.begin() + std::ptrdiff_t(heard), a.peer->received.end(),
                           [](const auto& e) { return e.first == "projectData:transaction"; });
    }));
    go = true;
    ASSERT_TRUE(await(std::move(busy)));
    // What the echo made the road write was queued before the road heard of
    // the newer record: a job queued after that runs after the write.
    ASSERT_TRUE(waitUntil([&] { return told; }));
    ASSERT_TRUE(await(a.db->database().run([](store::Connection&) {})));
    EXPECT_TRUE(has(stored(a, id), SharePart::width, 152))
        << "a's store went back to " << sharePartValue(*stored(a, id), SharePart::width);
    clock.advance(kLiveSilence + sprig::Millis(1000));
    pump(100);
    EXPECT_TRUE(has(stored(a, id), SharePart::width, 152));
    EXPECT_TRUE(has(onServer(id), SharePart::width, 152));
}

// The server crashes and comes back on the same data while both members edit.
class ServerRestartTest : public SharedEditingTest {
protected:
    ServerRestartTest() : SharedEditingTest(RestartableServer{}) {}
};

TEST_F(ServerRestartTest, NothingTheServerAnsweredIsLostAndACommitWhileItIsDownFailsWhereTheMemberSeesIt) {
    ASSERT_NO_FATAL_FAILURE(share());
    const std::string& id = elementIds.front();
    ASSERT_TRUE(commit(a, id, SharePart::width, 200));
    ASSERT_TRUE(commit(b, id, SharePart::height, 300));
    server.kill();
    ASSERT_TRUE(waitUntil([&] { return !a.online() && !b.online(); }));

    const auto toastsBefore = a.toasts->messages()->size();
    EXPECT_FALSE(commit(a, id, SharePart::width, 400));
    EXPECT_TRUE(waitUntil([&] { return has(a.element(id), SharePart::width, 200); }))
        << "the store kept a change the server never took";
    EXPECT_GT(a.toasts->messages()->size(), toastsBefore) << "the failed commit went unseen";

    server.start();
    ASSERT_TRUE(waitUntil([&] { return a.online() && b.online(); }));
    ASSERT_TRUE(commit(b, id, SharePart::name, 5));
    ASSERT_TRUE(commit(a, id, SharePart::width, 600));
    ASSERT_TRUE(waitUntil([&] { return converged(); })) << differences();
    const auto e = onServer(id);
    EXPECT_TRUE(has(e, SharePart::width, 600));
    EXPECT_TRUE(has(e, SharePart::height, 300));
    EXPECT_TRUE(has(e, SharePart::name, 5));
}

class ProjectDownloadTest : public AtriumStateTest {};

TEST_F(ProjectDownloadTest, AnUnreadableTransactionWritesAndFetchesNothingAndADownloadDeletesNoRow) {
    boot();
    auto project = ownProject("Solo");
    auto steps = newLayoutSteps(project.id);
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
    auto data = container->read(projectDataProvider, project.id);
    ASSERT_TRUE(waitUntil([&] { return data->state() && !data->state()->layouts.empty(); }));
    // A page this store holds and the server does not.
    keystone::Page extra = std::get<keystone::Page>(steps.back().layoutElement()->variant());
    extra.id = "page_only_here";
    extra.route = "/only-here";
    ASSERT_TRUE(await(projectData->local->projectDataTransaction({ProjectDataAction::save(extra)})));
    const std::string path = "/projects/" + project.id + "/data";
    const std::size_t fetches = requestsTo(server, "GET", path).size();
    auto pageStored = [&] {
        auto stored = await(projectData->local->getProjectData(project.id)).value();
        return stored && std::ranges::any_of(stored->layouts.front().pages,
                                             [](const auto& p) { return p.id == "page_only_here"; });
    };

    Json unreadable = keystone::toJson(steps);
    unreadable[1]["action"] = "update";
    server.emitEvent("projectData:transaction", Json::array({unreadable}), QString::fromStdString("user:" + me.id));
    QTest::qWait(300);
    EXPECT_EQ(requestsTo(server, "GET", path).size(), fetches) << "an unreadable event fetched the project again";
    EXPECT_TRUE(pageStored());

    data->refresh();
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, "GET", path).size() > fetches; }));
    QTest::qWait(300);
    EXPECT_TRUE(pageStored()) << "the download deleted a row";
}

class EditRoadTeardownTest : public AtriumStateTest {};

// The program quits while a commit is out and another save of the same record
// came in meanwhile: the answer still arrives, and the road, which would ask
// for the project's data again, finds the run's providers gone.
TEST_F(EditRoadTeardownTest, AnAnswerThatArrivesAfterTheRunEndedTouchesNothingOfTheRun) {
    boot();
    auto project = ownProject("Solo");
    auto steps = newLayoutSteps(project.id);
    const auto layoutId = std::get<keystone::Layout>(steps.front().layoutElement()->variant()).id;
    const auto pageId = std::get<keystone::Page>(steps.back().layoutElement()->variant()).id;
    Element box = newElement("ele_late", keystone::ElementType::container, layoutId, pageId, std::nullopt);
    steps.push_back(ProjectDataAction::save(box));
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, steps)));
    auto data = container->read(projectDataProvider, project.id);
    auto stored = [&]() -> std::optional<Element> {
        if (data->state())
            for (const auto& l : data->state()->layouts)
                for (const auto& e : l.elements)
                    if (e.id == box.id) return e;
        return std::nullopt;
    };
    ASSERT_TRUE(waitUntil([&] { return stored().has_value(); }));
    auto list = container->read(projectsProvider);
    ASSERT_TRUE(waitUntil([&] { return list->state() && list->state()->size() == 1; }));

    const std::string path = "/projects/" + project.id + "/data";
    const std::size_t posts = requestsTo(server, "POST", path).size();
    server.scriptJson({{"method", "POST"}, {"path", path}, {"pass", true}, {"delayMs", 2500}, {"times", 1}});
    Element wider = *stored();
    setSharePart(wider, SharePart::width, 300);
    std::optional<bool> answered;
    [](std::shared_ptr<EditRoad> road, EditRoad::Actions steps, EditRoad::Actions undo,
       std::optional<bool>* done) -> QCoro::Task<void> {
        *done = co_await road->commit(std::move(steps), std::move(undo));
    }(container->read(editRoadProvider, project.id), {ProjectDataAction::save(wider)}, {ProjectDataAction::save(*stored())},
      &answered);
    ASSERT_TRUE(waitUntil([&] { return requestsTo(server, "POST", path).size() == posts + 1; }));
    // Another member's save of the record, while this one is with the server.
    Element taller = *stored();
    setSharePart(taller, SharePart::height, 70);
    server.emitEvent("projectData:transaction", Json::array({keystone::toJson(std::vector{ProjectDataAction::save(taller)})}),
                     QString::fromStdString("user:" + me.id));
    ASSERT_TRUE(waitUntil([&] { return stored() && sharePartValue(*stored(), SharePart::height) == shareValueOf(SharePart::height, 70); }));
    ASSERT_FALSE(answered.has_value());

    data.reset();
    list.reset();
    const std::size_t fetches = requestsTo(server, "GET", path).size();
    (void)releaseRun();
    ASSERT_TRUE(waitUntil([&] { return answered.has_value(); }));
    EXPECT_TRUE(*answered);
    QTest::qWait(100);
    EXPECT_EQ(requestsTo(server, "GET", path).size(), fetches) << "the ended run fetched the project again";
}

namespace {

// A seeded schedule of both members' commits, live gestures, gestures abandoned
// by a member that goes away mid-drag, socket drops and reconnects, on the same
// and on different parts of two elements; then both settle.
class SharedEditingConvergenceTest : public SharedEditingTest {
protected:
    using SharedEditingTest::SharedEditingTest;

    bool serverRestarts = false;  // the schedules crash and restart the server too
    int nextValue = 1000;
    std::map<std::pair<std::string, SharePart>, std::set<std::string>> intended;  // committed values, by part
    std::map<std::pair<std::string, SharePart>, std::set<std::string>> abandoned;
    // The value of the last commit the server took that changed the part (its
    // value differs from the record the commit was built on).
    std::map<std::pair<std::string, SharePart>, std::string> expected;
    std::map<std::string, std::string> committer;  // who committed each intended value
    std::string saves;                              // what the server took, in order, for a failure's message
    std::string schedule;                           // what the members did, in order
    // Each restart of a member, with the number of saves the server had taken by then.
    std::vector<std::pair<std::string, std::size_t>> restarts;

    void gesture(SharingMember& m, const std::string& id, SharePart part, int steps) {
        std::vector<int> values;
        for (int i = 0; i < steps; ++i) values.push_back(nextValue++);
        intended[{id, part}].insert(shareValueOf(part, values.back()));
        committer[shareValueOf(part, values.back())] = m.name;
        schedule += "\n  " + m.name + " commits " + shareValueOf(part, values.back()) + " on " + id.substr(id.size() - 1) +
                    " after " + std::to_string(steps - 1) + " live steps";
        ++m.busy;
        [](SharedEditingConvergenceTest* t, SharingMember* m, std::string id, SharePart part, std::vector<int> values) -> QCoro::Task<void> {
            auto road = m->road;
            for (std::size_t i = 0; i + 1 < values.size(); ++i) {
                auto step = t->edit(*m, id, part, values[i]);
                co_await road->live(step.first, step.second);
            }
            auto last = t->edit(*m, id, part, values.back());
            co_await finishOp(road->commit(last.first, last.second), &m->busy, nullptr);
        }(this, &m, id, part, std::move(values));
    }

    // Live steps, then the member is gone before it commits (its process ended):
    // its socket drops, and it comes back as a fresh start.
    void abandon(SharingMember& m, SharingMember& other, const std::string& id, SharePart part) {
        ASSERT_TRUE(waitUntil([&] { return m.busy == 0 && m.road->pendingCommits() == 0; }));
        const int value = nextValue++;
        abandoned[{id, part}].insert(shareValueOf(part, value));
        schedule += "\n  " + m.name + " abandons " + shareValueOf(part, value) + " and restarts";
        ASSERT_TRUE(live(m, id, part, value));
        ASSERT_TRUE(waitUntil([&] { return other.road->liveValuesShown() > 0; }));
        restarts.emplace_back(m.name, requestsTo(server, "POST", "/projects/" + project.id + "/data").size());
        m.peer->socket->disconnect();
        m.road.reset();
        m.realtime.reset();
        ASSERT_TRUE(waitUntil([&] { return !m.online(); }));
        m.peer->socket->connect();
        ASSERT_TRUE(waitUntil([&] { return m.online(); }));
        ASSERT_NO_FATAL_FAILURE(open(m));
    }

    // The server crashes and comes back on its data. What it took before is
    // read first: its log starts empty again. Which of the saves under way it
    // stored cannot be told (one it stored may have lost its answer), so the
    // last commit of each part is known again only from the next one on.
    void restartServer(int downMs) {
        schedule += "\n  the server is down for " + std::to_string(downMs) + " ms";
        readPosts();
        server.kill();
        pump(downMs);
        server.start();
        expected.clear();
        restarts.clear();  // their places in the old log
        builtOn.clear();   // the bases of saves the old log will never show
    }

    // Reads the requests the server took since the last call, in the order it
    // took them, then clears its log. A part a commit carried unchanged from the
    // record it was built on is not that commit's to set, stale or not.
    //
    // A save that carries a part over the value the last commit set is a stale
    // copy putting it back, and the member who set it commits it again. Two
    // put-backs only the server could see, as it names no order of saves, are
    // left to stand: one that brings back a value other than the one the setting
    // commit was built on (the setter never held it, so it cannot tell it from
    // a later commit of another member's), and one the setter's program ended
    // around, before it could answer.
    void readPosts() {
        const Json posts = requestsTo(server, "POST", "/projects/" + project.id + "/data");
        server.reset();
        struct Setter {
            std::string who;
            std::string base;
            std::size_t at = 0;
        };
        std::map<std::pair<std::string, SharePart>, Setter> setBy;
        std::size_t at = 0;
        for (const auto& post : posts) {
            ++at;
            for (const auto& step : keystone::projectDataActionsFromJson(post["json"])) {
                const auto* content = step.layoutElement();
                const auto* e = content ? std::get_if<Element>(&content->variant()) : nullptr;
                if (!e || !step.isSave()) continue;
                auto base = builtOn.find(content->toJson().dump());
                std::optional<Element> before;
                if (base != builtOn.end() && !base->second.empty()) {
                    before = std::get<Element>(keystone::LayoutElement::fromJson(base->second.front()).variant());
                    base->second.pop_front();
                }
                saves += "\n  " + e->id.substr(e->id.size() - 1) + ":";
                for (SharePart part : kShareParts) {
                    const std::string v = sharePartValue(*e, part);
                    auto who = committer.find(v);
                    const bool changed = before && sharePartValue(*before, part) != v;
                    saves += " " + v + (who != committer.end() ? "(" + who->second + ")" : "") + (changed ? "*" : "");
                }
                for (SharePart part : kShareParts) {
                    const std::pair key{e->id, part};
                    const std::string v = sharePartValue(*e, part);
                    EXPECT_FALSE(abandoned[key].contains(v)) << "an abandoned value reached the server: " << v << story();
                    if (!before || sharePartValue(*before, part) == v) {
                        auto want = expected.find(key);
                        auto setter = setBy.find(key);
                        if (want == expected.end() || want->second == v || setter == setBy.end()) continue;
                        const Setter& s = setter->second;
                        const bool unseen = v != s.base;
                        // Ended after its commit, and before the put-back or in
                        // the moment after it; a setter that ran on had time to answer.
                        const bool gone = std::ranges::any_of(restarts, [&](const auto& r) {
                            return r.first == s.who && r.second >= s.at && r.second <= at + 2;
                        });
                        if (!unseen && !gone) continue;
                        saves += " (" + std::string(unseen ? "brings back a value its setter never held" : "its setter had ended its run") + ")";
                        want->second = v;
                        continue;
                    }
                    EXPECT_TRUE(intended[key].contains(v)) << "a commit set a value nobody committed: " << v << story();
                    expected[key] = v;
                    auto who = committer.find(v);
                    setBy[key] = {who != committer.end() ? who->second : "", sharePartValue(*before, part), at};
                }
            }
        }
    }

    // What a failure prints besides the seed: the saves the server took so far
    // and what the members did.
    std::string story() const {
        return "\nthe saves the server took (* changed by its commit):" + saves + "\nthe schedule:" + schedule;
    }

    // Each test runs its own range of seeds from a fresh project, so the ranges
    // run side by side; FW_CONVERGENCE_SEEDS sets how many seeds each runs.
    void runSeeds(unsigned first, unsigned byDefault = 75) {
        ASSERT_NO_FATAL_FAILURE(share());
        const unsigned seeds = qEnvironmentVariableIsSet("FW_CONVERGENCE_SEEDS")
                                   ? unsigned(qEnvironmentVariableIntValue("FW_CONVERGENCE_SEEDS"))
                                   : byDefault;
        // FW_CONVERGENCE_FROM moves every range, to try other seeds.
        first += unsigned(qEnvironmentVariableIntValue("FW_CONVERGENCE_FROM"));
        for (unsigned seed = first; seed < first + seeds && !HasFailure(); ++seed) {
            SCOPED_TRACE(testing::Message() << "seed " << seed);
            run(seed);
        }
    }

    void run(unsigned seed) {
        std::mt19937 random(seed);
        saves.clear();
        schedule.clear();
        restarts.clear();
        auto pick = [&](int n) { return int(random() % unsigned(n)); };
        for (int step = 0; step < 10; ++step) {
            if (serverRestarts && pick(8) == 0) {
                restartServer(pick(1500));
                pump(pick(25));
                continue;
            }
            SharingMember& m = pick(2) ? a : b;
            SharingMember& other = &m == &a ? b : a;
            const std::string& id = elementIds[std::size_t(pick(int(elementIds.size())))];
            const SharePart part = kShareParts[pick(3)];
            const int op = pick(10);
            if (op < 7) {
                if (m.busy == 0) gesture(m, id, part, op < 4 ? 1 : 2 + pick(3));
            } else if (op == 7) {
                if (m.online() && other.online()) {
                    ASSERT_NO_FATAL_FAILURE(abandon(m, other, id, part));
                }
            } else if (m.online()) {
                schedule += "\n  " + m.name + " drops its socket";
                m.peer->socket->disconnect();
            } else {
                schedule += "\n  " + m.name + " reconnects";
                m.peer->socket->connect();
            }
            pump(pick(25));
        }
        // Settle: every socket back, every commit answered, silent gestures over.
        for (SharingMember* m : {&a, &b})
            if (!m->online()) m->peer->socket->connect();
        ASSERT_TRUE(waitUntil([&] {
            return a.busy == 0 && b.busy == 0 && a.road->pendingCommits() == 0 && b.road->pendingCommits() == 0 &&
                   a.online() && b.online();
        })) << "still under way (a, b): operations " << a.busy << ", " << b.busy << "; commits "
            << a.road->pendingCommits() << ", " << b.road->pendingCommits() << "; online " << a.online() << ", "
            << b.online() << story();
        // Silent gestures end on the clock; a commit made again after a crossing save comes a moment later.
        // The roads' clock only has to pass that silence. It moves after a
        // pause in which the saves still on their way arrive, at ten times
        // real time, and not much further than the silence: the times within
        // which a member answers a save that crossed its commit (seconds of
        // real time) must not run out on the test's clock while a busy
        // machine is still delivering that save.
        auto settled = [&] {
            return a.road->pendingCommits() == 0 && b.road->pendingCommits() == 0 && a.road->liveValuesShown() == 0 &&
                   b.road->liveValuesShown() == 0 && converged();
        };
        pump(300);
        bool still = false;
        for (int round = 0; round < 4 && !still; ++round) {
            ASSERT_TRUE(advanceUntil(settled, 100, kLiveSilence + sprig::Millis(2000)))
                << "the stores did not come to the server's data (stored/server):" << differences() << story();
            pump(80);
            still = settled();
        }
        ASSERT_TRUE(still) << "the stores kept changing";
        readPosts();
        for (const auto& id : elementIds) {
            auto e = onServer(id);
            ASSERT_TRUE(e);
            for (SharePart part : kShareParts) {
                auto want = expected.find({id, part});
                if (want == expected.end()) continue;
                EXPECT_EQ(sharePartValue(*e, part), want->second)
                    << id << " part " << int(part) << " is not the value of the last commit that changed it;" << story();
            }
        }
    }
};

}  // namespace

TEST_F(SharedEditingConvergenceTest, RandomSchedulesOfTwoMembersEndWithEveryStoreEqualToTheServer) { runSeeds(1); }
TEST_F(SharedEditingConvergenceTest, MoreSchedulesFromTheThousandthSeed) { runSeeds(1000); }
TEST_F(SharedEditingConvergenceTest, MoreSchedulesFromTheTwoThousandthSeed) { runSeeds(2000); }
TEST_F(SharedEditingConvergenceTest, MoreSchedulesFromTheThreeThousandthSeed) { runSeeds(3000); }

class ServerRestartConvergenceTest : public SharedEditingConvergenceTest {
protected:
    ServerRestartConvergenceTest() : SharedEditingConvergenceTest(RestartableServer{}) { serverRestarts = true; }
};

// Fewer: each crash waits for both members to come back.
TEST_F(ServerRestartConvergenceTest, SchedulesWithServerCrashesEndWithEveryStoreEqualToTheServer) { runSeeds(5000, 25); }

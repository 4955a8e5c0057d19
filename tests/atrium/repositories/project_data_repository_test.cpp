/*
 * Tests how a project's data moves between the server, the local store and what the client shows.
 * Downloads and lists of save or delete steps are written to the local store, whose change stream
 * passes them on to subscribers. Most tests talk to a test server, some with a second member's
 * client making edits of its own; others use a scripted server where an answer has to be made up.
 * They also cover data that arrives late, out of order, unreadable or in a form the store cannot
 * hold.
 */
#include "atrium/state/project_data_provider.hpp"

#include "atrium/support/logged_warnings.hpp"
#include "atrium/support/state_fixture.hpp"

#include "keystone/core/error_handler.hpp"

#include <QFile>
#include <QTemporaryDir>

#include <set>
#include <sstream>

using namespace atriumtest;
using keystone::LayoutElement;
using keystone::MemberRole;
using keystone::ProjectData;
using keystone::ProjectDataAction;

namespace {

// Makes one save step for each item and keeps their order, which matters to tests that list a
// child before its parent.
std::vector<ProjectDataAction> saves(std::initializer_list<LayoutElement> items) {
    std::vector<ProjectDataAction> out;
    for (const auto& item : items) out.push_back(ProjectDataAction::save(item));
    return out;
}

class ProjectDataRepositoryTest : public AtriumStateTest {
protected:
    ProjectDataLocalRepository& local() { return *projectData->local; }
    ProjectDataRemoteRepository& remote() { return *projectData->remote; }

    // A project of the user's with one layout (and its home page) on the server.
    std::pair<keystone::Project, keystone::Layout> projectWithLayout() {
        // Puts the project and its layout on the server only; a test that needs them in the local
        // store downloads and saves them itself.
        auto p = ownProject();
        // The layout has to be the first step: std::get below throws if the front holds another
        // kind of record.
        auto steps = newLayoutSteps(p.id);
        EXPECT_TRUE(await(api->projectDataTransaction(p.id, steps)));
        return {p, std::get<keystone::Layout>(steps.front().layoutElement()->variant())};
    }
    // Enters the project's room and waits until the server lists a socket there, because an event
    // sent to the room before that would miss this client.
    void join(const std::string& projectId) {
        warden->socket().emitEvent("join", projectId);
        ASSERT_TRUE(waitUntil([&] {
            for (const auto& s : server.control("GET", "/__control/sockets"))
                for (const auto& r : s["rooms"])
                    if (r == "project:" + projectId) return true;
            return false;
        }));
    }
    // Reads the local store anew at each call; empty for a project that was never saved.
    std::optional<ProjectData> stored(const std::string& projectId) {
        return await(local().getProjectData(projectId)).value();
    }
    // Writes the file and returns its full path. The number of bytes matters where a test checks
    // the announced length.
    QString file(QTemporaryDir& dir, const QString& name, const QByteArray& bytes = "0123456789") {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return dir.filePath(name);
    }
};

}  // namespace

TEST_F(ProjectDataRepositoryTest, ADownloadIsSavedReadBackAndFollowedThroughEveryChange) {
    boot();
    auto [project, first] = projectWithLayout();
    auto second = newLayoutSteps(project.id, "Admin");
    const auto secondId = std::get<keystone::Layout>(second.front().layoutElement()->variant()).id;
    auto group = keystone::ApiGroup::empty(first.id);
    auto grouped = keystone::Api::empty(first.id);
    grouped.apiGroupId = group.id;
    auto loose = keystone::Api::empty(first.id);
    // One list of steps fills two layouts: the folder goes to the second, the group and both APIs
    // to the first, so the reads below can tell that each record lands in its own.
    second.push_back(ProjectDataAction::save(folder("fol_a", secondId)));
    second.push_back(ProjectDataAction::save(group));
    second.push_back(ProjectDataAction::save(grouped));
    second.push_back(ProjectDataAction::save(loose));
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, second)));

    EXPECT_EQ(stored(project.id), std::nullopt);
    auto download = await(remote().getProjectData(project.id));
    ASSERT_TRUE(download) << download.error().message;
    ASSERT_EQ(download->layouts.size(), 2u);
    ASSERT_TRUE(await(local().saveProjectData(*download)));
    EXPECT_EQ(stored(project.id), *download);

    std::vector<ProjectData> seen;
    auto sub = local().getProjectDataChanges(project.id).subscribe([&](const ProjectData& d) { seen.push_back(d); });
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.back(), *download);
    const auto& admin = *std::ranges::find_if(seen.back().layouts, [&](const auto& l) { return l.id == secondId; });
    EXPECT_EQ(admin.folders.size(), 1u);
    const auto& app = *std::ranges::find_if(seen.back().layouts, [&](const auto& l) { return l.id == first.id; });
    ASSERT_EQ(app.apiGroups.size(), 1u);
    // An API with a group id is nested in that group and left out of the layout's own list; the
    // one without a group id is found only in the layout's list.
    EXPECT_EQ(app.apiGroups.front().apis, std::vector{grouped});
    EXPECT_EQ(app.apis, std::vector{loose});

    // A write that changes nothing reaches nobody; a real change does.
    ASSERT_TRUE(await(local().projectDataTransaction(saves({folder("fol_a", secondId)}))));
    auto moved = loose;
    moved.apiGroupId = group.id;
    ASSERT_TRUE(await(local().projectDataTransaction(saves({moved}))));
    // Two deliveries are due, the stored download and the moved API; the folder saved again
    // unchanged adds none.
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2u; }));
    const auto& after = *std::ranges::find_if(seen.back().layouts, [&](const auto& l) { return l.id == first.id; });
    EXPECT_EQ(after.apiGroups.front().apis.size(), 2u);
    EXPECT_TRUE(after.apis.empty());

    // Deleting a layout takes its content; a delete of what is not there is no failure.
    ASSERT_TRUE(await(local().projectDataTransaction(
        {ProjectDataAction::delete_(LayoutElement(admin)), ProjectDataAction::delete_(LayoutElement(folder("fol_x", "l")))})));
    ASSERT_TRUE(waitUntil([&] { return seen.back().layouts.size() == 1u; }));
    EXPECT_EQ(seen.back().layouts.front().id, first.id);
}

TEST_F(ProjectDataRepositoryTest, AnEditIsAppliedSentAndUndoneWhenTheServerRefusesIt) {
    boot();
    // Bob owns the project in this test, and Ada, whose client is the one tested, joins as a
    // viewer, the role whose edits the server refuses.
    auto bob = peer("bob@example.com");
    auto shared = await(bob->api->createProject({"Team"})).value();
    auto steps = newLayoutSteps(shared.id);
    const auto layoutId = std::get<keystone::Layout>(steps.front().layoutElement()->variant()).id;
    ASSERT_TRUE(await(bob->api->projectDataTransaction(shared.id, steps)));
    auto invited = await(bob->api->inviteNewMembers(shared.id, {{"ada@example.com"}, MemberRole::viewer})).value();
    ASSERT_TRUE(await(api->acceptProjectInvitation(shared.id)));
    ASSERT_TRUE(await(local().saveProjectData(await(remote().getProjectData(shared.id)).value())));
    // Bob enters the room so that Ada's accepted edit shows up among his received events at the
    // end.
    bob->send("join", shared.id);

    const auto edit = saves({folder("fol_new", layoutId)});
    // The inverse of the edit: the folder was new, so undoing it means deleting it.
    const auto undo = std::vector{ProjectDataAction::delete_(LayoutElement(folder("fol_new", layoutId)))};
    // The store takes the edit without asking the server, even from a viewer. That is why the
    // refusal below has to be followed by an undo.
    ASSERT_TRUE(await(local().projectDataTransaction(edit)));
    EXPECT_EQ(stored(shared.id)->layouts.front().folders.size(), 1u);
    auto refused = await(remote().projectDataTransaction(shared.id, edit));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "You must either be the owner or editor of the project to perform this action");
    ASSERT_TRUE(await(local().projectDataTransaction(undo)));
    EXPECT_TRUE(stored(shared.id)->layouts.front().folders.empty());

    // As an editor the same edit goes through and reaches the other members.
    const auto mine = *std::ranges::find_if(invited.members, [](const auto& m) { return m.email == "ada@example.com"; });
    // The role is all that changes; the same steps that were refused above are sent again.
    ASSERT_TRUE(await(bob->api->updateMemberRole(shared.id, mine.id, {MemberRole::editor})));
    auto accepted = await(remote().projectDataTransaction(shared.id, edit));
    ASSERT_TRUE(accepted) << accepted.error().message;
    // The server answers an accepted edit with the steps as they were sent.
    EXPECT_EQ(*accepted, edit);
    ASSERT_TRUE(waitUntil([&] {
        return std::ranges::any_of(bob->received, [](const auto& e) { return e.first == "projectData:transaction"; });
    }));
}

TEST_F(ProjectDataRepositoryTest, ServerEventsApplyWholeOrNotAtAllAndAFailureFetchesTheDataAgain) {
    boot();
    auto [project, layout] = projectWithLayout();
    // Reading the provider brings about the first download, the one counted below.
    auto data = container->read(projectDataProvider, project.id);
    ASSERT_TRUE(waitUntil([&] { return data->state() && data->state()->layouts.size() == 1u; }));
    join(project.id);
    // Counts the data requests the server has seen, so a fetch the client starts by itself shows
    // as a higher number.
    auto downloads = [&] { return requestsTo(server, "GET", "/projects/" + project.id + "/data").size(); };
    EXPECT_EQ(downloads(), 1u);
    const QString room = QString::fromStdString("project:" + project.id);
    auto folders = [&] { return data->state()->layouts.front().folders.size(); };

    // Another member's saved edit arrives and is applied.
    auto bob = peer("bob@example.com");
    ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
    ASSERT_TRUE(await(bob->api->acceptProjectInvitation(project.id)));
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, saves({folder("fol_b", layout.id)}))));
    ASSERT_TRUE(waitUntil([&] { return folders() == 1u; }));

    // A list with one unreadable step applies none of it and fetches nothing.
    Json broken = toJson(saves({folder("fol_c", layout.id), folder("fol_d", layout.id)}));
    // Spoils the second step only. The first, for fol_c, is valid and must still not be applied.
    broken[1]["action"] = "rename";
    server.emitEvent("projectData:transaction", Json::array({broken}), room);

    // A step the store refuses (its layout is unknown here) is not lost either.
    server.emitEvent("projectData:transaction", Json::array({toJson(saves({folder("fol_e", "layout_elsewhere")}))}), room);
    // The count goes from 1 to 2 for the refused step. The folder count stays at 1, so neither
    // fol_c nor fol_d slipped in from the unreadable list.
    ASSERT_TRUE(waitUntil([&] { return downloads() == 2u; }));
    EXPECT_EQ(folders(), 1u);

    // Assets come and go by their own events.
    const keystone::Asset logo{"asset_1", "logo", "https://files/logo.png", keystone::AssetType::image, layout.id};
    server.emitEvent("asset:save", Json::array({logo.toJson()}), room);
    ASSERT_TRUE(waitUntil([&] { return data->state()->layouts.front().assets == std::vector{logo}; }));
    // An unknown id does no harm: the known asset sent after it is still removed, and no download
    // follows.
    server.emitEvent("asset:delete", Json::array({"asset_unknown"}), room);
    server.emitEvent("asset:delete", Json::array({"asset_1"}), room);
    ASSERT_TRUE(waitUntil([&] { return data->state()->layouts.front().assets.empty(); }));
    EXPECT_EQ(downloads(), 2u);
    Json video = logo.toJson();
    // Makes the record unreadable by its type alone. The good asset sent after it shows that the
    // event before did not stop the stream.
    video["type"] = "video";
    server.emitEvent("asset:save", Json::array({video}), room);
    server.emitEvent("asset:save", Json::array({logo.toJson()}), room);
    ASSERT_TRUE(waitUntil([&] { return data->state()->layouts.front().assets == std::vector{logo}; }));
    EXPECT_EQ(downloads(), 2u) << "an unreadable asset is only logged";
}

// What the server announced while the socket was down may have landed after
// a download read the project: a download asked before the socket came back is
// not the server's last word, and is fetched again before it is announced.
TEST_F(ProjectDataRepositoryTest, ADownloadAskedBeforeTheSocketCameBackIsFetchedAgain) {
    boot();
    auto [project, layout] = projectWithLayout();
    const std::string path = "/projects/" + project.id + "/data";
    auto downloads = [&] { return requestsTo(server, "GET", path).size(); };
    std::vector<std::size_t> announced;
    auto sub = projectData->acceptedSteps().subscribe([&](const atrium::AcceptedSteps& a) {
        // Notes how many downloads had been asked for when one is announced, which tells which of
        // them it was.
        if (a.download) announced.push_back(downloads());
    });
    const std::size_t before = downloads();
    // Slows the next data request by 800 ms, once, which leaves time to drop and restore the
    // socket while it is under way.
    server.scriptJson({{"method", "GET"}, {"path", path}, {"pass", true}, {"delayMs", 800}, {"times", 1}});
    bool done = false;
    // Starts at once and runs on while the test continues; `done` tells when it ends. Repository,
    // id and flag are parameters and not captures, because a coroutine keeps its parameters in its
    // frame, while the captures of this temporary lambda would be gone after the first suspension.
    [](atrium::ProjectDataRepository& repo, std::string id, bool* done) -> QCoro::Task<void> {
        auto fetching = repo.fetchAgain(std::move(id));
        EXPECT_TRUE(co_await fetching);
        *done = true;
    }(*projectData, project.id, &done);
    // The request must have reached the server before the socket goes down. Asked after the
    // reconnect, it would need no repeat and the test would show nothing.
    ASSERT_TRUE(waitUntil([&] { return downloads() == before + 1; }));
    warden->socket().disconnect();
    warden->socket().connect();
    ASSERT_TRUE(waitUntil([&] { return warden->socket().connected(); }));
    ASSERT_TRUE(waitUntil([&] { return done; }));
    // One request is the slowed one and the other its repeat. With `before` at 0, the counter
    // reads 1 during the first and 2 when the result is announced.
    EXPECT_EQ(downloads(), before + 2);
    EXPECT_EQ(announced, std::vector{before + 2}) << "only the download asked after the reconnect is announced";
}

TEST_F(ProjectDataRepositoryTest, TwoDownloadsAskedTogetherStoreTheNewerReadLast) {
    boot();
    auto [project, layout] = projectWithLayout();
    const std::string path = "/projects/" + project.id + "/data";
    auto downloads = [&] { return requestsTo(server, "GET", path).size(); };
    // Starts a download and returns without waiting for it, so two can overlap; each sets its own
    // flag. The inner coroutine takes parameters so that it needs no captures after it suspends.
    auto fetch = [&](bool* done) {
        [](atrium::ProjectDataRepository& repo, std::string id, bool* done) -> QCoro::Task<void> {
            auto fetching = repo.fetchAgain(std::move(id));
            EXPECT_TRUE(co_await fetching);
            *done = true;
        }(*projectData, project.id, done);
    };
    // The first download is read at once and its answer held; the layout is
    // renamed on the server (this socket is in no room: no event comes), and
    // a second download is asked.
    const std::size_t before = downloads();
    server.scriptJson({{"method", "GET"}, {"path", path}, {"pass", true}, {"replyDelayMs", 800}, {"times", 1}});
    bool first = false, second = false;
    fetch(&first);
    // The rename has to wait for the first request to reach the server, or both downloads could
    // carry the new name.
    ASSERT_TRUE(waitUntil([&] { return downloads() == before + 1; }));
    keystone::Layout renamed = layout;
    renamed.name = "Renamed";
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, saves({LayoutElement(renamed)}))));
    fetch(&second);
    ASSERT_TRUE(waitUntil([&] { return first && second; }));
    EXPECT_EQ(stored(project.id)->layouts.at(0).name, "Renamed") << "the older read was stored over the newer one";
}

TEST_F(ProjectDataRepositoryTest, AnAssetIsAnnouncedUploadedAndArrivesWithItsEvent) {
    boot();
    auto [project, layout] = projectWithLayout();
    ASSERT_TRUE(await(local().saveProjectData(await(remote().getProjectData(project.id)).value())));
    // The room is joined first, because the asset gets into the local store with the server's
    // event and not with the answer to createAsset().
    join(project.id);
    QTemporaryDir dir;

    auto id = await(remote().createAsset(project.id, layout.id, file(dir, "logo.final.png", "PNGDATA"),
                                         keystone::AssetType::image));
    ASSERT_TRUE(id) << id.error().message;
    // What the client told the server before the upload: the length is 7, the bytes of PNGDATA;
    // the name loses its last extension only; and the image type goes with the .png ending, as the
    // content is no real picture.
    const Json announced = requestsTo(server, "POST", "/projects/" + project.id + "/data/asset").at(0)["json"];
    EXPECT_EQ(announced, (Json{{"name", "logo.final"}, {"length", 7}, {"type", "image/png"}, {"layoutId", layout.id},
                               {"assetType", "image"}}));
    ASSERT_TRUE(waitUntil([&] { return stored(project.id)->layouts.front().assets.size() == 1u; }));
    // The call returns the same id that the event brings, so a caller can match the two.
    EXPECT_EQ(stored(project.id)->layouts.front().assets.front().id, *id);
    EXPECT_EQ(stored(project.id)->layouts.front().assets.front().name, "logo.final");

    // Problems on this computer are told as such, and nothing is sent.
    server.reset();
    // This file exists but has an ending that is not supported; the next has a good ending but
    // does not exist. Each case has a message of its own.
    auto unknown = await(remote().createAsset(project.id, layout.id, file(dir, "notes.xyz"), keystone::AssetType::image));
    EXPECT_EQ(unknown.error().message, kUnsupportedFileMessage);
    auto missing = await(remote().createAsset(project.id, layout.id, dir.filePath("gone.png"), keystone::AssetType::image));
    EXPECT_EQ(missing.error().message, kUnreadableFileMessage);
    EXPECT_EQ(server.requests().size(), 0u);
}

TEST_F(ProjectDataRepositoryTest, AnUploadThatIsRefusedIsAFailure) {
    boot("ada@example.com", /*scriptedApi=*/true);
    // The announcement succeeds and names an upload address on the same scripted server, where the
    // PUT is then refused with 403.
    scripted->script("POST", "/projects/p1/data/asset", 200,
                     Json{{"id", "asset_1"}, {"path", (scripted->baseUrl() + "/put/a").toStdString()}});
    scripted->script("PUT", "/put/a", 403, "forbidden");
    QTemporaryDir dir;
    auto result = await(remote().createAsset("p1", "layout_1", file(dir, "photo.jpeg"), keystone::AssetType::image));
    ASSERT_FALSE(result);
    // The user is told the general message; the server's plain text "forbidden" is not passed on.
    EXPECT_EQ(result.error().message, "Server error. Try again later");
    // A refused upload is not tried a second time.
    EXPECT_EQ(requestsTo(*scripted, "PUT", "/put/a").size(), 1u);
}

TEST_F(ProjectDataRepositoryTest, AnUnknownFontInADownloadCostsThatValueOnly) {
    boot("ada@example.com", /*scriptedApi=*/true);
    // Starts from a complete, valid record and spoils one value in its JSON, so the font is the
    // one thing the reader can stumble over.
    auto made = keystone::Layout::create("App", "p1", std::chrono::system_clock::now());
    made.layout.properties.textStyles.push_back(keystone::LayoutTextStyle::empty());
    Json layout = made.layout.toJson();
    layout["properties"]["textStyles"][0]["style"]["font"] = "Font From The Future";
    scripted->script("GET", "/projects/p1/data", 200, Json{{"layouts", Json::array({layout})}});
    auto download = await(remote().getProjectData("p1"));
    ASSERT_TRUE(download) << download.error().message;
    // The text style is still there: the unknown font neither failed the download nor removed the
    // style that names it.
    EXPECT_EQ(download->layouts.front().properties.textStyles.size(), 1u);
}

TEST(AssetNameTest, DropsOnlyTheLastExtension) {
    // A dot at the start of a name begins no extension, so .env stays whole, while archive.tar.gz
    // loses just its .gz.
    for (const auto& [path, name] : std::vector<std::pair<const char*, const char*>>{
             {"/Users/a/Pictures/logo.final.png", "logo.final"},
             {"photo.jpeg", "photo"},
             {"/tmp/.env", ".env"},
             {"/tmp/README", "README"},
             {"/tmp/archive.tar.gz", "archive.tar"}})
        EXPECT_EQ(assetName(path), name) << path;
}

// A layout's and a group's records carry their content lists, but their rows are
// their own: saving one with other lists must not touch the pages or APIs.
TEST_F(ProjectDataRepositoryTest, SavingALayoutOrAGroupWritesItsOwnRowOnly) {
    boot();
    auto [project, layout] = projectWithLayout();
    auto group = keystone::ApiGroup::empty(layout.id);
    auto api1 = keystone::Api::empty(layout.id);
    api1.apiGroupId = group.id;
    ASSERT_TRUE(await(api->projectDataTransaction(project.id, saves({group, api1}))));
    ASSERT_TRUE(await(local().saveProjectData(await(remote().getProjectData(project.id)).value())));
    const ProjectData before = *stored(project.id);
    // Makes sure there is a page that could be lost; without one the comparison of the pages below
    // would prove nothing.
    ASSERT_EQ(before.layouts.front().pages.size(), 1u);

    // Copies of the stored records with their lists emptied. If saving wrote those lists, the home
    // page and the grouped API would disappear.
    auto renamed = before.layouts.front();
    renamed.name = "Renamed";
    renamed.pages.clear();
    renamed.apiGroups.clear();
    auto emptied = before.layouts.front().apiGroups.front();
    emptied.apis.clear();
    ASSERT_TRUE(await(local().projectDataTransaction(saves({renamed, emptied}))));

    const ProjectData after = *stored(project.id);
    EXPECT_EQ(after.layouts.front().name, "Renamed");
    EXPECT_EQ(after.layouts.front().pages, before.layouts.front().pages);
    EXPECT_EQ(after.layouts.front().apiGroups, before.layouts.front().apiGroups);
}

TEST_F(ProjectDataRepositoryTest, AFailedFirstFetchShowsItsErrorAndTheStoreIsStillFollowed) {
    boot("ada@example.com", /*scriptedApi=*/true);
    scripted->script("GET", "/projects/project_x/data", 500, "server_error");
    // The data is fetched once the project's row is stored, as the projects list does.
    keystone::Project row;
    row.id = "project_x";
    row.name = "X";
    ASSERT_TRUE(await(projects->local->saveProjects({row})));
    auto data = container->read(projectDataProvider, std::string("project_x"));
    // The state is null until there is a first result. After the failed fetch it is an empty
    // project, so a reader can stop waiting.
    ASSERT_TRUE(waitUntil([&] { return data->state() != nullptr; }));
    EXPECT_TRUE(data->state()->layouts.empty());
    // The whole list is compared, so a second message for the same failure would be noticed.
    EXPECT_EQ(toastTexts(), std::vector<std::string>{"error: Server error. Try again later"});
}

// The server answered 200 and this computer could not read the answer: the
// failure names what went wrong instead of passing for a server error.
TEST_F(ProjectDataRepositoryTest, AnAnswerTheReaderRefusesIsReportedAsUnreadableWithItsCause) {
    boot("ada@example.com", /*scriptedApi=*/true);
    struct Case {
        const char* what;
        Json body;
        const char* cause;
    };
    // The answers fail at different points: valid JSON of the wrong shape, no body at all, and
    // text that is not JSON. The 17 bytes are the length of that text: 6 for the opening tag, 4
    // for the word and 7 for the closing tag.
    for (const Case& c : std::vector<Case>{
             {"a record of the wrong shape", Json{{"layouts", 7}}, ""},
             {"no body", nullptr, "the answer is empty"},
             {"text that is not JSON", "<html>busy</html>", "the answer is not JSON (17 bytes): Invalid JSON: "},
         }) {
        SCOPED_TRACE(c.what);
        scripted->script("GET", "/projects/project_x/data", 200, c.body);
        LoggedWarnings warnings;
        std::ostringstream unknownCodes;
        // The diagnostic log is a pointer shared by the whole process, so it is swapped for this
        // one call. It is put back before the first assertion, which could otherwise leave the
        // test with the pointer aimed at a local stream that is gone.
        std::ostream* was = keystone::ErrorHandler::diagnosticLog();
        keystone::ErrorHandler::diagnosticLog() = &unknownCodes;
        auto fetched = await(projectData->fetchAgain("project_x"));
        keystone::ErrorHandler::diagnosticLog() = was;
        ASSERT_FALSE(fetched);
        EXPECT_EQ(fetched.error().message, kUnreadableReplyMessage);
        // Nothing was written here, so the failure was not taken for an unknown error code from
        // the server.
        EXPECT_EQ(unknownCodes.str(), "");
        EXPECT_TRUE(std::ranges::any_of(LoggedWarnings::lines(), [&](const std::string& line) {
            return line.find("/projects/project_x/data could not be read: ") != std::string::npos &&
                   line.find(c.cause) != std::string::npos;
        })) << "the cause was not logged";
    }
}

namespace {

// Makes a page below `parent`, or one without a parent for nullopt. Name and route follow from the
// id: "page_a" gets the route "/page_a".
keystone::Page page(const std::string& id, const std::string& layoutId, std::optional<std::string> parent) {
    keystone::Page p;
    p.id = id;
    p.name = id;
    p.route = "/" + id;
    p.layoutId = layoutId;
    p.pageId = std::move(parent);
    return p;
}

// Gathers the page ids of all layouts as a set, so the order in which pages come back plays no
// part; no data gives an empty set.
std::set<std::string> pageIds(const std::optional<ProjectData>& data) {
    std::set<std::string> ids;
    if (data)
        for (const auto& l : data->layouts)
            for (const auto& p : l.pages) ids.insert(p.id);
    return ids;
}

}  // namespace

TEST_F(ProjectDataRepositoryTest, ARecordTheStoreCannotHoldIsSetAsideTheRestStoredAndItFollowsWhenItCan) {
    boot();
    auto [project, layout] = projectWithLayout();
    ASSERT_TRUE(await(local().saveProjectData(await(remote().getProjectData(project.id)).value())));
    // The new project has a single page so far, so the first id is that of the home page.
    const std::string home = *pageIds(stored(project.id)).begin();
    auto folders = [&] {
        std::set<std::string> ids;
        const auto data = stored(project.id);
        for (const auto& f : data->layouts.front().folders) ids.insert(f.id);
        return ids;
    };

    // A sub-page of a page that is not here, listed before the parent page's own
    // sub-page and a folder: all but the orphan are stored, in one write.
    auto stored1 = await(local().storeAccepted(saves({page("page_orphan", layout.id, "page_missing"),
                                                      page("page_child", layout.id, "page_kept"),
                                                      page("page_kept", layout.id, home),
                                                      folder("fol_a", layout.id)})));
    ASSERT_TRUE(stored1) << stored1.error().message;
    // One record was set aside, page_orphan. page_child came before its parent page_kept in the
    // list and is stored all the same, so the order within one write does not matter.
    EXPECT_EQ(*stored1, 1u);
    EXPECT_EQ(pageIds(stored(project.id)), (std::set<std::string>{home, "page_kept", "page_child"}));
    EXPECT_EQ(folders(), std::set<std::string>{"fol_a"});
    EXPECT_EQ(local().setAsideCount(), 1u);

    // A page moved under a missing page keeps its place; a removal that would
    // leave a filed component without its folder is set aside too.
    keystone::Component filed;
    filed.id = "comp_a";
    filed.name = "Card";
    filed.layoutId = layout.id;
    filed.folderId = "fol_a";
    // From here on comp_a refers to fol_a, which is what keeps the store from removing that folder
    // below.
    ASSERT_TRUE(await(local().storeAccepted(saves({filed}))));
    auto stored2 = await(local().storeAccepted({ProjectDataAction::save(page("page_kept", layout.id, "page_gone")),
                                                ProjectDataAction::delete_(LayoutElement(folder("fol_a", layout.id))),
                                                ProjectDataAction::save(folder("fol_b", layout.id))}));
    ASSERT_TRUE(stored2) << stored2.error().message;
    // The move of page_kept and the removal of fol_a; fol_b, listed after them, is stored.
    EXPECT_EQ(*stored2, 2u);
    const auto kept = stored(project.id)->layouts.front().pages;
    // The move that was set aside leaves the stored page as it was, under the home page and not
    // under page_gone.
    EXPECT_EQ(std::ranges::find(kept, std::string("page_kept"), &keystone::Page::id)->pageId, home);
    EXPECT_EQ(folders(), (std::set<std::string>{"fol_a", "fol_b"}));
    // storeAccepted() returns the number for its own call, while this is the running total: 1 from
    // the first write and 2 from the second.
    EXPECT_EQ(local().setAsideCount(), 3u);

    // A later write that brings the missing page stores the orphan with it; a
    // newer step of a set-aside record replaces it; a download stores what it can.
    ASSERT_TRUE(await(local().storeAccepted(saves({page("page_missing", layout.id, home)}))));
    // Nobody sent page_orphan again: its step was kept and applied once page_missing had arrived.
    EXPECT_TRUE(pageIds(stored(project.id)).contains("page_orphan"));
    // This save takes the place of the waiting move under page_gone. The total falls from 3 to 1,
    // as the orphan was stored and the move is no longer waiting.
    ASSERT_TRUE(await(local().storeAccepted({ProjectDataAction::save(page("page_kept", layout.id, home))})));
    EXPECT_EQ(local().setAsideCount(), 1u);  // the folder's removal still waits for the component to go
    auto download = await(remote().getProjectData(project.id)).value();
    // Adds a page with a missing parent and a good folder to a real download, to show that one bad
    // record does not fail the whole save.
    download.layouts.front().pages.push_back(page("page_lost", layout.id, "page_nowhere"));
    download.layouts.front().folders.push_back(folder("fol_new", layout.id));
    ASSERT_TRUE(await(local().saveProjectData(download)));
    EXPECT_TRUE(folders().contains("fol_new"));
    EXPECT_FALSE(pageIds(stored(project.id)).contains("page_lost"));
    // Removes the component filed in fol_a. After this write the folder has to be gone too.
    ASSERT_TRUE(await(local().storeAccepted({ProjectDataAction::delete_(LayoutElement(filed))})));
    EXPECT_FALSE(folders().contains("fol_a"));
    EXPECT_EQ(local().setAsideCount(), 1u);  // the download's lost page
}

TEST_F(ProjectDataRepositoryTest, AnotherMembersRecordThatCannotBeStoredHoldsUpNothingElse) {
    boot();
    auto [project, layout] = projectWithLayout();
    auto data = container->read(projectDataProvider, project.id);
    ASSERT_TRUE(waitUntil([&] { return data->state() && data->state()->layouts.size() == 1u; }));
    join(project.id);
    auto bob = peer("bob@example.com");
    ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
    ASSERT_TRUE(await(bob->api->acceptProjectInvitation(project.id)));
    // Collects the text of failed events, so the end of the test can check that none of them
    // carries the database's foreign key error.
    std::vector<std::string> failures;
    auto failSub = projectData->failedEvents().subscribe([&](const std::string& f) { failures.push_back(f); });
    // Asks the provider's state, which is what a reader is shown, and not the store.
    auto shows = [&](const std::string& pageId) {
        return std::ranges::any_of(data->state()->layouts.front().pages, [&](const auto& p) { return p.id == pageId; });
    };
    auto folders = [&] { return data->state()->layouts.front().folders.size(); };

    // The server takes a page under a page it does not have: the rest of that
    // edit shows, and the fetch it brings about stores the rest of the project.
    ASSERT_TRUE(await(bob->api->projectDataTransaction(
        project.id, saves({page("page_orphan", layout.id, "page_parent"), folder("fol_b", layout.id)}))));
    // The folder is waited for before the orphan is looked up: both came in one edit, so once the
    // folder shows, the page has had its chance.
    ASSERT_TRUE(waitUntil([&] { return folders() == 1u; }));
    EXPECT_FALSE(shows("page_orphan"));
    // A later edit still gets through while the orphan is waiting for its parent.
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, saves({folder("fol_c", layout.id)}))));
    ASSERT_TRUE(waitUntil([&] { return folders() == 2u; }));
    // The server holds the orphan as well, so this download meets the same record and must succeed
    // nonetheless.
    auto refetched = await(projectData->fetchAgain(project.id));
    EXPECT_TRUE(refetched) << refetched.error().message;

    // Once the parent is saved, both are here.
    ASSERT_TRUE(await(bob->api->projectDataTransaction(project.id, saves({page("page_parent", layout.id, std::nullopt)}))));
    ASSERT_TRUE(waitUntil([&] { return shows("page_parent") && shows("page_orphan"); }));
    // Nothing is waiting any longer, because the orphan was stored once page_parent was there.
    EXPECT_EQ(projectData->local->setAsideCount(), 0u);
    for (const auto& f : failures) EXPECT_EQ(f.find("FOREIGN KEY"), std::string::npos) << f;
}

namespace {

// `count` text elements under one root container of `pageId`, as one member's edit.
std::vector<ProjectDataAction> manyElements(const std::string& layoutId, const std::string& pageId, int count) {
    keystone::Element root;
    root.id = "ele_root";
    root.name = "Root";
    root.layoutId = layoutId;
    root.usageId = pageId;
    root.properties = keystone::ElementProperties::empty(
        std::nullopt, keystone::ElementSize::fromSides(std::nullopt, std::nullopt), keystone::ElementType::container);
    std::vector<ProjectDataAction> steps;
    steps.reserve(std::size_t(count));
    // Starts at 1 because the root takes one of the places: a count of 10'000 gives ele_1 to
    // ele_9999 plus ele_root.
    for (int i = 1; i < count; ++i) {
        keystone::Element e;
        e.id = "ele_" + std::to_string(i);
        e.name = "Text " + std::to_string(i);
        e.type = keystone::ElementType::text;
        e.layoutId = layoutId;
        e.usageId = pageId;
        e.elementId = root.id;
        e.properties = keystone::ElementProperties::empty(
            std::nullopt, keystone::ElementSize::fromSides(std::nullopt, std::nullopt), e.type);
        // The link is kept on both sides: the text names the root as its parent, and the root
        // lists the text as a child.
        root.children.push_back(e.id);
        steps.push_back(ProjectDataAction::save(e));
    }
    // The root's step is made only now, when its list of children is complete, and goes to the
    // front so that the parent comes before the elements that name it.
    steps.insert(steps.begin(), ProjectDataAction::save(root));
    return steps;
}

}  // namespace

TEST_F(ProjectDataRepositoryTest, AProjectOfTenThousandElementsLoadsThroughTheClient) {
    boot();
    auto [project, layout] = projectWithLayout();
    const std::string home = layout.properties.homePageId;
    // The elements are sent by Bob and this client joins no room, so it is the fetch below that
    // has to bring them into its store.
    auto bob = peer("bob@example.com");
    ASSERT_TRUE(await(api->inviteNewMembers(project.id, {{"bob@example.com"}, MemberRole::editor})));
    ASSERT_TRUE(await(bob->api->acceptProjectInvitation(project.id)));
    const auto steps = manyElements(layout.id, home, 10'000);
    std::size_t bytes = 0;
    for (const auto& s : steps) bytes += s.toJson().dump().size();
    // Insists on more than 20 MiB of JSON, as 20 << 20 is 20,971,520 bytes, so the test cannot
    // quietly become a small one if the records shrink.
    ASSERT_GT(bytes, 20u << 20) << "a project of the size that failed";
    auto sent = await(bob->api->projectDataTransaction(project.id, steps));
    ASSERT_TRUE(sent) << sent.error().message;

    auto fetched = await(projectData->fetchAgain(project.id));
    // The download and its saving both have to succeed at this size; the count below then reads
    // the store and not the answer.
    ASSERT_TRUE(fetched) << fetched.error().message;
    auto data = stored(project.id);
    ASSERT_TRUE(data);
    // The 9,999 texts and their root container, so no element was lost on the way.
    EXPECT_EQ(data->layouts.front().elements.size(), 10'000u);
}

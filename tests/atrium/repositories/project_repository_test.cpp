/*
 * Exercises the local project store and the remote project calls, checking both what ends up in
 * the store and which message a failed call carries. Store tests run with the session torn down,
 * so nothing else writes while rows are compared. The others boot a session, either against a
 * server whose events update the store or against scripted replies that fix the status and body of
 * each request. Each test boots first, because the repositories it uses are reached through the
 * fixture.
 */
#include "atrium/repositories/project_rows.hpp"

#include "atrium/support/state_fixture.hpp"

#include <QFile>
#include <QTemporaryDir>

using namespace atriumtest;
using keystone::Member;
using keystone::MemberRole;
using keystone::Project;

namespace {

sprig::DateTime at(const char* text) { return sprig::DateTime::parseIso8601(text); }

keystone::WardenUser user(const std::string& id, const std::string& email) {
    keystone::WardenUser u;
    u.id = id;
    u.email = email;
    u.createdAt = u.updatedAt = at("2024-01-01T00:00:00.000Z");
    return u;
}

// The user id and the carried user both follow the optional argument, so they agree by default; a
// test that needs them to differ edits the result. The email argument counts only when no user is
// given.
Member member(const std::string& id, const std::string& projectId, std::optional<keystone::WardenUser> u,
              const std::string& email = "guest@example.com") {
    return Member{id,
                  u ? u->email : email,
                  u ? std::optional(u->id) : std::nullopt,
                  projectId,
                  std::nullopt,
                  MemberRole::editor,
                  at("2024-01-01T00:00:00.000Z"),
                  at("2024-01-01T00:00:00.000Z"),
                  u};
}

// One date fills both timestamps, and it decides where the project lands in the newest-first list.
Project project(const std::string& id, const char* createdAt, std::vector<Member> members,
                std::optional<std::string> image = std::nullopt) {
    return Project{id, "Project " + id, at(createdAt), at(createdAt), std::move(members), std::move(image), std::nullopt};
}

std::vector<std::string> ids(const std::vector<Project>& list) {
    std::vector<std::string> out;
    for (const auto& p : list) out.push_back(p.id);
    return out;
}

class ProjectRepositoryTest : public AtriumStateTest {
protected:
    ProjectLocalRepository& local() { return *projects->local; }
    std::vector<Project> stored() { return await(local().getProjects()).value(); }
    // The store alone: the session goes before its clearing of the store for
    // the signed-out state could land in the middle of the test; a clearing
    // already started ends before the first read.
    void bootSignedOut() {
        boot("");
        atrium->container.reset();
        container = nullptr;
        EXPECT_TRUE(stored().empty());
    }
    // Counts the rows a query returns. A failed query gives SIZE_MAX, so it cannot pass for an
    // expected count of zero.
    std::size_t rows(const std::string& sql) {
        auto r = await(db->database().run([sql](store::Connection& c) { return c.rows(sql).size(); }));
        return r.value_or(SIZE_MAX);
    }
};

}  // namespace

TEST_F(ProjectRepositoryTest, SavingProjectsReplacesTheirMembersAndLeavesTheRestAlone) {
    bootSignedOut();
    EXPECT_TRUE(await(local().saveProjects({})).value().empty());
    EXPECT_EQ(rows("SELECT * FROM projects"), 0u);

    const auto u1 = user("u1", "ada@example.com");
    const Project a = project("a", "2024-01-01T00:00:00.000Z",
                              {member("m1", "a", u1), member("m2", "a", std::nullopt)}, "https://img/a.png");
    const Project b = project("b", "2024-02-01T00:00:00.000Z", {member("m3", "b", u1)});
    ASSERT_TRUE(await(local().saveProjects({a, b})));
    // Project b dates from February and a from January, so b comes first although it was saved
    // second.
    EXPECT_EQ(stored(), (std::vector<Project>{b, a}));  // newest first, users joined back
    EXPECT_EQ(await(local().getProject("a")).value(), a);
    // An unknown id is a successful read holding no project, not an error.
    EXPECT_EQ(await(local().getProject("nope")).value(), std::nullopt);

    // A layout of "a", to see that re-saving the project keeps it.
    ASSERT_TRUE(await(projectData->local->projectDataTransaction(newLayoutSteps("a"))));

    Project a2 = project("a", "2024-01-01T00:00:00.000Z", {member("m1", "a", u1)});  // m2 dropped, image gone
    ASSERT_TRUE(await(local().saveProjects({a2})));
    EXPECT_EQ(await(local().getProject("a")).value(), a2);
    EXPECT_EQ(await(local().getProject("b")).value(), b);
    // Three project saves have carried u1 by now (a, b, then a2), yet the users table holds a
    // single row for it.
    EXPECT_EQ(rows("SELECT * FROM users WHERE id = 'u1'"), 1u);

    // An empty member list means the project has no members left; it does not mean "leave the
    // members as they are".
    Project a3 = project("a", "2024-01-01T00:00:00.000Z", {});
    ASSERT_TRUE(await(local().saveProjects({a3})));
    EXPECT_EQ(await(local().getProject("a")).value(), a3);
    // Deleting a project takes its layouts along, as the end of this test shows, so a save that
    // removed and reinserted the project would fail here.
    EXPECT_EQ(rows("SELECT * FROM layouts WHERE project = 'a'"), 1u);
    EXPECT_EQ(rows("SELECT * FROM members WHERE project = 'b'"), 1u);

    ASSERT_TRUE(await(local().deleteProject("a")));
    EXPECT_EQ(ids(stored()), std::vector<std::string>{"b"});
    EXPECT_EQ(rows("SELECT * FROM layouts"), 0u);
}

TEST_F(ProjectRepositoryTest, AMemberWhoseUserIsNeitherCarriedNorStoredIsKeptWithoutIt) {
    bootSignedOut();
    const auto u1 = user("u1", "ada@example.com");
    Member stranger = member("m9", "a", user("u_gone", "gone@example.com"));
    // Only the carried user is cleared; the member still has the user id u_gone, which matches no
    // stored user.
    stranger.user.reset();  // the reply names the user but does not carry it
    const Project a = project("a", "2024-01-01T00:00:00.000Z", {member("m1", "a", u1), stranger});
    ASSERT_TRUE(await(local().saveProjects({a})));

    const auto got = await(local().getProject("a"));
    ASSERT_TRUE(got) << got.error().message;
    ASSERT_TRUE(got->has_value());
    const auto read = **got;
    ASSERT_EQ(read.members.size(), 2u);
    EXPECT_EQ(read.members[0], a.members[0]);
    EXPECT_EQ(read.members[1].id, "m9");
    // The unresolvable id is dropped on saving, so this member is checked field by field: it no
    // longer equals the one passed in.
    EXPECT_EQ(read.members[1].userId, std::nullopt);

    // A user stored earlier counts: the member keeps it.
    Member known = member("m8", "b", std::nullopt);
    // Just the id is set and no user is carried. Saving project a above already stored u1, so the
    // read below can join the full user back.
    known.userId = "u1";
    ASSERT_TRUE(await(local().saveProjects({project("b", "2024-01-01T00:00:00.000Z", {known})})));
    EXPECT_EQ(await(local().getProject("b")).value()->members.front().user, u1);
}

TEST_F(ProjectRepositoryTest, TheServersProjectEventsKeepTheStoreInStep) {
    boot();
    std::vector<std::vector<Project>> seen;
    auto sub = local().getProjectsChanges().subscribe([&](const std::vector<Project>& p) { seen.push_back(p); });

    // Created elsewhere: the event alone brings it here.
    auto made = await(api->createProject({"Shop"})).value();
    // The emptiness check comes first because back() needs an element. Once this wait has passed,
    // seen never shrinks, so the later waits call back() directly.
    ASSERT_TRUE(waitUntil([&] { return !seen.empty() && seen.back().size() == 1u; }));
    EXPECT_EQ(seen.back().front(), made);
    EXPECT_EQ(seen.back().front().members.front().user, me);

    ASSERT_TRUE(await(api->updateProjectName(made.id, {"Store"})));
    ASSERT_TRUE(waitUntil([&] { return seen.back().front().name == "Store"; }));

    // Unreadable events and unknown ids change nothing.
    server.emitEvent("project:save", Json::array({Json{{"id", 7}}}), QString::fromStdString("user:" + me.id));
    server.emitEvent("project:delete", Json::array({"project_nope"}), QString::fromStdString("user:" + me.id));
    server.emitEvent("project:delete", Json::array({Json::object()}), QString::fromStdString("user:" + me.id));
    // A valid deletion after the bad events also proves that events are still handled: had one of
    // them stopped the handling, the list would never become empty.
    ASSERT_TRUE(await(api->deleteProject(made.id)));
    ASSERT_TRUE(waitUntil([&] { return seen.back().empty(); }));
    EXPECT_TRUE(stored().empty());
}

TEST_F(ProjectRepositoryTest, ServerRefusalsBecomeTheirMessagesAndFalseIsNoSuccess) {
    boot("ada@example.com", /*scriptedApi=*/true);
    ProjectRemoteRepository& remote = *projects->remote;
    // A 200 status with the body false must still come back as an error.
    scripted->script("DELETE", "/projects/p1", 200, Json(false));
    scripted->script("DELETE", "/projects/p2", 404, "project_not_found");
    // The code sits inside a JSON object here instead of being the bare body, so it yields the
    // general message and does not end the session.
    scripted->script("DELETE", "/projects/p3", 400, Json{{"error", "unauthenticated"}});
    scripted->script("POST", "/projects/p1/image", 403, "owner_access_required");

    struct Case {
        const char* what;
        Remote<bool> result;
        const char* message;
    };
    // The calls run while this list is being built, so every reply has to be scripted beforehand.
    for (Case& c : std::vector<Case>{
             {"answered false", await(remote.deleteProject("p1")), "Server error. Try again later"},
             {"project_not_found", await(remote.deleteProject("p2")), "Project you are trying to access does not exist"},
             {"a JSON error body", await(remote.deleteProject("p3")), "Server error. Try again later"},
             {"image removal refused", await(remote.updateProjectImage("p1", std::nullopt)),
              "You must be the owner of the project to perform this action"},
         }) {
        ASSERT_FALSE(c.result) << c.what;
        EXPECT_EQ(c.result.error().message, c.message) << c.what;
    }
    EXPECT_TRUE(warden->cachedUser().has_value());  // none of these signs out
}

TEST_F(ProjectRepositoryTest, AnImageIsCheckedHereAndAFailedUploadIsAFailure) {
    boot("ada@example.com", /*scriptedApi=*/true);
    QTemporaryDir files;
    // Writes exactly ten bytes, the length expected in the announcement below. The file is closed
    // as the lambda returns, so the bytes are written out before the caller uses the path.
    auto make = [&](const QString& name) {
        QFile f(files.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("0123456789");
        return files.filePath(name);
    };
    ProjectRemoteRepository& remote = *projects->remote;
    // This file exists, so its unsupported extension is what gets it refused; the next one has a
    // good extension but no file.
    auto unknown = await(remote.updateProjectImage("p1", make("notes.xyz")));
    EXPECT_EQ(unknown.error().message, kUnsupportedFileMessage);
    auto missing = await(remote.updateProjectImage("p1", files.filePath("gone.png")));
    EXPECT_EQ(missing.error().message, kUnreadableFileMessage);
    EXPECT_EQ(scripted->requests().size(), 0u);

    // The upload takes two steps: the POST announces the image and is answered with an address,
    // then the file is PUT there. The address points back to the scripted server, so the second
    // step can be made to fail.
    scripted->script("POST", "/projects/p1/image", 200, (scripted->baseUrl() + "/put/1").toStdString());
    scripted->script("PUT", "/put/1", 500, "server_error");
    auto refused = await(remote.updateProjectImage("p1", make("face.png")));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message, "Server error. Try again later");
    const Json announced = requestsTo(*scripted, "POST", "/projects/p1/image").at(0)["json"];
    // The content is plain digits, so image/png can only come from the file name.
    EXPECT_EQ(announced, (Json{{"image", {{"type", "image/png"}, {"length", 10}}}}));
    // A single PUT shows that the failed upload is not retried.
    EXPECT_EQ(requestsTo(*scripted, "PUT", "/put/1").size(), 1u);
}

TEST_F(ProjectRepositoryTest, AnUnauthenticatedReplySignsOut) {
    boot("ada@example.com", /*scriptedApi=*/true);
    scripted->script("GET", "/projects", 401, "unauthenticated");
    auto result = await(projects->remote->getProjects());
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message, "You are not authenticated");
    // The sign-out may complete after the call has returned its error, hence the wait.
    EXPECT_TRUE(waitUntil([&] { return !warden->cachedUser().has_value(); }));
}

TEST_F(ProjectRepositoryTest, AProjectImageIsUploadedAndRemovedOnTheServer) {
    boot();
    const Project shop = ownProject();
    QTemporaryDir files;
    QFile f(files.filePath("face.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("png bytes");
    // Closing flushes the buffered bytes, so the upload reads the whole file.
    f.close();

    ASSERT_EQ(await(projects->remote->updateProjectImage(shop.id, f.fileName())), Remote<bool>(true));
    // The upload goes through the remote side while the check reads the local store, which catches
    // up on its own some time later.
    ASSERT_TRUE(waitUntil([&] { return await(projects->local->getProject(shop.id)).value()->image.has_value(); }));
    ASSERT_EQ(await(projects->remote->updateProjectImage(shop.id, std::nullopt)), Remote<bool>(true));
    ASSERT_TRUE(waitUntil([&] { return !await(projects->local->getProject(shop.id)).value()->image.has_value(); }));
}

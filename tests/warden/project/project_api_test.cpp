#include "warden/project/project_api.hpp"
#include "warden/auth/warden_api.hpp"

#include "keystone/layout/layout_fixture.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QUrlQuery>

using namespace warden;
using fwtest::Json;
using fwtest::TestServer;
using keystone::MemberRole;

namespace {

template <typename T>
T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

template <typename T>
std::string code(const sprig::Result<T>& r) {
    return r ? std::string("<ok>") : r.error().message;
}

Json projectJson(const std::string& id = "p1") {
    return Json{{"id", id},
                {"name", "Shop"},
                {"createdAt", "2024-03-01T09:05:00.000Z"},
                {"updatedAt", "2024-03-01T09:05:00.000Z"},
                {"members", Json::array()},
                {"image", nullptr},
                {"lastEditedById", nullptr}};
}

// Signs a user in on the stateful server through its own client, which then
// carries the account header.
std::shared_ptr<net::HttpClient> signedInClient(TestServer& server, const std::string& email) {
    auto client = net::HttpClient::create(server.baseUrl()).value();
    WardenApi api(client);
    EXPECT_TRUE(run(api.magicLink({email, std::nullopt, std::nullopt, {"desk", DeviceType::linux}, "cb"})));
    const Json mails = server.control("GET", "/__control/mails");
    std::string token;
    for (const auto& m : mails)
        if (m["to"] == email)
            token = QUrlQuery(QUrl(QString::fromStdString(m["text"].get<std::string>())))
                        .queryItemValue("token", QUrl::FullyDecoded)
                        .toStdString();
    auto verified = run(api.verifyMagicLink({token}));
    EXPECT_TRUE(verified.has_value());
    if (verified) client->setBearerToken(QString::fromStdString(verified->session.token));
    return client;
}

}  // namespace

TEST(ProjectApiTest, ManagesProjectsAndMembersOnTheServer) {
    TestServer server(TestServer::Mode::Stateful);
    auto owner = ProjectApi::create(signedInClient(server, "ada@example.com"), "").value();
    auto guest = ProjectApi::create(signedInClient(server, "bob@example.com"), "").value();

    EXPECT_EQ(run(owner->getProjects()).value().size(), 0u);
    auto project = run(owner->createProject({"Shop"}));
    ASSERT_EQ(code(project), "<ok>");
    EXPECT_EQ(project->name, "Shop");
    const std::string id = project->id;
    EXPECT_EQ(run(owner->updateProjectName(id, {"Store"})).value().name, "Store");

    auto invited = run(owner->inviteNewMembers(id, {{"bob@example.com"}, MemberRole::editor}));
    ASSERT_EQ(code(invited), "<ok>");
    ASSERT_EQ(invited->members.size(), 2u);
    EXPECT_EQ(run(owner->inviteNewMembers(id, {{}, MemberRole::viewer})).value().members.size(), 2u);
    EXPECT_EQ(run(guest->getProjects()).value().size(), 1u);  // the invitation shows

    auto accepted = run(guest->acceptProjectInvitation(id));
    ASSERT_EQ(code(accepted), "<ok>");
    const keystone::Member bob = accepted->members.back();
    EXPECT_EQ(bob.email, "bob@example.com");
    EXPECT_TRUE(bob.userId.has_value());
    EXPECT_EQ(run(owner->updateMemberRole(id, bob.id, {MemberRole::viewer})).value().members.back().role,
              MemberRole::viewer);
    // The server's codes come through as they are.
    EXPECT_EQ(code(run(guest->updateProjectName(id, {"Mine"}))), "owner_access_required");
    EXPECT_EQ(code(run(guest->deleteProject("project_unknown"))), "project_not_found");

    EXPECT_EQ(run(owner->removeMember(id, bob.id)).value().members.size(), 1u);
    EXPECT_EQ(code(run(guest->getProjects())), "<ok>");
    EXPECT_EQ(run(guest->getProjects()).value().size(), 0u);

    auto address = run(owner->updateProjectImage(id, {ImageBody{"image/png", 10}}));
    ASSERT_EQ(code(address), "<ok>");
    ASSERT_TRUE(address->has_value());
    EXPECT_TRUE(QUrl(QString::fromStdString(**address)).isValid());
    EXPECT_EQ(run(owner->updateProjectImage(id, {std::nullopt})).value(), std::nullopt);

    EXPECT_EQ(run(owner->deleteProject(id)).value(), true);
    EXPECT_EQ(run(owner->getProjects()).value().size(), 0u);
}

TEST(ProjectApiTest, SendsPathsHeadersAndBodiesAsTheServerExpects) {
    TestServer server;
    auto client = net::HttpClient::create(server.baseUrl()).value();
    client->setBearerToken("tok");
    auto api = ProjectApi::create(client, "").value();
    const auto last = [&] { return server.requests().back(); };

    server.script("GET", "/projects", 200, Json::array());
    EXPECT_TRUE(run(api->getProjects()).value().empty());
    EXPECT_EQ(last()["bodyLength"], 0);
    EXPECT_EQ(last()["headers"]["content-type"], "application/json");
    EXPECT_EQ(last()["headers"]["authorization"], "Bearer tok");

    // Ids are one encoded segment each.
    server.script("DELETE", "/projects/p%201", 200, false);
    EXPECT_EQ(run(api->deleteProject("p 1")).value(), false);  // the server's answer, not a failure
    EXPECT_EQ(last()["url"], "/projects/p%201");
    EXPECT_EQ(last()["bodyLength"], 0);
    EXPECT_EQ(last()["headers"]["content-type"], "application/json");

    server.script("POST", "/projects/p1/members/accept", 200, projectJson());
    ASSERT_EQ(code(run(api->acceptProjectInvitation("p1"))), "<ok>");
    EXPECT_EQ(last()["bodyLength"], 0);

    server.script("POST", "/projects/p1/members", 200, projectJson());
    ASSERT_EQ(code(run(api->inviteNewMembers("p1", {{}, MemberRole::editor}))), "<ok>");
    EXPECT_EQ(last()["body"], R"({"emails":[],"role":"editor"})");

    server.script("PATCH", "/projects/p1/members/m1", 200, projectJson());
    ASSERT_EQ(code(run(api->updateMemberRole("p1", "m1", {MemberRole::owner}))), "<ok>");
    EXPECT_EQ(last()["body"], R"({"role":"owner"})");

    server.script("POST", "/projects/p1/image", 200);
    EXPECT_EQ(run(api->updateProjectImage("p1", {std::nullopt})).value(), std::nullopt);
    EXPECT_EQ(last()["body"], R"({"image":null})");

    server.script("POST", "/projects/p1/data/asset", 200, Json{{"id", "asset_1"}, {"path", "https://files/x"}});
    auto asset = run(api->createAsset("p1", {"logo.svg", 42, "image/svg+xml", "layout_1", keystone::AssetType::svg}));
    EXPECT_EQ(asset.value(), (CreateAssetResponse{"asset_1", "https://files/x"}));
    EXPECT_EQ(last()["body"],
              R"({"name":"logo.svg","length":42,"type":"image/svg+xml","layoutId":"layout_1","assetType":"svg"})");

    // Replies of the wrong shape fail, as replies this computer could not read.
    server.script("POST", "/projects/p1/data/asset", 200, Json{{"id", "asset_1"}, {"path", 7}});
    EXPECT_EQ(code(run(api->createAsset("p1", {"a", 1, "image/png", "l", keystone::AssetType::image}))),
              kUnreadableReply);
    server.script("POST", "/projects/p1/data/asset", 200, Json{{"id", "asset_1"}});
    EXPECT_EQ(code(run(api->createAsset("p1", {"a", 1, "image/png", "l", keystone::AssetType::image}))),
              kUnreadableReply);
    server.script("GET", "/projects", 200, projectJson());  // an object, not a list
    EXPECT_EQ(code(run(api->getProjects())), kUnreadableReply);
    server.script("POST", "/projects", 200);  // no body
    EXPECT_EQ(code(run(api->createProject({"x"}))), kUnreadableReply);
    server.script("PATCH", "/projects/p1", 401, "unauthenticated");
    EXPECT_EQ(code(run(api->updateProjectName("p1", {"x"}))), "unauthenticated");

    // An id that could move the request is refused before anything is sent.
    const auto sent = server.requests().size();
    EXPECT_EQ(code(run(api->deleteProject("../warden/user/delete-user"))), "invalid_data");
    EXPECT_EQ(code(run(api->removeMember("p1", "a/b"))), "invalid_data");
    EXPECT_EQ(code(run(api->updateProjectName("", {"x"}))), "invalid_data");
    EXPECT_EQ(server.requests().size(), sent);
}

TEST(ProjectApiTest, ResolvesItsBaseAddress) {
    auto client = net::HttpClient::create("https://api.example/v1").value();
    EXPECT_EQ(ProjectApi::create(client, "  ").value()->base(), QUrl("https://api.example/v1"));
    EXPECT_EQ(ProjectApi::create(client, "projects-server/").value()->base(),
              QUrl("https://api.example/projects-server"));
    EXPECT_EQ(ProjectApi::create(client, "https://other.example/").value()->base(), QUrl("https://other.example"));
    EXPECT_FALSE(ProjectApi::create(client, "http://other.example").has_value());  // the token in the clear
}

TEST(ProjectApiRecords, WriteTheirKeysInOrder) {
    EXPECT_EQ((SaveProjectRequest{"Shop"}).toJson().dump(), R"({"name":"Shop"})");
    EXPECT_EQ((InviteNewMembers{{"a@x", "b@x"}, MemberRole::viewer}).toJson().dump(),
              R"({"emails":["a@x","b@x"],"role":"viewer"})");
    EXPECT_EQ((UpdateProjectImageBody{ImageBody{"image/png", 3}}).toJson().dump(),
              R"({"image":{"type":"image/png","length":3}})");
    EXPECT_EQ((InviteNewMembers{{"a@x"}, MemberRole::owner}).toString(),
              "InviteNewMembers(emails: [a@x], role: MemberRole.owner)");
    EXPECT_EQ(CreateAssetResponse::fromJson(Json{{"id", "a"}, {"path", "p"}}).toJson(),
              (Json{{"id", "a"}, {"path", "p"}}));
}

TEST(ProjectApiTest, DownloadsProjectDataAndSendsTransactions) {
    TestServer server;
    auto client = net::HttpClient::create(server.baseUrl()).value();
    client->setBearerToken("tok");
    auto api = ProjectApi::create(client, "").value();
    const auto last = [&] { return server.requests().back(); };
    const keystone::Layout layout = keystone::Layout::fromJson(fixtures::fullLayout());

    const Json download = Json{{"layouts", Json::array({layout.toJson()})}};
    server.script("GET", "/projects/p1/data", 200, download);
    auto data = run(api->getProjectData("p1"));
    ASSERT_EQ(code(data), "<ok>");
    EXPECT_EQ(data->layouts, std::vector<keystone::Layout>{layout});
    EXPECT_EQ(last()["method"], "GET");
    EXPECT_EQ(last()["bodyLength"], 0);
    EXPECT_EQ(last()["headers"]["content-type"], "application/json");
    EXPECT_EQ(last()["headers"]["authorization"], "Bearer tok");

    // The steps go as one JSON array in order; the reply is read back as steps.
    const std::vector<keystone::ProjectDataAction> steps{layout.pages[1].delete_(), layout.elements[20].save()};
    server.script("POST", "/projects/p%3F1/data", 200, keystone::toJson(steps));
    auto applied = run(api->projectDataTransaction("p?1", steps));
    ASSERT_EQ(code(applied), "<ok>");
    EXPECT_EQ(*applied, steps);
    EXPECT_EQ(last()["method"], "POST");
    EXPECT_EQ(last()["url"], "/projects/p%3F1/data");
    EXPECT_EQ(last()["body"], keystone::toJson(steps).dump());
    EXPECT_EQ(last()["headers"]["content-type"], "application/json");

    server.script("POST", "/projects/p1/data", 200, Json::array());
    EXPECT_EQ(run(api->projectDataTransaction("p1", {})).value(), std::vector<keystone::ProjectDataAction>{});
    EXPECT_EQ(last()["body"], "[]");

    // Refusals carry the server's code; replies of the wrong shape are unreadable.
    server.script("POST", "/projects/p1/data", 403, "editor_access_required");
    EXPECT_EQ(code(run(api->projectDataTransaction("p1", steps))), "editor_access_required");
    server.script("GET", "/projects/p1/data", 404, "project_not_found");
    EXPECT_EQ(code(run(api->getProjectData("p1"))), "project_not_found");
    Json badStep = keystone::toJson(steps);
    badStep[1]["action"] = "update";
    const std::vector<std::pair<QString, Json>> wrong{
        {"POST", Json{{"steps", 1}}}, {"POST", badStep}, {"POST", nullptr}, {"GET", Json::array()},
        {"GET", Json::object()},      {"GET", nullptr}};
    for (const auto& [method, reply] : wrong) {
        server.script(method, "/projects/p1/data", 200, reply);
        const std::string failed = method == "GET" ? code(run(api->getProjectData("p1")))
                                                   : code(run(api->projectDataTransaction("p1", steps)));
        EXPECT_EQ(failed, kUnreadableReply) << reply.dump();
    }

    const auto sent = server.requests().size();
    EXPECT_EQ(code(run(api->getProjectData(".."))), "invalid_data");
    EXPECT_EQ(code(run(api->projectDataTransaction("a/b", steps))), "invalid_data");
    EXPECT_EQ(server.requests().size(), sent);
}

TEST(ProjectApiTest, AStoredLayoutDownloadsAsItWasSent) {
    TestServer server(TestServer::Mode::Stateful);
    auto owner = ProjectApi::create(signedInClient(server, "ada@example.com"), "").value();
    const std::string projectId = run(owner->createProject({"Shop"})).value().id;

    keystone::Layout layout = keystone::Layout::fromJson(fixtures::fullLayout());
    layout.projectId = projectId;
    layout.assets.clear();  // assets arrive by upload, not by steps
    // Each piece of content is a step of its own; a group's APIs too.
    std::vector<keystone::ProjectDataAction> steps{layout.save()};
    for (const auto& f : layout.folders) steps.push_back(f.save());
    for (const auto& p : layout.pages) steps.push_back(p.save());
    for (const auto& c : layout.components) steps.push_back(c.save());
    for (const auto& e : layout.elements) steps.push_back(e.save());
    for (const auto& s : layout.structures) steps.push_back(s.save());
    for (const auto& g : layout.apiGroups) {
        steps.push_back(g.save());
        for (const auto& a : g.apis) steps.push_back(a.save());
    }
    for (const auto& a : layout.apis) steps.push_back(a.save());

    auto applied = run(owner->projectDataTransaction(projectId, steps));
    ASSERT_EQ(code(applied), "<ok>");
    EXPECT_EQ(applied->size(), steps.size());
    auto data = run(owner->getProjectData(projectId));
    ASSERT_EQ(code(data), "<ok>");
    ASSERT_EQ(data->layouts.size(), 1u);
    EXPECT_EQ(data->layouts[0].toJson().dump(), layout.toJson().dump());

    // Deleting a page takes its sub-page and their elements along.
    const auto removal = keystone::deletePage(layout, "page_settings");
    ASSERT_EQ(code(run(owner->projectDataTransaction(projectId, removal.actions))), "<ok>");
    const keystone::Layout after = run(owner->getProjectData(projectId)).value().layouts.at(0);
    EXPECT_EQ(after.pages.size(), 1u);
    EXPECT_EQ(after.elements.size(), layout.elements.size() - 3);
    ASSERT_EQ(code(run(owner->projectDataTransaction(projectId, removal.undo))), "<ok>");
    EXPECT_EQ(run(owner->getProjectData(projectId)).value().layouts.at(0).pages.size(), 3u);

    // A step into a layout of no project of ours is refused whole.
    keystone::Element stray = layout.elements[0];
    stray.layoutId = "layout_elsewhere";
    EXPECT_EQ(code(run(owner->projectDataTransaction(projectId, {layout.elements[1].save(), stray.save()}))),
              "invalid_data");
}

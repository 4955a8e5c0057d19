#include "warden/project/project_api.hpp"
#include "warden/auth/warden_api.hpp"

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

    // Replies of the wrong shape fail.
    server.script("POST", "/projects/p1/data/asset", 200, Json{{"id", "asset_1"}, {"path", 7}});
    EXPECT_EQ(code(run(api->createAsset("p1", {"a", 1, "image/png", "l", keystone::AssetType::image}))),
              "server_error");
    server.script("POST", "/projects/p1/data/asset", 200, Json{{"id", "asset_1"}});
    EXPECT_EQ(code(run(api->createAsset("p1", {"a", 1, "image/png", "l", keystone::AssetType::image}))),
              "server_error");
    server.script("GET", "/projects", 200, projectJson());  // an object, not a list
    EXPECT_EQ(code(run(api->getProjects())), "server_error");
    server.script("POST", "/projects", 200);  // no body
    EXPECT_EQ(code(run(api->createProject({"x"}))), "server_error");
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

/*
 * Exercises the HTTP, upload and lookup clients against a local scripted server: a test queues a
 * reply for a method and path, runs the request to completion, then checks both the result and the
 * request as the server recorded it. The fixture gives each test its own server and a client based
 * at that server's address. Checks on a single request read the newest record, so they have to
 * come before the next call. Checks that something was not sent look at the whole record instead.
 */
#include "warden/net/http_client.hpp"
#include "warden/net/upload_client.hpp"
#include "warden/net/url.hpp"

#include "support/test_server.hpp"

#include <QCoro/QCoroTask>
#include <QTemporaryFile>
#include <gtest/gtest.h>

using namespace warden::net;
using fwtest::Json;
using fwtest::TestServer;

namespace {

class HttpClientTest : public ::testing::Test {
protected:
    TestServer server;
    // Has to stay below server: members are initialised in declaration order, and this initialiser
    // reads the server's address.
    std::shared_ptr<HttpClient> client = HttpClient::create(server.baseUrl()).value();

    // Runs the event loop until the coroutine finishes, so test bodies read from top to bottom
    // without awaiting.
    HttpResult run(QCoro::Task<HttpResult> task) { return QCoro::waitFor(std::move(task)); }
    // Gives a null value when nothing was recorded, because back() on an empty array is undefined.
    Json lastRequest() {
        const Json all = server.requests();
        return all.empty() ? Json() : all.back();
    }
};

}  // namespace

TEST_F(HttpClientTest, SendsMethodsPathsHeadersAndJsonBodies) {
    client->setBearerToken("tok-1");
    server.script("PATCH", "/projects/p%201", 200, Json{{"id", "p 1"}});
    // joinPath encodes each segment, so "p 1" goes out as "p%201" and matches the scripted path.
    auto patched = run(client->patch(*joinPath({"projects", "p 1"}), Json{{"name", "New"}}));
    ASSERT_TRUE(patched.has_value()) << patched.error().code();
    EXPECT_EQ(patched->json().value(), (Json{{"id", "p 1"}}));
    Json r = lastRequest();
    EXPECT_EQ(r["method"], "PATCH");
    EXPECT_EQ(r["url"], "/projects/p%201");
    EXPECT_EQ(r["headers"]["authorization"], "Bearer tok-1");
    EXPECT_EQ(r["headers"]["content-type"], "application/json");
    // Compares the raw text, not the parsed value, so it also pins the compact form without
    // spaces.
    EXPECT_EQ(r["body"], R"({"name":"New"})");

    // DELETE carries its JSON body; GET has none yet keeps the content type.
    server.script("DELETE", "/warden/user/delete-user", 200, Json{{"success", true}});
    ASSERT_TRUE(run(client->del("/warden/user/delete-user", Json{{"callbackUrl", "x"}})).has_value());
    r = lastRequest();
    EXPECT_EQ(r["method"], "DELETE");
    EXPECT_EQ(r["json"], (Json{{"callbackUrl", "x"}}));

    server.script("GET", "/projects", 200, Json::array());
    ASSERT_TRUE(run(client->get("/projects")).has_value());
    r = lastRequest();
    EXPECT_EQ(r["bodyLength"], 0);
    EXPECT_EQ(r["headers"]["content-type"], "application/json");

    // Per-request headers add to the defaults; a removed default is gone.
    client->clearBearerToken();
    client->setDefaultHeader("X-Team", "a");
    server.script("POST", "/projects", 200, Json{{"ok", true}});
    // The lower-case "x-team" has to replace the default "X-Team", since header names ignore case:
    // the server sees "b" alone. The empty array is a real body and is sent as "[]", not taken for
    // a missing one.
    ASSERT_TRUE(run(client->post("/projects", Json::array(), {{"X-Trace", "t1"}, {"x-team", "b"}})).has_value());
    r = lastRequest();
    EXPECT_FALSE(r["headers"].contains("authorization"));
    EXPECT_EQ(r["headers"]["x-trace"], "t1");
    EXPECT_EQ(r["headers"]["x-team"], "b");
    EXPECT_EQ(r["body"], "[]");
}

TEST_F(HttpClientTest, FailuresFollowTheErrorRule) {
    struct Case {
        int status;
        Json body;  // a string is sent as text/plain
        std::string code;
    };
    // Text bodies come back unchanged as the code, whatever the status.
    const Case cases[] = {
        {400, "code_expired", "code_expired"},
        {401, "unauthenticated", "unauthenticated"},
        {500, "server_error", "server_error"},
    };
    for (const auto& c : cases) {
        server.script("POST", "/warden/x", c.status, c.body);
        const auto result = run(client->post("/warden/x", Json::object()));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error().status, c.status);
        EXPECT_EQ(result.error().code(), c.code);
    }
    // A JSON object body is not a code: the client's own description is.
    server.script("POST", "/warden/x", 403, Json{{"error", "nope"}});
    auto result = run(client->post("/warden/x", Json::object()));
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().description.isEmpty());
    EXPECT_EQ(result.error().code(), result.error().description.toStdString());
    // An empty body too.
    server.script("GET", "/empty", 404);
    result = run(client->get("/empty"));
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error().code(), result.error().description.toStdString());
    // No reply at all: the description, and the rule falls back to "server_error" without one.
    auto gone = HttpClient::create("http://127.0.0.1:1").value();
    // Nothing is expected to listen on port 1 of the loopback address, so the connection fails
    // before there is any status to report.
    result = run(gone->get("/x"));
    ASSERT_FALSE(result.has_value());
    EXPECT_FALSE(result.error().status.has_value());
    EXPECT_FALSE(result.error().description.isEmpty());
    EXPECT_EQ(HttpFailure{}.code(), "server_error");
    // A 2xx reply without a JSON body is a reading failure.
    server.script("GET", "/blank", 200);
    auto blank = run(client->get("/blank"));
    // The status alone decides whether the request succeeded; the missing body shows only in
    // json(), so a caller has to check both.
    ASSERT_TRUE(blank.has_value());
    EXPECT_FALSE(blank->json().has_value());
}

TEST_F(HttpClientTest, RefusesUnsafeAddressesAndForeignRedirects) {
    const auto plain = HttpClient::create("http://api.example.com");
    ASSERT_FALSE(plain.has_value());
    EXPECT_NE(plain.error().message.find("must use https"), std::string::npos);

    for (const char* path : {"projects", "//evil.example.com/x", "@evil.example.com/x"}) {
        const auto refused = run(client->get(path));
        ASSERT_FALSE(refused.has_value()) << path;
        EXPECT_FALSE(refused.error().status.has_value()) << path;
    }
    // sendTo takes a whole address, so a check on paths cannot cover it; a foreign address has to
    // fail here as well.
    const auto offsite = run(client->sendTo("GET", QUrl("http://example.com/x")));
    ASSERT_FALSE(offsite.has_value());

    // Same-origin redirects are followed with the token; others are not followed at all.
    client->setBearerToken("secret");
    // The port is the test server's own but the host name differs from the base address, so it
    // counts as another host. Had the client followed, the server would have recorded "/stolen".
    const QString other = QStringLiteral("http://localhost:%1/stolen").arg(server.port());
    server.scriptJson({{"method", "GET"}, {"path", "/away"}, {"status", 307}, {"headers", {{"Location", other.toStdString()}}}});
    server.scriptJson({{"method", "GET"}, {"path", "/moved"}, {"status", 307}, {"headers", {{"Location", "/here"}}}});
    server.script("GET", "/here", 200, Json{{"ok", true}});
    const auto away = run(client->get("/away"));
    ASSERT_FALSE(away.has_value());
    EXPECT_NE(away.error().description.indexOf("another host"), -1);
    const auto moved = run(client->get("/moved"));
    ASSERT_TRUE(moved.has_value());
    for (const auto& r : server.requests()) EXPECT_NE(r["path"], "/stolen");
    EXPECT_EQ(lastRequest()["path"], "/here");
    EXPECT_EQ(lastRequest()["headers"]["authorization"], "Bearer secret");
}

TEST_F(HttpClientTest, UploadsStreamTheFileWithoutTheToken) {
    client->setBearerToken("secret");  // must not leak into the upload client
    QTemporaryFile file;
    ASSERT_TRUE(file.open());
    QByteArray bytes(300000, '\0');
    // The letters repeat every 26 bytes, so the last one is 'l' (299999 % 26 = 11). A lost block
    // of 4096 bytes would shift what follows by 14 letters and fail the body comparison.
    for (int i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>('a' + i % 26);
    file.write(bytes);
    // The upload opens the file by name, so bytes still buffered in this object must be written
    // out first.
    file.flush();

    auto uploads = UploadClient::create();
    server.script("PUT", "/bucket/img.png", 200);
    const auto ok = QCoro::waitFor(uploads->putFile(QUrl(server.baseUrl() + "/bucket/img.png"), file.fileName()));
    ASSERT_TRUE(ok.has_value()) << ok.error().code();
    const Json r = lastRequest();
    EXPECT_EQ(r["method"], "PUT");
    EXPECT_EQ(r["headers"]["content-type"], "application/octet-stream");
    EXPECT_EQ(r["headers"]["content-length"], "300000");
    EXPECT_FALSE(r["headers"].contains("authorization"));
    EXPECT_EQ(r["bodyLength"], 300000);
    EXPECT_EQ(r["body"].get<std::string>(), bytes.toStdString());

    // A refused upload follows the same rule as the main client: its text body is the code.
    server.script("PUT", "/bucket/full", 413, "image_too_large");
    const auto refused = QCoro::waitFor(uploads->putFile(QUrl(server.baseUrl() + "/bucket/full"), file.fileName()));
    ASSERT_FALSE(refused.has_value());
    EXPECT_EQ(refused.error().code(), "image_too_large");

    // Not https, a missing file, a redirect to another host: nothing is sent there.
    const auto count = server.requests().size();
    EXPECT_FALSE(QCoro::waitFor(uploads->putFile(QUrl("http://uploads.example.com/x"), file.fileName())).has_value());
    EXPECT_FALSE(QCoro::waitFor(uploads->putFile(QUrl(server.baseUrl() + "/x"), "/no/such/file")).has_value());
    // Counted before the redirect case, which does send its first request to this server.
    EXPECT_EQ(server.requests().size(), count);
    const QString other = QStringLiteral("http://localhost:%1/stolen").arg(server.port());
    server.scriptJson({{"method", "PUT"}, {"path", "/bucket/redirect"}, {"status", 307}, {"headers", {{"Location", other.toStdString()}}}});
    EXPECT_FALSE(QCoro::waitFor(uploads->putFile(QUrl(server.baseUrl() + "/bucket/redirect"), file.fileName())).has_value());
    for (const auto& req : server.requests()) EXPECT_NE(req["path"], "/stolen");
}

TEST_F(HttpClientTest, LookupsCarryNoToken) {
    client->setBearerToken("secret");
    auto lookups = LookupClient::create();
    server.script("GET", "/8.8.8.8/json/", 200, Json{{"ip", "8.8.8.8"}});
    const auto reply = QCoro::waitFor(lookups->get(QUrl(server.baseUrl() + "/" + *pathSegment("8.8.8.8") + "/json/")));
    ASSERT_TRUE(reply.has_value());
    EXPECT_EQ(reply->json().value()["ip"], "8.8.8.8");
    const Json r = lastRequest();
    EXPECT_FALSE(r["headers"].contains("authorization"));
    // Unlike the main client, which sends a JSON content type even on GET, lookups send none.
    EXPECT_FALSE(r["headers"].contains("content-type"));
}

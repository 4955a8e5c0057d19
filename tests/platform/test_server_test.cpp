// The Node test server, driven the way later network tests drive it.
#include "support/test_server.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <gtest/gtest.h>

namespace {

// A status of 0 means that no HTTP answer came.
struct Reply {
    int status = 0;
    QByteArray body;
};

// Sends one request and waits for its end, so that tests can read the reply as a plain value. Each
// call has a network manager of its own, so no cookies or open connections carry over to the next.
Reply send(const QString& url, const QByteArray& method, const QByteArray& body, const QByteArray& header = {}) {
    QNetworkAccessManager nam;
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
    if (!header.isEmpty()) request.setRawHeader("X-Probe", header);
    QNetworkReply* reply = nam.sendCustomRequest(request, method, body);
    fwtest::waitUntil([&] { return reply->isFinished(); });
    // The body is read into the result here because the reply does not outlive this call.
    Reply r{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll()};
    reply->deleteLater();
    return r;
}

}  // namespace

TEST(TestServer, RecordsWhatItReceived) {
    fwtest::TestServer server;
    server.script("PATCH", "/projects/p1", 200, {{"ok", true}});
    // The route was scripted without a query and still matches; the server records x=1 apart from
    // the path.
    const Reply r = send(server.baseUrl() + "/projects/p1?x=1", "PATCH", R"({"name":"Shop"})", "probe-1");
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(fwtest::Json::parse(r.body.toStdString())["ok"], true);

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0]["method"], "PATCH");
    EXPECT_EQ(requests[0]["path"], "/projects/p1");
    EXPECT_EQ(requests[0]["query"]["x"], "1");
    // The header was sent as X-Probe: names are recorded in lower case.
    EXPECT_EQ(requests[0]["headers"]["x-probe"], "probe-1");
    EXPECT_EQ(requests[0]["json"]["name"], "Shop");
}

TEST(TestServer, ScriptedErrorRepliesAreTextBodies) {
    fwtest::TestServer server;
    // A string is sent as it is, without the quotes it would have as JSON, which the exact
    // comparison below relies on.
    server.script("POST", "/warden/auth/magic-link", 401, "unauthenticated");
    const Reply r = send(server.baseUrl() + "/warden/auth/magic-link", "POST", "{}");
    EXPECT_EQ(r.status, 401);
    EXPECT_EQ(r.body, "unauthenticated");
    // Routes that were not scripted say so.
    EXPECT_EQ(send(server.baseUrl() + "/other", "GET", {}).status, 404);
}

/*
 * Runs the HTTP API class against a local server with scripted replies and checks both directions:
 * what goes out on the wire, and how a reply or a failure comes back as a result. A test scripts
 * the reply for a method and path, runs the call to its end, then reads the newest entry of the
 * server's request log. The HTTP client is shared between fixture and API object, so a bearer set
 * or cleared on it shows in the next request. The last test needs no server and covers the text
 * and JSON forms of the records.
 */
#include "warden/auth/warden_api.hpp"

#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>

using namespace warden;
using fwtest::Json;
using fwtest::TestServer;

namespace {

// Nullable fields are sent as explicit nulls, not left out, so parsing has to accept null for a
// name, an image and the ban details.
Json userJson(const std::string& id = "user_1") {
    return Json{{"id", id},
                {"firstName", "Ada"},
                {"lastName", nullptr},
                {"email", "ada@example.com"},
                {"emailVerified", true},
                {"image", nullptr},
                {"createdAt", "2024-03-01T09:05:00.000Z"},
                {"updatedAt", "2024-03-01T09:05:00.000Z"},
                {"twoFactorEnabled", false},
                {"role", "user"},
                {"banned", false},
                {"banReason", nullptr},
                {"banExpires", nullptr}};
}

// The id and token can be varied so that a list holds records a test can tell apart.
Json sessionJson(const std::string& id = "session_1", const std::string& token = "tok-1") {
    return Json{{"id", id},
                {"expiresAt", nullptr},
                {"token", token},
                {"createdAt", "2024-03-01T09:05:00.000Z"},
                {"updatedAt", "2024-03-01T09:05:00.000Z"},
                {"ipAddress", "127.0.0.1"},
                {"deviceName", "desk"},
                {"deviceType", "linux"},
                {"userId", "user_1"},
                {"impersonatedBy", nullptr}};
}

class WardenApiTest : public ::testing::Test {
protected:
    // Declaration order matters: the client needs the server's address and the API object needs
    // the client, and destruction runs the other way round.
    TestServer server;
    std::shared_ptr<net::HttpClient> client = net::HttpClient::create(server.baseUrl()).value();
    WardenApi api{client};

    template <typename T>
    T run(QCoro::Task<T> task) {
        // waitFor spins an event loop until the task finishes, which lets the network replies
        // arrive while the test reads like blocking code.
        return QCoro::waitFor(std::move(task));
    }
    // The failure's code, or "<ok>" for a success.
    template <typename T>
    static std::string code(const sprig::Result<T>& r) {
        // At this level the error code travels in the error's message field, so that is what the
        // tests compare.
        return r ? std::string("<ok>") : r.error().message;
    }
    // Gives a copy of the newest log entry. An empty log gives null, since back() on an empty
    // array is not allowed.
    Json last() {
        const Json all = server.requests();
        return all.empty() ? Json() : all.back();
    }
};

}  // namespace

TEST_F(WardenApiTest, SendsEachRequestWithItsMethodPathAndBody) {
    const DeviceRequest device{"desk", DeviceType::linux};
    struct Case {
        const char* method;
        const char* path;
        Json reply;
        // Each call boils its own result type down to a bool, which lets calls with different
        // return types share one table.
        std::function<bool()> call;
        Json body;  // null: no body
    };
    const Case cases[] = {
        {"POST", "/warden/sign-in/magic-link", Json{{"success", true}},
         [&] {
             // The two absent names must appear in the body as null; a body that left the keys out
             // would not equal the expected one.
             return run(api.magicLink({"ada@example.com", std::nullopt, std::nullopt, device, "cb"})).has_value();
         },
         Json{{"email", "ada@example.com"},
              {"firstName", nullptr},
              {"lastName", nullptr},
              {"device", {{"name", "desk"}, {"type", "linux"}}},
              {"callbackUrl", "cb"}}},
        {"POST", "/warden/social/", userJson(),
         [&] {
             // The reply to a social sign-in is a bare user record, unlike the magic link
             // verification below, which wraps a session and a user.
             return run(api.social({"cb", device, SocialProvider::github})).has_value();
         },
         Json{{"callbackUrl", "cb"}, {"device", {{"name", "desk"}, {"type", "linux"}}}, {"provider", "github"}}},
        {"POST", "/warden/magic-link/verify", Json{{"session", sessionJson()}, {"user", userJson()}},
         [&] { return run(api.verifyMagicLink({"link-1"})).value().session.token == "tok-1"; },
         Json{{"token", "link-1"}}},
        {"GET", "/warden/user/current-user", userJson(),
         [&] { return run(api.getCurrentUser()).value().id == "user_1"; }, nullptr},
        {"POST", "/warden/user/update-details", userJson(),
         [&] {
             return run(api.updateDetails({"Ada", std::nullopt})).has_value();
         },
         Json{{"firstName", "Ada"}, {"lastName", nullptr}}},
        {"POST", "/warden/user/change-email", userJson(),
         [&] {
             return run(api.changeEmail({"new@example.com", "cb"})).has_value();
         },
         Json{{"email", "new@example.com"}, {"callbackUrl", "cb"}}},
        {"POST", "/warden/user/change-email/verify", userJson(),
         [&] { return run(api.verifyChangeEmail({"t"})).has_value(); }, Json{{"token", "t"}}},
        {"DELETE", "/warden/user/delete-user", Json{{"success", true}},
         [&] { return run(api.deleteUser({"cb"})).has_value(); }, Json{{"callbackUrl", "cb"}}},
        {"POST", "/warden/user/delete-user/verify", Json{{"success", true}},
         [&] { return run(api.verifyDeleteUser({"t"})).has_value(); }, Json{{"token", "t"}}},
        {"POST", "/warden/user/update-image", "https://files.example/u/1?sig=a%2Fb",
         [&] {
             // The address must come back unchanged: if %2F were decoded to a slash, the
             // comparison would fail.
             return run(api.updateImage({ImageBody{"image/png", 12}})).value() ==
                    std::optional<std::string>("https://files.example/u/1?sig=a%2Fb");
         },
         Json{{"image", {{"type", "image/png"}, {"length", 12}}}}},
        {"GET", "/warden/session/current-session", sessionJson(),
         [&] { return run(api.currentSession()).value().id == "session_1"; }, nullptr},
        {"GET", "/warden/session/list-sessions", Json::array({sessionJson("s2", "t2"), sessionJson("s1", "t1")}),
         [&] {
             // The reply lists s2 before s1, so this also shows that the server's order is kept
             // and not replaced by a sort on id.
             auto list = run(api.listSessions()).value();
             return list.size() == 2 && list[0].id == "s2" && list[1].id == "s1";
         },
         nullptr},
        {"POST", "/warden/session/revoke-session", Json{{"success", true}},
         [&] { return run(api.revokeSession({"t2"})).has_value(); }, Json{{"token", "t2"}}},
    };
    // Set once for the whole table; the loop expects this bearer on each request, sign-in calls
    // included.
    client->setBearerToken("tok-1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The reply has to be in place before the call, because the call runs to its end inside
        // c.call().
        server.script(c.method, c.path, 200, c.reply);
        EXPECT_TRUE(c.call());
        const Json r = last();
        EXPECT_EQ(r["method"], c.method);
        EXPECT_EQ(r["url"], c.path);  // no query parameters
        // The JSON content type is expected on the GET rows too, although they send no body.
        EXPECT_EQ(r["headers"]["content-type"], "application/json");
        EXPECT_EQ(r["headers"]["authorization"], "Bearer tok-1");
        // Without a body there is no JSON to compare, so the length is checked instead.
        if (c.body.is_null())
            EXPECT_EQ(r["bodyLength"], 0);
        else
            EXPECT_EQ(r["json"], c.body);
    }

    // Removing the image sends a null image; an empty reply is no address.
    server.script("POST", "/warden/user/update-image", 200);
    EXPECT_EQ(run(api.updateImage({std::nullopt})).value(), std::nullopt);
    // Compares the raw text, which proves that the key is present with a null and that nothing
    // else is sent.
    EXPECT_EQ(last()["body"], R"({"image":null})");

    // A revocation can carry its own bearer once the shared header is gone.
    client->clearBearerToken();
    // With the shared header cleared, tok-9 can only have come from the second argument.
    ASSERT_TRUE(run(api.revokeSession({"t2"}, "tok-9")).has_value());
    EXPECT_EQ(last()["headers"]["authorization"], "Bearer tok-9");
}

TEST_F(WardenApiTest, FailuresBecomeAccountErrorCodes) {
    // A refusal with a plain text body passes that text through unchanged as the code.
    server.script("POST", "/warden/magic-link/verify", 400, "code_expired");
    EXPECT_EQ(code(run(api.verifyMagicLink({"x"}))), "code_expired");

    // A refusal with a JSON body gives the client's own description.
    server.script("GET", "/warden/user/current-user", 500, Json{{"error", "boom"}});
    const auto described = run(api.getCurrentUser());
    ASSERT_FALSE(described.has_value());
    // The exact wording is left open: it must not be the general code, and the next check keeps
    // the server's own text out of it.
    EXPECT_NE(described.error().message, "server_error");
    EXPECT_EQ(described.error().message.find("boom"), std::string::npos);

    // A 2xx reply that is not the expected record is "server_error".
    server.script("POST", "/warden/social/", 200, Json{{"success", true}});
    EXPECT_EQ(code(run(api.social({"cb", {"d", DeviceType::linux}, SocialProvider::google}))), "server_error");
    server.script("POST", "/warden/user/change-email", 200, Json{{"success", true}});
    EXPECT_EQ(code(run(api.changeEmail({"a@b.c", "cb"}))), "server_error");
    server.script("GET", "/warden/session/current-session", 200);
    // An empty 200 reply is a failure here, while updateImage accepts one as "no address".
    EXPECT_EQ(code(run(api.currentSession())), "server_error");
    Json badType = sessionJson();
    // One unreadable entry fails the whole list. Were it skipped instead, the result would be an
    // empty list and code() would give "<ok>".
    badType["deviceType"] = "toaster";
    server.script("GET", "/warden/session/list-sessions", 200, Json::array({badType}));
    EXPECT_EQ(code(run(api.listSessions())), "server_error");

    // No reply at all: the client's description of the failure.
    auto offline = net::HttpClient::create("http://127.0.0.1:1").value();
    // Uses a client of its own, so the fixture's client and server play no part. Only a non-empty
    // message is required, not a particular text.
    WardenApi nowhere(offline);
    const auto refused = run(nowhere.getCurrentUser());
    ASSERT_FALSE(refused.has_value());
    EXPECT_FALSE(refused.error().message.empty());
}

// The extra parentheses around the records keep the macros from splitting the arguments at the
// commas inside the braces.
TEST(AccountRequests, TextFormsNameTheRecordAndHideTokens) {
    EXPECT_EQ((DeviceRequest{"desk", DeviceType::macos}).toString(),
              "DeviceRequest(name: desk, type: DeviceType.macos)");
    // An absent optional is printed as the word null.
    EXPECT_EQ((UpdateUserRequest{"Ada", std::nullopt}).toString(), "UpdateUserRequest(firstName: Ada, lastName: null)");
    EXPECT_EQ((VerifyTokenRequest{"secret-1"}).toString().find("secret-1"), std::string::npos);
    EXPECT_EQ((RevokeSessionRequest{"secret-2"}).toString().find("secret-2"), std::string::npos);
    EXPECT_EQ(SuccessResponse::fromJson(Json{{"success", true}}), SuccessResponse{true});
    // A missing success key throws; it is not read as false.
    EXPECT_THROW(SuccessResponse::fromJson(Json::object()), sprig::FormatError);
}

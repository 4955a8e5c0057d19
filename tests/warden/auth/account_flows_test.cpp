/*
 * Runs the account client end to end against a test server: profile image, sessions, account
 * deletion, change of email, announced events, lost connections, sign-out and address look-ups.
 * AccountFlowsTest begins each test with a signed-in client, while tests on the plain WardenTest
 * start their own. The same state lives in several places, namely the cached records, the saved
 * token, the authorization header, the socket and the stored rows, and the tests check that these
 * change together. What a call itself must achieve is checked as soon as it returns; what the
 * server announces over the socket is awaited with waitUntil.
 */
#include "warden_fixture.hpp"

#include <QElapsedTimer>
#include <QFile>

#include <atomic>
#include <chrono>
#include <thread>

using namespace wardentest;
using namespace std::chrono_literals;

namespace {

class AccountFlowsTest : public WardenTest {
protected:
    std::shared_ptr<Warden> warden;
    WardenUserSession me;

    void SetUp() override {
        WardenTest::SetUp();
        warden = start();
        ASSERT_TRUE(warden);
        me = signIn(*warden);
    }
    void TearDown() override {
        // The client is released first, so that it is gone when the base fixture cleans up.
        warden.reset();
        WardenTest::TearDown();
    }
    // True only when no place still holds the account; a sign-out that forgets one of them fails
    // here. The pair counts the stored users first and the stored sessions second.
    bool signedOut() {
        return !warden->cachedSession() && !warden->cachedUser() && !savedToken() && !header() &&
               !warden->socket().active() && storedRows() == std::pair<std::size_t, std::size_t>{0, 0};
    }
    QString writeFile(const QString& name, const QByteArray& bytes) {
        // The file is closed when f goes out of scope, so the bytes are on disk before the caller
        // uses the returned path. The extension matters to the upload, which takes the media type
        // from the name.
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    }
};

}  // namespace

TEST_F(AccountFlowsTest, UploadsAProfileImageWithAPutThatCarriesNoToken) {
    const QByteArray bytes(2048, 'x');
    auto updated = run(warden->user().updateImage(writeFile("face.png", bytes)));
    ASSERT_EQ(code(updated), "<ok>");
    EXPECT_TRUE(*updated);
    // The API call announces only the type, derived from ".png", and the size; the bytes
    // themselves follow in a separate PUT.
    EXPECT_EQ(requestsTo("/warden/user/update-image").back()["json"],
              (Json{{"image", {{"type", "image/png"}, {"length", 2048}}}}));
    Json put;
    // The upload is found by its method. The log runs oldest first, so the last match is the
    // latest PUT.
    for (const auto& r : server.requests())
        if (r["method"] == "PUT") put = r;
    ASSERT_FALSE(put.is_null());
    EXPECT_EQ(put["headers"]["content-type"], "application/octet-stream");
    EXPECT_EQ(put["headers"]["content-length"], "2048");
    EXPECT_FALSE(put["headers"].contains("authorization"));
    EXPECT_EQ(put["bodyLength"], 2048);
    // The server announces the new image; the stored user follows.
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser() && warden->cachedUser()->image; }));

    // A name without a known media type sends nothing.
    const auto before = server.requests().size();
    EXPECT_EQ(code(run(warden->user().updateImage(writeFile("face", bytes)))), "server_error");
    // This name has a known media type, but there is no such file to read.
    EXPECT_EQ(code(run(warden->user().updateImage(dir.filePath("missing.png")))), "server_error");
    EXPECT_EQ(server.requests().size(), before);
    // The server's own refusal passes through.
    EXPECT_EQ(code(run(warden->user().updateImage(writeFile("notes.txt", bytes)))), "invalid_image");

    ASSERT_EQ(code(run(warden->user().removeImage())), "<ok>");
    EXPECT_EQ(requestsTo("/warden/user/update-image").back()["json"], (Json{{"image", nullptr}}));
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser() && !warden->cachedUser()->image; }));
}

TEST_F(AccountFlowsTest, ListsSessionsAndRevokesAnotherOrItsOwn) {
    // A second session of the same account, not held by this client; listing the sessions below
    // also stores its row.
    const WardenSession laptop = signInElsewhere();
    auto sessions = run(warden->session().all());
    ASSERT_EQ(code(sessions), "<ok>");
    ASSERT_EQ(sessions->size(), 2u);
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{1, 2}));
    // Another stored session does not become this device's.
    EXPECT_EQ(warden->cachedSession()->id, me.session.id);

    // Revoking the other device keeps this one signed in.
    ASSERT_EQ(code(run(warden->session().revoke(laptop.token))), "<ok>");
    // The token and the header must still be those of this device, since only the laptop's session
    // was revoked.
    EXPECT_EQ(savedToken(), QString::fromStdString(me.session.token));
    EXPECT_EQ(header(), "Bearer " + QByteArray::fromStdString(me.session.token));
    sessions = run(warden->session().all());
    ASSERT_EQ(code(sessions), "<ok>");
    EXPECT_EQ(sessions->size(), 1u);
    EXPECT_TRUE(warden->socket().connected());

    // Revoking its own session signs this device out at once.
    ASSERT_EQ(code(run(warden->session().revoke(me.session.token))), "<ok>");
    EXPECT_TRUE(signedOut());
    // With no session left the call fails as unauthenticated.
    EXPECT_EQ(code(run(warden->session().revoke("unknown"))), "unauthenticated");
}

TEST_F(AccountFlowsTest, DeletesTheAccountOnlyWithTheMailedToken) {
    // This only asks for the confirmation mail; the account stays until verifyDelete is given the
    // mailed token.
    ASSERT_EQ(code(run(warden->user().deleteUser())), "<ok>");
    const Json asked = requestsTo("/warden/user/delete-user").back();
    EXPECT_EQ(asked["method"], "DELETE");
    EXPECT_EQ(asked["json"], (Json{{"callbackUrl", "framewright-atrium://app.example.com/verify-delete-user"}}));

    // A wrong token changes nothing: the session stays cached and both rows stay stored.
    EXPECT_EQ(code(run(warden->user().verifyDelete("wrong"))), "code_expired");
    EXPECT_TRUE(warden->cachedSession());
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{1, 1}));

    // The sign-out is part of the call, so it is checked without waiting for an announcement.
    ASSERT_EQ(code(run(warden->user().verifyDelete(mailedToken("ada@example.com", "delete-user")))), "<ok>");
    EXPECT_TRUE(signedOut());
}

TEST_F(AccountFlowsTest, ChangesTheEmailAddressAfterItsConfirmation) {
    ASSERT_EQ(code(run(warden->user().changeEmail("ada@new.example"))), "<ok>");
    EXPECT_EQ(requestsTo("/warden/user/change-email").back()["json"],
              (Json{{"email", "ada@new.example"},
                    {"callbackUrl", "framewright-atrium://app.example.com/verify-change-email"}}));
    EXPECT_EQ(warden->cachedUser()->email, "ada@example.com");  // not yet

    // The token is fetched from the new address's mail. The call returns the changed user at once,
    // while the cached user is given time to follow.
    auto changed = run(warden->user().verifyChangeEmail(mailedToken("ada@new.example", "change-email")));
    ASSERT_EQ(code(changed), "<ok>");
    EXPECT_EQ(changed->email, "ada@new.example");
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser()->email == "ada@new.example"; }));
}

// The server announces the renamed user ("auth:save") while the rename is on
// its way back, so the store write it starts is often still running when the
// client is released; a new client must start at once all the same.
TEST_F(AccountFlowsTest, AClientReleasedWhileItStoresAnAnnouncedUserGoesAtOnce) {
    // Whether the write is still running at the release is a matter of timing, so twenty rounds
    // give the overlap many chances to occur.
    for (int round = 0; round < 20; ++round) {
        ASSERT_EQ(code(run(warden->user().updateName("Ada " + std::to_string(round), std::nullopt))), "<ok>");
        // Released without waiting for anything, and replaced straight away by a client on the
        // same HTTP client and options.
        warden.reset();
        auto again = Warden::create(client, options(server.baseUrl()));
        ASSERT_TRUE(again) << "round " << round << ": " << again.error().message;
        warden = *again;
        ASSERT_TRUE(run(warden->initialize())) << "round " << round;
        // The next round needs a live socket, or the announcement of its rename would not reach
        // this client.
        ASSERT_TRUE(waitUntil([&] { return warden->socket().connected(); })) << "round " << round;
    }
}

TEST_F(AccountFlowsTest, AccountEventsUpdateOnlyTheSignedInUsersRecords) {
    const std::string room = "user:" + me.user.id;
    // Sends the event to the signed-in user's own room, with the payload as its single argument.
    const auto announce = [&](const char* event, const Json& payload) {
        server.emitEvent(event, Json::array({payload}), QString::fromStdString(room));
    };

    // "auth:save": our user is stored; another user, or an unreadable record, is not.
    Json renamed = me.user.toJson();
    renamed["firstName"] = "Augusta";
    Json stranger = me.user.toJson();
    stranger["id"] = "user_someone_else";
    stranger["firstName"] = "Mallory";
    Json broken = renamed;
    broken["role"] = "root";
    broken["firstName"] = "Broken";
    // The two records to be ignored go out ahead of the good one, so they have had their turn by
    // the time "Augusta" shows up. The broken one has our own id and fails on its role alone.
    announce("auth:save", stranger);
    announce("auth:save", broken);
    announce("auth:save", renamed);
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser()->firstName == "Augusta"; }));
    EXPECT_EQ(storedRows().first, 1u);

    // "session:save": same token, new expiry: replaced, no reconnection.
    const std::string socketId = warden->socket().id();
    WardenSession extended = me.session;
    extended.expiresAt = sprig::DateTime::parseIso8601("2099-01-01T00:00:00.000Z");
    announce("session:save", extended.toJson());
    ASSERT_TRUE(waitUntil([&] { return warden->cachedSession()->expiresAt == extended.expiresAt; }));
    EXPECT_EQ(warden->socket().id(), socketId);

    // Another session of ours is stored but does not become this device's;
    // a session of another user is not stored at all.
    WardenSession other = me.session;
    other.id = "session_other";
    other.token = "other-token";
    WardenSession foreign = other;
    foreign.id = "session_foreign";
    foreign.userId = "user_someone_else";
    announce("session:save", foreign.toJson());
    announce("session:save", other.toJson());
    ASSERT_TRUE(waitUntil([&] { return storedRows().second == 2; }));
    EXPECT_EQ(warden->cachedSession()->id, me.session.id);
    EXPECT_EQ(warden->socket().id(), socketId);

    // A rotated token of this device's session reconnects with the new token only.
    WardenSession rotated = *warden->cachedSession();
    rotated.token = "rotated-token";
    announce("session:save", rotated.toJson());
    ASSERT_TRUE(waitUntil([&] { return header() == "Bearer rotated-token"; }));
    EXPECT_EQ(savedToken(), "rotated-token");
    // The server refuses the unknown token: the handshake refusal signs out.
    ASSERT_TRUE(waitUntil([&] { return signedOut(); }));
    const Json hello = server.events();
    Json last;
    // The log also holds the connection made at sign-in; the last "connect" is the attempt with
    // the rotated token. The token travels in both the headers and the query of the handshake, and
    // both must be the new one.
    for (const auto& e : hello)
        if (e["event"] == "connect") last = e;
    EXPECT_EQ(last["handshake"]["headers"]["authtoken"], "Bearer rotated-token");
    EXPECT_EQ(last["handshake"]["query"]["authtoken"], "Bearer rotated-token");
}

TEST_F(AccountFlowsTest, AuthDeleteSignsOut) {
    server.emitEvent("auth:delete", Json::array(), QString::fromStdString("user:" + me.user.id));
    ASSERT_TRUE(waitUntil([&] { return !warden->cachedSession(); }));
    // Everything else must be gone as soon as the cached session is, so there is no second wait.
    EXPECT_TRUE(signedOut());
}

TEST_F(AccountFlowsTest, ARefusedHandshakeOfAnEarlierSessionDoesNotSignOutTheNextOne) {
    server.emitEvent("auth:delete", Json::array(), QString::fromStdString("user:" + me.user.id));
    ASSERT_TRUE(waitUntil([&] { return signedOut(); }));
    const WardenUserSession again = signIn(*warden, me.user.email);
    ASSERT_TRUE(waitUntil([&] { return warden->cachedSession() && warden->cachedSession()->id == again.session.id; }));

    // A reconnect that still carries an ended session's token is refused.
    auto& socket = warden->socket();
    // Taken down before the handshake is replaced, so that the next connect is a fresh attempt
    // with the ended token.
    socket.disconnect();
    const QByteArray ended("Bearer an-ended-session");
    socket.setHandshake({{QByteArray("authtoken"), ended}}, {{QStringLiteral("authtoken"), QString::fromUtf8(ended)}});
    bool refused = false;
    const auto watching = socket.on("connect_error", [&](const Json&) { refused = true; });
    socket.connect();
    ASSERT_TRUE(waitUntil([&] { return refused; }));
    // The test's own listener may run before the client's reaction to the refusal. These rounds of
    // events give a mistaken sign-out time to happen before the checks.
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    // The listener writes to a local variable, so it is removed before that goes out of scope.
    socket.off(watching);
    ASSERT_TRUE(warden->cachedSession().has_value());
    EXPECT_EQ(warden->cachedSession()->id, again.session.id);
    EXPECT_EQ(storedRows().second, 1u);
    EXPECT_EQ(savedToken(), QString::fromStdString(again.session.token));
}

TEST_F(AccountFlowsTest, SigningInAgainWhileTheSignOutIsStillBeingStoredSignsIn) {
    // The mail is requested and read before the store is blocked, so that only the verification is
    // left to do while the sign-out is pending.
    EXPECT_EQ(code(run(warden->signIn().magicLink(me.user.email))), "<ok>");
    const std::string token = mailedToken(me.user.email, "sign-in");
    // The store's worker is held, so the sign-out's removal and the same
    // account's rows stored again are seen together, in one read.
    std::atomic<bool> held = false, release = false;
    // The lambda captures nothing and takes its state as parameters. Its closure is a temporary
    // that ends with this statement, while a coroutine's parameters are copied into its frame and
    // last as long as the task.
    auto holding = [](std::shared_ptr<platform::CredentialStore> credentials, std::atomic<bool>* held,
                      std::atomic<bool>* release) -> QCoro::Task<bool> {
        auto opening = WardenDatabase::open(credentials);
        auto store = co_await opening;
        if (!store) co_return false;
        // The job occupies the worker until release turns true, and work queued after it has to
        // wait.
        auto holding = store->database().run([held, release](store::Connection&) {
            *held = true;
            while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        });
        co_return bool(co_await holding);
    }(credentials, &held, &release);
    // The job must really be running before the sign-out starts, or the removal could get in ahead
    // of it.
    ASSERT_TRUE(waitUntil([&] { return held.load(); }));
    auto leaving = warden->signOut();
    // The user is gone for callers at once, although the removal of the rows has not been stored
    // yet.
    ASSERT_FALSE(warden->signedInUser());
    auto verifying = warden->magicLink().verify(token);
    ASSERT_TRUE(waitUntil([&] { return !requestsTo("/warden/magic-link/verify").empty(); }));
    // The answer is read, and its rows wait behind the removal.
    QElapsedTimer reading;
    reading.start();
    while (reading.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // Set before the tasks are awaited, because the store work queued behind the held job cannot
    // finish until then.
    release = true;
    ASSERT_TRUE(run(std::move(verifying)));
    run(std::move(leaving));
    ASSERT_TRUE(run(std::move(holding)));
    // The removal and the new rows concern the same user id, so a read that sees both at once must
    // still end up signed in.
    EXPECT_TRUE(waitUntil([&] { return warden->signedInUser() && warden->signedInUser()->id == me.user.id; }));
}

TEST_F(AccountFlowsTest, ALostConnectionReconnectsAndStaysSignedIn) {
    const std::string before = warden->socket().id();
    server.control("POST", "/__control/drop", Json::object());
    ASSERT_TRUE(waitUntil([&] { return !warden->socket().connected(); }));
    // The clock belongs to the test, so no real time is spent on the reconnect delay. After the
    // first jump each poll moves it on by another 100 ms, which also brings due a delay that
    // begins later.
    clock.advance(2s);
    ASSERT_TRUE(waitUntil([&] {
        clock.advance(100ms);
        return warden->socket().connected();
    }));
    // A new id shows that this is another connection and not the old one reported as alive again.
    EXPECT_NE(warden->socket().id(), before);
    EXPECT_TRUE(warden->cachedSession());
    EXPECT_EQ(savedToken(), QString::fromStdString(me.session.token));
}

TEST_F(AccountFlowsTest, SignOutClearsEverythingAtOnceAndRevokesOnTheServer) {
    auto signingOut = warden->signOut();
    run(std::move(signingOut));
    EXPECT_TRUE(signedOut());
    // The local state is cleared without waiting for the server, so the revocation may still be on
    // its way and is awaited separately.
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/warden/session/revoke-session").size() == 1; }));
    const Json revoke = requestsTo("/warden/session/revoke-session")[0];
    EXPECT_EQ(revoke["json"], (Json{{"token", me.session.token}}));
    // The request has to carry the ended session's token itself, since the client's own header is
    // already cleared by then.
    EXPECT_EQ(revoke["headers"]["authorization"], "Bearer " + me.session.token);
    // The session is over on the server too.
    auto other = net::HttpClient::create(server.baseUrl()).value();
    other->setBearerToken(QString::fromStdString(me.session.token));
    // code takes an AccountResult, so the API's error message is wrapped in one to be read the
    // same way as the others.
    EXPECT_EQ(code(AccountResult<WardenUser>(
                  std::unexpected(WardenException(run(WardenApi(other).getCurrentUser()).error().message)))),
              "unauthenticated");

    // Signed out already: nothing is sent.
    const auto sent = server.requests().size();
    run(warden->signOut());
    EXPECT_TRUE(signedOut());
    EXPECT_EQ(server.requests().size(), sent);

    // Signing in again works as the first time.
    me = signIn(*warden);
    EXPECT_EQ(warden->cachedSession()->id, me.session.id);
}

TEST_F(WardenTest, SignOutWithTheServerDownStillSignsOut) {
    // This test needs a server of its own, because it takes the server away halfway through.
    auto down = std::make_unique<TestServer>(TestServer::Mode::Stateful);
    auto warden = start(down->baseUrl());
    ASSERT_TRUE(warden);
    // Signing in reads its mail from the server this points to. It is set back to the fixture's
    // server before the other one is destroyed, so it does not dangle.
    mailServer = down.get();
    signIn(*warden);
    mailServer = &server;
    down.reset();  // the server goes away
    // The revocation cannot reach the server now; the token, the header, the socket and the rows
    // must be cleared all the same.
    run(warden->signOut());
    EXPECT_FALSE(warden->cachedSession());
    EXPECT_FALSE(warden->cachedUser());
    EXPECT_EQ(savedToken(), std::nullopt);
    EXPECT_EQ(header(), std::nullopt);
    EXPECT_FALSE(warden->socket().active());
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{0, 0}));
}

TEST_F(WardenTest, SignOutAfterAnOfflineStartForgetsTheKeptToken) {
    // Stands for a token kept from an earlier run. The client then starts with an address where no
    // server answers, so the token is never confirmed, and signing out must still remove it.
    credentials->secrets["token"] = "kept-token";
    auto warden = start("http://127.0.0.1:1");
    ASSERT_TRUE(warden);
    run(warden->signOut());
    EXPECT_EQ(savedToken(), std::nullopt);
    EXPECT_EQ(header(), std::nullopt);
}

TEST_F(WardenTest, LooksUpSessionAddressesOnlyWhereItMay) {
    // A second server in scripted mode plays the look-up service, so its request log is apart from
    // that of the account server.
    TestServer geo;
    geo.script("GET", "/ip/203.0.113.7/json/", 200,
               Json{{"ip", "203.0.113.7"},
                    {"city", "Springfield"},
                    {"region", "R"},
                    {"region_code", "RC"},
                    {"country_code", "XX"},
                    {"country_code_iso3", "XXX"},
                    {"country_name", "Nowhere"},
                    {"country_capital", "Capital"}});
    geo.script("GET", "/ip/198.51.100.2/json/", 200, Json{{"ip", "198.51.100.2"}, {"country_code", "YY"}});
    geo.script("GET", "/ip/198.51.100.3/json/", 200, Json{{"ip", "198.51.100.3"}, {"city", 3}});
    const auto lookUp = [&](const QString& service, const std::string& ip) {
        // The service address is an option given at creation, so each look-up gets a new HTTP
        // client and a new Warden.
        client = net::HttpClient::create(server.baseUrl()).value();
        auto o = options(server.baseUrl());
        o.ipLookupUrl = service;
        auto w = Warden::create(client, o).value();
        EXPECT_TRUE(run(w->initialize()).has_value());
        return run(w->session().ipAddress(ip));
    };
    const QString service = geo.baseUrl() + "/ip";
    auto found = lookUp(service, "203.0.113.7");
    ASSERT_TRUE(found);
    EXPECT_EQ(found->city, "Springfield");
    EXPECT_EQ(geo.requests().back()["headers"].contains("authorization"), false);
    // A reply that lacks keys keeps the parts it has; one of the wrong shape gives nothing.
    IPAddressData partial;
    // Only the two keys sent are expected; the other parts stay absent and do not void the result.
    // The city of 3 in the next reply has the wrong type, and that gives no location at all.
    partial.ip = "198.51.100.2";
    partial.countryCode = "YY";
    EXPECT_EQ(lookUp(service, "198.51.100.2"), partial);
    EXPECT_EQ(geo.requests().back()["url"], "/ip/198.51.100.2/json/");
    EXPECT_EQ(lookUp(service, "198.51.100.3"), std::nullopt);
    EXPECT_EQ(lookUp(service, "2001:db8::1"), std::nullopt);                 // not scripted
    // Each of the three colons becomes %3A.
    EXPECT_EQ(geo.requests().back()["url"], "/ip/2001%3Adb8%3A%3A1/json/");  // one path segment

    // Not an address, look-ups off, or a service in the clear: nothing is sent.
    const auto sent = geo.requests().size();
    EXPECT_EQ(lookUp(service, "../../warden/user/current-user"), std::nullopt);
    EXPECT_EQ(lookUp(service, ""), std::nullopt);
    EXPECT_EQ(lookUp("", "203.0.113.7"), std::nullopt);
    // Plain http is accepted for the loopback service above, but not for another host.
    EXPECT_EQ(lookUp("http://geo.example/ip", "203.0.113.7"), std::nullopt);
    EXPECT_EQ(geo.requests().size(), sent);
}

TEST_F(AccountFlowsTest, ASecondSignInFollowsTheNewSessionNotTheFirstStoredRow) {
    // Signs in without signing out first, so the one user now has two stored sessions.
    const WardenUserSession again = signIn(*warden);
    ASSERT_NE(again.session.id, me.session.id);
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{1, 2}));  // the old row is stored first
    // Following the first stored row would pick the old session here; the client has to go by the
    // session it just signed in to.
    ASSERT_TRUE(waitUntil([&] { return warden->cachedSession() && warden->cachedSession()->id == again.session.id; }));
    EXPECT_EQ(header(), "Bearer " + QByteArray::fromStdString(again.session.token));
    // While the client changes over, the server may briefly list a different number of sockets, so
    // this polls until a single one is left and it carries the new token.
    ASSERT_TRUE(waitUntil([&] {
        const Json sockets = socketsOnServer();
        return sockets.size() == 1 && sockets[0]["headers"]["authtoken"] == "Bearer " + again.session.token;
    }));
}

#include "warden_fixture.hpp"

using namespace wardentest;

TEST_F(WardenTest, SignsInByMagicLinkAndRecordsTheName) {
    auto warden = start();
    ASSERT_TRUE(warden);
    EXPECT_FALSE(warden->cachedUser());
    EXPECT_FALSE(warden->cachedSession());
    EXPECT_FALSE(warden->socket().active());

    ASSERT_EQ(code(run(warden->signIn().magicLink("ada@example.com"))), "<ok>");
    const Json asked = requestsTo("/warden/sign-in/magic-link").back()["json"];
    EXPECT_EQ(asked, (Json{{"email", "ada@example.com"},
                           {"firstName", nullptr},
                           {"lastName", nullptr},
                           {"device", {{"name", "test-desk"}, {"type", "linux"}}},
                           {"callbackUrl", "framewright-atrium://app.example.com/auth/verify"}}));

    // Social sign-in names the provider; the local server has none to offer.
    EXPECT_EQ(code(run(warden->signIn().social(SocialProvider::github))), "unauthorized");
    EXPECT_EQ(requestsTo("/warden/social/").back()["json"]["provider"], "github");

    // A used or unknown link is refused with its code, and nothing changes.
    EXPECT_EQ(code(run(warden->magicLink().verify("not-a-link"))), "code_expired");
    EXPECT_FALSE(warden->cachedSession());

    const std::string link = mailedToken("ada@example.com", "sign-in");
    auto verified = run(warden->magicLink().verify(link));
    ASSERT_TRUE(verified.has_value());
    const std::string token = verified->session.token;
    EXPECT_EQ(savedToken(), QString::fromStdString(token));
    EXPECT_EQ(header(), "Bearer " + QByteArray::fromStdString(token));
    ASSERT_TRUE(
        waitUntil([&] { return warden->cachedSession() && warden->cachedUser() && warden->socket().connected(); }));
    EXPECT_EQ(warden->cachedSession()->id, verified->session.id);
    EXPECT_EQ(warden->cachedUser()->id, verified->user.id);
    EXPECT_EQ(code(run(warden->magicLink().verify(link))), "code_expired");  // one use only

    // The handshake carries the token as header and as query parameter.
    const Json sockets = socketsOnServer();
    ASSERT_EQ(sockets.size(), 1u);
    EXPECT_EQ(sockets[0]["headers"]["authtoken"], "Bearer " + token);
    EXPECT_EQ(sockets[0]["query"]["authtoken"], "Bearer " + token);

    // The name step of a first sign-in.
    auto named = run(warden->user().updateName("Ada", "Lovelace"));
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(named->firstName, "Ada");
    ASSERT_TRUE(waitUntil([&] { return warden->cachedUser() && warden->cachedUser()->lastName == "Lovelace"; }));
    EXPECT_EQ(code(run(warden->user().updateName("  ", std::nullopt))), "invalid_data");
    EXPECT_EQ(warden->cachedUser()->firstName, "Ada");
}

TEST_F(WardenTest, RestartWithASavedTokenRestoresTheSession) {
    WardenUserSession first;
    {
        auto warden = start();
        first = signIn(*warden);
        signInElsewhere();
        ASSERT_EQ(run(warden->session().all()).value().size(), 2u);
        ASSERT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{1, 2}));
    }
    auto warden = start();
    ASSERT_TRUE(warden);
    ASSERT_TRUE(warden->cachedSession());
    EXPECT_EQ(warden->cachedSession()->id, first.session.id);
    EXPECT_EQ(warden->cachedUser()->id, first.user.id);
    EXPECT_EQ(header(), "Bearer " + QByteArray::fromStdString(first.session.token));
    EXPECT_EQ(storedRows(), (std::pair<std::size_t, std::size_t>{1, 1}));  // emptied, then the fetched pair
    EXPECT_EQ(requestsTo("/warden/user/current-user").size(), 1u);
    EXPECT_EQ(requestsTo("/warden/session/current-session").size(), 1u);
    ASSERT_TRUE(waitUntil([&] { return warden->socket().connected(); }));

    // The streams give the restored records at once.
    std::optional<WardenSession> seen;
    bool emitted = false;
    auto sub = warden->sessionChanges().subscribe([&](const std::optional<WardenSession>& s) {
        seen = s;
        emitted = true;
    });
    ASSERT_TRUE(waitUntil([&] { return emitted; }));
    EXPECT_EQ(seen, warden->cachedSession());
}

TEST_F(WardenTest, StartupRefusedAsUnauthenticatedForgetsTheToken) {
    for (const QString& saved : {QStringLiteral("stale-token"), QString("")}) {
        SCOPED_TRACE(saved.toStdString());
        credentials->secrets["token"] = saved;
        auto warden = start();
        ASSERT_TRUE(warden);
        EXPECT_FALSE(warden->cachedUser());
        EXPECT_FALSE(warden->cachedSession());
        EXPECT_EQ(savedToken(), std::nullopt);
        EXPECT_EQ(header(), std::nullopt);
        EXPECT_FALSE(warden->socket().active());
    }
    // The empty token was sent without a header.
    EXPECT_FALSE(requestsTo("/warden/user/current-user").back()["headers"].contains("authorization"));
}

TEST_F(WardenTest, StartupWithoutAConnectionKeepsTheToken) {
    credentials->secrets["token"] = "kept-token";
    auto warden = start("http://127.0.0.1:1");  // nothing listens there
    ASSERT_TRUE(warden);
    EXPECT_FALSE(warden->cachedSession());
    EXPECT_EQ(savedToken(), "kept-token");
    EXPECT_FALSE(warden->socket().active());
    warden.reset();

    // A server error is no refusal of the token either.
    auto down = std::make_unique<TestServer>();
    down->script("GET", "/warden/user/current-user", 503, "server_error");
    auto again = start(down->baseUrl());
    ASSERT_TRUE(again);
    EXPECT_FALSE(again->cachedSession());
    EXPECT_EQ(savedToken(), "kept-token");
}

TEST_F(WardenTest, ASavedSessionTheServerCouldNotConfirmIsTriedAgainUntilItAnswers) {
    WardenUserSession first;
    {
        auto warden = start();
        first = signIn(*warden);
    }
    // The next start finds the server failing: nobody is signed in, the token waits.
    server.scriptJson({{"method", "GET"}, {"path", "/warden/user/current-user"}, {"status", 503},
                       {"body", "server_error"}, {"times", 2}});
    auto warden = start();
    ASSERT_TRUE(warden);
    std::vector<bool> restoring;
    auto sub = warden->restoringChanges().subscribe([&](bool r) { restoring.push_back(r); });
    EXPECT_TRUE(warden->restoring());
    EXPECT_FALSE(warden->signedInUser());
    EXPECT_EQ(savedToken(), QString::fromStdString(first.session.token));
    EXPECT_FALSE(warden->socket().active());

    // Five seconds on, it fails again; five more, and the server confirms it.
    clock.advance(sprig::Millis(5000));
    ASSERT_TRUE(waitUntil([&] { return requestsTo("/warden/user/current-user").size() == 2u; }));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_TRUE(warden->restoring());
    // The server logs the second request a moment before its answer reaches
    // the client, which only then schedules the next try: the clock moves on
    // until that try goes out.
    ASSERT_TRUE(waitUntil([&] {
        if (requestsTo("/warden/user/current-user").size() < 3u) clock.advance(sprig::Millis(5000));
        return !warden->restoring();
    }));
    ASSERT_TRUE(warden->signedInUser());
    EXPECT_EQ(warden->signedInUser()->id, first.user.id);
    EXPECT_EQ(warden->cachedSession()->id, first.session.id);
    EXPECT_EQ(header(), "Bearer " + QByteArray::fromStdString(first.session.token));
    ASSERT_TRUE(waitUntil([&] { return warden->socket().connected(); }));
    EXPECT_EQ(restoring, (std::vector<bool>{true, false}));
}

TEST_F(WardenTest, ASavedSessionRefusedOnALaterTryIsForgotten) {
    credentials->secrets["token"] = "kept-token";
    auto down = std::make_unique<TestServer>();
    down->script("GET", "/warden/user/current-user", 503, "server_error");
    auto warden = start(down->baseUrl());
    ASSERT_TRUE(warden);
    EXPECT_TRUE(warden->restoring());
    down->script("GET", "/warden/user/current-user", 401, "unauthenticated");
    clock.advance(sprig::Millis(5000));
    ASSERT_TRUE(waitUntil([&] { return !warden->restoring(); }));
    EXPECT_EQ(savedToken(), std::nullopt);
    EXPECT_EQ(header(), std::nullopt);
    EXPECT_FALSE(warden->signedInUser());
    // Nothing more is tried.
    const std::size_t tries = down->requests().size();
    clock.advance(sprig::Millis(60000));
    for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
    EXPECT_EQ(down->requests().size(), tries);
}

TEST_F(WardenTest, OneClientPerRun) {
    auto warden = start();
    ASSERT_TRUE(warden);
    ASSERT_FALSE(tryStart().has_value());
    EXPECT_FALSE(run(warden->initialize()).has_value());  // start-up runs once
    warden.reset();
    EXPECT_TRUE(tryStart().has_value());
}

// A second member's program in the same test process keeps a data folder of
// its own; a third client of either folder is still refused.
TEST_F(WardenTest, OneClientPerDataFolder) {
    auto first = start();
    ASSERT_TRUE(first);
    QTemporaryDir otherDir;
    qputenv("FRAMEWRIGHT_DATA_DIR", otherDir.path().toUtf8());
    auto second = tryStart();
    EXPECT_TRUE(second.has_value()) << (second ? "" : second.error().message);
    EXPECT_FALSE(tryStart().has_value());
    qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
    EXPECT_FALSE(tryStart().has_value());
    first.reset();
    EXPECT_TRUE(tryStart().has_value());
}

TEST_F(WardenTest, ATokenLeftInThePreferencesMovesToTheCredentialStore) {
    WardenUserSession first;
    {
        auto warden = start();
        first = signIn(*warden);
    }
    credentials->secrets.clear();
    preferences->setValue("token", QString::fromStdString(first.session.token));
    auto warden = start();
    ASSERT_TRUE(warden && warden->cachedSession());
    EXPECT_EQ(warden->cachedSession()->id, first.session.id);
    EXPECT_FALSE(preferences->contains("token"));
    EXPECT_EQ(savedToken(), QString::fromStdString(first.session.token));
}

// The user row is stored before the session row: whoever follows the signed-in
// user must not act for the new user while requests still go out as the last.
TEST_F(WardenTest, TheSignedInUserIsNamedOnlyOnceRequestsGoOutAsThem) {
    auto warden = start();
    ASSERT_TRUE(warden);
    using Seen = std::pair<std::string, std::string>;  // user id, account header at that moment
    std::vector<Seen> seen;
    auto sub = warden->signedInUserChanges().subscribe([&](const std::optional<WardenUser>& user) {
        const std::string id = user ? user->id : "none";
        if (seen.empty() || seen.back().first != id) seen.emplace_back(id, header().value_or("").toStdString());
    });

    const auto ada = signIn(*warden, "ada@example.com");
    run(warden->signOut());
    const auto bob = signIn(*warden, "bob@example.com");
    ASSERT_TRUE(waitUntil([&] { return warden->signedInUser() && warden->signedInUser()->id == bob.user.id; }));

    EXPECT_EQ(seen, (std::vector<Seen>{
                        {"none", ""},
                        {ada.user.id, "Bearer " + ada.session.token},
                        {"none", ""},
                        {bob.user.id, "Bearer " + bob.session.token},
                    }));
}

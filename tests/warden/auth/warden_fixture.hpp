/*
 * Lets a test run the whole account client end to end over real connections to a local server,
 * with time under the test's control. SetUp points the data folder at a temporary directory, then
 * start() builds a client and a Warden and initializes it. Credentials, preferences and folder
 * belong to the fixture, so dropping one Warden and calling start() again acts as a program
 * restart. Signing in follows the mail route: request a link, read its token from the server's
 * mails, verify it.
 */
#pragma once
// A Warden against the stateful test server, with a fake credential store, a
// temporary data folder and preferences file, and the socket on a fake clock.

#include "warden/warden.hpp"

#include "platform/credentials.hpp"
#include "support/test_server.hpp"

#include <gtest/gtest.h>
#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTemporaryDir>
#include <QUrlQuery>

namespace wardentest {

using namespace warden;
using fwtest::Json;
using fwtest::TestServer;
using fwtest::waitUntil;

template <typename T>
T run(QCoro::Task<T> task) {
    return QCoro::waitFor(std::move(task));
}

// Reads code() from the account error, where the plain results of the API class carry the code in
// their message.
template <typename T>
std::string code(const AccountResult<T>& r) {
    return r ? std::string("<ok>") : r.error().code();
}

class WardenTest : public ::testing::Test {
protected:
    // Needed because the constructor below suppresses the implicit one.
    WardenTest() = default;
    // A server that keeps its state on disk, so that a test can restart it.
    struct RestartableServer {};
    explicit WardenTest(RestartableServer) : server(TestServer::Mode::Stateful, serverData.path()) {}

    // Must stay above the server, whose restartable form takes this path while the members are
    // being built.
    QTemporaryDir serverData;
    TestServer server{TestServer::Mode::Stateful};
    QTemporaryDir dir;
    // The options hand out this clock's address, so a Warden must not outlive the fixture.
    sprig::FakeClock clock;
    std::shared_ptr<platform::FakeCredentialStore> credentials = std::make_shared<platform::FakeCredentialStore>();
    std::shared_ptr<QSettings> preferences;
    // Replaced on each start attempt; header() reads the newest client only.
    std::shared_ptr<net::HttpClient> client;
    TestServer* mailServer = &server;  // where sign-in links are read

    void SetUp() override {
        // The variable holds for the whole process, so it is set before a Warden exists and
        // removed in TearDown, ahead of the folder's deletion.
        qputenv("FRAMEWRIGHT_DATA_DIR", dir.path().toUtf8());
        preferences = std::make_shared<QSettings>(dir.filePath("preferences.ini"), QSettings::IniFormat);
    }
    void TearDown() override { qunsetenv("FRAMEWRIGHT_DATA_DIR"); }

    WardenOptions options(const QString& url) {
        WardenOptions o;
        o.socketUrl = url;
        o.webDomain = QStringLiteral("https://app.example.com");
        o.credentials = credentials;
        o.preferences = preferences;
        o.device = [] { return DeviceRequest{"test-desk", DeviceType::linux}; };
        o.socket.clock = &clock;
        // A constant in place of random numbers keeps the socket's behaviour repeatable.
        o.socket.random = [] { return 0.5; };
        return o;
    }
    // An empty url means the fixture's own server. The client is swapped before anything can fail,
    // so after a refused start header() no longer looks at the Warden that is still running.
    sprig::Result<std::shared_ptr<Warden>> tryStart(const QString& url = {}) {
        const QString base = url.isEmpty() ? server.baseUrl() : url;
        client = net::HttpClient::create(base).value();
        auto warden = Warden::create(client, options(base));
        if (!warden) return warden;
        auto started = run((*warden)->initialize());
        if (!started) return std::unexpected(started.error());
        return warden;
    }
    // A failure is recorded without ending the test, as fatal assertions need a void function.
    // Callers must check for null.
    std::shared_ptr<Warden> start(const QString& url = {}) {
        auto warden = tryStart(url);
        EXPECT_TRUE(warden.has_value()) << (warden ? "" : warden.error().message);
        return warden ? *warden : nullptr;
    }

    // Tests for null, not for emptiness: a missing key gives nullopt, while a saved token of zero
    // length still counts as saved.
    std::optional<QString> savedToken() const {
        return credentials->secrets.value("token", QString()).isNull()
                   ? std::nullopt
                   : std::optional(credentials->secrets.value("token"));
    }
    std::optional<QByteArray> header() const { return client->defaultHeader("Authorization"); }

    // The one-time token of the last mail of `purpose` to `to`.
    std::string mailedToken(const std::string& to, const std::string& purpose) {
        // Searched from the back, so with several mails of the same purpose the latest link wins.
        const Json mails = mailServer->control("GET", "/__control/mails");
        for (auto it = mails.rbegin(); it != mails.rend(); ++it)
            if ((*it)["to"] == to && (*it)["purpose"] == purpose) {
                // The mail text is parsed whole as a URL, so it must hold the link and nothing
                // else.
                const QUrl link(QString::fromStdString((*it)["text"].get<std::string>()));
                return QUrlQuery(link).queryItemValue("token", QUrl::FullyDecoded).toStdString();
            }
        ADD_FAILURE() << "no " << purpose << " mail to " << to;
        return {};
    }
    WardenUserSession signIn(Warden& warden, const std::string& email = "ada@example.com") {
        EXPECT_EQ(code(run(warden.signIn().magicLink(email))), "<ok>");
        auto verified = run(warden.magicLink().verify(mailedToken(email, "sign-in")));
        if (!verified) {
            ADD_FAILURE() << "sign-in failed: " << verified.error().code();
            return {};
        }
        // The socket may connect after verify has returned; waiting here gives tests a settled
        // starting point.
        EXPECT_TRUE(waitUntil([&] { return warden.socket().connected(); }));
        return *verified;
    }
    // A second device of the same user, signed in through its own client.
    WardenSession signInElsewhere(const std::string& email = "ada@example.com") {
        // The separate client keeps this device's requests apart from the fixture's bearer header,
        // and no Warden is involved, so nothing is written to the local store.
        auto other = net::HttpClient::create(server.baseUrl()).value();
        WardenApi api(other);
        EXPECT_TRUE(run(api.magicLink({email, std::nullopt, std::nullopt, {"laptop", DeviceType::macos}, "cb"})));
        return run(api.verifyMagicLink({mailedToken(email, "sign-in")})).value().session;
    }
    // Looks at the fixture's server only and keeps log order, so back() is the latest request.
    Json requestsTo(const std::string& path) {
        Json out = Json::array();
        for (const auto& r : server.requests())
            if (r["path"] == path) out.push_back(r);
        return out;
    }
    Json socketsOnServer() { return server.control("GET", "/__control/sockets"); }

    // Users and sessions in the account store, read through a second handle.
    std::pair<std::size_t, std::size_t> storedRows() {
        using Counts = std::pair<std::size_t, std::size_t>;
        // Takes the store as a parameter, not a capture: parameters live in the coroutine's frame
        // across each co_await, captures only in the lambda object.
        auto count = [](std::shared_ptr<platform::CredentialStore> credentials) -> QCoro::Task<Counts> {
            auto opening = WardenDatabase::open(credentials);
            auto db = co_await opening;
            // This pair marks a failed read, which cannot be mistaken for the {0, 0} of an empty
            // store.
            if (!db) co_return Counts{SIZE_MAX, SIZE_MAX};
            auto selectingUsers = db->database().select(wardenUsers().select());
            auto users = co_await selectingUsers;
            auto selectingSessions = db->database().select(wardenSessions().select());
            auto sessions = co_await selectingSessions;
            if (!users || !sessions) co_return Counts{SIZE_MAX, SIZE_MAX};
            co_return Counts{users->size(), sessions->size()};
        };
        return run(count(credentials));
    }
};

}  // namespace wardentest

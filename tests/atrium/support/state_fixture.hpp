#pragma once
// The project state over a real store in a temporary folder and a real account
// client signed in on the stateful test server. The project API can be pointed
// at a second, scripted server for replies the stateful one never gives.
// Other members act through their own HTTP client and socket.

#include "keystone/preview/image_loader.hpp"
#include "atrium/account/account.hpp"
#include "atrium/app/atrium.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/session_sync.hpp"

#include "keystone/core/toasts.hpp"
#include "keystone/layout/layout.hpp"
#include "platform/clock.hpp"
#include "warden/auth/warden_api.hpp"
#include "warden/net/socket_client.hpp"
#include "warden/project/project_api.hpp"

#include "atrium/support/await.hpp"
#include "warden/auth/warden_fixture.hpp"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <memory>
#include <string>
#include <vector>

namespace atriumtest {

using namespace atrium;
using fwtest::Json;
using fwtest::TestServer;
using fwtest::waitUntil;

struct FakeRouter final : Router {
    std::vector<std::string> locations;  // every navigation
    std::string current = "/";
    int pops = 0;
    void go(const std::string& location) override {
        locations.push_back(location);
        current = location;
    }
    void maybePop() override { ++pops; }
    std::string location() const override { return current; }
    void show(const std::string& projectId) { current = LayoutsRoute{projectId}.location(); }
};

struct FakeTabs final : WorkspaceTabs {
    int clears = 0;
    QCoro::Task<void> clearTabs() override {
        ++clears;
        co_return;
    }
};

// Another member: signed in through a client of its own, with a socket.
struct Peer {
    std::shared_ptr<warden::net::HttpClient> client;
    std::shared_ptr<warden::ProjectApi> api;
    std::unique_ptr<warden::net::SocketClient> socket;
    std::string userId;
    std::vector<std::pair<std::string, Json>> received;

    void send(const std::string& event, const Json& payload) { socket->emitEvent(event, payload); }
};

// A layout of `projectId` with its home page, as the steps that create it.
inline std::vector<keystone::ProjectDataAction> newLayoutSteps(const std::string& projectId,
                                                               const std::string& name = "App") {
    auto made = keystone::Layout::create(name, projectId, std::chrono::system_clock::now());
    return {keystone::ProjectDataAction::save(keystone::LayoutElement(made.layout)),
            keystone::ProjectDataAction::save(keystone::LayoutElement(made.homePage))};
}

inline keystone::Folder folder(const std::string& id, const std::string& layoutId, const std::string& name = "Forms") {
    return keystone::Folder{id, name, std::nullopt, layoutId, keystone::FolderType::components};
}

class AtriumStateTest : public wardentest::WardenTest {
protected:
    using wardentest::WardenTest::WardenTest;

    std::shared_ptr<Atrium> atrium;  // the composition root, as the program builds it
    std::shared_ptr<warden::Warden> warden;
    std::shared_ptr<WardenAccount> account;
    std::optional<AtriumDatabase> db;
    std::unique_ptr<TestServer> scripted;  // the project API's server when set
    std::shared_ptr<warden::ProjectApi> api;
    std::shared_ptr<PreferencesLocalRepository> preferences;
    std::shared_ptr<ProjectRepository> projects;
    std::shared_ptr<ProjectDataRepository> projectData;
    std::shared_ptr<keystone::Toasts> toasts;
    std::shared_ptr<FakeRouter> router = std::make_shared<FakeRouter>();
    std::shared_ptr<FakeTabs> tabs = std::make_shared<FakeTabs>();
    std::shared_ptr<SessionSync> session;
    ProviderContainer* container = nullptr;
    keystone::WardenUser me;
    QString ipLookupUrl;  // the IP look-up service; none unless a test sets one
    std::shared_ptr<platform::FilePicker> filePicker;  // a stand-in when set
    std::shared_ptr<keystone::preview::ImageLoader> imageLoader;  // pictures by address; a stand-in when set

    // Lets go of this run's root, as the end of the process would; true once
    // the account client is gone. Work still in flight (a sign-out) holds the
    // client a little longer, and only one may exist at a time.
    bool releaseRun() {
        std::weak_ptr<warden::Warden> gone = warden;
        container = nullptr;
        session.reset();
        projects.reset();
        projectData.reset();
        preferences.reset();
        toasts.reset();
        api.reset();
        db.reset();
        account.reset();
        atrium.reset();
        warden.reset();
        return waitUntil([&] { return gone.expired(); });
    }

    // The widgets' own timers (a field's pause before it sends, a menu's
    // exit) run on the program's clock: it is this run's fake clock too, so
    // they wait for the test to move it, however slow the run.
    void SetUp() override {
        wardentest::WardenTest::SetUp();
        platform::setClock(&clock);
    }

    void TearDown() override {
        EXPECT_TRUE(releaseRun());
        platform::setClock(nullptr);
        wardentest::WardenTest::TearDown();
    }

    // The composition root's options for a run against the test server.
    AtriumOptions atriumOptions(bool scriptedApi = false) {
        AtriumOptions o;
        o.settings = platform::Settings::defaults();
        o.settings.serverUrl = server.baseUrl();
        o.settings.socketUrl = server.baseUrl();
        o.settings.webDomain = QStringLiteral("https://app.example.com");
        o.settings.ipLookupUrl = ipLookupUrl;
        o.settings.webFontsUrl.clear();
        o.account = options(server.baseUrl());
        o.clock = &clock;
        if (scriptedApi) {
            if (!scripted) scripted = std::make_unique<TestServer>();
            o.projectServerUrl = scripted->baseUrl();
        }
        o.filePicker = filePicker;
        o.imageLoader = imageLoader;
        o.router = router;
        o.tabs = tabs;
        return o;
    }

    // Builds the composition root, signs `email` in, and waits until the
    // cache is the user's and the socket is up again.
    void boot(const std::string& email = "ada@example.com", bool scriptedApi = false) {
        atrium = Atrium::create(atriumOptions(scriptedApi));
        auto built = await(atrium->initialize());
        ASSERT_TRUE(built.has_value()) << built.error().message;
        warden = atrium->warden;
        client = atrium->httpClient;
        account = atrium->account;
        db.emplace(*atrium->database);
        api = atrium->projectApi;
        preferences = atrium->preferences;
        projects = atrium->project;
        projectData = atrium->projectData;
        toasts = atrium->toasts;
        session = atrium->session;
        container = atrium->container.get();
        if (!email.empty()) {
            me = toMemberUser(signIn(*warden, email).user);
            settle();
        }
    }

    // Waits until the cache belongs to the signed-in user and the socket is back.
    void settle() {
        ASSERT_TRUE(waitUntil([&] { return session->user().has_value() && warden->socket().connected(); }));
    }

    // Lets the fake clock run a second at a time, at most every `realMs` of real
    // time and no further than `most` in all, until `done`: for waits whose
    // timer starts after work elsewhere.
    bool advanceUntil(const std::function<bool()>& done, qint64 realMs = 20, sprig::Millis most = sprig::Millis::max()) {
        QElapsedTimer since;
        since.start();
        sprig::Millis moved{0};
        return waitUntil([&] {
            if (done()) return true;
            if (since.elapsed() >= realMs && moved < most) {
                clock.advance(sprig::Millis(1000));
                moved += sprig::Millis(1000);
                since.restart();
            }
            return false;
        });
    }

    // Another user with an account on the server, and a socket of their own.
    std::unique_ptr<Peer> peer(const std::string& email, warden::net::SocketOptions socketOptions = {}) {
        auto p = std::make_unique<Peer>();
        p->client = warden::net::HttpClient::create(server.baseUrl()).value();
        warden::WardenApi accounts(p->client);
        EXPECT_TRUE(await(accounts.magicLink({email, std::nullopt, std::nullopt, {"laptop", warden::DeviceType::macos}, "cb"})));
        auto verified = await(accounts.verifyMagicLink({mailedToken(email, "sign-in")}));
        EXPECT_TRUE(verified.has_value());
        if (!verified) return p;
        const std::string token = verified->session.token;
        p->userId = verified->user.id;
        p->client->setBearerToken(QString::fromStdString(token));
        p->api = warden::ProjectApi::create(p->client, "").value();
        p->socket = warden::net::SocketClient::create(server.baseUrl(), std::move(socketOptions)).value();
        const QByteArray bearer = QByteArray("Bearer ") + QByteArray::fromStdString(token);
        p->socket->setHandshake({{QByteArray("authtoken"), bearer}}, {});
        Peer* raw = p.get();
        for (const char* event : {"projectData:realtime", "projectData:transaction", "project:save"})
            p->socket->on(event, [raw, event](const Json& payload) { raw->received.emplace_back(event, payload); });
        p->socket->connect();
        EXPECT_TRUE(waitUntil([&] { return raw->socket->connected(); }));
        return p;
    }

    // A project the signed-in user owns, made on the server and stored here.
    keystone::Project ownProject(const std::string& name = "Shop") {
        auto made = await(api->createProject({name}));
        EXPECT_TRUE(made.has_value());
        std::vector<keystone::Project> one{*made};
        EXPECT_TRUE(await(projects->local->saveProjects(one)).has_value());
        return *made;
    }

    std::vector<std::string> toastTexts() const {
        std::vector<std::string> out;
        for (const auto& t : *toasts->messages()) out.push_back(std::string(keystone::toString(t.type)) + ": " + t.message);
        return out;
    }

    Json requestsTo(TestServer& s, const std::string& method, const std::string& path) {
        Json out = Json::array();
        for (const auto& r : s.requests())
            if (r["method"] == method && r["path"] == path) out.push_back(r);
        return out;
    }
};

}  // namespace atriumtest

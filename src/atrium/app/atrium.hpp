#pragma once
// The composition root: every service shared for the run, built once, in a
// fixed order, by `Atrium::initialize`. The program and the tests build it
// the same way; tests pass stand-ins for the platform services and may point
// the project API at a scripted server.
//
//   auto atrium = Atrium::create(options);
//   auto built = co_await atrium->initialize();
//
// When a session exists at start, start-up waits (a second at a time, up to
// `socketWait`) until the store has been emptied for the account and the
// socket is connected with every realtime handler in place. Any later change
// of account (a sign-in in the same run included) is handled by the session
// sync: the store is emptied and the socket reconnects.

#include "atrium/account/account.hpp"
#include "atrium/account/current_user.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/store/atrium_database.hpp"

#include "platform/process_runner.hpp"
#include "platform/settings.hpp"
#include "sprig/clock.hpp"
#include "sprig/result.hpp"
#include "warden/warden.hpp"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace keystone {
class CodeWriter;
class Toasts;
}  // namespace keystone
namespace keystone::preview {
class ImageCache;
class ImageLoader;
}  // namespace keystone::preview
namespace warden {
class ProjectApi;
}
namespace platform {
class AppLinks;
class CredentialStore;
class Clipboard;
class FilePicker;
class Updater;
class UrlOpener;
class WebFonts;
}  // namespace platform

namespace atrium {

class AppRouter;
class CurrentSession;
class PreferencesLocalRepository;
class ProjectDataRepository;
class ProjectRepository;
class Router;
class SessionSync;
class Tabs;
class TabsRepository;
class WorkspaceTabs;

struct AtriumOptions {
    platform::Settings settings;
    // Credential store, legacy preferences, device and socket timing; the
    // addresses are taken from `settings`. Null credentials: the system's store.
    warden::WardenOptions account;
    sprig::Clock* clock = nullptr;  // the run's clock when null
    QString projectServerUrl;       // empty: the server base URL
    std::chrono::seconds socketWait{10};
    // Stand-ins; the program's own when null.
    std::shared_ptr<Router> router;
    std::shared_ptr<WorkspaceTabs> tabs;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    std::shared_ptr<platform::FilePicker> filePicker;
    std::shared_ptr<platform::Clipboard> clipboard;
    std::shared_ptr<platform::AppLinks> appLinks;
    std::shared_ptr<platform::Updater> updater;
    std::shared_ptr<keystone::preview::ImageLoader> imageLoader;  // pictures by address
    // How an installed update starts: the program's own way to quit and start
    // `program` again; without it the new program is started and this one quits.
    std::function<void(const QString& program)> relaunch;
};

// Shown once a user signs in where no keyring service keeps the token.
inline constexpr char kRunOnlySignIn[] =
    "Your sign-in will not be kept on this computer: no keyring service (Secret Service) is running to store it "
    "safely, so you will need to sign in again after you restart Framewright.";

class Atrium {
    struct Private {};

public:
    // The root, with nothing built yet.
    static std::shared_ptr<Atrium> create(AtriumOptions options);
    // Builds everything, once; fails when the account client or the stores
    // cannot start. Use the root only after it succeeded.
    QCoro::Task<sprig::Result<void>> initialize();

    Atrium(Private, AtriumOptions options);
    ~Atrium();
    Atrium(const Atrium&) = delete;
    Atrium& operator=(const Atrium&) = delete;

    const platform::Settings& settings() const { return settings_; }
    sprig::Clock& clock() const { return *clock_; }

    // In the order they are made.
    std::shared_ptr<warden::net::HttpClient> httpClient;
    std::shared_ptr<warden::Warden> warden;
    std::optional<AtriumDatabase> database;
    std::shared_ptr<PreferencesLocalRepository> preferences;
    std::shared_ptr<TabsRepository> tabsRepository;
    std::shared_ptr<warden::ProjectApi> projectApi;
    std::shared_ptr<ProjectRepository> project;
    std::shared_ptr<ProjectDataRepository> projectData;

    std::shared_ptr<WardenAccount> account;
    std::shared_ptr<SessionSync> session;
    std::shared_ptr<keystone::Toasts> toasts;
    std::shared_ptr<CurrentUser> currentUser;
    std::shared_ptr<CurrentSession> currentSession;
    std::shared_ptr<AppRouter> router;
    std::shared_ptr<Tabs> tabs;
    std::shared_ptr<platform::UrlOpener> urlOpener;
    std::shared_ptr<platform::FilePicker> filePicker;
    std::shared_ptr<keystone::preview::ImageCache> pictures;
    std::shared_ptr<platform::Clipboard> clipboard;
    std::shared_ptr<platform::AppLinks> appLinks;
    // Checks for a newer version from the start (the update dialog follows it).
    std::shared_ptr<platform::Updater> updater;
    std::unique_ptr<platform::WebFonts> webFonts;
    platform::QtProcessRunner processRunner;
    std::unique_ptr<keystone::CodeWriter> codeWriter;
    // Last: view models go first, while everything they use is still there.
    std::unique_ptr<ProviderContainer> container;

private:
    QCoro::Task<void> initSocket();
    std::shared_ptr<platform::Updater> makeUpdater() const;
    // Without a keyring service the sign-in lasts for this run only: the user
    // is told so, once, in the program.
    void tellWhereTheSignInLasts();

    AtriumOptions options_;
    platform::Settings settings_;
    sprig::Clock* clock_;
    std::shared_ptr<platform::CredentialStore> credentials_;
    bool toldRunOnly_ = false;
    sprig::Subscription credentialsSub_;
};

}  // namespace atrium

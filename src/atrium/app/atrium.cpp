/*
 * Builds the services of one run in dependency order and takes them down again. initialize()
 * starts with the HTTP and account clients, opens the store, wraps them in repositories, then
 * makes the shared screen state and hands it to the provider container. A step that fails returns
 * its error at once and leaves the later members unset. The session sync starts after the
 * container is filled, and only a run that begins with a saved session then waits for the socket.
 * The destructor lets store work finish before the view models go.
 */
#include "atrium/app/atrium.hpp"

#include "atrium/account/current_session.hpp"
#include "atrium/repositories/preferences_repository.hpp"
#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_remote_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/shell/router.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/file_picker_provider.hpp"
#include "atrium/state/pictures_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include "keystone/codegen/code_writer.hpp"
#include "keystone/core/toasts.hpp"
#include "platform/app_links.hpp"
#include "platform/clipboard.hpp"
#include "platform/image_loader.hpp"
#include "platform/clock.hpp"
#include "platform/credentials.hpp"
#include "platform/file_picker.hpp"
#include "platform/updater.hpp"
#include "platform/url_opener.hpp"
#include "platform/web_fonts.hpp"
#include "warden/project/project_api.hpp"

#include <QCoreApplication>
#include <QDebug>
#include <QDeadlineTimer>
#include <QDir>
#include <QProcess>
#include <QStandardPaths>

#include <stdexcept>

namespace atrium {

// A placeholder that throws: the value depends on the account client, so initialize() has to
// provide it before the first read, which would otherwise end in a logic_error.
const Provider<CurrentUser> currentUserProvider{
    "currentUserProvider", Lifetime::keepForRun, [](ProviderContainer&, const NoKey&) -> std::shared_ptr<CurrentUser> {
        throw std::logic_error("currentUserProvider is provided by the composition root");
    }};
const Provider<CurrentSession> currentSessionProvider{
    "currentSessionProvider", Lifetime::keepForRun,
    [](ProviderContainer&, const NoKey&) -> std::shared_ptr<CurrentSession> {
        throw std::logic_error("currentSessionProvider is provided by the composition root");
    }};

namespace {

// Has to equal the one-second step in initSocket(), whose loop counts polls instead of measuring
// time: with 500 here, a socketWait of 10 would give up after about 5 seconds.
constexpr sprig::Millis kSocketPoll{1000};
constexpr sprig::Millis kRunOnlySignInLifetime{12000};

// Resumes after `delay` on the clock. Plain pointers only: GCC 12 mishandles
// awaiter temporaries with owning members.
struct Delay {
    sprig::Clock* clock;
    sprig::Millis delay;
    std::unique_ptr<sprig::TimerHandle>* timer;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) { *timer = clock->schedule(delay, [h] { h.resume(); }); }
    void await_resume() const noexcept {}
};

}  // namespace

Atrium::Atrium(Private, AtriumOptions options)
    : options_(std::move(options)),
      settings_(options_.settings),
      clock_(options_.clock ? options_.clock : &platform::clock()) {}

Atrium::~Atrium() {
    // Store work still in flight refers to the store and its tables: let it
    // end first (the window closing can come before the first reads are back).
    if (database) {
        // Caps the wait for the tabs at about 5 seconds, so a read that does not return cannot
        // block here for good. Events are processed meanwhile, so completions that arrive through
        // the event loop can run.
        QDeadlineTimer deadline(std::chrono::seconds{5});
        while (tabs && tabs->busy() && !deadline.hasExpired())
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // The job itself is empty; the point is to wait until the store has got through to it. The
        // 5-second limit does not cover this wait.
        auto flushing = database->database().run([](store::Connection&) {});
        (void)QCoro::waitFor(std::move(flushing));
    }
    // View models first, then what they read.
    container.reset();
}

std::shared_ptr<Atrium> Atrium::create(AtriumOptions options) {
    return std::make_shared<Atrium>(Private{}, std::move(options));
}

QCoro::Task<sprig::Result<void>> Atrium::initialize() {
    // httpClient doubles as the mark that building has begun. It stays set when a later step
    // fails, so a root that failed there cannot be initialized again and a new one is needed.
    if (httpClient) co_return sprig::fail("The composition root is built already");
    // 1. The HTTP client shared by the account and project APIs.
    auto client = warden::net::HttpClient::create(settings_.serverUrl);
    if (!client) co_return std::unexpected(client.error());
    httpClient = *client;

    // 2. The account client: it restores the saved session when the server confirms it.
    warden::WardenOptions account = options_.account;
    account.socketUrl = settings_.socketUrl;
    account.webDomain = settings_.webDomain;
    account.ipLookupUrl = settings_.ipLookupUrl;
    if (!account.credentials) account.credentials = std::make_shared<platform::KeychainCredentialStore>();
    // Kept before the options are moved into the client: tellWhereTheSignInLasts() asks this same
    // store whether it keeps secrets.
    credentials_ = account.credentials;
    auto created = warden::Warden::create(httpClient, std::move(account));
    if (!created) co_return std::unexpected(created.error());
    warden = *created;
    auto starting = warden->initialize();
    auto started = co_await starting;
    if (!started) co_return std::unexpected(started.error());
    // Read before the session sync exists, so it tells how the run began; a sign-in later in
    // start-up does not bring on the socket wait.
    const bool sessionAtStart = warden->cachedSession().has_value();

    // 3. to 8. The store, its repositories and the project API.
    database.emplace(AtriumDatabase::open());
    preferences = std::make_shared<PreferencesLocalRepository>(*database);
    tabsRepository = std::make_shared<TabsRepository>(*database);
    auto api = warden::ProjectApi::create(httpClient, options_.projectServerUrl);
    if (!api) co_return std::unexpected(api.error());
    projectApi = *api;
    // The local account options hide the member of the same name and were moved from above, hence
    // this-> here and below.
    this->account = std::make_shared<WardenAccount>(warden);
    project = std::make_shared<ProjectRepository>(std::make_shared<ProjectLocalRepository>(*database),
                                                  std::make_shared<ProjectRemoteRepository>(this->account, projectApi));
    projectData = std::make_shared<ProjectDataRepository>(
        std::make_shared<ProjectDataLocalRepository>(*database),
        std::make_shared<ProjectDataRemoteRepository>(this->account, projectApi));

    // The shared state of the screens.
    toasts = std::make_shared<keystone::Toasts>(*clock_);
    session = std::make_shared<SessionSync>(this->account, *database, project, projectData);
    currentUser = std::make_shared<CurrentUser>(this->account->userChanges(), warden->restoringChanges());
    currentSession = std::make_shared<CurrentSession>(warden->sessionChanges());
    router = std::make_shared<AppRouter>(currentUser);
    tabs = Tabs::create(tabsRepository, currentUser->changes());
    urlOpener = options_.urlOpener ? options_.urlOpener : std::make_shared<platform::DesktopUrlOpener>();
    filePicker = options_.filePicker ? options_.filePicker : std::make_shared<platform::DialogFilePicker>();
    clipboard = options_.clipboard ? options_.clipboard : std::make_shared<platform::SystemClipboard>();
    pictures = makePictures(options_.imageLoader ? options_.imageLoader
                                                 : std::make_shared<platform::NetworkImageLoader>());
    appLinks = options_.appLinks ? options_.appLinks : std::make_shared<platform::AppLinkInbox>();
    updater = options_.updater ? options_.updater : makeUpdater();
    webFonts = std::make_unique<platform::WebFonts>(platform::WebFontsConfig{settings_.webFontsUrl, {}});
    codeWriter = std::make_unique<keystone::CodeWriter>(processRunner, platform::downloadsFolder);

    container = std::make_unique<ProviderContainer>();
    container->provide(atriumProvider,
                       std::make_shared<AtriumServices>(AtriumServices{
                           .account = this->account,
                           .session = session,
                           .preferences = preferences,
                           .project = project,
                           .projectData = projectData,
                           .toasts = toasts,
                           .router = options_.router ? options_.router : std::shared_ptr<Router>(router),
                           .tabs = options_.tabs ? options_.tabs : std::shared_ptr<WorkspaceTabs>(tabs),
                           .clock = clock_,
                       }));
    container->provide(currentUserProvider, currentUser);
    container->provide(currentSessionProvider, currentSession);
    container->provide(routerProvider, router);
    container->provide(tabsProvider, tabs);
    container->provide(filePickerProvider, filePicker);
    container->provide(picturesProvider, pictures);

    tellWhereTheSignInLasts();

    // 9. The realtime start: the handlers go in, the store is emptied for the
    // account and the socket reconnects, all through the session sync.
    session->start();
    // initSocket() returns normally when the time runs out, so a missing connection delays
    // start-up but does not make it fail.
    if (sessionAtStart) {
        auto waiting = initSocket();
        co_await waiting;
    }
    co_return sprig::Result<void>{};
}

void Atrium::tellWhereTheSignInLasts() {
    // Once a user is signed in: only then does the sign-in's lifetime matter.
    credentialsSub_ = currentUser->changes().subscribe([this](const UserValue& value) {
        // User values can arrive many times in a run, and the flag keeps the notice to one. It is
        // set only when the notice is shown, so signed-out values do not use it up.
        if (toldRunOnly_ || !value.user || credentials_->keepsSecrets()) return;
        toldRunOnly_ = true;
        toasts->addMessage(kRunOnlySignIn, keystone::ToastType::warning, kRunOnlySignInLifetime);
    });
}

std::shared_ptr<platform::Updater> Atrium::makeUpdater() const {
    auto relaunch = options_.relaunch;
    if (!relaunch)
        relaunch = [](const QString& program) {
            QProcess::startDetached(program, {});
            QCoreApplication::quit();
        };
    // Without a key or an address the updater stays quiet: no check is made.
    return std::make_shared<platform::ArchiveUpdater>(platform::ArchiveUpdaterOptions{
        .manifestUrl = QUrl(settings_.updateManifestUrl),
        .publicKey = QByteArray::fromBase64(settings_.updatePublicKey.toLatin1()),
        .currentVersion = platform::programVersion(),
        .installedProgram = QCoreApplication::applicationFilePath(),
        .stagingDir = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation)).filePath("update"),
        .relaunch = std::move(relaunch),
    });
}

QCoro::Task<void> Atrium::initSocket() {
    std::unique_ptr<sprig::TimerHandle> timer;
    // With socketWait at 10, waited runs from 0 to 9: ten polls, the last about 10 seconds in.
    // With 0 the loop is skipped and the warning comes at once.
    for (auto waited = std::chrono::seconds{0}; waited < options_.socketWait; waited += std::chrono::seconds{1}) {
        // The delay comes before the check, so even a socket that is already up costs one poll.
        // Each round replaces the previous timer handle.
        co_await Delay{clock_, kSocketPoll, &timer};
        // A connected socket alone is not enough: the sync must also hold a user before start-up
        // goes on.
        if (session->user() && warden->socket().connected()) co_return;
    }
    // The socket keeps reconnecting on its own; the screens work from the store meanwhile.
    qWarning() << "The realtime connection is not up yet; starting without it";
}

}  // namespace atrium

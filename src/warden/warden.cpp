#include "warden/warden.hpp"

#include "warden/auth/token_storage.hpp"

#include "platform/clock.hpp"
#include "store/database.hpp"

#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <filesystem>
#include <map>

namespace warden {

namespace {

// One client per data folder: the store, the saved token and the account
// header are that folder's. The program runs one folder (a second start hands
// over and ends), so this is one client per run; tests run a second member's
// program beside the first over a folder of its own.
std::map<const void*, std::filesystem::path>& clientsAlive() {
    static std::map<const void*, std::filesystem::path> alive;
    return alive;
}

QString failureText(const sprig::Failure& f) { return QString::fromStdString(f.message); }

// How often a saved sign-in that the server could not confirm is tried again.
constexpr sprig::Millis kRestoreRetry{5000};

// Awaits a store write that was started for the client, holding the write only
// (and the store through it), never the client: releasing the client while the
// write runs must free it at once.
QCoro::Task<void> reportFailure(QCoro::Task<sprig::Result<void>> writing, const char* what) {
    auto written = co_await writing;
    if (!written) qWarning().noquote() << what << failureText(written.error());
}

}  // namespace

Warden::Warden(Private, std::shared_ptr<net::HttpClient> client, WardenOptions options)
    : client_(std::move(client)), options_(std::move(options)) {}

Warden::~Warden() {
    sessionSubscription_.reset();
    userSubscription_.reset();
    clientsAlive().erase(this);
}

sprig::Result<std::shared_ptr<Warden>> Warden::create(std::shared_ptr<net::HttpClient> client, WardenOptions options) {
    auto folder = store::dataDirectory();
    if (std::ranges::any_of(clientsAlive(), [&](const auto& alive) { return alive.second == folder; }))
        return sprig::fail("The account client is already running");
    if (!client) return sprig::fail("The account client needs the shared HTTP client");
    auto warden = std::make_shared<Warden>(Private{}, std::move(client), std::move(options));
    clientsAlive().emplace(warden.get(), std::move(folder));
    return warden;
}

QCoro::Task<sprig::Result<void>> Warden::initialize() {
    auto self = shared_from_this();
    if (started_) co_return sprig::fail("The account client has started already");
    started_ = true;

    // The store starts every run empty; the server's word restores it.
    auto opening = WardenDatabase::open(options_.credentials);
    auto opened = co_await opening;
    if (!opened) co_return std::unexpected(opened.error());
    database_ = std::make_shared<WardenDatabase>(std::move(*opened));
    auto clearing = database_->deleteAllUsers();
    auto cleared = co_await clearing;
    if (!cleared) co_return std::unexpected(cleared.error());

    api_ = std::make_shared<WardenApi>(client_);
    auto context = std::make_shared<AccountContext>();
    context->api = api_;
    context->database = database_;
    context->webDomain = options_.webDomain;
    context->ipLookupUrl = options_.ipLookupUrl;
    context->device = options_.device ? options_.device : deviceInfo;
    std::weak_ptr<Warden> weak = weak_from_this();
    context->currentSession = [weak]() -> std::optional<WardenSession> {
        auto w = weak.lock();
        return w ? w->cachedSession_ : std::nullopt;
    };
    context->adoptSession = [weak](const WardenSession& session) {
        if (auto w = weak.lock()) w->adoptSession(session);
    };
    context->signOutLocally = [weak]() -> QCoro::Task<void> {
        if (auto w = weak.lock()) co_await w->signOutLocally();
    };
    session_ = std::make_unique<Session>(context);
    user_ = std::make_unique<User>(context);
    signIn_ = std::make_unique<SignIn>(context);
    magicLink_ = std::make_unique<MagicLink>(context);

    storage_ = std::make_unique<TokenStorage>(options_.credentials, options_.preferences);

    // A session the server ends is taken up again; a refused handshake or
    // "auth:delete" is what signs this device out, not the end of a connection.
    net::SocketOptions socketOptions = options_.socket;
    socketOptions.reconnectAfterServerEnd = true;
    auto socket = net::SocketClient::create(options_.socketUrl, std::move(socketOptions));
    if (!socket) co_return std::unexpected(socket.error());
    socket_ = std::move(*socket);
    registerAccountHandlers();

    auto reading = storage_->read();
    const std::optional<std::string> saved = co_await reading;
    if (saved) {
        if (saved->empty())
            client_->clearBearerToken();
        else
            client_->setBearerToken(QString::fromStdString(*saved));

        auto restoring = restore();
        const Restored restored = co_await restoring;
        if (restored == Restored::unreachable) {
            setRestoring(true);
            scheduleRestore();
        }
    }

    if (cachedSession_) prepareSocket(*cachedSession_);
    updateSignedInUser();

    // Every read of the stored user, equal or not to the one before: the copy
    // is dropped by hand at sign-out, and the same account stored again before
    // the removal was read must still come back.
    userSubscription_ = database_->watchFirstUser(true).subscribe(
        [weak](const std::optional<WardenUser>& user) {
            if (auto w = weak.lock()) {
                w->cachedUser_ = user;
                w->updateSignedInUser();
            }
        },
        [](const sprig::Failure& f) { qWarning().noquote() << "Reading the stored user failed:" << failureText(f); });
    sessionSubscription_ = sessionChanges().subscribe(
        [weak](const std::optional<WardenSession>& session) {
            if (auto w = weak.lock()) w->onSession(session);
        },
        [](const sprig::Failure& f) {
            qWarning().noquote() << "Reading the stored session failed:" << failureText(f);
        });
    co_return sprig::Result<void>{};
}

QCoro::Task<Warden::Restored> Warden::restore() {
    auto self = shared_from_this();
    auto fetchUser = user_->details();
    auto user = co_await fetchUser;
    std::optional<AccountResult<WardenSession>> session;
    if (user) {
        auto fetchSession = session_->current();
        session = co_await fetchSession;
    }
    if (user && session && *session) {
        cachedUser_ = *user;
        cachedSession_ = **session;
        setCurrentSessionId((*session)->id);
        auto saving = updateToken((*session)->token);
        co_await saving;
        co_return Restored::yes;
    }
    const std::string code = !user ? user.error().code() : (*session).error().code();
    cachedUser_.reset();
    cachedSession_.reset();
    auto clearing = database_->deleteAllUsers();
    auto emptied = co_await clearing;
    if (!emptied) qWarning().noquote() << "Clearing the account store failed:" << failureText(emptied.error());
    // Only the server's refusal ends the saved session; without a connection
    // it waits, and is tried again.
    if (code != "unauthenticated") co_return Restored::unreachable;
    auto forget = updateToken(std::nullopt);
    co_await forget;
    co_return Restored::refused;
}

void Warden::setRestoring(bool restoring) {
    if (!restoring) restoreTimer_.reset();
    if (restoring_ == restoring) return;
    restoring_ = restoring;
    restoringChanges_.add(restoring_);
}

void Warden::scheduleRestore() {
    sprig::Clock& clock = options_.socket.clock ? *options_.socket.clock : platform::clock();
    std::weak_ptr<Warden> weak = weak_from_this();
    restoreTimer_ = clock.schedule(kRestoreRetry, [weak] {
        // Not from inside the timer's callback: the next try replaces the timer.
        QTimer::singleShot(0, [weak] {
            auto w = weak.lock();
            if (!w || !w->restoring_) return;
            [](std::shared_ptr<Warden> self) -> QCoro::Task<void> {
                auto trying = self->restore();
                const Restored restored = co_await trying;
                if (!self->restoring_) co_return;  // signed out meanwhile
                if (restored == Restored::unreachable) {
                    self->scheduleRestore();
                    co_return;
                }
                if (restored == Restored::yes) {
                    self->prepareSocket(*self->cachedSession_);
                    // The user first, then the end of the wait: nobody sees a
                    // signed-out moment between the two.
                    self->updateSignedInUser();
                }
                self->setRestoring(false);
            }(w);
        });
    });
}

sprig::Stream<bool> Warden::restoringChanges() const {
    std::weak_ptr<const Warden> weak = weak_from_this();
    return sprig::Stream<bool>([weak](sprig::Observer<bool> o) {
        auto w = weak.lock();
        if (!w) return sprig::Subscription{};
        o.onNext(w->restoring_);
        return w->restoringChanges_.stream().subscribe(o);
    });
}

sprig::Stream<std::optional<WardenUser>> Warden::userChanges() const {
    if (!database_) return {};  // not started
    return database_->watchFirstUser();
}

sprig::Stream<std::optional<WardenUser>> Warden::signedInUserChanges() const {
    std::weak_ptr<const Warden> weak = weak_from_this();
    return sprig::Stream<std::optional<WardenUser>>([weak](sprig::Observer<std::optional<WardenUser>> o) {
        auto w = weak.lock();
        if (!w) return sprig::Subscription{};
        o.onNext(w->signedInUser_);
        return w->signedInUserChanges_.stream().subscribe(o);
    });
}

void Warden::updateSignedInUser() {
    std::optional<WardenUser> user;
    if (cachedUser_ && cachedSession_ && cachedSession_->userId == cachedUser_->id) user = cachedUser_;
    if (user == signedInUser_) return;
    signedInUser_ = std::move(user);
    signedInUserChanges_.add(signedInUser_);
}

sprig::Stream<std::optional<WardenSession>> Warden::sessionChanges() const {
    if (!database_) return {};  // not started
    std::weak_ptr<const Warden> weak = weak_from_this();
    // The tracked id now and after each change, then that session's row.
    sprig::Stream<std::optional<std::string>> ids([weak](sprig::Observer<std::optional<std::string>> o) {
        auto w = weak.lock();
        if (!w) return sprig::Subscription{};
        o.onNext(w->currentSessionId_);
        return w->currentSessionIdChanges_.stream().subscribe(o);
    });
    auto database = database_;
    return ids.switchMap([database](const std::optional<std::string>& id) {
        if (!id) return sprig::Stream<std::optional<WardenSession>>::just(std::nullopt);
        return database->watchSession(*id);
    });
}

void Warden::setCurrentSessionId(std::optional<std::string> id) {
    if (currentSessionId_ == id) return;
    currentSessionId_ = std::move(id);
    currentSessionIdChanges_.add(currentSessionId_);
}

void Warden::adoptSession(const WardenSession& session) {
    setCurrentSessionId(session.id);
    // The header follows at once; the socket follows the session stream.
    auto saving = updateToken(session.token);
}

void Warden::onSession(const std::optional<WardenSession>& session) {
    const std::optional<std::string> before = cachedSession_ ? std::optional(cachedSession_->token) : std::nullopt;
    const std::optional<std::string> after = session ? std::optional(session->token) : std::nullopt;
    cachedSession_ = session;
    if (!session) currentSessionId_.reset();  // the row went: nothing to follow any more
    if (before == after) {
        updateSignedInUser();
        return;
    }
    socket_->disconnect();
    if (session) prepareSocket(*session);
    auto saving = updateToken(after);  // sets the header before its first wait
    updateSignedInUser();
}

void Warden::prepareSocket(const WardenSession& session) {
    const std::string value = "Bearer " + session.token;
    socket_->setHandshake({{QByteArray("authtoken"), QByteArray::fromStdString(value)}},
                          {{QStringLiteral("authtoken"), QString::fromStdString(value)}});
    socket_->connect();
}

void Warden::registerAccountHandlers() {
    std::weak_ptr<Warden> weak = weak_from_this();
    // Records of other users are not ours to store, whoever sends them.
    socket_->on("auth:save", [weak](const sprig::Json& payload) {
        auto w = weak.lock();
        if (!w || !w->cachedSession_) return;
        std::optional<WardenUser> user;
        try {
            user = WardenUser::fromJson(payload);
        } catch (const std::exception&) {
            return;
        }
        if (user->id != w->cachedSession_->userId) return;
        reportFailure(w->database_->upsertUser(std::move(*user)), "Storing the announced user failed:");
    });
    socket_->on("session:save", [weak](const sprig::Json& payload) {
        auto w = weak.lock();
        if (!w || !w->cachedSession_) return;
        std::optional<WardenSession> session;
        try {
            session = WardenSession::fromJson(payload);
        } catch (const std::exception&) {
            return;
        }
        if (session->userId != w->cachedSession_->userId) return;
        reportFailure(w->database_->upsertSession(std::move(*session)), "Storing the announced session failed:");
    });
    // The account or this session ended on the server, or the server refused
    // the handshake: signed out here. A lost connection is not a refusal; the
    // socket reconnects by itself.
    socket_->on("auth:delete", [weak](const sprig::Json&) {
        if (auto w = weak.lock()) w->signOutLocally();
    });
    socket_->on("error", [weak](const sprig::Json&) {
        auto w = weak.lock();
        if (!w) return;
        // A refusal of an earlier session's token (a reconnect made after a
        // sign-out, answered while the next sign-in is stored) says nothing
        // of the session held now, and must not sign it out.
        const auto& session = w->cachedSession_;
        if (!session || w->socket_->handshakeHeader("authtoken") != QByteArray::fromStdString("Bearer " + session->token))
            return;
        w->signOutLocally();
    });
}

QCoro::Task<void> Warden::updateToken(std::optional<std::string> token) {
    auto self = shared_from_this();
    if (token && !token->empty())
        client_->setBearerToken(QString::fromStdString(*token));
    else
        client_->clearBearerToken();
    if (token) {
        auto saving = storage_->write(*token);
        co_await saving;
    } else {
        auto removing = storage_->remove();
        co_await removing;
    }
}

QCoro::Task<void> Warden::signOutLocally() {
    auto self = shared_from_this();
    setRestoring(false);
    socket_->disconnect();
    cachedSession_.reset();
    cachedUser_.reset();
    auto forgetting = updateToken(std::nullopt);  // drops the header before its first wait
    updateSignedInUser();
    setCurrentSessionId(std::nullopt);
    co_await forgetting;
    auto clearing = database_->deleteAllUsers();
    auto emptied = co_await clearing;
    if (!emptied) qWarning().noquote() << "Clearing the account store failed:" << failureText(emptied.error());
}

QCoro::Task<void> Warden::signOut() {
    auto self = shared_from_this();
    std::optional<std::string> token = cachedSession_ ? std::optional(cachedSession_->token) : std::nullopt;
    if (!token) {
        auto reading = storage_->read();
        auto saved = co_await reading;
        if (saved && !saved->empty()) token = *saved;
    }
    auto signingOut = signOutLocally();
    co_await signingOut;
    if (!token) co_return;
    // Best effort, and not waited for: the device is signed out either way.
    [](std::shared_ptr<WardenApi> api, std::string token) -> QCoro::Task<void> {
        auto revoking = api->revokeSession(RevokeSessionRequest{token}, token);
        auto revoked = co_await revoking;
        if (!revoked)
            qWarning().noquote() << "Ending the session on the server failed:"
                                 << QString::fromStdString(revoked.error().message);
    }(api_, *token);
}

}  // namespace warden

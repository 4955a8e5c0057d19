#pragma once
// The account and session client: one per run. It knows who is signed in,
// keeps the session token across runs in the credential store, puts it as the
// account header on the shared HTTP client, and owns the realtime socket.
//
// This device's session is tracked by its id: the session a verified sign-in
// or the start-up restore gave. The user and session rows in the account
// store are the source of `userChanges()` and `sessionChanges()`.

#include "warden/auth/operations.hpp"
#include "warden/net/http_client.hpp"
#include "warden/net/socket_client.hpp"

#include "sprig/clock.hpp"
#include "sprig/stream.hpp"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QSettings;

namespace platform {
class CredentialStore;
}

namespace warden {

class TokenStorage;

struct WardenOptions {
    QString socketUrl;
    QString webDomain;    // host of the callback addresses in mailed links
    QString ipLookupUrl;  // IP-geolocation service; empty turns look-ups off
    std::shared_ptr<platform::CredentialStore> credentials;
    std::shared_ptr<QSettings> preferences;  // where an older build kept the token; null: the application's
    std::function<DeviceRequest()> device = deviceInfo;
    net::SocketOptions socket;  // reconnection timing and clock
};

class Warden : public std::enable_shared_from_this<Warden> {
    struct Private {};

public:
    // The client on the shared HTTP client, whose base URL is the server base
    // URL. Fails while another client of this run is alive.
    static sprig::Result<std::shared_ptr<Warden>> create(std::shared_ptr<net::HttpClient> client,
                                                         WardenOptions options);

    // Start-up, once: restores the saved session when the server confirms it
    // and connects the socket while a session exists. Fails when the store or
    // the socket address cannot be used; use the client only after it succeeded.
    QCoro::Task<sprig::Result<void>> initialize();

    Warden(Private, std::shared_ptr<net::HttpClient> client, WardenOptions options);
    ~Warden();
    Warden(const Warden&) = delete;
    Warden& operator=(const Warden&) = delete;

    // The signed-in user and this device's session, as last seen in the store.
    const std::optional<WardenUser>& cachedUser() const { return cachedUser_; }
    const std::optional<WardenSession>& cachedSession() const { return cachedSession_; }

    // The stored user (none when nobody is signed in), now and after every change.
    sprig::Stream<std::optional<WardenUser>> userChanges() const;
    // This device's session as stored, now and after every change.
    sprig::Stream<std::optional<WardenSession>> sessionChanges() const;

    // The user whose session this client carries, now and after every change:
    // set only once the account header and the socket handshake are theirs, so
    // work started for a newly signed-in user never goes out with the last
    // user's token or none (the user row is stored before the session is).
    const std::optional<WardenUser>& signedInUser() const { return signedInUser_; }
    sprig::Stream<std::optional<WardenUser>> signedInUserChanges() const;

    // A saved sign-in that waits for the server: it could not be reached at
    // start (the server neither confirmed nor refused the session), so nobody
    // is signed in yet and it is tried again every few seconds until the
    // server answers. Now and after every change.
    bool restoring() const { return restoring_; }
    sprig::Stream<bool> restoringChanges() const;

    // Signs this device out at once: the saved token, the account header and
    // the stored user and sessions go and the socket disconnects; the server
    // is asked to end the session, and a failure there changes nothing here.
    QCoro::Task<void> signOut();

    SignIn& signIn() { return *signIn_; }
    MagicLink& magicLink() { return *magicLink_; }
    User& user() { return *user_; }
    Session& session() { return *session_; }
    net::SocketClient& socket() { return *socket_; }

private:
    void registerAccountHandlers();
    void onSession(const std::optional<WardenSession>& session);
    void prepareSocket(const WardenSession& session);
    QCoro::Task<void> updateToken(std::optional<std::string> token);
    void adoptSession(const WardenSession& session);
    QCoro::Task<void> signOutLocally();
    void setCurrentSessionId(std::optional<std::string> id);
    void updateSignedInUser();
    // One try of the saved session: both fetches, the tables and the token.
    enum class Restored { yes, refused, unreachable };
    QCoro::Task<Restored> restore();
    void setRestoring(bool restoring);
    void scheduleRestore();

    std::shared_ptr<net::HttpClient> client_;
    WardenOptions options_;
    std::shared_ptr<WardenDatabase> database_;
    std::shared_ptr<WardenApi> api_;
    std::unique_ptr<TokenStorage> storage_;
    std::optional<WardenUser> cachedUser_;
    std::optional<WardenSession> cachedSession_;
    std::unique_ptr<Session> session_;
    std::unique_ptr<User> user_;
    std::unique_ptr<SignIn> signIn_;
    std::unique_ptr<MagicLink> magicLink_;
    std::unique_ptr<net::SocketClient> socket_;

    bool started_ = false;
    std::optional<std::string> currentSessionId_;
    sprig::Subject<std::optional<std::string>> currentSessionIdChanges_;
    std::optional<WardenUser> signedInUser_;
    sprig::Subject<std::optional<WardenUser>> signedInUserChanges_;
    bool restoring_ = false;
    sprig::Subject<bool> restoringChanges_;
    std::unique_ptr<sprig::TimerHandle> restoreTimer_;
    sprig::Subscription userSubscription_;
    sprig::Subscription sessionSubscription_;
};

}  // namespace warden

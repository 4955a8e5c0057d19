#pragma once
// The account operations behind Warden's fields `signIn`, `magicLink`, `user`
// and `session`. Each calls the account API, writes what it received into
// the account store and gives a result, or a WardenException whose code
// follows the account rule.

#include "warden/account/warden_database.hpp"
#include "warden/auth/warden_api.hpp"

#include <QCoro/QCoroTask>
#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace warden {

template <typename T>
using AccountResult = std::expected<T, WardenException>;

// This computer as the server lists it among the sessions.
DeviceRequest deviceInfo();

// "framewright-atrium://<web domain><path>". The web domain may be given as a
// bare host ("app.example.com") or as an address ("https://app.example.com").
std::string callbackUrl(const QString& webDomain, std::string_view path);

inline constexpr std::string_view kVerifySignInPath = "/auth/verify";
inline constexpr std::string_view kVerifyChangeEmailPath = "/verify-change-email";
inline constexpr std::string_view kVerifyDeleteUserPath = "/verify-delete-user";

// What the operations share with the client that owns them.
struct AccountContext {
    std::shared_ptr<WardenApi> api;
    std::shared_ptr<WardenDatabase> database;
    QString webDomain;
    // Base address of the IP-geolocation service; empty turns look-ups off.
    QString ipLookupUrl;
    std::function<DeviceRequest()> device;
    // The session this device uses, as the client tracks it.
    std::function<std::optional<WardenSession>()> currentSession;
    // A verified sign-in: the client adopts the session as its current one.
    std::function<void(const WardenSession&)> adoptSession;
    // The device's own session ended on the server: the client signs out locally.
    std::function<QCoro::Task<void>()> signOutLocally;
};

class SignIn {
public:
    explicit SignIn(std::shared_ptr<const AccountContext> context) : context_(std::move(context)) {}
    // Asks the server to mail a sign-in link to `email` (validated and trimmed by the caller).
    QCoro::Task<AccountResult<void>> magicLink(std::string email);
    // Starts a sign-in with a provider; it completes through the callback link.
    QCoro::Task<AccountResult<void>> social(SocialProvider provider);

private:
    std::shared_ptr<const AccountContext> context_;
};

class MagicLink {
public:
    explicit MagicLink(std::shared_ptr<const AccountContext> context) : context_(std::move(context)) {}
    // Trades the token of a sign-in link for the user and a new session, stores
    // both and makes the session this device's current one.
    QCoro::Task<AccountResult<WardenUserSession>> verify(std::string token);

private:
    std::shared_ptr<const AccountContext> context_;
};

class User {
public:
    explicit User(std::shared_ptr<const AccountContext> context) : context_(std::move(context)) {}
    QCoro::Task<AccountResult<WardenUser>> details();
    QCoro::Task<AccountResult<WardenUser>> updateName(std::string firstName, std::optional<std::string> lastName);
    // Mails a confirmation link to the new address; nothing changes locally yet.
    QCoro::Task<AccountResult<void>> changeEmail(std::string email);
    QCoro::Task<AccountResult<WardenUser>> verifyChangeEmail(std::string token);
    // Mails a confirmation link; the account goes with verifyDelete.
    QCoro::Task<AccountResult<void>> deleteUser();
    QCoro::Task<AccountResult<void>> verifyDelete(std::string token);
    // Uploads the file as the profile image. The local user changes when the
    // server announces it.
    QCoro::Task<AccountResult<bool>> updateImage(QString filePath);
    QCoro::Task<AccountResult<bool>> removeImage();

private:
    std::shared_ptr<const AccountContext> context_;
};

class Session {
public:
    explicit Session(std::shared_ptr<const AccountContext> context) : context_(std::move(context)) {}
    QCoro::Task<AccountResult<WardenSession>> current();
    QCoro::Task<AccountResult<std::vector<WardenSession>>> all();
    // Ends a session on the server; ending this device's own signs it out here too.
    QCoro::Task<AccountResult<void>> revoke(std::string token);
    // Where an address is, for the sessions list; none on any failure, for an
    // address that is not an IP address, or when look-ups are off.
    QCoro::Task<std::optional<IPAddressData>> ipAddress(std::string ip);

private:
    std::shared_ptr<const AccountContext> context_;
};

}  // namespace warden

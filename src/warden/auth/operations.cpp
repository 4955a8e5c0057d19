/*
 * Carries out the account operations as coroutines that wait for WardenApi, reached through the
 * shared context. A failed reply ends the operation with a WardenException; a user or session that
 * an operation returns is saved to the database first, and a failed save counts as a failure too.
 * Signing in, changing the email and deleting the account each take two calls: one asks for a
 * link, a later one hands in its token.
 */
#include "warden/auth/operations.hpp"

#include "warden/auth/server_error.hpp"
#include "warden/net/upload_client.hpp"
#include "warden/net/url.hpp"

#include "platform/device_info.hpp"
#include "platform/media_types.hpp"

#include <QFileInfo>
#include <QHostAddress>
#include <QUrl>
#include <QtDebug>

namespace warden {

namespace {

// WardenApi::call puts an error code in the failure's message, so the message can be handed
// straight to the exception.
WardenException failure(const sprig::Failure& f) { return WardenException(f.message); }

// Works for a reply of any T because only the error is used, and the returned std::unexpected
// converts to whichever AccountResult the caller gives. Call it only once the reply has tested
// false.
template <typename T>
std::unexpected<WardenException> refused(const sprig::Result<T>& r) {
    return std::unexpected(failure(r.error()));
}

// Also stands for failures on this device: a database write that failed, an image file that cannot
// be used, or an upload address that is missing or invalid.
std::unexpected<WardenException> serverError() { return std::unexpected(WardenException(kServerError)); }

}  // namespace

DeviceRequest deviceInfo() {
    const platform::DeviceInfo device = platform::currentDevice();
    return DeviceRequest{device.name.toStdString(),
                         parseDeviceType(device.type.toStdString()).value_or(DeviceType::linux)};
}

std::string callbackUrl(const QString& webDomain, std::string_view path) {
    QString domain = webDomain.trimmed();
    if (domain.contains(QStringLiteral("://"))) {
        const QUrl url(domain);
        domain = url.host();
        // QUrl::port() gives -1 when the address names no port.
        if (url.port() >= 0) domain += QLatin1Char(':') + QString::number(url.port());
    }
    while (domain.endsWith(QLatin1Char('/'))) domain.chop(1);
    // The domain no longer ends in a slash, so path has to start with its own.
    return "framewright-atrium://" + domain.toStdString() + std::string(path);
}

// ---- SignIn -------------------------------------------------------------------

QCoro::Task<AccountResult<void>> SignIn::magicLink(std::string email) {
    // The coroutine holds its own reference to the context, because the SignIn object may be
    // destroyed while a reply is awaited; context_ must not be touched after a co_await. The other
    // operations do the same.
    auto context = context_;
    MagicLinkRequest request{std::move(email), std::nullopt, std::nullopt, context->device(),
                             callbackUrl(context->webDomain, kVerifySignInPath)};
    auto sending = context->api->magicLink(std::move(request));
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    co_return AccountResult<void>{};
}

QCoro::Task<AccountResult<void>> SignIn::social(SocialProvider provider) {
    auto context = context_;
    SocialRequest request{callbackUrl(context->webDomain, kVerifySignInPath), context->device(), provider};
    auto sending = context->api->social(std::move(request));
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    co_return AccountResult<void>{};
}

// ---- MagicLink ----------------------------------------------------------------

QCoro::Task<AccountResult<WardenUserSession>> MagicLink::verify(std::string token) {
    auto context = context_;
    auto sending = context->api->verifyMagicLink(VerifyTokenRequest{std::move(token)});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    // The user first: the session row refers to it.
    auto savingUser = context->database->upsertUser(reply->user);
    auto savedUser = co_await savingUser;
    if (!savedUser) co_return serverError();
    // If this save fails, the user row stays but the session is not adopted.
    auto savingSession = context->database->upsertSession(reply->session);
    auto savedSession = co_await savingSession;
    if (!savedSession) co_return serverError();
    // Adoption comes last, so the client is not switched to a session whose row could not be
    // saved.
    context->adoptSession(reply->session);
    co_return *reply;
}

// ---- User ---------------------------------------------------------------------

QCoro::Task<AccountResult<WardenUser>> User::details() {
    auto context = context_;
    auto sending = context->api->getCurrentUser();
    auto reply = co_await sending;
    if (!reply) {
        qWarning().noquote() << "Fetching the current user failed:" << QString::fromStdString(reply.error().message);
        co_return refused(reply);
    }
    auto saving = context->database->upsertUser(*reply);
    auto saved = co_await saving;
    if (!saved) co_return serverError();
    co_return *reply;
}

QCoro::Task<AccountResult<WardenUser>> User::updateName(std::string firstName, std::optional<std::string> lastName) {
    auto context = context_;
    auto sending = context->api->updateDetails(UpdateUserRequest{std::move(firstName), std::move(lastName)});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    auto saving = context->database->upsertUser(*reply);
    auto saved = co_await saving;
    if (!saved) co_return serverError();
    co_return *reply;
}

QCoro::Task<AccountResult<void>> User::changeEmail(std::string email) {
    auto context = context_;
    auto sending = context->api->changeEmail(
        ChangeEmailRequest{std::move(email), callbackUrl(context->webDomain, kVerifyChangeEmailPath)});
    auto reply = co_await sending;
    // The reply holds a user too, but it is dropped: the stored user is written once
    // verifyChangeEmail succeeds.
    if (!reply) co_return refused(reply);
    co_return AccountResult<void>{};
}

QCoro::Task<AccountResult<WardenUser>> User::verifyChangeEmail(std::string token) {
    auto context = context_;
    auto sending = context->api->verifyChangeEmail(VerifyTokenRequest{std::move(token)});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    auto saving = context->database->upsertUser(*reply);
    auto saved = co_await saving;
    if (!saved) co_return serverError();
    co_return *reply;
}

QCoro::Task<AccountResult<void>> User::deleteUser() {
    auto context = context_;
    auto sending = context->api->deleteUser(DeleteUserRequest{callbackUrl(context->webDomain, kVerifyDeleteUserPath)});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    co_return AccountResult<void>{};
}

QCoro::Task<AccountResult<void>> User::verifyDelete(std::string token) {
    auto context = context_;
    auto sending = context->api->verifyDeleteUser(VerifyTokenRequest{std::move(token)});
    auto reply = co_await sending;
    // A refused token returns here, before the sign-out, so the device stays signed in.
    if (!reply) co_return refused(reply);
    // The account is gone: this device is signed out.
    auto signingOut = context->signOutLocally();
    co_await signingOut;
    co_return AccountResult<void>{};
}

// Works in two steps: the account server is told the media type and size and answers with an
// address, then the file itself is put to that address. Success is reported only after the second
// step.
QCoro::Task<AccountResult<bool>> User::updateImage(QString filePath) {
    auto context = context_;
    const QFileInfo info(filePath);
    const std::optional<QString> type = platform::mediaTypeForFileName(info.fileName());
    // These checks run before the request, so the server is not asked for an address for an
    // unusable file. The media type is judged by the file name alone.
    if (!type || !info.isFile() || !info.isReadable()) co_return serverError();
    auto sending = context->api->updateImage(
        UpdateImageBody{ImageBody{type->toStdString(), static_cast<std::int64_t>(info.size())}});
    auto address = co_await sending;
    if (!address) co_return refused(address);
    // The first star opens the reply, the second the optional address; WardenApi gives no address
    // for an empty body.
    if (!*address || (*address)->empty()) co_return serverError();
    const QUrl url(QString::fromStdString(**address), QUrl::StrictMode);
    if (!url.isValid() || url.isRelative()) co_return serverError();
    auto uploader = net::UploadClient::create();
    auto uploading = uploader->putFile(url, filePath);
    auto uploaded = co_await uploading;
    if (!uploaded) co_return std::unexpected(WardenException(uploaded.error().code()));
    co_return true;
}

QCoro::Task<AccountResult<bool>> User::removeImage() {
    auto context = context_;
    // An absent image is written as a null "image", the sign for removal; the address in the reply
    // is not needed.
    auto sending = context->api->updateImage(UpdateImageBody{std::nullopt});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    co_return true;
}

// ---- Session ------------------------------------------------------------------

QCoro::Task<AccountResult<WardenSession>> Session::current() {
    auto context = context_;
    auto sending = context->api->currentSession();
    auto reply = co_await sending;
    if (!reply) {
        qWarning().noquote() << "Fetching the current session failed:" << QString::fromStdString(reply.error().message);
        co_return refused(reply);
    }
    auto saving = context->database->upsertSession(*reply);
    auto saved = co_await saving;
    if (!saved) co_return serverError();
    co_return *reply;
}

QCoro::Task<AccountResult<std::vector<WardenSession>>> Session::all() {
    auto context = context_;
    auto sending = context->api->listSessions();
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    // Saves one by one and stops at the first failure; the sessions before it stay saved. Nothing
    // is deleted from the database here.
    for (const auto& session : *reply) {
        auto saving = context->database->upsertSession(session);
        auto saved = co_await saving;
        if (!saved) co_return serverError();
    }
    co_return *reply;
}

QCoro::Task<AccountResult<void>> Session::revoke(std::string token) {
    auto context = context_;
    // The token is copied, not moved, because it is compared with the current session below.
    auto sending = context->api->revokeSession(RevokeSessionRequest{token});
    auto reply = co_await sending;
    if (!reply) co_return refused(reply);
    // Read after the reply, so a session change during the wait is taken into account.
    const auto current = context->currentSession();
    if (current && current->token == token) co_await context->signOutLocally();
    co_return AccountResult<void>{};
}

QCoro::Task<std::optional<IPAddressData>> Session::ipAddress(std::string ip) {
    auto context = context_;
    if (context->ipLookupUrl.isEmpty()) co_return std::nullopt;
    QHostAddress address;
    if (!address.setAddress(QString::fromStdString(ip))) co_return std::nullopt;
    const QUrl base(context->ipLookupUrl, QUrl::StrictMode);
    // Only https (or this computer): the look-up tells a third party where our sessions are.
    const bool secure =
        base.scheme() == QLatin1String("https") || (base.scheme() == QLatin1String("http") && net::isLoopback(base));
    if (!base.isValid() || !secure || base.host().isEmpty()) co_return std::nullopt;
    auto segment = net::pathSegment(address.toString().toStdString());
    if (!segment) co_return std::nullopt;
    QString path = base.path(QUrl::FullyEncoded);
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    QUrl url = base;
    url.setPath(path + QLatin1Char('/') + *segment + QStringLiteral("/json/"), QUrl::TolerantMode);
    auto lookup = net::LookupClient::create();
    auto lookingUp = lookup->get(url);
    auto reply = co_await lookingUp;
    if (!reply) co_return std::nullopt;
    auto json = reply->json();
    if (!json || !json->is_object()) co_return std::nullopt;
    // A reply of the wrong shape may make fromJson throw; the caller is told of no error, only
    // that there is no location.
    try {
        co_return IPAddressData::fromJson(*json);
    } catch (const std::exception&) {
        co_return std::nullopt;
    }
}

}  // namespace warden

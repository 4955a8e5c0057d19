/*
 * Runs single HTTP requests as coroutines: start the request, restrict its redirects, wait for the
 * reply and turn it into an HttpResult. The clients must be owned by a shared_ptr, as create()
 * arranges, because each request holds its client through shared_from_this() until it ends.
 */
#include "warden/net/upload_client.hpp"

#include "warden/net/url.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QFile>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace warden::net {

std::shared_ptr<UploadClient> UploadClient::create() { return std::make_shared<UploadClient>(Private{}); }

// Under this policy Qt follows a redirect only once the reply's redirectAllowed() is emitted,
// which leaves the decision to followSameOriginOnly.
UploadClient::UploadClient(Private) { nam_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy); }

QCoro::Task<HttpResult> UploadClient::putFile(QUrl address, QString filePath) {
    auto self = shared_from_this();
    if (!address.isValid() || !maySendToken(address))
        co_return std::unexpected(refusedBeforeSending(
            QStringLiteral("Refused to upload to an address without https: %1")
                .arg(address.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery))));
    auto* file = new QFile(filePath);
    if (!file->open(QIODevice::ReadOnly)) {
        // The text is copied before the file goes; no reply owns the file yet, so it is deleted by
        // hand.
        const QString why = file->errorString();
        delete file;
        co_return std::unexpected(refusedBeforeSending(QStringLiteral("Cannot read %1: %2").arg(filePath, why)));
    }
    QNetworkRequest request(address);
    request.setRawHeader("Content-Type", "application/octet-stream");
    request.setHeader(QNetworkRequest::ContentLengthHeader, file->size());
    QNetworkReply* reply = nam_.put(request, file);
    file->setParent(reply);  // streamed while the reply runs, closed with it
    followSameOriginOnly(*reply);
    co_await reply;
    HttpResult result = readReply(*reply);
    // Deferred, since the coroutine may be resuming from inside one of the reply's own signals.
    reply->deleteLater();
    co_return result;
}

std::shared_ptr<LookupClient> LookupClient::create() { return std::make_shared<LookupClient>(Private{}); }

LookupClient::LookupClient(Private) { nam_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy); }

QCoro::Task<HttpResult> LookupClient::get(QUrl address) {
    auto self = shared_from_this();
    QNetworkReply* reply = nam_.get(QNetworkRequest(address));
    followSameOriginOnly(*reply);
    co_await reply;
    HttpResult result = readReply(*reply);
    reply->deleteLater();
    co_return result;
}

}  // namespace warden::net

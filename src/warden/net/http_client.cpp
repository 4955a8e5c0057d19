/*
 * Sends JSON requests to one server and hands back either a 2xx reply or a described failure. A
 * caller obtains a shared client from create(); the verb helpers go through send(), which turns a
 * path into an address with urlFor(), to sendTo(), which does the network work. The default
 * headers are shared state: setting or clearing the bearer token affects requests started
 * afterwards, while one already under way keeps the headers it was given.
 */
#include "warden/net/http_client.hpp"

#include "warden/net/url.hpp"

#include <QCoro/QCoroNetworkReply>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace warden::net {

namespace {

// Replaces in place, so a name that differs only in case does not become a second header.
void setHeader(HttpHeaders& headers, const QByteArray& name, const QByteArray& value) {
    for (auto& [key, v] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            v = value;
            return;
        }
    headers.append(qMakePair(name, value));
}

}  // namespace

sprig::Result<std::shared_ptr<HttpClient>> HttpClient::create(const QString& baseUrl) {
    auto url = checkServerUrl(baseUrl, "The server address");
    if (!url) return std::unexpected(url.error());
    // sendTo() calls shared_from_this(), so a client has to be owned by a shared_ptr; the private
    // tag steers construction through here.
    return std::make_shared<HttpClient>(Private{}, *url);
}

HttpClient::HttpClient(Private, QUrl baseUrl) : baseUrl_(std::move(baseUrl)) {
    // Strip a trailing "/" so that base + "/path" never doubles it.
    QString path = baseUrl_.path();
    while (path.endsWith(QLatin1Char('/'))) path.chop(1);
    // "/api//" becomes "/api" and a bare "/" becomes empty.
    baseUrl_.setPath(path);
    defaultHeaders_.append(qMakePair(QByteArray("Content-Type"), QByteArray("application/json")));
    nam_.setRedirectPolicy(QNetworkRequest::UserVerifiedRedirectPolicy);
}

void HttpClient::setDefaultHeader(const QByteArray& name, const QByteArray& value) {
    setHeader(defaultHeaders_, name, value);
}

void HttpClient::removeDefaultHeader(const QByteArray& name) {
    defaultHeaders_.removeIf([&](const auto& h) { return h.first.compare(name, Qt::CaseInsensitive) == 0; });
}

std::optional<QByteArray> HttpClient::defaultHeader(const QByteArray& name) const {
    for (const auto& [key, value] : defaultHeaders_)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

void HttpClient::setBearerToken(const QString& token) {
    setDefaultHeader("Authorization", "Bearer " + token.toUtf8());
}

void HttpClient::clearBearerToken() { removeDefaultHeader("Authorization"); }

sprig::Result<QUrl> HttpClient::urlFor(const QString& path) const {
    // The base ends without a slash, so a path lacking one would run on into the host name or
    // port; the origin check below then compares the finished address.
    if (!path.startsWith(QLatin1Char('/')) || path.startsWith(QStringLiteral("//")))
        return sprig::fail("A request path must start with a single \"/\": " + path.toStdString());
    const QUrl url(baseUrl_.toString() + path, QUrl::StrictMode);
    if (!url.isValid() || !sameOrigin(url, baseUrl_))
        return sprig::fail("A request path must stay on the server: " + path.toStdString());
    return url;
}

QCoro::Task<HttpResult> HttpClient::send(QByteArray method, QString path, std::optional<sprig::Json> body,
                                         HttpHeaders headers) {
    auto url = urlFor(path);
    if (!url) co_return std::unexpected(refusedBeforeSending(QString::fromStdString(url.error().message)));
    co_return co_await sendTo(std::move(method), *url, std::move(body), std::move(headers));
}

QCoro::Task<HttpResult> HttpClient::sendTo(QByteArray method, QUrl url, std::optional<sprig::Json> body,
                                           HttpHeaders headers) {
    // The reply belongs to nam_, a member; without this reference, a caller dropping its last
    // pointer during the wait would destroy both.
    auto self = shared_from_this();  // the reply outlives no client
    if (!maySendToken(url))
        co_return std::unexpected(refusedBeforeSending(
            QStringLiteral("Refused to send a request to an address without https: %1").arg(url.toString())));
    QNetworkRequest request(url);
    // Works on a copy, so a header given for this request can replace a default one without
    // changing it for others.
    HttpHeaders all = defaultHeaders_;
    for (const auto& [name, value] : headers) setHeader(all, name, value);
    for (const auto& [name, value] : all) request.setRawHeader(name, value);

    QNetworkReply* reply = nullptr;
    if (body) {
        // Invalid UTF-8 in a string becomes the replacement character here; the default handler
        // would throw instead.
        const std::string text = body->dump(-1, ' ', false, sprig::Json::error_handler_t::replace);
        reply = nam_.sendCustomRequest(request, method, QByteArray::fromStdString(text));
    } else {
        reply = nam_.sendCustomRequest(request, method);
    }
    // Has to be connected before the wait, since the redirect policy holds a redirect until it is
    // allowed.
    followSameOriginOnly(*reply);
    co_await reply;
    HttpResult result = readReply(*reply);
    // The result holds its own data by now. Deletion is deferred because the coroutine may be
    // resuming inside the reply's own finished signal.
    reply->deleteLater();
    co_return result;
}

QCoro::Task<HttpResult> HttpClient::get(QString path, HttpHeaders headers) {
    return send("GET", std::move(path), std::nullopt, std::move(headers));
}
QCoro::Task<HttpResult> HttpClient::post(QString path, std::optional<sprig::Json> body, HttpHeaders headers) {
    return send("POST", std::move(path), std::move(body), std::move(headers));
}
QCoro::Task<HttpResult> HttpClient::put(QString path, std::optional<sprig::Json> body, HttpHeaders headers) {
    return send("PUT", std::move(path), std::move(body), std::move(headers));
}
QCoro::Task<HttpResult> HttpClient::patch(QString path, std::optional<sprig::Json> body, HttpHeaders headers) {
    return send("PATCH", std::move(path), std::move(body), std::move(headers));
}
QCoro::Task<HttpResult> HttpClient::del(QString path, std::optional<sprig::Json> body, HttpHeaders headers) {
    return send("DELETE", std::move(path), std::move(body), std::move(headers));
}

}  // namespace warden::net

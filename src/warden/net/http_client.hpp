#pragma once
// The HTTP client of our own server: a base URL, default headers (the JSON
// content type, the bearer token while signed in) and JSON bodies. Only
// this client ever carries the token; uploads and third-party look-ups have
// clients of their own.

#include "warden/net/http_result.hpp"

#include <QCoro/QCoroTask>
#include <QNetworkAccessManager>
#include <QUrl>

#include <memory>
#include <optional>

namespace warden::net {

class HttpClient : public std::enable_shared_from_this<HttpClient> {
    struct Private {};

public:
    // Refuses a base URL that would carry the token in the clear (anything
    // but https, or http to this computer).
    static sprig::Result<std::shared_ptr<HttpClient>> create(const QString& baseUrl);
    HttpClient(Private, QUrl baseUrl);

    const QUrl& baseUrl() const { return baseUrl_; }

    void setDefaultHeader(const QByteArray& name, const QByteArray& value);
    void removeDefaultHeader(const QByteArray& name);
    std::optional<QByteArray> defaultHeader(const QByteArray& name) const;
    const HttpHeaders& defaultHeaders() const { return defaultHeaders_; }

    // The header "Authorization": "Bearer <token>".
    void setBearerToken(const QString& token);
    void clearBearerToken();

    // `path` is appended to the base URL ("/projects/p1"); path segments built
    // from identifiers come from pathSegment()/joinPath(). A body is sent as
    // its JSON text, also with GET and DELETE. `headers` add to or replace the
    // default headers for this request only.
    QCoro::Task<HttpResult> send(QByteArray method, QString path, std::optional<sprig::Json> body = std::nullopt,
                                 HttpHeaders headers = {});
    // The same to an absolute address, which must be one that may carry the token.
    QCoro::Task<HttpResult> sendTo(QByteArray method, QUrl url, std::optional<sprig::Json> body = std::nullopt,
                                   HttpHeaders headers = {});

    QCoro::Task<HttpResult> get(QString path, HttpHeaders headers = {});
    QCoro::Task<HttpResult> post(QString path, std::optional<sprig::Json> body = std::nullopt, HttpHeaders headers = {});
    QCoro::Task<HttpResult> put(QString path, std::optional<sprig::Json> body = std::nullopt, HttpHeaders headers = {});
    QCoro::Task<HttpResult> patch(QString path, std::optional<sprig::Json> body = std::nullopt, HttpHeaders headers = {});
    QCoro::Task<HttpResult> del(QString path, std::optional<sprig::Json> body = std::nullopt, HttpHeaders headers = {});

    // The URL a path resolves to, or the reason it is refused.
    sprig::Result<QUrl> urlFor(const QString& path) const;

private:
    QUrl baseUrl_;
    HttpHeaders defaultHeaders_;
    QNetworkAccessManager nam_;
};

}  // namespace warden::net

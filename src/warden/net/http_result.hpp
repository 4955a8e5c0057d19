#pragma once
// The outcome of one HTTP request, shared by the API, upload and look-up
// clients, and the error rule that turns a failure into an error code.

#include "sprig/json.hpp"
#include "sprig/result.hpp"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <expected>
#include <optional>
#include <string>

class QNetworkReply;

namespace warden::net {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HttpHeaders headers;

    std::optional<QByteArray> header(const QByteArray& name) const;  // case-insensitive
    // The body read as JSON; an empty or malformed body is a reading failure.
    sprig::Result<sprig::Json> json() const;
};

// A request that failed: no reply at all (status and body absent), or a
// reply outside 200-299, which keeps its status and body.
struct HttpFailure {
    std::optional<int> status;
    std::optional<QByteArray> body;
    QString description;  // the client's own description of the failure

    // The error rule: a reply whose body is text (not a JSON object or
    // array) gives that text; else the description; else "server_error".
    std::string code() const;
    sprig::Failure toFailure() const { return sprig::Failure{code()}; }
};

using HttpResult = std::expected<HttpResponse, HttpFailure>;

// Follows a redirect only to the origin of the request: a redirect to another
// host would hand it our headers and body. Needs UserVerifiedRedirectPolicy.
void followSameOriginOnly(QNetworkReply& reply);

// Reads a finished reply.
HttpResult readReply(QNetworkReply& reply);
HttpFailure refusedBeforeSending(const QString& description);

}  // namespace warden::net

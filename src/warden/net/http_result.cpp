/*
 * Turns a finished network reply into a response or a failure, and a failure into an error code.
 * followSameOriginOnly() is attached before the wait and readReply() called after it; a refused
 * redirect passes between them as a property on the reply. code() then picks the text that callers
 * see.
 */
#include "warden/net/http_result.hpp"

#include "warden/net/url.hpp"

#include <QNetworkReply>

namespace warden::net {

std::optional<QByteArray> HttpResponse::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return std::nullopt;
}

sprig::Result<sprig::Json> HttpResponse::json() const {
    if (body.isEmpty()) return sprig::fail("server_error");
    std::optional<sprig::Json> parsed = sprig::tryParse(std::string_view(body.constData(), body.size()));
    if (!parsed) return sprig::fail("server_error");
    return std::move(*parsed);
}

// A body of "expired" in JSON quotes gives the bare word, plain text that does not parse is given
// as it stands, and so is 404, a JSON number. An object, an array or an empty JSON string falls
// through to the description.
std::string HttpFailure::code() const {
    if (body && !body->isEmpty()) {
        const std::optional<sprig::Json> maybe = sprig::tryParse(std::string_view(body->constData(), body->size()));
        if (!maybe) return body->toStdString();
        const sprig::Json& parsed = *maybe;
        if (parsed.is_string()) {
            if (!parsed.get_ref<const std::string&>().empty()) return parsed.get<std::string>();
        } else if (!parsed.is_object() && !parsed.is_array()) {
            return body->toStdString();
        }
    }
    if (!description.isEmpty()) return description.toStdString();
    return "server_error";
}

namespace {
constexpr char kRefusedRedirect[] = "fw_refused_redirect";
}

void followSameOriginOnly(QNetworkReply& reply) {
    QNetworkReply* r = &reply;
    // The reply's own URL already names the target when `redirected` comes.
    QObject::connect(r, &QNetworkReply::redirected, r, [r, origin = r->url()](const QUrl& target) {
        // A relative target such as "/login" is resolved against the first address; origin keeps
        // its value across several hops.
        const QUrl resolved = origin.resolved(target);
        if (sameOrigin(origin, resolved)) {
            emit r->redirectAllowed();
            return;
        }
        // Set before abort(), which emits finished and may resume the code that goes on to
        // readReply().
        r->setProperty(kRefusedRedirect, QStringLiteral("Refused to follow a redirect to another host: %1")
                                             .arg(resolved.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery)));
        r->abort();
    });
}

HttpResult readReply(QNetworkReply& reply) {
    const QString refusal = reply.property(kRefusedRedirect).toString();
    const QVariant statusAttr = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const std::optional<int> status = statusAttr.isValid() ? std::optional<int>(statusAttr.toInt()) : std::nullopt;
    const QByteArray body = reply.isReadable() ? reply.readAll() : QByteArray();
    // A 200 whose transfer broke off still carries a network error and so counts as a failure.
    if (refusal.isEmpty() && reply.error() == QNetworkReply::NoError && status && *status >= 200 && *status < 300)
        return HttpResponse{*status, body, reply.rawHeaderPairs()};
    HttpFailure failure;
    failure.status = status;
    // Without a status there was no reply, and the body stays absent rather than empty.
    if (status) failure.body = body;
    failure.description = refusal.isEmpty() ? reply.errorString() : refusal;
    if (failure.description.isEmpty() && status)
        failure.description = QStringLiteral("The server replied with status %1").arg(*status);
    return std::unexpected(std::move(failure));
}

HttpFailure refusedBeforeSending(const QString& description) {
    return HttpFailure{std::nullopt, std::nullopt, description};
}

}  // namespace warden::net

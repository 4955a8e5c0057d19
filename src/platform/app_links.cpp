/*
 * Turns a mailed link into a location by checking it part by part and rebuilding it from the path
 * and token alone, and queues links until someone listens. The inbox passes the link text on
 * unchanged.
 */
#include "platform/app_links.hpp"

#include <QUrl>
#include <QUrlQuery>

#include <algorithm>

namespace platform {

namespace {

// Host and port of the web domain; the port is -1 when none is given.
std::pair<QString, int> domainOf(const QString& webDomain) {
    QString text = webDomain.trimmed();
    // Without a scheme QUrl would read "app.example.com:8443" as the scheme "app.example.com" and
    // find no host.
    if (!text.contains(QStringLiteral("://"))) text = QStringLiteral("https://") + text;
    const QUrl url(text);
    return {url.host().toLower(), url.port()};
}

}  // namespace

std::optional<QString> appLinkLocation(const QString& link, const QString& webDomain) {
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().toLower() != QLatin1String(kAppLinkScheme.data(), kAppLinkScheme.size()))
        return std::nullopt;
    if (!url.userInfo().isEmpty()) return std::nullopt;
    const auto [host, port] = domainOf(webDomain);
    // Ports are compared as written, with no default filled in: a domain given with ":443" does
    // not match a link without a port.
    if (host.isEmpty() || url.host().toLower() != host || url.port() != port) return std::nullopt;

    const QString path = url.path(QUrl::FullyEncoded);
    const bool known = std::ranges::any_of(kAccountLinkPaths, [&](std::string_view p) {
        return path == QLatin1String(p.data(), static_cast<qsizetype>(p.size()));
    });
    if (!known) return std::nullopt;

    const QUrlQuery query(url);
    const QStringList tokens = query.allQueryItemValues(QStringLiteral("token"), QUrl::FullyDecoded);
    // A repeated token refuses the link rather than letting one of them win.
    if (tokens.size() != 1 || tokens.front().isEmpty()) return std::nullopt;
    // The decoded token is encoded again, so a character in it cannot begin another parameter:
    // "a&b" becomes "a%26b".
    return path + QStringLiteral("?token=") + QString::fromLatin1(tokens.front().toUtf8().toPercentEncoding("!*'()"));
}

void AppLinkInbox::listen(Listener listener) {
    listener_ = std::move(listener);
    while (listener_ && !waiting_.empty()) {
        // The link is copied out and popped before the call, so the queue no longer holds it while
        // the listener runs.
        const QString link = waiting_.front();
        waiting_.pop_front();
        listener_(link);
    }
}

void AppLinkInbox::deliver(const QString& link) {
    if (listener_)
        listener_(link);
    else
        waiting_.push_back(link);
}

}  // namespace platform

/*
 * Decides which addresses may be used and builds request paths, from its arguments alone.
 * checkServerUrl relies on maySendToken, which asks isLoopback about the unencrypted schemes, and
 * joinPath passes each segment through pathSegment.
 */
#include "warden/net/url.hpp"

#include <QHostAddress>

namespace warden::net {

bool isLoopback(const QUrl& url) {
    const QString host = url.host();
    if (host.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0) return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool maySendToken(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("https") || scheme == QLatin1String("wss")) return true;
    if (scheme == QLatin1String("http") || scheme == QLatin1String("ws")) return isLoopback(url);
    return false;
}

sprig::Result<QUrl> checkServerUrl(const QString& text, std::string_view what) {
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return sprig::fail(std::string(what) + " is not a valid address: " + text.toStdString());
    if (!maySendToken(url))
        return sprig::fail(std::string(what) + " must use https (plain http only to this computer): " +
                           text.toStdString());
    if (!url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return sprig::fail(std::string(what) + " must not hold credentials, a query or a fragment: " +
                           text.toStdString());
    return url;
}

sprig::Result<QString> pathSegment(std::string_view id) {
    if (id.empty()) return sprig::fail("invalid_data");
    // Percent-encoding leaves dots as they are, so it could not defuse "..". The test matches
    // anywhere in the id: "a..b" is refused, "a.b" passes.
    if (id == "." || id.find("..") != std::string_view::npos || id.find('/') != std::string_view::npos ||
        id.find('\\') != std::string_view::npos)
        return sprig::fail("invalid_data");
    // fromRawData only borrows the bytes of `id`, which is enough as the encoded copy is made in
    // the same expression.
    const QByteArray encoded =
        QByteArray::fromRawData(id.data(), static_cast<qsizetype>(id.size())).toPercentEncoding();
    return QString::fromLatin1(encoded);
}

sprig::Result<QString> joinPath(std::initializer_list<std::string_view> segments) {
    QString path;
    for (std::string_view s : segments) {
        auto segment = pathSegment(s);
        if (!segment) return std::unexpected(segment.error());
        // {"projects", "a b"} gives "/projects/a%20b"; an empty list gives an empty path.
        path += QLatin1Char('/') + *segment;
    }
    return path;
}

bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) {
        const QString s = u.scheme().toLower();
        // A missing port counts as the scheme's default, so an https address with :443 equals one
        // without.
        return u.port(s == QLatin1String("https") || s == QLatin1String("wss") ? 443 : 80);
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

}  // namespace warden::net

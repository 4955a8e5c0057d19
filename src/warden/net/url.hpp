#pragma once
// Address rules shared by the HTTP, upload and socket clients: which addresses
// may carry the session token, and how identifiers become path segments.

#include "sprig/result.hpp"

#include <QString>
#include <QUrl>

#include <string_view>

namespace warden::net {

// A literal loopback address (127.0.0.0/8, ::1) or "localhost".
bool isLoopback(const QUrl& url);

// https and wss anywhere; http and ws only to loopback. Anything else would
// send the token in the clear.
bool maySendToken(const QUrl& url);

// Checks a configured server address before any client is built on it.
sprig::Result<QUrl> checkServerUrl(const QString& text, std::string_view what);

// One identifier as one percent-encoded path segment. An empty id, "." and
// ids holding "/", "\" or ".." are refused: they could move a request that
// carries the token to another path.
sprig::Result<QString> pathSegment(std::string_view id);

// Joins segments into "/a/b/c", each checked and encoded; the first failure wins.
sprig::Result<QString> joinPath(std::initializer_list<std::string_view> segments);

// Same scheme, host and port.
bool sameOrigin(const QUrl& a, const QUrl& b);

}  // namespace warden::net

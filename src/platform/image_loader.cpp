/*
 * Fetches a picture's bytes over http or https within limits on size, time and redirects. fetch()
 * records a Pending in pending_ and connects the reply's signals and a deadline to it. Success and
 * failure alike go through finish(), which stops the deadline, drops the record and calls back, at
 * most once per fetch. The handlers hold weak pointers, so a late signal for a finished fetch
 * finds nothing to act on.
 */
#include "platform/image_loader.hpp"

#include "platform/clock.hpp"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>

#include <algorithm>

namespace platform {

// The state of one fetch, shared between pending_ and whichever handler is running. Once answered
// is set, finish() does nothing more for it, and resetting deadline cancels the timeout.
struct NetworkImageLoader::Pending {
    QPointer<QNetworkReply> reply;
    std::function<void(Result)> done;
    QByteArray body;
    std::unique_ptr<TimerHandle> deadline;
    bool answered = false;
};

NetworkImageLoader::NetworkImageLoader(ImageLoaderConfig config, QObject* parent)
    : QObject(parent), config_(config), network_(new QNetworkAccessManager(this)) {
    // Its own manager: nothing the account client sets (cookies, tokens) is
    // shared, and a server asking for a login gets none.
}

NetworkImageLoader::~NetworkImageLoader() {
    // Answers still owed are dropped, as the interface promises.
    for (const auto& pending : pending_) {
        // Marked and disconnected before the abort, because abort() emits finished at once and the
        // handler would otherwise answer and change pending_ during this loop.
        pending->answered = true;
        if (pending->reply) {
            pending->reply->disconnect(this);
            pending->reply->abort();
        }
    }
}

bool NetworkImageLoader::mayFetch(const QUrl& url) {
    // Besides malformed addresses this refuses those without a host and those that carry a user
    // name or password.
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

bool NetworkImageLoader::mayRedirect(const QUrl& from, const QUrl& to) {
    if (!mayFetch(to)) return false;
    // A redirect may go from http to https but not back; staying on the same scheme is fine.
    return !(from.scheme().toLower() == QLatin1String("https") && to.scheme().toLower() == QLatin1String("http"));
}

void NetworkImageLoader::fetch(const QUrl& url, std::function<void(Result)> done) {
    auto pending = std::make_shared<Pending>();
    pending->done = std::move(done);
    if (!mayFetch(url)) {
        // The callback runs before fetch() returns here, so callers must be ready for an immediate
        // answer. The record was not added to pending_, and the erase in finish() simply finds
        // nothing.
        finish(pending, std::unexpected(QStringLiteral("the address is not an http or https address")));
        return;
    }

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    // Under this policy Qt holds each redirect until redirectAllowed is emitted, which the
    // redirected handler does only for a target that passes mayRedirect().
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setMaximumRedirectsAllowed(config_.maxRedirects);
    request.setTransferTimeout(int(config_.timeout.count()));

    QNetworkReply* reply = network_->get(request);
    pending->reply = reply;
    pending_.push_back(pending);
    // The record owns its deadline, and through it the callback; a shared pointer captured there
    // would form a cycle and keep the record alive.
    std::weak_ptr<Pending> weak = pending;

    // The transfer timeout above starts again whenever data moves, so a slow trickle could go on
    // past it. This deadline bounds the fetch as a whole.
    pending->deadline = clock().schedule(config_.timeout, [this, weak] {
        if (auto p = weak.lock()) finish(p, std::unexpected(QStringLiteral("the fetch timed out")));
    });
    connect(reply, &QNetworkReply::redirected, this, [this, weak](const QUrl& target) {
        auto p = weak.lock();
        if (!p || !p->reply) return;
        if (mayRedirect(p->reply->url(), target)) {
            emit p->reply->redirectAllowed();
            return;
        }
        finish(p, std::unexpected(QStringLiteral("redirected to an address that is not allowed")));
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, weak] {
        auto p = weak.lock();
        if (!p || !p->reply) return;
        const QVariant length = p->reply->header(QNetworkRequest::ContentLengthHeader);
        // Only an early way out: the header may be absent, so the bytes are counted as they arrive
        // too.
        if (length.isValid() && length.toLongLong() > config_.maxBytes)
            finish(p, std::unexpected(QStringLiteral("the picture is too large")));
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, weak] {
        auto p = weak.lock();
        if (!p || !p->reply) return;
        // Reads at most one byte past the limit, enough to tell too large from exactly full while
        // bounding the memory used. With a limit of 100 and 60 bytes held, it asks for up to 41.
        p->body += p->reply->read(config_.maxBytes + 1 - p->body.size());
        if (p->body.size() > config_.maxBytes) finish(p, std::unexpected(QStringLiteral("the picture is too large")));
    });
    connect(reply, &QNetworkReply::finished, this, [this, weak] {
        auto p = weak.lock();
        if (!p || !p->reply || p->answered) return;
        QNetworkReply* r = p->reply;
        if (r->error() != QNetworkReply::NoError) {
            // The transfer timeout shows up as a cancelled operation. The aborts made by this
            // class do not arrive here, since it disconnects the reply first.
            const bool timedOut = r->error() == QNetworkReply::OperationCanceledError;
            finish(p, std::unexpected(timedOut ? QStringLiteral("the fetch timed out") : r->errorString()));
            return;
        }
        const int status = r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // Redirects were dealt with earlier, so a final status outside 200 to 299 is a failure
        // even if a body came with it.
        if (status < 200 || status > 299) {
            finish(p, std::unexpected(QStringLiteral("the server answered %1").arg(status)));
            return;
        }
        // Picks up what is still buffered in the reply, under the same limit as in the readyRead
        // handler.
        p->body += r->read(config_.maxBytes + 1 - p->body.size());
        if (p->body.size() > config_.maxBytes) {
            finish(p, std::unexpected(QStringLiteral("the picture is too large")));
            return;
        }
        finish(p, std::move(p->body));
    });
}

void NetworkImageLoader::finish(const std::shared_ptr<Pending>& pending, Result result) {
    if (pending->answered) return;
    // Set before anything else, so a second call for the same fetch returns at the top.
    pending->answered = true;
    pending->deadline.reset();
    // The caller holds its own shared pointer, so the record outlives its removal from the list.
    std::erase(pending_, pending);
    if (QNetworkReply* reply = pending->reply) {
        // Must come before abort(), which emits finished and would lead back into the handlers.
        reply->disconnect(this);
        if (reply->isRunning()) reply->abort();
        reply->deleteLater();
    }
    // Called last: the callback may fetch again or destroy this loader.
    auto done = std::move(pending->done);
    if (done) done(std::move(result));
}

}  // namespace platform

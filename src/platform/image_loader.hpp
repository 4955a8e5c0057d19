#pragma once
// The preview's pictures fetched over the network. Only http and https
// addresses are fetched (redirects included, never from https down to http),
// without cookies, stored logins or any other credentials, up to a size cap and
// within a time limit; anything else is answered with an error, which the
// preview shows as its placeholder picture.

#include "keystone/preview/image_loader.hpp"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <memory>
#include <vector>

class QNetworkAccessManager;
class QNetworkReply;

namespace platform {

struct ImageLoaderConfig {
    // Larger bodies are cut off and count as failed.
    qint64 maxBytes = 20 * 1024 * 1024;
    // The whole fetch, redirects included, must end within this.
    std::chrono::milliseconds timeout{20'000};
    int maxRedirects = 5;
};

class NetworkImageLoader final : public QObject, public keystone::preview::ImageLoader {
    Q_OBJECT

public:
    explicit NetworkImageLoader(ImageLoaderConfig config = {}, QObject* parent = nullptr);
    ~NetworkImageLoader() override;

    void fetch(const QUrl& url, std::function<void(Result)> done) override;

    // Whether a fetch of `url`, or a redirect from `from` to `url`, may go out.
    static bool mayFetch(const QUrl& url);
    static bool mayRedirect(const QUrl& from, const QUrl& to);

private:
    struct Pending;
    void finish(const std::shared_ptr<Pending>& pending, Result result);

    ImageLoaderConfig config_;
    QNetworkAccessManager* network_;
    std::vector<std::shared_ptr<Pending>> pending_;
};

}  // namespace platform

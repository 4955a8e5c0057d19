#pragma once
// Where the preview's pictures come from: the bytes at an address. The
// application's loader fetches them over the network (platform/); tests
// answer from memory. keystone only decodes what arrives (image_cache.hpp).
#include <QByteArray>
#include <QString>
#include <QUrl>

#include <expected>
#include <functional>

namespace keystone::preview {

class ImageLoader {
public:
    // The bytes, or why there are none.
    using Result = std::expected<QByteArray, QString>;

    virtual ~ImageLoader() = default;

    // Fetches `url` and answers `done` exactly once, on the UI thread, possibly
    // before this call returns. A loader that is destroyed first drops the
    // answers still owed.
    virtual void fetch(const QUrl& url, std::function<void(Result)> done) = 0;
};

}  // namespace keystone::preview

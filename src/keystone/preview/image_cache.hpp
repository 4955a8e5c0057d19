#pragma once
// The preview's pictures by address: each address is fetched once through the
// loader and decoded here, raster formats by Qt's image readers and SVG by
// QtSvg. While a picture loads the preview draws nothing in its place (its box
// keeps its size); an address that is not http or https, a failed fetch and
// data that does not decode give the placeholder picture. Runs on the UI
// thread only.
#include "keystone/preview/image_loader.hpp"
#include "sprig/stream.hpp"

#include <QHash>
#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>

namespace keystone::preview {

enum class ImageState { loading, ready, failed };

class ImageCache {
public:
    // Decoded pictures larger than this many pixels are refused.
    static constexpr std::int64_t kMaxPixels = 40'000'000;
    // SVG pictures are drawn at least this large on their longer side, so
    // they stay sharp when the preview scales them up.
    static constexpr int kSvgRasterSide = 512;

    // The loader must outlive the cache. Past `capacity` settled pictures the
    // least recently used ones are dropped (and fetched again when asked).
    explicit ImageCache(ImageLoader& loader, std::size_t capacity = 256);
    ~ImageCache();
    ImageCache(const ImageCache&) = delete;
    ImageCache& operator=(const ImageCache&) = delete;

    // The picture at `url`: null while it loads (the first ask starts the
    // fetch), the placeholder when it cannot be shown. An SVG picture comes
    // rasterised with a device pixel ratio, so its device-independent size is
    // the picture's own size.
    QImage image(const QString& url);
    // None for an address never asked for (or dropped).
    std::optional<ImageState> state(const QString& url) const;

    // The address of every picture that arrived or failed: the preview
    // repaints what shows it.
    sprig::Stream<QString> settled() const { return settled_.stream(); }

    // What an address that cannot be shown draws: a grey frame with a
    // mountain mark, 4:3.
    static const QImage& placeholder();

    // The picture in `data` (raster or SVG), or none when it does not decode.
    static std::optional<QImage> decode(const QByteArray& data);
    // http or https with a host and without user information.
    static bool isAllowed(const QUrl& url);

private:
    struct Entry {
        ImageState state = ImageState::loading;
        QImage image;
        std::uint64_t lastUse = 0;
    };
    void settle(const QString& url, ImageLoader::Result result);
    void evict();

    ImageLoader& loader_;
    std::size_t capacity_;
    std::uint64_t uses_ = 0;
    // Answers still owed by the loader hold it weakly: one that arrives after
    // the cache is gone is dropped.
    std::shared_ptr<ImageCache*> self_;
    QHash<QString, Entry> entries_;
    sprig::Subject<QString> settled_;
};

}  // namespace keystone::preview

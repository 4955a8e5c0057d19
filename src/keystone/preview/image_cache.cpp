#include "keystone/preview/image_cache.hpp"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <algorithm>
#include <cmath>

namespace keystone::preview {
namespace {

// The readers' own limit on what one decoded picture may allocate, in MiB.
constexpr int kAllocationLimitMiB = 256;

// SVG is text: skip a byte-order mark, blanks, the XML declaration, comments
// and a doctype, and look for the root element.
bool looksLikeSvg(const QByteArray& data) {
    const QByteArray head = data.left(4096);
    return head.contains("<svg") && !head.startsWith("\x89PNG") && !head.startsWith("GIF8") &&
           !head.startsWith("\xFF\xD8");
}

// QtSvg draws an <image> that names a file by reading that file from disk;
// a picture from the network may only carry its images inline.
bool namesOnlyInlineImages(const QByteArray& data) {
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("image")) continue;
        for (const QXmlStreamAttribute& attribute : xml.attributes()) {
            if (attribute.name() != QLatin1String("href")) continue;
            if (!attribute.value().trimmed().startsWith(QLatin1String("data:"), Qt::CaseInsensitive)) return false;
        }
    }
    return !xml.hasError();
}

std::optional<QImage> decodeSvg(const QByteArray& data) {
    if (!namesOnlyInlineImages(data)) return std::nullopt;
    QSvgRenderer renderer(data);
    if (!renderer.isValid()) return std::nullopt;
    QSizeF natural = renderer.defaultSize();
    if (natural.isEmpty()) natural = renderer.viewBoxF().size();
    if (natural.isEmpty() || !std::isfinite(natural.width()) || !std::isfinite(natural.height()))
        return std::nullopt;
    const double longer = std::max(natural.width(), natural.height());
    // Sharp when scaled up, but never more than the pixel budget.
    double scale = std::max(1.0, ImageCache::kSvgRasterSide / longer);
    const double pixels = natural.width() * natural.height() * scale * scale;
    if (pixels > double(ImageCache::kMaxPixels)) scale *= std::sqrt(double(ImageCache::kMaxPixels) / pixels);
    const QSize raster(std::max(1, int(std::ceil(natural.width() * scale))),
                       std::max(1, int(std::ceil(natural.height() * scale))));
    QImage image(raster, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(), QSizeF(raster)));
    }
    image.setDevicePixelRatio(double(raster.width()) / natural.width());
    return image;
}

std::optional<QImage> decodeRaster(const QByteArray& data) {
    QBuffer buffer;
    buffer.setData(data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kAllocationLimitMiB);
    reader.setAutoTransform(true);
    // SVG goes through decodeSvg only, with its own size rules.
    if (reader.format().toLower().startsWith("svg")) return std::nullopt;
    const QSize size = reader.size();
    if (size.isValid() && std::int64_t(size.width()) * size.height() > ImageCache::kMaxPixels) return std::nullopt;
    QImage image = reader.read();
    if (image.isNull()) return std::nullopt;
    return image;
}

QImage makePlaceholder() {
    QImage image(160, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(QColor(0xEE, 0xEE, 0xEE));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0xBD, 0xBD, 0xBD));
    // A sun and two hills.
    painter.drawEllipse(QPointF(110, 42), 11, 11);
    QPainterPath hills;
    hills.moveTo(30, 92);
    hills.lineTo(66, 50);
    hills.lineTo(90, 78);
    hills.lineTo(104, 64);
    hills.lineTo(130, 92);
    hills.closeSubpath();
    painter.drawPath(hills);
    return image;
}

}  // namespace

ImageCache::ImageCache(ImageLoader& loader, std::size_t capacity)
    : loader_(loader), capacity_(std::max<std::size_t>(capacity, 1)), self_(std::make_shared<ImageCache*>(this)) {}

ImageCache::~ImageCache() = default;

QImage ImageCache::image(const QString& url) {
    if (auto it = entries_.find(url); it != entries_.end()) {
        it->lastUse = ++uses_;
        switch (it->state) {
        case ImageState::loading: return {};
        case ImageState::ready: return it->image;
        case ImageState::failed: return placeholder();
        }
    }
    const QUrl parsed(url, QUrl::StrictMode);
    if (!isAllowed(parsed)) {
        entries_.insert(url, {ImageState::failed, {}, ++uses_});
        evict();
        return placeholder();
    }
    entries_.insert(url, {ImageState::loading, {}, ++uses_});
    std::weak_ptr<ImageCache*> weak = self_;
    loader_.fetch(parsed, [weak, url](ImageLoader::Result result) {
        if (auto self = weak.lock()) (*self)->settle(url, std::move(result));
    });
    // The loader may have answered already.
    const auto it = entries_.find(url);
    if (it == entries_.end()) return {};
    if (it->state == ImageState::ready) return it->image;
    if (it->state == ImageState::failed) return placeholder();
    return {};
}

std::optional<ImageState> ImageCache::state(const QString& url) const {
    const auto it = entries_.find(url);
    if (it == entries_.end()) return std::nullopt;
    return it->state;
}

void ImageCache::settle(const QString& url, ImageLoader::Result result) {
    const auto it = entries_.find(url);
    // Dropped while loading: nothing shows it any more.
    if (it == entries_.end() || it->state != ImageState::loading) return;
    std::optional<QImage> decoded;
    if (result) decoded = decode(*result);
    if (decoded) {
        it->state = ImageState::ready;
        it->image = std::move(*decoded);
    } else {
        it->state = ImageState::failed;
    }
    evict();
    settled_.add(url);
}

void ImageCache::evict() {
    // Loading entries stay: their answer is still owed.
    while (std::size_t(entries_.size()) > capacity_) {
        auto oldest = entries_.end();
        for (auto it = entries_.begin(); it != entries_.end(); ++it)
            if (it->state != ImageState::loading && (oldest == entries_.end() || it->lastUse < oldest->lastUse))
                oldest = it;
        if (oldest == entries_.end()) return;
        entries_.erase(oldest);
    }
}

const QImage& ImageCache::placeholder() {
    static const QImage image = makePlaceholder();
    return image;
}

std::optional<QImage> ImageCache::decode(const QByteArray& data) {
    if (data.isEmpty()) return std::nullopt;
    if (looksLikeSvg(data)) return decodeSvg(data);
    return decodeRaster(data);
}

bool ImageCache::isAllowed(const QUrl& url) {
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty()) return false;
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https");
}

}  // namespace keystone::preview

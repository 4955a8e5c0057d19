#include "keystone/preview/snapshot.hpp"

#include <QPainter>
#include <cmath>

namespace keystone::preview {

QImage renderToImage(RenderNode& root, const BoxConstraints& constraints, double scale, QColor background) {
    if (!std::isfinite(scale) || scale <= 0) scale = 1.0;
    const QSizeF size = root.layout(constraints);
    const QSize pixels(std::max(1, int(std::ceil(size.width() * scale))),
                       std::max(1, int(std::ceil(size.height() * scale))));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    painter.scale(scale, scale);
    root.paint(painter);
    return image;
}

bool renderToPng(RenderNode& root, const BoxConstraints& constraints, const QString& path, double scale,
                 QColor background) {
    return renderToImage(root, constraints, scale, background).save(path, "PNG");
}

}  // namespace keystone::preview

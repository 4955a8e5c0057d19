/*
 * Paints into a temporary image and draws that image back once, so overlapping shapes fade as one
 * picture instead of showing through each other. An empty or oversized area returns early, without
 * calling the drawing function.
 */
#include "keystone/preview/layer.hpp"

#include <QImage>
#include <QPainter>
#include <cmath>

namespace keystone::preview {

void paintThroughLayer(QPainter& painter, const QRectF& area, double opacity,
                       const std::function<void(QPainter&)>& draw) {
    const QTransform world = painter.worldTransform();
    QRectF covered = world.mapRect(area);
    if (painter.hasClipping()) covered &= world.mapRect(painter.clipBoundingRect());
    const double ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    // Rounds outwards to whole pixels; QRect's corner is inclusive, hence the -1. At ratio 1, 10.2
    // to 20.5 covers pixels 10 to 20.
    const QRect pixels(QPoint(int(std::floor(covered.left() * ratio)), int(std::floor(covered.top() * ratio))),
                       QPoint(int(std::ceil(covered.right() * ratio)) - 1, int(std::ceil(covered.bottom() * ratio)) - 1));
    constexpr int kMaxLayerSide = 16384;
    if (pixels.isEmpty() || pixels.width() > kMaxLayerSide || pixels.height() > kMaxLayerSide) return;
    QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    layer.setDevicePixelRatio(ratio);
    layer.fill(Qt::transparent);
    const QPointF origin(pixels.left() / ratio, pixels.top() / ratio);
    {
        // The inner scope ends this painter before the image is drawn.
        QPainter layerPainter(&layer);
        layerPainter.setRenderHints(painter.renderHints());
        layerPainter.setWorldTransform(world * QTransform::fromTranslate(-origin.x(), -origin.y()));
        draw(layerPainter);
    }
    painter.save();
    painter.resetTransform();
    painter.setOpacity(painter.opacity() * opacity);
    painter.drawImage(origin, layer);
    painter.restore();
}

}  // namespace keystone::preview

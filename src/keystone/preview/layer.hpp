#pragma once
// Offscreen layers: draw into an image at device resolution, then composite.
#include <QRectF>
#include <functional>

class QPainter;

namespace keystone::preview {

// Runs `draw` on a transparent layer covering `area` (in the painter's current
// coordinates, cut to its clip) and composites the layer with `opacity`. The
// layer painter has the same transform as `painter`.
void paintThroughLayer(QPainter& painter, const QRectF& area, double opacity,
                       const std::function<void(QPainter&)>& draw);

}  // namespace keystone::preview

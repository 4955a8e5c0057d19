#pragma once
// Renders a node tree to an image, to look at results outside the editor.
#include "keystone/preview/render_node.hpp"

#include <QColor>
#include <QImage>
#include <QString>

namespace keystone::preview {

// Lays `root` out under `constraints` and paints it on `background`, `scale`
// device pixels per logical pixel. The image has the root's size.
QImage renderToImage(RenderNode& root, const BoxConstraints& constraints, double scale = 1.0,
                     QColor background = Qt::white);

// The same, written as a PNG file; false when the file cannot be written.
bool renderToPng(RenderNode& root, const BoxConstraints& constraints, const QString& path, double scale = 1.0,
                 QColor background = Qt::white);

}  // namespace keystone::preview

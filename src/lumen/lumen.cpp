#include "lumen/lumen.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QWidget>

namespace lumen {

// Fresh at every call: fonts are cheap until first used, and none outlives
// the application.
LumenTypography Lumen::text(Brightness brightness) { return LumenTypography::basic(brightness); }

TextStyle Lumen::tableHeader(const QWidget* widget) {
    const Brightness b = brightness(widget);
    return text(b).labelSmall.withColor(colors(b).text.secondary);
}

void Lumen::paintPanel(QWidget* widget) {
    const auto& c = colors(widget);
    QPainter p(widget);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath box;
    box.addRoundedRect(QRectF(widget->rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
    p.fillPath(box, c.surface);
    p.setPen(c.border.base);
    p.drawPath(box);
}

}  // namespace lumen

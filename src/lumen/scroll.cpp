/*
 * Strips an area of its frame and automatic fills, then makes its viewport's window and base
 * colours transparent, starting from the viewport's own palette so that other roles stay as they
 * were.
 */
#include "lumen/scroll.hpp"

#include <QPalette>
#include <QScrollArea>

namespace lumen {

void makeScrollTransparent(QAbstractScrollArea* area) {
    area->setFrameShape(QFrame::NoFrame);
    area->setAutoFillBackground(false);
    QWidget* viewport = area->viewport();
    viewport->setAutoFillBackground(false);
    QPalette palette = viewport->palette();
    // A palette holds separate colours per group; leaving out Inactive, say, would bring the fill
    // back whenever the window loses focus.
    for (auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (auto role : {QPalette::Window, QPalette::Base}) palette.setColor(group, role, Qt::transparent);
    viewport->setPalette(palette);
}

QScrollArea* transparentScrollArea(QWidget* parent) {
    auto* area = new QScrollArea(parent);
    area->setWidgetResizable(true);
    makeScrollTransparent(area);
    return area;
}

}  // namespace lumen

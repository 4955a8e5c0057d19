/*
 * Builds the common frame of a side panel; the panel must not have a layout yet, because a QWidget
 * takes only one.
 */
#include "atrium/layout/side_panel.hpp"

#include "lumen/scroll.hpp"

#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

QScrollArea* makeSidePanelScroll(QWidget* panel) {
    panel->setFixedWidth(kLayoutSidePanelWidth);
    auto* outer = new QVBoxLayout(panel);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = lumen::transparentScrollArea(panel);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll);
    return scroll;
}

}  // namespace atrium

#include "lumen/lay_out.hpp"

#include <QLayout>
#include <QWidget>

namespace lumen {

void layOutNow(QWidget* root) {
    if (!root || !root->isVisible()) return;
    QList<QWidget*> widgets = root->findChildren<QWidget*>();  // parents before their children
    widgets.prepend(root);
    for (QWidget* w : widgets) {
        if (w != root && w->isHidden() && w->testAttribute(Qt::WA_LaidOut) &&
            !w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->parentWidget()->isVisible())
            w->show();
    }
    // Every layout forgets its sizes first, so a parent's asks its children afresh.
    for (QWidget* w : widgets)
        if (w->layout()) w->layout()->invalidate();
    for (QWidget* w : widgets)
        if (w->isVisible() && w->layout()) w->layout()->activate();
}

}  // namespace lumen

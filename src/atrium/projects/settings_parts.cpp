#include "atrium/projects/settings_parts.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/icons.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace atrium {

SettingsTabPage::SettingsTabPage(QWidget* parent) : QWidget(parent) {
    auto* stack = new QStackedLayout(this);
    loading_ = new lumen::LoadingIndicator(this);
    stack->addWidget(loading_);
    frame_ = new QWidget(this);
    stack->addWidget(frame_);
}

void SettingsTabPage::showFrame(bool shown) {
    static_cast<QStackedLayout*>(layout())->setCurrentWidget(shown ? frame_ : loading_);
}

void SettingsTabPage::paintEvent(QPaintEvent*) {
    QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background);
}

void dialogHeader(QWidget* dialog, QVBoxLayout* column, const QString& title) {
    auto* header = new QHBoxLayout;
    header->setContentsMargins(16, 12, 12, 12);
    auto* label = new lumen::LumenText(
        title, [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }, dialog);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    header->addWidget(label, 1);
    QPointer<QWidget> self(dialog);
    header->addWidget(lumen::LumenButton::icon(lumen::icons::close,
                                               [self] {
                                                   if (self) closeDialog(self);
                                               },
                                               {.background = false}));
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, dialog));
}

lumen::LumenButton* dialogCancelButton(QWidget* dialog) {
    QPointer<QWidget> self(dialog);
    return new lumen::LumenButton(QStringLiteral("Cancel"), {.onTap =
                                                                 [self] {
                                                                     if (self) closeDialog(self);
                                                                 },
                                                             .size = lumen::WidgetSize::small,
                                                             .expand = true,
                                                             .type = lumen::ButtonType::bland});
}

}  // namespace atrium

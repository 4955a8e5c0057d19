#include "atrium/api/api_form_parts.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/text_field.hpp"

#include <QVBoxLayout>

namespace atrium {

void clearApiColumn(QVBoxLayout* column) {
    while (auto* item = column->takeAt(0)) {
        if (item->widget()) item->widget()->deleteLater();
        delete item;
    }
}

QWidget* apiListBox(QVBoxLayout*& column) {
    auto* box = new QWidget;
    column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    return box;
}

lumen::LumenButton* apiAddButton(const QString& label, std::function<void()> onTap) {
    return new lumen::LumenButton(label, {.onTap = std::move(onTap),
                                          .size = lumen::WidgetSize::small,
                                          .expand = true,
                                          .type = lumen::ButtonType::properties});
}

QCoro::Task<void> apiFormDone() { co_return; }

QCoro::Task<bool> apiSaveRefused(QPointer<QWidget> form, QCoro::Task<bool> saving, lumen::LumenTextField* name) {
    const bool saved = co_await saving;
    if (!form) co_return false;
    if (saved) {
        closeDialog(form);
        co_return false;
    }
    name->setAutovalidate(true);
    name->validate();
    co_return true;
}

}  // namespace atrium

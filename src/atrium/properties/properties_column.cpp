#include "atrium/properties/properties_column.hpp"

#include "atrium/properties/element_panels.hpp"
#include "atrium/properties/image_panel.hpp"
#include "atrium/properties/page_panel.hpp"

#include "lumen/scroll.hpp"
#include "lumen/lumen.hpp"

#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace atrium {

PropertiesColumn::PropertiesColumn(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent) {
    setFixedWidth(260);
    fields_ = new FieldContext(this);
    // The fields' forms open over the window the column is in.
    fields_->bindToEditor(container, ids, this);
    env_.container = &container;
    env_.ids = ids;
    env_.fields = fields_;
    env_.view = container.read(presentationViewModelProvider, ids);
    env_.form = container.read(presentationFormViewModelProvider, ids);
    env_.details = container.read(presentationDetailsModelProvider);
    fields_->assetImage = [env = env_](const keystone::ImageDataProperties& value,
                                       std::function<void(const keystone::ImageDataProperties&)> onPick,
                                       bool enabled) -> QWidget* {
        return new ImagePanel(env, value, std::move(onPick), enabled);
    };

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = new QScrollArea(this);
    lumen::makeScrollTransparent(scroll_);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll_->viewport()->setAutoFillBackground(false);
    auto* inner = new QWidget(scroll_);
    inner->setAutoFillBackground(false);
    column_ = new QVBoxLayout(inner);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    column_->addStretch(1);
    scroll_->setWidget(inner);
    outer->addWidget(scroll_);

    QPointer<PropertiesColumn> self(this);
    viewSub_ = env_.view->changes().subscribe([self](const PresentationViewModel::State&) {
        if (self) self->refresh();
    });
    formSub_ = env_.form->changes().subscribe([self](const PresentationFormViewModel::State&) {
        if (self) self->refresh();
    });
}

PropertiesColumn::~PropertiesColumn() = default;

ElementPanel* PropertiesColumn::elementPanel() const { return dynamic_cast<ElementPanel*>(panel_.data()); }
PagePropertiesPanel* PropertiesColumn::pagePanel() const { return dynamic_cast<PagePropertiesPanel*>(panel_.data()); }

void PropertiesColumn::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), lumen::Lumen::colors(this).surface);
}

void PropertiesColumn::show(QWidget* panel) {
    if (panel_) discard(panel_);
    panel_ = panel;
    if (panel) {
        column_->insertWidget(0, panel);
        panel->show();
    }
    // Another element's panel starts at its top, wherever the last one was scrolled to.
    scroll_->verticalScrollBar()->setValue(0);
}

void PropertiesColumn::refresh() {
    const auto& view = env_.view->state().value;
    if (!view) {
        show(nullptr);
        return;
    }
    if (const auto& node = env_.form->state().value.element) {
        if (auto* current = elementPanel();
            current && current->elementId() == node->element->id && current->kind() == node->element->type) {
            current->follow(*node);
            return;
        }
        show(makeElementPanel(env_, *node, nullptr));
        return;
    }
    const keystone::PageTree* page = view->currentPageTree();
    if (!page) {
        show(nullptr);
        return;
    }
    if (auto* current = pagePanel(); current && current->pageId() == page->page.id) {
        current->follow(*page);
        return;
    }
    show(new PagePropertiesPanel(env_, *page, nullptr));
}

}  // namespace atrium

#include "atrium/editor/presentation_page.hpp"

#include "atrium/editor/editor_canvas.hpp"
#include "atrium/editor/editor_panels.hpp"
#include "atrium/panels/animation_panel.hpp"
#include "atrium/panels/files_panel.hpp"
#include "atrium/properties/properties_column.hpp"

#include "lumen/colors.hpp"
#include "lumen/components/display.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QStackedLayout>
#include <QTimer>

namespace atrium {

PresentationPage::PresentationPage(ProviderContainer& container, PresentationIds ids, QWidget* parent)
    : QWidget(parent), container_(container), ids_(std::move(ids)) {
    details_ = container_.read(presentationDetailsModelProvider);
    view_ = container_.read(presentationViewModelProvider, ids_);
    form_ = container_.read(presentationFormViewModelProvider, ids_);

    stack_ = new QStackedLayout(this);
    loading_ = new lumen::LoadingIndicator(this);
    stack_->addWidget(loading_);

    editor_ = new QWidget(this);
    auto* column = new QVBoxLayout(editor_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    column->addLayout(row, 1);
    animationDivider_ = new PanelDivider(Qt::Horizontal, editor_);
    animationDivider_->hide();
    column->addWidget(animationDivider_);
    insert_ = new InsertPanel(container_, ids_, editor_);
    files_ = new FilesPanel(container_, ids_, editor_);
    centre_ = new QWidget(editor_);
    auto* centreLayout = new QHBoxLayout(centre_);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    canvas_ = new EditorCanvas(container_, ids_, centre_);
    canvas_->takeKeysIn(this);
    centreLayout->addWidget(canvas_);
    tools_ = new ToolsPanel(container_, centre_);
    QPointer<EditorCanvas> canvas(canvas_);
    tools_->setSelectionRect([canvas]() -> std::optional<QRectF> {
        return canvas ? canvas->selectedPageRect() : std::nullopt;
    });
    tools_->raise();
    offline_ = new lumen::LumenIndicator(
        QStringLiteral("OFFLINE · RECONNECTING"),
        QStringLiteral("The live connection to the server is lost. Your edits are still saved; other members' "
                       "changes appear once it is back."),
        lumen::LumenColors::light().basic.orange, centre_);
    offline_->hide();
    centre_->installEventFilter(this);
    properties_ = new PropertiesColumn(container_, ids_, editor_);
    properties_->fields()->followCanvas(canvas_);
    row->addWidget(insert_);
    row->addWidget(files_);
    row->addWidget(new PanelDivider(Qt::Vertical, editor_));
    row->addWidget(centre_, 1);
    row->addWidget(new PanelDivider(Qt::Vertical, editor_));
    row->addWidget(properties_);
    stack_->addWidget(editor_);

    QPointer<PresentationPage> self(this);
    detailsSub_ = details_->changes().subscribe([self](const PresentationDetailsState& s) {
        if (self) self->follow(s);
    });
    viewSub_ = view_->changes().subscribe([self](const PresentationViewModel::State& s) {
        if (self) self->followView(s);
    });
    formSub_ = form_->changes().subscribe([self](const PresentationFormViewModel::State&) {
        if (self) self->followSelection();
    });
    connection_ = container_.read(connectionViewModelProvider);
    connectionSub_ = connection_->changes().subscribe([self](ConnectionStatus status) {
        if (self) self->followConnection(status);
    });
}

PresentationPage::~PresentationPage() = default;

BreakpointsPanel* PresentationPage::breakpointsPanel() const { return files_->breakpointsPanel(); }

bool PresentationPage::isLoading() const { return stack_->currentWidget() == loading_; }

void PresentationPage::follow(const PresentationDetailsState& state) {
    const bool inserting = state.cursor == CursorType::insert;
    insert_->setVisible(inserting);
    files_->setVisible(!inserting);
}

void PresentationPage::followSelection() {
    const auto& node = form_->state().value.element;
    const bool animating = node && node->element->type == keystone::ElementType::animation;
    if (animating == (animation_ != nullptr)) return;
    if (animating) {
        animation_ = new AnimationPanel(container_, ids_, editor_);
        static_cast<QVBoxLayout*>(editor_->layout())->addWidget(animation_);
    } else {
        // Hidden at once: the delete waits for the event loop.
        animation_->hide();
        animation_->deleteLater();
        animation_ = nullptr;
    }
    animationDivider_->setVisible(animating);
}

void PresentationPage::followView(const PresentationViewModel::State& state) {
    stack_->setCurrentWidget(state.value ? editor_ : loading_);
    if (state.value) {
        placeTools();
        if (isVisible()) scheduleFit();
    }
}

void PresentationPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    placeTools();
    scheduleFit();
}

void PresentationPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeTools();
}

bool PresentationPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == centre_ && event->type() == QEvent::Resize) placeTools();
    return QWidget::eventFilter(watched, event);
}

void PresentationPage::placeTools() {
    tools_->adjustSize();
    const QSize s = tools_->sizeHint();
    tools_->setGeometry((centre_->width() - s.width()) / 2, centre_->height() - 16 - 50, s.width(), 50);
    const QSize badge = offline_->sizeHint();
    offline_->setGeometry(centre_->width() - 16 - badge.width(), 16, badge.width(), badge.height());
    offline_->raise();
}

void PresentationPage::followConnection(ConnectionStatus status) {
    offline_->setVisible(status == ConnectionStatus::reconnecting);
    placeTools();
}

void PresentationPage::scheduleFit() {
    // Once per opened item, from a later turn of the event loop, and only if
    // the page is still shown then.
    const auto& value = view_->state().value;
    if (!value) return;
    const std::string id = value->pageOrComponent.id();
    if (fitted_ == id) return;
    fitted_ = id;
    QPointer<PresentationPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        if (!self->isVisible()) {
            self->fitted_.reset();  // fitted when it shows again
            return;
        }
        self->details_->initialScreenZoom(self->canvas_->windowSize());
    });
}

}  // namespace atrium

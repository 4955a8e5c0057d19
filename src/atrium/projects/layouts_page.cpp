#include "atrium/projects/layouts_page.hpp"
#include "atrium/projects/qt_text.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/fields.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/shell/tabs.hpp"
#include "atrium/state/project_data_provider.hpp"

#include "keystone/layout/layout_name.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"

#include <QDateTime>
#include <QEvent>
#include <QGridLayout>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

namespace {

constexpr int kCellWidth = 300;
constexpr int kCellHeight = 400;
constexpr int kGap = 24;

sprig::TimePoint timeOf(const sprig::DateTime& t) {
    std::int64_t ms = t.micros / 1000;
    if (!t.isUtc) {
        // A wall-clock time of this machine: its instant.
        QDateTime local = QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
        local.setTimeSpec(Qt::LocalTime);
        ms = local.toMSecsSinceEpoch();
    }
    return sprig::TimePoint(std::chrono::milliseconds(ms));
}

}  // namespace

int layoutColumns(int width) { return std::max(1, width / kCellWidth); }

QString lastEditorLabel(const keystone::Layout& layout, const keystone::Member& authMember,
                        const std::vector<keystone::Member>& members) {
    if (!layout.lastEditedById || *layout.lastEditedById == authMember.id) return QStringLiteral("You");
    for (const auto& m : members)
        if (m.id == *layout.lastEditedById) return m.user ? fromStd(m.user->name()) : QStringLiteral("You");
    // The member has left the project since.
    return QStringLiteral("a former member");
}

// --- CreateLayoutForm ---

CreateLayoutForm::CreateLayoutForm(ProviderContainer& container, std::string projectId, QWidget* parent)
    : QWidget(parent), vm_(container.read(createLayoutViewModelProvider, projectId)) {
    setObjectName(QStringLiteral("createLayoutForm"));
    QPointer<CreateLayoutForm> self(this);
    auto* name = AtriumFields::string(
        QStringLiteral("Name"),
        [self](const QString& text) {
            if (self) self->text_ = text;
        },
        text_,
        {.decoration = {.hint = QStringLiteral("My Layout")},
         .onSubmitted =
             [self](const QString& text) {
                 if (self) self->submit(text);
             },
         .validator = [self](const QString&) -> std::optional<QString> {
             if (!self) return std::nullopt;
             const auto failure = keystone::LayoutName(self->text_.toStdString()).failure();
             return failure ? std::optional(QString::fromStdString(*failure)) : std::nullopt;
         }});
    field_ = name->findChild<lumen::LumenTextField*>();
    form_ = new AtriumForm({.submitLabel = QStringLiteral("Create"),
                            .onSubmit =
                                [self] {
                                    if (self) self->submit(self->text_);
                                }},
                           {new AtriumModule(QStringLiteral("Layout"), {name})}, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    sub_ = vm_->changes().subscribe([self](const CreateLayoutViewModel::State& state) {
        if (!self) return;
        self->form_->setLoading(state.isLoading());
        self->field_->setAutovalidate(state.hasError());
        if (state.status == CreateLayoutViewModel::State::Status::data && state.value) closeDialog(self);
    });
}

void CreateLayoutForm::submit(const QString& text) {
    // Enter and the button alike: one layout per creation under way.
    if (vm_->state().isLoading()) return;
    text_ = text;
    auto creating = vm_->createLayout(keystone::LayoutName(text.toStdString()));
}

// --- LayoutsPage ---

LayoutsPage::LayoutsPage(ProviderContainer& container, std::shared_ptr<Tabs> tabs, std::string projectId,
                         QWidget* parent)
    : QWidget(parent), container_(container), tabs_(std::move(tabs)), projectId_(std::move(projectId)) {
    setObjectName(QStringLiteral("layoutsPage"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    scroll_ = lumen::transparentScrollArea(this);
    scroll_->viewport()->installEventFilter(this);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(scroll_);
    view_ = container_.read(projectViewModelProvider, std::optional(projectId_));
    QPointer<LayoutsPage> self(this);
    sub_ = view_->changes().subscribe([self](const ProjectViewModel::State& state) {
        if (self) self->follow(state);
    });
}

void LayoutsPage::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).background); }

void LayoutsPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (refreshed_) return;
    refreshed_ = true;
    QPointer<LayoutsPage> self(this);
    QTimer::singleShot(0, this, [self] {
        if (self) self->container_.read(projectDataProvider, self->projectId_)->refreshOnOpen();
    });
}

void LayoutsPage::follow(const ProjectViewModel::State& state) {
    if (!state.value) return;  // the frame shows the loading mark meanwhile
    Shown next{state.value->data.layouts, state.value->authMember, state.value->project.members};
    if (shown_ == next) return;
    shown_ = std::move(next);
    rebuild();
}

void LayoutsPage::openCreateForm() { showFormDialog(this, new CreateLayoutForm(container_, projectId_)); }

void LayoutsPage::open(const keystone::Layout& layout, bool settings) {
    if (!tabs_) return;
    const std::string location = settings ? LayoutGeneralSettingsRoute{projectId_, layout.id}.location()
                                          : BasePresentationRoute{projectId_, layout.id}.location();
    auto adding = tabs_->addTab(location, layout.name, settings ? TabType::settings : TabType::presentation);
}

void LayoutsPage::rebuild() {
    cards_.clear();
    add_ = nullptr;
    empty_ = nullptr;
    grid_ = nullptr;
    body_ = new QWidget;
    body_->setAutoFillBackground(false);
    QPointer<LayoutsPage> self(this);
    const Shown& s = *shown_;
    if (s.layouts.empty()) {
        auto* column = new QVBoxLayout(body_);
        column->setContentsMargins(kGap, kGap, kGap, kGap);
        const bool canEdit = s.authMember.canEdit();
        lumen::LumenEmptyStateOptions options{
            .icon = lumen::icons::layouts,
            .title = QStringLiteral("No Layouts"),
            .text = canEdit ? QStringLiteral("Create a new layout to get started.")
                            : QStringLiteral("There are no layouts in this project."),
        };
        if (canEdit)
            options.button = lumen::EmptyStateButton{QStringLiteral("Create Layout"), [self] {
                                                         if (self) self->openCreateForm();
                                                     }};
        emptyText_ = options.text;
        empty_ = new lumen::LumenEmptyState(std::move(options), body_);
        column->addWidget(empty_, 0, Qt::AlignTop);
        column->addStretch(1);
    } else {
        grid_ = new QGridLayout(body_);
        grid_->setContentsMargins(kGap, kGap, kGap, kGap);
        grid_->setSpacing(kGap);
        for (const auto& layout : s.layouts) {
            auto* preview = new QWidget;
            auto* center = new QVBoxLayout(preview);
            auto* mark = new lumen::LumenIcon(lumen::icons::productMark, 40, preview);
            mark->setColorRole([](const lumen::LumenColors& c) { return c.text.secondary; });
            center->addWidget(mark, 0, Qt::AlignCenter);
            const keystone::Layout l = layout;
            lumen::LumenCardPopupMenu menu{
                {lumen::LumenContextMenuItem::single(QStringLiteral("Open"),
                                                     [self, l] {
                                                         if (self) self->open(l, false);
                                                     }),
                 lumen::LumenContextMenuItem::single(QStringLiteral("Settings"),
                                                     [self, l] {
                                                         if (self) self->open(l, true);
                                                     })},
                true};
            auto* card = new lumen::LumenCard(
                fromStd(layout.name), timeOf(layout.updatedAt), lastEditorLabel(layout, s.authMember, s.members),
                [self, l] {
                    if (self) self->open(l, false);
                },
                std::move(menu), preview, body_);
            card->setObjectName(QStringLiteral("layoutCard:") + fromStd(layout.id));
            card->setFixedHeight(kCellHeight);
            cards_.push_back(card);
        }
        auto* add = lumen::LumenCard::add([self] {
            if (self) self->openCreateForm();
        });
        add->setParent(body_);
        add->setObjectName(QStringLiteral("addLayout"));
        add->setFixedHeight(kCellHeight);
        add_ = add;
        columns_ = 0;
    }
    if (QWidget* old = scroll_->takeWidget()) {
        old->hide();
        old->deleteLater();  // a card's menu may be mid-click
    }
    scroll_->setWidget(body_);
    placeCells();
}

bool LayoutsPage::eventFilter(QObject* watched, QEvent* event) {
    if (scroll_ && watched == scroll_->viewport() && event->type() == QEvent::Resize) placeCells();
    return QWidget::eventFilter(watched, event);
}

void LayoutsPage::placeCells() {
    if (!grid_) return;
    const int columns = layoutColumns(scroll_->viewport()->width() - 2 * kGap);
    if (columns == columns_ && grid_->count() > 0) return;
    columns_ = columns;
    std::vector<QWidget*> cells(cards_.begin(), cards_.end());
    cells.push_back(add_);
    for (QWidget* cell : cells) grid_->removeWidget(cell);
    for (int c = 0; c < grid_->columnCount(); ++c) grid_->setColumnStretch(c, 0);
    for (std::size_t i = 0; i < cells.size(); ++i)
        grid_->addWidget(cells[i], int(i) / columns, int(i) % columns);
    for (int c = 0; c < columns; ++c) grid_->setColumnStretch(c, 1);
    grid_->setRowStretch(int(cells.size() - 1) / columns + 1, 1);
}

}  // namespace atrium

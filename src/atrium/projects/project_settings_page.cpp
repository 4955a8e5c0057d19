#include "atrium/projects/project_settings_page.hpp"
#include "atrium/state/pictures_provider.hpp"
#include "atrium/projects/qt_text.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/tabs.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"

#include <QDate>
#include <QHBoxLayout>
#include <QLocale>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

namespace atrium {

namespace {

lumen::LumenText* text(const QString& t, lumen::LumenText::Style style, QWidget* parent) {
    return new lumen::LumenText(t, std::move(style), parent);
}
lumen::TextStyle secondarySmall(const QWidget* w) {
    return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary);
}

// A panel on the surface colour.
class SurfaceColumn : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), lumen::Lumen::colors(this).surface); }
};

QString longDate(const sprig::DateTime& t) {
    const auto c = t.civil();
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(QDate(c.year, c.month, c.day), QStringLiteral("MMMM d, yyyy"));
}

}  // namespace

// --- ProjectSettingsPage ---

ProjectSettingsPage::ProjectSettingsPage(std::shared_ptr<AppRouter> router, RouteIds ids, SettingsTabKind tab,
                                         QWidget* content, QWidget* parent)
    : QWidget(parent), router_(std::move(router)), ids_(std::move(ids)), tab_(tab), content_(content) {
    setObjectName(QStringLiteral("projectSettingsPage"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ProjectSettingsPage> self(this);
    tabs_ = new lumen::LumenTabs({lumen::LumenTabItem::label(0, QStringLiteral("General")),
                                  lumen::LumenTabItem::label(1, QStringLiteral("Team"))},
                                 int(tab_),
                                 [self](const QVariant& value) {
                                     if (self) self->navigateTo(static_cast<SettingsTabKind>(value.toInt()));
                                 },
                                 {}, this);
    auto* strip = new QHBoxLayout;
    strip->setContentsMargins(12, 0, 12, 0);
    strip->addWidget(tabs_);
    strip->addStretch(1);
    column->addLayout(strip);
    column->addWidget(new Divider(Qt::Horizontal, this));
    if (!content_) content_ = new QWidget;
    content_->setParent(this);
    column->addWidget(content_, 1);
}

void ProjectSettingsPage::navigateTo(SettingsTabKind tab) {
    std::shared_ptr<AppRouter> router = router_;
    openBranch(*router, ShellKind::projectSettings, int(tab), int(tab_), ids_);
}

// --- ProjectGeneralSettingsPage ---

ProjectGeneralSettingsPage::ProjectGeneralSettingsPage(ProviderContainer& container, std::string projectId,
                                                       QWidget* parent)
    : SettingsTabPage(parent),
      vm_(container.read(projectGeneralSettingsViewModelProvider, projectId)),
      pictures_(container.read(picturesProvider)) {
    setObjectName(QStringLiteral("generalSettingsPage"));
    QWidget* shown = frame();
    auto* row = new QHBoxLayout(shown);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* left = new SurfaceColumn(shown);
    left->setFixedWidth(320);
    columnHolder_ = new QVBoxLayout(left);
    columnHolder_->setContentsMargins(0, 0, 0, 0);
    row->addWidget(left);
    row->addWidget(new Divider(Qt::Vertical, shown));

    auto* scroll = lumen::transparentScrollArea(shown);
    auto* holder = new QWidget(scroll);
    auto* padded = new QVBoxLayout(holder);
    padded->setContentsMargins(24, 24, 24, 24);
    auto* card = new BorderedPanel(holder);
    auto* cardColumn = new QVBoxLayout(card);
    cardColumn->setContentsMargins(0, 0, 0, 0);
    cardColumn->setSpacing(0);
    auto* title = text(QStringLiteral("Project Settings"), [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; },
                       card);
    title->setContentsMargins(16, 16, 16, 16);
    cardColumn->addWidget(title);
    cardColumn->addWidget(new Divider(Qt::Horizontal, card));
    auto* fieldBox = new QVBoxLayout;
    fieldBox->setContentsMargins(16, 16, 16, 16);
    fieldBox->setSpacing(8);
    name_ = new lumen::TextController(QString(), this);
    QPointer<ProjectGeneralSettingsPage> self(this);
    nameField_ = new lumen::LumenTextField(
        name_,
        {.validator = [self]() -> std::optional<QString> {
             if (!self) return std::nullopt;
             const auto failure = keystone::ProjectName(self->name_->text().toStdString()).failure();
             return failure ? std::optional(fromStd(*failure)) : std::nullopt;
         },
         .onChanged =
             [self] {
                 if (self) self->refreshCard();
             },
         .onFieldSubmitted =
             [self] {
                 if (self) auto renaming = self->rename();
             },
         .autovalidate = true},
        card);
    nameField_->setObjectName(QStringLiteral("projectName"));
    fieldBox->addWidget(new lumen::LumenLabel(QStringLiteral("Name"), nameField_, {}, card));
    fieldBox->addWidget(text(QStringLiteral("This is your project's visible name in the Framewright application."),
                             secondarySmall, card));
    cardColumn->addLayout(fieldBox);
    cardColumn->addWidget(new Divider(Qt::Horizontal, card));
    auto* saveRow = new QHBoxLayout;
    saveRow->setContentsMargins(16, 12, 16, 12);
    saveRow->addStretch(1);
    save_ = new lumen::LumenButton(QStringLiteral("Save"), {.onTap =
                                                               [self] {
                                                                   if (self) auto renaming = self->rename();
                                                               },
                                                           .size = lumen::WidgetSize::small},
                                   card);
    saveRow->addWidget(save_);
    cardColumn->addLayout(saveRow);
    padded->addWidget(card);
    padded->addStretch(1);
    scroll->setWidget(holder);
    row->addWidget(scroll, 1);

    sub_ = vm_->changes().subscribe([self](const ProjectGeneralSettingsViewModel::State&) {
        if (self) self->follow();
    });
}

void ProjectGeneralSettingsPage::follow() {
    const auto& value = vm_->state().value;
    shownValue_ = value.has_value();
    if (!value) {
        showFrame(false);
        return;
    }
    if (!nameSeeded_) {
        nameSeeded_ = true;
        name_->setText(fromStd(value->project.name));  // the user's text is kept from then on
    }
    if (columnFor_ != value) {
        columnFor_ = value;
        rebuildColumn();
    }
    refreshCard();
    showFrame(true);
}

void ProjectGeneralSettingsPage::refreshCard() {
    const auto& state = vm_->state();
    if (!state.value) return;
    const bool owner = state.value->authMember.isOwner();
    nameField_->setEnabled(owner && !state.isLoading);
    const keystone::ProjectName name(name_->text().toStdString());
    save_->setEnabled(owner && name.isValid() && name.getOrCrash() != state.value->project.name);
    save_->setLoading(state.isLoading);
}

QCoro::Task<void> ProjectGeneralSettingsPage::rename() {
    QPointer<ProjectGeneralSettingsPage> self(this);
    auto vm = vm_;
    if (vm->state().isLoading || !vm->state().value) co_return;  // one rename at a time
    const keystone::ProjectName name(name_->text().toStdString());
    const std::string before = vm->state().value->project.name;
    if (!name.isValid() || name.getOrCrash() == before) co_return;
    co_await vm->renameProject(name);
    if (!self) co_return;
    if (!vm->state().isLoading && vm->state().isError) name_->setText(fromStd(before));
    refreshCard();
}

QWidget* ProjectGeneralSettingsPage::action(const QString& label) const {
    if (!column_) return nullptr;
    for (auto* b : column_->findChildren<lumen::LumenTextButton*>())
        if (b->label() == label) return b;
    return nullptr;
}

QString ProjectGeneralSettingsPage::shownName() const {
    auto* label = column_ ? column_->findChild<lumen::LumenText*>(QStringLiteral("shownName")) : nullptr;
    return label ? label->text() : QString();
}

QString ProjectGeneralSettingsPage::createdText() const {
    auto* label = column_ ? column_->findChild<lumen::LumenText*>(QStringLiteral("created")) : nullptr;
    return label ? label->text() : QString();
}

void ProjectGeneralSettingsPage::rebuildColumn() {
    if (column_) {
        column_->hide();
        column_->deleteLater();  // its buttons may be mid-click
    }
    column_ = new QWidget;
    columnHolder_->addWidget(column_);
    const ProjectSettingsViewState& s = *columnFor_;
    auto* column = new QVBoxLayout(column_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto* top = new QVBoxLayout;
    top->setContentsMargins(24, 24, 24, 24);
    top->setSpacing(12);
    auto* picture = new lumen::ProfileImage(fromStd(s.project.name), s.project.image ? std::optional(fromStd(*s.project.image)) : std::nullopt,
                                            false, pictures_.get(), column_);
    picture->setFixedSize(100, 100);
    top->addWidget(picture, 0, Qt::AlignHCenter);
    auto* name = text(fromStd(s.project.name), [](const QWidget* w) { return lumen::Lumen::text(w).labelLarge; }, column_);
    name->setObjectName(QStringLiteral("shownName"));
    name->setAlignment(Qt::AlignHCenter);
    top->addWidget(name);
    top->addWidget(new lumen::LumenCopyField(QStringLiteral("ID"), fromStd(s.project.id), column_));
    column->addLayout(top);
    column->addWidget(new Divider(Qt::Horizontal, column_));
    auto* actions = new QVBoxLayout;
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(0);
    if (s.authMember.isOwner()) {
        QPointer<ProjectGeneralSettingsPage> self(this);
        auto addAction = [&](const QString& label, char32_t icon, std::function<void()> tap) {
            auto* b = lumen::LumenButton::text(label, std::move(tap), {.icon = icon});
            auto* row = new QHBoxLayout;
            row->setContentsMargins(24, 12, 24, 12);
            row->addWidget(b);
            row->addStretch(1);
            actions->addLayout(row);
            actions->addWidget(new Divider(Qt::Horizontal, column_));
        };
        const bool hasImage = s.project.image.has_value();
        addAction(hasImage ? QStringLiteral("Change Image") : QStringLiteral("Upload Image"), lumen::icons::upload,
                  [self] {
                      if (self) auto changing = self->vm_->changeImage();
                  });
        if (hasImage)
            addAction(QStringLiteral("Remove Image"), lumen::icons::close, [self] {
                if (self) auto removing = self->vm_->removeImage();
            });
        const keystone::Project project = s.project;
        addAction(QStringLiteral("Delete project"), lumen::icons::close, [self, project] {
            if (self) showNormalDialog(self, new ProjectDeleteDialog(self->vm_, project), 400);
        });
    }
    column->addLayout(actions);
    column->addStretch(1);
    column->addWidget(new Divider(Qt::Horizontal, column_));
    auto* created = text(QStringLiteral("Created on ") + longDate(s.project.createdAt), secondarySmall, column_);
    created->setObjectName(QStringLiteral("created"));
    created->setContentsMargins(24, 16, 24, 16);
    column->addWidget(created);
}

// --- ProjectDeleteDialog ---

ProjectDeleteDialog::ProjectDeleteDialog(std::shared_ptr<ProjectGeneralSettingsViewModel> vm, keystone::Project project,
                                         QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)), project_(std::move(project)) {
    setObjectName(QStringLiteral("projectDeleteDialog"));
    setFixedWidth(400);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<ProjectDeleteDialog> self(this);
    dialogHeader(this, column, QStringLiteral("Delete Project"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    text_ = new lumen::TextController(QString(), this);
    const QString name = fromStd(project_.name);
    field_ = new lumen::LumenTextField(
        text_,
        {.validator = [self, name]() -> std::optional<QString> {
             if (!self || self->text_->text() == name) return std::nullopt;
             return QStringLiteral("Enter the project name");
         },
         .onChanged =
             [self] {
                 if (self) self->refresh();
             },
         .decoration = {.size = lumen::WidgetSize::small, .hint = QStringLiteral("Project name (for confirmation)")}},
        this);
    body->addWidget(field_);
    auto* warning = text(QStringLiteral("This project will be deleted, along with all the data within and all running "
                                        "instances will immediately be terminated."),
                         secondarySmall, this);
    warning->setWordWrap(true);
    body->addWidget(warning);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    cancel_ = dialogCancelButton(this);
    delete_ = new lumen::LumenButton(QStringLiteral("Delete"), {.onTap =
                                                                   [self] {
                                                                       if (!self) return;
                                                                       auto vm = self->vm_;
                                                                       if (vm->state().isLoading) return;
                                                                       closeDialog(self);
                                                                       auto deleting = vm->deleteProject();
                                                                   },
                                                               .size = lumen::WidgetSize::small,
                                                               .expand = true,
                                                               .type = lumen::ButtonType::danger});
    buttons->addWidget(cancel_, 1);
    buttons->addWidget(delete_, 1);
    body->addLayout(buttons);
    column->addLayout(body);
    sub_ = vm_->changes().subscribe([self](const ProjectGeneralSettingsViewModel::State&) {
        if (self) self->refresh();
    });
}

void ProjectDeleteDialog::refresh() {
    const bool loading = vm_->state().isLoading;
    field_->setEnabled(!loading);
    // The exact name: same letter case, nothing trimmed.
    delete_->setEnabled(text_->text() == fromStd(project_.name));
    delete_->setLoading(loading);
}

}  // namespace atrium

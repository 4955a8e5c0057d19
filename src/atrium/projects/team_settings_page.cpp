#include "atrium/projects/team_settings_page.hpp"
#include "atrium/state/pictures_provider.hpp"
#include "atrium/projects/qt_text.hpp"

#include "atrium/forms/dialogs.hpp"
#include "atrium/forms/indicators.hpp"
#include "atrium/layout/layout_page.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/components/popup_menu.hpp"
#include "lumen/components/select.hpp"
#include "lumen/components/text_field.hpp"
#include "lumen/icons.hpp"
#include "lumen/lumen.hpp"
#include "lumen/scroll.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace atrium {

using keystone::Member;
using keystone::MemberRole;

namespace {

QString roleTitle(MemberRole role) {
    switch (role) {
    case MemberRole::owner: return QStringLiteral("Owner");
    case MemberRole::editor: return QStringLiteral("Editor");
    case MemberRole::viewer: break;
    }
    return QStringLiteral("Viewer");
}

std::vector<lumen::LumenSelectItem<int>> roleItems() {
    return {lumen::LumenSelectItem<int>::single(QStringLiteral("Owner"), int(MemberRole::owner)),
            lumen::LumenSelectItem<int>::single(QStringLiteral("Editor"), int(MemberRole::editor)),
            lumen::LumenSelectItem<int>::single(QStringLiteral("Viewer"), int(MemberRole::viewer))};
}

lumen::LumenText* label(const QString& t, lumen::LumenText::Style style, QWidget* parent) {
    auto* l = new lumen::LumenText(t, std::move(style), parent);
    l->setTextInteractionFlags(Qt::NoTextInteraction);
    return l;
}
lumen::TextStyle small(const QWidget* w) { return lumen::Lumen::text(w).textSmall; }
lumen::TextStyle secondary(const QWidget* w) {
    return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary);
}

QString nameOf(const Member& m) { return m.user ? fromStd(m.user->name()) : QString(); }

const Member* inviterOf(const Member& row, const std::vector<Member>& members) {
    if (!row.invitedById || row.invitedById->empty()) return nullptr;
    for (const auto& m : members)
        if (m.id == *row.invitedById) return &m;
    return nullptr;
}

// One collected address: the text and a remove button; red when invalid.
class EmailChip : public QWidget {
public:
    EmailChip(const QString& email, bool valid, std::function<void()> onRemove, QWidget* parent)
        : QWidget(parent), valid_(valid) {
        setObjectName(QStringLiteral("chip:") + email);
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(8, 4, 4, 4);
        row->setSpacing(4);
        const bool ok = valid;
        auto* text = new lumen::LumenText(email,
                                          [ok](const QWidget* w) {
                                              const auto& c = lumen::Lumen::colors(w);
                                              return lumen::Lumen::text(w).textSmall.withColor(ok ? c.text.primary
                                                                                                  : c.basic.red);
                                          },
                                          this);
        text->setTextInteractionFlags(Qt::TextSelectableByMouse);
        row->addWidget(text);
        auto* remove = lumen::LumenButton::icon(lumen::icons::close, std::move(onRemove), {.background = false});
        remove->setObjectName(QStringLiteral("chipRemove"));
        remove->setParent(this);
        row->addWidget(remove);
    }
    bool valid() const { return valid_; }

protected:
    void paintEvent(QPaintEvent*) override {
        const auto& c = lumen::Lumen::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor fill = c.basic.red;
        fill.setAlphaF(0.1);
        p.setPen(QPen(valid_ ? c.border.base : c.basic.red, 1));
        p.setBrush(valid_ ? c.widget.base : fill);
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.drawRoundedRect(r, r.height() / 2, r.height() / 2);
    }

private:
    bool valid_;
};

// Chips placed left to right, wrapping, 8 apart.
class ChipFlow : public QWidget {
public:
    using QWidget::QWidget;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return place(width, false); }
    QSize sizeHint() const override { return {width(), heightForWidth(std::max(width(), 200))}; }

protected:
    void resizeEvent(QResizeEvent*) override { place(width(), true); }

private:
    int place(int width, bool move) const {
        int x = 0, y = 0, line = 0;
        for (auto* child : findChildren<EmailChip*>(Qt::FindDirectChildrenOnly)) {
            const QSize s = child->sizeHint();
            if (x > 0 && x + s.width() > width) {
                x = 0;
                y += line + 8;
                line = 0;
            }
            if (move) const_cast<EmailChip*>(child)->setGeometry(x, y, s.width(), s.height());
            x += s.width() + 8;
            line = std::max(line, s.height());
        }
        return y + line;
    }
};

}  // namespace

std::vector<Member> orderMembers(const std::vector<Member>& members) {
    std::vector<Member> out;
    for (auto pick : {+[](const Member& m) { return m.isOwner(); }, +[](const Member& m) { return m.isEditor(); },
                      +[](const Member& m) { return m.isViewer(); }, +[](const Member& m) { return !m.userId; }})
        for (const auto& m : members)
            if (pick(m)) out.push_back(m);
    return out;
}

std::vector<Member> filterMembers(const std::vector<Member>& ordered, const MemberFilter& filter) {
    const QString search = filter.search.trimmed().isEmpty() ? QString() : filter.search.toLower();
    std::vector<Member> out;
    for (const auto& m : ordered) {
        if (filter.role && m.role != *filter.role) continue;
        if (filter.invited && *filter.invited == m.userId.has_value()) continue;
        if (!search.isEmpty()) {
            const bool byEmail = fromStd(m.email).toLower().contains(search);
            const bool byName = m.user && nameOf(m).toLower().contains(search);
            if (!byEmail && !byName) continue;
        }
        out.push_back(m);
    }
    return out;
}

QString roleHint(const Member& member, const QString& projectName, MemberRole role) {
    const QString name = member.user ? nameOf(member) : fromStd(member.email);
    switch (role) {
    case MemberRole::owner:
        return name + QStringLiteral(" will get Owner level access to the ") + projectName + QStringLiteral(" project.");
    case MemberRole::editor:
        return name + QStringLiteral(" will be able to collaborate on and edit layouts in the ") + projectName +
               QStringLiteral(" project.");
    case MemberRole::viewer: break;
    }
    return name + QStringLiteral(" will only be able to view layouts in the ") + projectName + QStringLiteral(" project.");
}

// --- ProjectTeamSettingsPage ---

ProjectTeamSettingsPage::ProjectTeamSettingsPage(ProviderContainer& container, std::string projectId, QWidget* parent)
    : SettingsTabPage(parent),
      vm_(container.read(projectTeamSettingsViewModelProvider, projectId)),
      pictures_(container.read(picturesProvider)) {
    setObjectName(QStringLiteral("teamSettingsPage"));
    auto* outer = new QVBoxLayout(frame());
    outer->setContentsMargins(24, 24, 24, 24);
    auto* panel = new BorderedPanel(frame());
    outer->addWidget(panel);
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    QPointer<ProjectTeamSettingsPage> self(this);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(12, 12, 12, 12);
    bar->setSpacing(8);
    searchText_ = new lumen::TextController(QString(), this);
    search_ = new lumen::LumenTextField(searchText_,
                                        {.onChanged =
                                             [self] {
                                                 if (!self) return;
                                                 self->filter_.search = self->searchText_->text();
                                                 self->refilter();
                                             },
                                         .decoration = {.size = lumen::WidgetSize::small,
                                                        .hint = QStringLiteral("Enter a name or email address")}},
                                        panel);
    bar->addWidget(search_, 3);
    roleFilter_ = new lumen::LumenSelect<int>(
        {.items = [] {
             auto items = roleItems();
             items.insert(items.begin(), lumen::LumenSelectItem<int>::single(QStringLiteral("All"), -1));
             return items;
         }(),
         .value = -1,
         .onChanged =
             [self](const int& v) {
                 if (!self) return;
                 self->roleFilter_->setValue(v);
                 self->filter_.role = v < 0 ? std::nullopt : std::optional(static_cast<MemberRole>(v));
                 self->refilter();
             },
         .size = lumen::WidgetSize::small},
        panel);
    roleFilter_->setObjectName(QStringLiteral("roleFilter"));
    bar->addWidget(roleFilter_, 1);
    statusFilter_ = new lumen::LumenSelect<int>(
        {.items = {lumen::LumenSelectItem<int>::single(QStringLiteral("All"), -1),
                   lumen::LumenSelectItem<int>::single(QStringLiteral("Invited"), 1),
                   lumen::LumenSelectItem<int>::single(QStringLiteral("Members"), 0)},
         .value = -1,
         .onChanged =
             [self](const int& v) {
                 if (!self) return;
                 self->statusFilter_->setValue(v);
                 self->filter_.invited = v < 0 ? std::nullopt : std::optional(v == 1);
                 self->refilter();
             },
         .size = lumen::WidgetSize::small},
        panel);
    statusFilter_->setObjectName(QStringLiteral("statusFilter"));
    bar->addWidget(statusFilter_, 1);
    bar->addStretch(4);
    invite_ = new lumen::LumenButton(QStringLiteral("Invite Member"), {.onTap =
                                                                          [self] {
                                                                              if (self) self->openInvite();
                                                                          },
                                                                      .size = lumen::WidgetSize::small},
                                     panel);
    bar->addWidget(invite_);
    column->addLayout(bar);
    column->addWidget(new Divider(Qt::Horizontal, panel));

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 0, 12, 0);
    header->setSpacing(0);
    auto headerCell = [&](const QString& t, int stretch) {
        auto* cell = label(t, [](const QWidget* w) { return lumen::Lumen::tableHeader(w); }, panel);
        cell->setContentsMargins(8, 8, 8, 8);
        header->addWidget(cell, stretch);
    };
    headerCell(QStringLiteral("USER"), 2);
    headerCell(QStringLiteral("ROLE"), 1);
    headerCell(QStringLiteral("INVITED BY"), 1);
    header->addSpacing(52);
    column->addLayout(header);
    column->addWidget(new Divider(Qt::Horizontal, panel));

    auto* scroll = lumen::transparentScrollArea(panel);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* holder = new QWidget(scroll);
    rowsHolder_ = new QVBoxLayout(holder);
    rowsHolder_->setContentsMargins(0, 0, 0, 0);
    rowsHolder_->setSpacing(0);
    scroll->setWidget(holder);
    column->addWidget(scroll, 1);

    sub_ = vm_->changes().subscribe([self](const ProjectTeamSettingsViewModel::State&) {
        if (self) self->follow();
    });
}

void ProjectTeamSettingsPage::follow() {
    const auto& value = vm_->state().value;
    if (!value) {
        shown_.reset();
        showFrame(false);
        return;
    }
    if (shown_ == value) return;
    const bool membersChanged = !shown_ || shown_->project.members != value->project.members;
    shown_ = value;
    invite_->setEnabled(shown_->authMember.isOwner());
    if (membersChanged) ordered_ = orderMembers(shown_->project.members);
    refilter();
    showFrame(true);
}

void ProjectTeamSettingsPage::refilter() {
    if (!shown_) return;
    filtered_ = filterMembers(ordered_, filter_);
    rebuildRows();
}

QWidget* ProjectTeamSettingsPage::row(const std::string& memberId) const {
    return rowsBox_ ? rowsBox_->findChild<QWidget*>(QStringLiteral("member:") + fromStd(memberId)) : nullptr;
}

QWidget* ProjectTeamSettingsPage::actions(const std::string& memberId) const {
    return rowsBox_ ? rowsBox_->findChild<QWidget*>(QStringLiteral("actions:") + fromStd(memberId)) : nullptr;
}

void ProjectTeamSettingsPage::rebuildRows() {
    RowsSource source{filtered_, shown_->project.members, shown_->authMember};
    if (rowsBox_ && rowsSource_ == source) return;
    rowsSource_ = std::move(source);
    if (rowsBox_) {
        rowsBox_->hide();
        rowsBox_->deleteLater();
    }
    rowsBox_ = new QWidget;
    rowsHolder_->insertWidget(0, rowsBox_);
    auto* column = new QVBoxLayout(rowsBox_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    rowIds_.clear();
    const auto& project = shown_->project;
    const Member& me = shown_->authMember;
    QPointer<ProjectTeamSettingsPage> self(this);
    for (const auto& m : filtered_) {
        rowIds_.push_back(m.id);
        auto* row = new QWidget(rowsBox_);
        row->setObjectName(QStringLiteral("member:") + fromStd(m.id));
        auto* cells = new QHBoxLayout(row);
        cells->setContentsMargins(12, 0, 12, 0);
        cells->setSpacing(0);
        const Member* inviter = inviterOf(m, project.members);
        const QString inviterName = inviter && inviter->user ? nameOf(*inviter) : QString();

        auto* user = new QWidget(row);
        auto* userRow = new QHBoxLayout(user);
        userRow->setContentsMargins(8, 12, 8, 12);
        userRow->setSpacing(12);
        auto* picture = new lumen::ProfileImage(m.user ? nameOf(m) : fromStd(m.email),
                                                m.user && m.user->image ? std::optional(fromStd(*m.user->image)) : std::nullopt,
                                                true, pictures_.get(), user);
        picture->setFixedSize(42, 42);
        userRow->addWidget(picture);
        auto* lines = new QVBoxLayout;
        lines->setSpacing(2);
        if (m.userId) {
            auto* first = label(m.id == me.id ? QStringLiteral("You") : nameOf(m),
                                [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, user);
            first->setObjectName(QStringLiteral("memberName"));
            lines->addWidget(first);
            lines->addWidget(label(fromStd(m.email), secondary, user));
        } else {
            auto* only = label(fromStd(m.email), [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, user);
            only->setObjectName(QStringLiteral("memberName"));
            lines->addWidget(only);
        }
        for (int i = 0; i < lines->count(); ++i)
            if (auto* l = qobject_cast<QLabel*>(lines->itemAt(i)->widget())) l->setMinimumWidth(1);
        userRow->addLayout(lines, 1);
        if (!m.userId) {
            auto* badge = AtriumIndicators::invited(inviterName.isEmpty() ? std::nullopt : std::optional(inviterName));
            badge->setParent(user);
            badge->setObjectName(QStringLiteral("invitedBadge"));
            userRow->addWidget(badge);
        }
        cells->addWidget(user, 2);
        auto* role = label(roleTitle(m.role), small, row);
        role->setContentsMargins(8, 12, 8, 12);
        cells->addWidget(role, 1);
        auto* by = label(inviterName, small, row);
        by->setObjectName(QStringLiteral("invitedBy"));
        by->setContentsMargins(8, 12, 8, 12);
        cells->addWidget(by, 1);
        auto* actionsCell = new QWidget(row);
        actionsCell->setFixedWidth(52);
        auto* actionsRow = new QHBoxLayout(actionsCell);
        actionsRow->setContentsMargins(8, 0, 8, 0);
        if (me.isOwner() && m.id != me.id) {
            const Member target = m;
            auto* menu = new lumen::LumenPopupMenu(
                {lumen::LumenContextMenuItem::single(QStringLiteral("Edit"),
                                                     [self, target] {
                                                         if (self) self->openEdit(target);
                                                     }),
                 lumen::LumenContextMenuItem::single(QStringLiteral("Remove"),
                                                     [self, target] {
                                                         if (self) self->openRemove(target);
                                                     })},
                lumen::icons::more, {.align = plinth::MenuAlign::bottomRight, .width = 160}, actionsCell);
            menu->setObjectName(QStringLiteral("actions:") + fromStd(m.id));
            actionsRow->addWidget(menu);
        }
        cells->addWidget(actionsCell);
        column->addWidget(row);
        column->addWidget(new Divider(Qt::Horizontal, rowsBox_));
    }
    column->addStretch(1);
}

void ProjectTeamSettingsPage::openInvite() {
    if (!shown_ || !shown_->authMember.isOwner()) return;
    showNormalDialog(this, new InviteMemberDialog(vm_));
}

void ProjectTeamSettingsPage::openEdit(const Member& member) {
    if (shown_) showNormalDialog(this, new EditMemberDialog(vm_, shown_->project, member), 300);
}

void ProjectTeamSettingsPage::openRemove(const Member& member) {
    if (shown_) showNormalDialog(this, new RemoveMemberDialog(vm_, shown_->project, member), 300);
}

// --- InviteMemberDialog ---

InviteMemberDialog::InviteMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)) {
    setObjectName(QStringLiteral("inviteMemberDialog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    dialogHeader(this, column, QStringLiteral("Invite Teammates"));
    chipsBox_ = new QWidget(this);
    auto* chipsLayout = new QVBoxLayout(chipsBox_);
    chipsLayout->setContentsMargins(16, 12, 16, 12);
    auto* chipsScroll = lumen::transparentScrollArea(chipsBox_);
    chipsScroll->setMaximumHeight(100);
    chipsLayout->addWidget(chipsScroll);
    column->addWidget(chipsBox_);
    chipsDivider_ = new Divider(Qt::Horizontal, this);
    column->addWidget(chipsDivider_);

    QPointer<InviteMemberDialog> self(this);
    auto* inputs = new QHBoxLayout;
    inputs->setContentsMargins(16, 16, 16, 16);
    inputs->setSpacing(12);
    text_ = new lumen::TextController(QString(), this);
    field_ = new lumen::LumenTextField(
        text_,
        {.validator = [self]() -> std::optional<QString> { return self ? self->validation() : std::nullopt; },
         .onChanged =
             [self] {
                 if (!self) return;
                 const QString t = self->text_->text();
                 if (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char(' '))) self->addEmail();
             },
         .onFieldSubmitted =
             [self] {
                 if (self) self->invite();
             },
         .decoration = {.size = lumen::WidgetSize::small,
                        .hint = QStringLiteral("name@example.com"),
                        .keyboardType = lumen::KeyboardType::emailAddress}},
        this);
    inputs->addWidget(new lumen::LumenLabel(QStringLiteral("Email Addresses"), field_,
                                            {.hint = QStringLiteral("Enter multiple email addresses separated by a "
                                                                    "comma or a space")},
                                            this),
                      2);
    role_ = new lumen::LumenSelect<int>({.items = roleItems(),
                                         .value = int(MemberRole::editor),
                                         .onChanged =
                                             [self](const int& v) {
                                                 if (!self) return;
                                                 self->chosen_ = static_cast<MemberRole>(v);
                                                 self->role_->setValue(v);
                                             },
                                         .size = lumen::WidgetSize::small},
                                        this);
    inputs->addWidget(new lumen::LumenLabel(QStringLiteral("Role"), role_, {}, this), 1);
    column->addLayout(inputs);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(16, 0, 16, 16);
    buttons->setSpacing(12);
    buttons->addWidget(dialogCancelButton(this), 1);
    invite_ = new lumen::LumenButton(QStringLiteral("Invite"), {.onTap =
                                                                   [self] {
                                                                       if (self) self->invite();
                                                                   },
                                                               .size = lumen::WidgetSize::small,
                                                               .expand = true});
    invite_->setLoading(vm_->state().isLoading);
    buttons->addWidget(invite_, 1);
    column->addLayout(buttons);
    rebuildChips();
}

std::optional<QString> InviteMemberDialog::validation() const {
    const bool invalid = emails_.empty() || std::ranges::any_of(emails_, [](const QString& e) {
                             return !EmailAddress(e.toStdString()).isValid();
                         });
    if (!invalid) return std::nullopt;
    return QStringLiteral("Enter valid email addresses of your teammates");
}

void InviteMemberDialog::addEmail() {
    QString t = text_->text();
    if (t.endsWith(QLatin1Char(',')) || t.endsWith(QLatin1Char(' '))) t.chop(1);
    t = t.trimmed();
    text_->clear();
    if (t.isEmpty()) return;
    // The same address in another letter case is the same teammate.
    const bool known = std::ranges::any_of(emails_, [&](const QString& e) { return e.compare(t, Qt::CaseInsensitive) == 0; });
    if (!known) emails_.push_back(t);
    rebuildChips();
    if (field_->errorText()) field_->validate();  // a shown message follows the list
}

QWidget* InviteMemberDialog::chip(const QString& email) const {
    return chips_ ? chips_->findChild<QWidget*>(QStringLiteral("chip:") + email) : nullptr;
}

bool InviteMemberDialog::chipMarkedInvalid(const QString& email) const {
    auto* c = dynamic_cast<EmailChip*>(chip(email));
    return c && !c->valid();
}

void InviteMemberDialog::rebuildChips() {
    auto* scroll = chipsBox_->findChild<QScrollArea*>();
    // A chip's own remove button may be what asked for this: the old chips go later.
    if (QWidget* old = scroll->takeWidget()) {
        old->hide();
        old->deleteLater();
    }
    chips_ = new ChipFlow;
    QPointer<InviteMemberDialog> self(this);
    for (const QString& e : emails_) {
        auto* c = new EmailChip(e, EmailAddress(e.toStdString()).isValid(),
                                [self, e] {
                                    if (!self) return;
                                    std::erase(self->emails_, e);
                                    self->rebuildChips();
                                },
                                chips_);
        c->show();
    }
    scroll->setWidget(chips_);
    chipsBox_->setVisible(!emails_.empty());
    chipsDivider_->setVisible(!emails_.empty());
}

void InviteMemberDialog::invite() {
    if (vm_->state().isLoading) return;  // an invitation is on its way
    if (!text_->text().trimmed().isEmpty()) addEmail();
    // An invalid list keeps the dialog open and says why.
    if (!field_->validate()) {
        field_->setAutovalidate(true);
        rebuildChips();
        return;
    }
    std::vector<EmailAddress> emails;
    for (const QString& e : emails_) emails.emplace_back(e.toStdString());
    auto inviting = vm_->inviteMembers(std::move(emails), chosen_);
    closeDialog(this);
}

// --- EditMemberDialog ---

EditMemberDialog::EditMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, keystone::Project project,
                                   Member member, QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)), project_(std::move(project)), member_(std::move(member)), chosen_(member_.role) {
    setObjectName(QStringLiteral("editMemberDialog"));
    setFixedWidth(300);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    dialogHeader(this, column, QStringLiteral("Edit Member Role"));
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    QPointer<EditMemberDialog> self(this);
    role_ = new lumen::LumenSelect<int>({.items = roleItems(),
                                         .value = int(member_.role),
                                         .onChanged =
                                             [self](const int& v) {
                                                 if (!self) return;
                                                 self->chosen_ = static_cast<MemberRole>(v);
                                                 self->role_->setValue(v);
                                                 self->refresh();
                                             },
                                         .size = lumen::WidgetSize::small},
                                        this);
    body->addWidget(new lumen::LumenLabel(QStringLiteral("Role"), role_, {}, this));
    hint_ = label(QString(), secondary, this);
    hint_->setWordWrap(true);
    body->addWidget(hint_);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(dialogCancelButton(this), 1);
    update_ = new lumen::LumenButton(QStringLiteral("Update Role"), {.onTap =
                                                                        [self] {
                                                                            if (self) auto updating = self->update();
                                                                        },
                                                                    .size = lumen::WidgetSize::small,
                                                                    .expand = true});
    buttons->addWidget(update_, 1);
    body->addLayout(buttons);
    column->addLayout(body);
    sub_ = vm_->changes().subscribe([self](const ProjectTeamSettingsViewModel::State&) {
        if (self) self->refresh();
    });
}

QString EditMemberDialog::hintText() const { return hint_->isVisibleTo(this) ? hint_->text() : QString(); }

void EditMemberDialog::refresh() {
    const bool changed = chosen_ != member_.role;
    hint_->setText(changed ? roleHint(member_, fromStd(project_.name), chosen_) : QString());
    hint_->setVisible(changed);
    update_->setEnabled(changed);
    update_->setLoading(vm_->state().isLoading);
}

QCoro::Task<void> EditMemberDialog::update() {
    QPointer<EditMemberDialog> self(this);
    auto vm = vm_;
    if (vm->state().isLoading || chosen_ == member_.role) co_return;
    co_await vm->updateMemberRole(member_.id, chosen_);
    if (self) closeDialog(self);
}

// --- RemoveMemberDialog ---

RemoveMemberDialog::RemoveMemberDialog(std::shared_ptr<ProjectTeamSettingsViewModel> vm, keystone::Project project,
                                       Member member, QWidget* parent)
    : QWidget(parent), vm_(std::move(vm)), member_(std::move(member)) {
    setObjectName(QStringLiteral("removeMemberDialog"));
    setFixedWidth(300);
    const bool accepted = member_.user.has_value();
    title_ = accepted ? QStringLiteral("Remove from Project") : QStringLiteral("Cancel Invite");
    body_ = accepted ? nameOf(member_) + QStringLiteral(" will lose access to all the layouts and data in the ") +
                           fromStd(project.name) + QStringLiteral(" project.")
                     : QStringLiteral("This will cancel the invite sent to ") + fromStd(member_.email) + QStringLiteral(".");
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    dialogHeader(this, column, title_);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(16, 16, 16, 16);
    body->setSpacing(12);
    auto* text = label(body_, secondary, this);
    text->setWordWrap(true);
    body->addWidget(text);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(12);
    buttons->addWidget(dialogCancelButton(this), 1);
    QPointer<RemoveMemberDialog> self(this);
    confirm_ = new lumen::LumenButton(accepted ? QStringLiteral("Remove") : QStringLiteral("Cancel Invite"),
                                      {.onTap =
                                           [self] {
                                               if (self) auto removing = self->confirm();
                                           },
                                       .size = lumen::WidgetSize::small,
                                       .expand = true,
                                       .type = lumen::ButtonType::danger});
    confirm_->setLoading(vm_->state().isLoading);
    buttons->addWidget(confirm_, 1);
    body->addLayout(buttons);
    column->addLayout(body);
}

QCoro::Task<void> RemoveMemberDialog::confirm() {
    QPointer<RemoveMemberDialog> self(this);
    auto vm = vm_;
    if (vm->state().isLoading) co_return;
    confirm_->setLoading(true);
    co_await vm->removeMember(member_.id);
    if (self) closeDialog(self);
}

}  // namespace atrium

#include "atrium/projects/invitations_panel.hpp"
#include "atrium/state/pictures_provider.hpp"
#include "atrium/projects/qt_text.hpp"

#include "atrium/forms/atrium_form.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/notifications_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/session_sync.hpp"

#include "lumen/components/button.hpp"
#include "lumen/components/display.hpp"
#include "lumen/loading.hpp"
#include "lumen/lumen.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include <cmath>

namespace atrium {

std::vector<EmphasisText::Run> invitationLine(const keystone::Project& project, const keystone::WardenUser& user) {
    const QString name = fromStd(project.name);
    const auto own = findOwnMember(project, user);
    const keystone::Member* inviter = nullptr;
    if (own && own->invitedById)
        for (const auto& m : project.members)
            if (m.id == *own->invitedById) inviter = &m;
    if (!inviter)
        return {{QStringLiteral("You have been invited to join "), false}, {name, true}, {QStringLiteral(" project."), false}};
    const QString who = inviter->user ? fromStd(inviter->user->name()) : QString();
    return {{who.trimmed().isEmpty() ? fromStd(inviter->email) : who, true},
            {QStringLiteral(" invited you to join "), false},
            {name, true},
            {QStringLiteral(" project."), false}};
}

// --- InvitationsPanel ---

InvitationsPanel::InvitationsPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), vm_(container.read(notificationsViewModelProvider)), pictures_(container.read(picturesProvider)) {
    setObjectName(QStringLiteral("invitationsPanel"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(0);
    QPointer<InvitationsPanel> self(this);
    userSub_ = container.read(atriumProvider)->session->users().subscribe(
        [self](const std::optional<keystone::WardenUser>& user) {
            if (!self) return;
            self->user_ = user;
            self->rebuild();
        });
    sub_ = vm_->changes().subscribe([self](const NotificationsViewModel::State&) {
        if (self) self->rebuild();
    });
}

bool InvitationsPanel::loaded() const { return shownLoaded_; }

std::vector<std::string> InvitationsPanel::shownProjects() const {
    std::vector<std::string> out;
    for (const auto& p : shown_) out.push_back(p.id);
    return out;
}

lumen::LumenButton* InvitationsPanel::acceptButton(const std::string& projectId) const {
    return findChild<lumen::LumenButton*>(QStringLiteral("accept:") + fromStd(projectId));
}
lumen::LumenButton* InvitationsPanel::declineButton(const std::string& projectId) const {
    return findChild<lumen::LumenButton*>(QStringLiteral("decline:") + fromStd(projectId));
}
EmphasisText* InvitationsPanel::line(const std::string& projectId) const {
    return findChild<EmphasisText*>(QStringLiteral("line:") + fromStd(projectId));
}

void InvitationsPanel::rebuild() {
    const auto& value = vm_->state().value;
    const bool loaded = value && user_;
    std::vector<keystone::Project> invites = loaded ? value->invites : std::vector<keystone::Project>{};
    if (body_ && loaded == shownLoaded_ && invites == shown_) return;
    shownLoaded_ = loaded;
    shown_ = invites;
    if (body_) {
        body_->hide();
        body_->deleteLater();  // its buttons may be mid-click
    }
    body_ = new QWidget(this);
    column_->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    if (!loaded) {
        column->addWidget(new lumen::LoadingIndicator(body_), 1);
        return;
    }
    auto* heading = new lumen::LumenText(QStringLiteral("Notifications"),
                                         [](const QWidget* w) { return lumen::Lumen::text(w).labelMedium; }, body_);
    heading->setContentsMargins(12, 16, 12, 16);
    column->addWidget(heading);
    column->addWidget(new FormDivider(0, body_));
    if (shown_.empty()) {
        auto* none = new lumen::LumenText(
            QStringLiteral("No notifications"),
            [](const QWidget* w) { return lumen::Lumen::text(w).textSmall.withColor(lumen::Lumen::colors(w).text.secondary); },
            body_);
        none->setAlignment(Qt::AlignCenter);
        column->addWidget(none, 1);
        return;
    }
    QPointer<InvitationsPanel> self(this);
    for (const auto& project : shown_) {
        auto* entry = new QWidget(body_);
        auto* row = new QHBoxLayout(entry);
        row->setContentsMargins(12, 12, 12, 12);
        row->setSpacing(12);
        auto* picture = new lumen::ProfileImage(fromStd(project.name), project.image ? std::optional(fromStd(*project.image)) : std::nullopt,
                                                true, pictures_.get(), entry);
        picture->setFixedSize(40, 40);
        row->addWidget(picture, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(4);
        auto* title = new lumen::LumenText(fromStd(project.name) + QStringLiteral(" Project Invite"),
                                           [](const QWidget* w) { return lumen::Lumen::text(w).labelSmall; }, entry);
        title->setWordWrap(true);
        texts->addWidget(title);
        auto* line = new EmphasisText(invitationLine(project, *user_), entry);
        line->setObjectName(QStringLiteral("line:") + fromStd(project.id));
        texts->addWidget(line);
        texts->addSpacing(8);
        auto* buttons = new QHBoxLayout;
        buttons->setSpacing(16);
        const keystone::Project p = project;
        auto* decline = new lumen::LumenButton(QStringLiteral("Decline"),
                                               {.onTap =
                                                    [self, p] {
                                                        if (self) self->decline(p);
                                                    },
                                                .size = lumen::WidgetSize::small,
                                                .expand = true,
                                                .type = lumen::ButtonType::bland});
        decline->setObjectName(QStringLiteral("decline:") + fromStd(project.id));
        auto* accept = new lumen::LumenButton(QStringLiteral("Accept"),
                                              {.onTap =
                                                   [self, p] {
                                                       if (self) self->accept(p);
                                                   },
                                               .size = lumen::WidgetSize::small,
                                               .expand = true,
                                               .type = lumen::ButtonType::basic});
        accept->setObjectName(QStringLiteral("accept:") + fromStd(project.id));
        buttons->addWidget(decline, 1);
        buttons->addWidget(accept, 1);
        texts->addLayout(buttons);
        row->addLayout(texts, 1);
        column->addWidget(entry);
        column->addWidget(new FormDivider(0, body_));
    }
    column->addStretch(1);
}

void InvitationsPanel::accept(const keystone::Project& project) {
    if (vm_->state().isLoading) return;  // an answer is on its way
    auto accepting = vm_->acceptInvite(project);
}

void InvitationsPanel::decline(const keystone::Project& project) {
    if (vm_->state().isLoading || !user_) return;
    const auto own = findOwnMember(project, *user_);
    if (!own) return;
    auto declining = vm_->declineInvite(project, *own);
}

}  // namespace atrium

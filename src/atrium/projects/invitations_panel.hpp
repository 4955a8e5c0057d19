#pragma once
// The invitations panel of the workspace's top bar, in the right-hand sheet:
// one entry per project the user is invited to, with "Decline" and "Accept".
// A tap while an answer is on its way is ignored, so a double tap answers
// once. The entry goes when the store no longer lists the invitation.

#include "atrium/forms/emphasis_text.hpp"
#include "atrium/providers/provider_container.hpp"

#include "keystone/project/project.hpp"
#include "keystone/project/warden_user.hpp"

#include "sprig/stream.hpp"

#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QVBoxLayout;

namespace lumen {
class LumenButton;
}

namespace keystone::preview {
class ImageCache;
}

namespace atrium {

class NotificationsViewModel;

// The line under an invitation's title: who invited the user to `project`.
// `user` finds the invitation (their own member); its inviter is the member
// named by its inviter id, shown by name, else by e-mail when that member has
// no account yet.
std::vector<EmphasisText::Run> invitationLine(const keystone::Project& project, const keystone::WardenUser& user);

class InvitationsPanel : public QWidget {
public:
    explicit InvitationsPanel(ProviderContainer& container, QWidget* parent = nullptr);

    bool loaded() const;
    // The shown entries' project ids, in order.
    std::vector<std::string> shownProjects() const;
    lumen::LumenButton* acceptButton(const std::string& projectId) const;
    lumen::LumenButton* declineButton(const std::string& projectId) const;
    EmphasisText* line(const std::string& projectId) const;

private:
    void rebuild();
    void accept(const keystone::Project& project);
    void decline(const keystone::Project& project);

    std::shared_ptr<NotificationsViewModel> vm_;
    std::shared_ptr<keystone::preview::ImageCache> pictures_;
    std::optional<keystone::WardenUser> user_;
    QVBoxLayout* column_;
    QWidget* body_ = nullptr;
    std::vector<keystone::Project> shown_;
    bool shownLoaded_ = false;
    sprig::Subscription userSub_;
    sprig::Subscription sub_;
};

}  // namespace atrium

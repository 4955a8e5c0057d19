#pragma once
// The user's pending invitations, with accepting and declining them.

#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_view_state.hpp"

#include "keystone/core/model_state.hpp"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace atrium {

class NotificationsViewModel : public std::enable_shared_from_this<NotificationsViewModel> {
public:
    // No value until the projects list has one.
    using State = keystone::FramewrightModelState<std::optional<NotificationViewState>>;

    static std::shared_ptr<NotificationsViewModel> create(ProviderContainer& container);
    explicit NotificationsViewModel(ProviderContainer& container);
    NotificationsViewModel(const NotificationsViewModel&) = delete;
    NotificationsViewModel& operator=(const NotificationsViewModel&) = delete;

    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Completes once the toasts and the state show the outcome and, once
    // accepted, the project's data is fetched and stored.
    QCoro::Task<void> acceptInvite(keystone::Project project);
    // Removes the invitation `member` from `project`.
    QCoro::Task<void> declineInvite(keystone::Project project, keystone::Member member);

private:
    void start();
    void rebuild();
    void setFlags(bool loading, bool error);

    AtriumServices services_;
    std::shared_ptr<ProjectsProvider> projects_;
    StateHolder<State> state_;
    std::optional<std::string> email_;
    std::optional<std::string> userId_;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
};

}  // namespace atrium

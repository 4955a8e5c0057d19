/*
 * Derives the pending invitations from two sources, the signed-in user and the project list, and
 * recomputes them whenever either one changes. Accepting and declining ask the server first and
 * touch the local store only once it agrees. Neither edits the invitation list itself: it changes
 * only through a rebuild. The loading and error flags share the state with that list, so each
 * writer carries the other's part over.
 */
#include "atrium/state/notifications_view_model.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/state/progress_toast.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include <QDebug>

namespace atrium {

using keystone::Project;

std::shared_ptr<NotificationsViewModel> NotificationsViewModel::create(ProviderContainer& container) {
    auto vm = std::make_shared<NotificationsViewModel>(container);
    // Subscribing waits until the shared pointer exists, because weak_from_this() yields an empty
    // pointer inside the constructor.
    vm->start();
    return vm;
}

NotificationsViewModel::NotificationsViewModel(ProviderContainer& container)
    : services_(*container.read(atriumProvider)), projects_(container.read(projectsProvider)) {}

void NotificationsViewModel::start() {
    // The callbacks hold a weak pointer: a strong one, stored in the object's own subscriptions,
    // could keep it alive forever.
    std::weak_ptr<NotificationsViewModel> weak = weak_from_this();
    userSub_ = services_.session->users().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        auto self = weak.lock();
        if (!self) return;
        self->email_ = user ? std::optional(user->email) : std::nullopt;
        self->userId_ = user ? std::optional(user->id) : std::nullopt;
        self->rebuild();
    });
    projectsSub_ = projects_->changes().subscribe([weak](const ProjectsProvider::Value&) {
        if (auto self = weak.lock()) self->rebuild();
    });
}

void NotificationsViewModel::rebuild() {
    const auto& list = projects_->state();
    // Signed out or with projects not loaded, the value is none, which differs from a loaded list
    // without invitations.
    if (!email_ || !list) {
        state_.setState(State{std::nullopt, state().isLoading, state().isError});
        return;
    }
    NotificationViewState value;
    for (const auto& p : *list)
        if (isInvitation(p, *email_, userId_)) value.invites.push_back(p);
    // The flags belong to the operation under way, not to the list.
    state_.setState(State{std::move(value), state().isLoading, state().isError});
}

void NotificationsViewModel::setFlags(bool loading, bool error) {
    state_.setState(State{state().value, loading, error});
}

QCoro::Task<void> NotificationsViewModel::acceptInvite(Project project) {
    // Keeps the object alive across the awaits; the coroutine itself would hold only a raw this.
    auto self = shared_from_this();
    setFlags(true, false);
    ProgressToast toast(*services_.toasts, "Accepting invite...");
    auto accepting = services_.project->remote->acceptProjectInvitation(project.id);
    auto accepted = co_await accepting;
    if (!accepted) {
        toast.fail(accepted.error().message);
        setFlags(false, true);
        co_return;
    }
    // A copy, since the accepted project's id is needed again for the data fetch.
    std::vector<Project> one{*accepted};
    auto saving = services_.project->local->saveProjects(std::move(one));
    auto saved = co_await saving;
    // The server has already accepted, so a failed local save is logged and the toast still
    // reports success.
    if (!saved) qWarning().noquote() << "Saving the accepted project failed:" << saved.error().message.c_str();
    toast.succeed("Invite accepted");
    // Loading ends before the data fetch, so a failure there is only logged and never sets the
    // error flag.
    setFlags(false, false);

    // The project's data was never fetched for this membership: a project
    // shown earlier in the run (before a removal, or while only invited)
    // would otherwise stay without layouts until the next start.
    ProjectDataRepository& data = *services_.projectData;
    auto fetching = data.remote->getProjectData(accepted->id);
    auto fetched = co_await fetching;
    if (!fetched) {
        qWarning().noquote() << "Fetching the accepted project's data failed:" << fetched.error().message.c_str();
        co_return;
    }
    auto storing = data.local->saveProjectData(std::move(*fetched));
    auto stored = co_await storing;
    if (!stored) qWarning().noquote() << "Saving the accepted project's data failed:" << stored.error().message.c_str();
}

QCoro::Task<void> NotificationsViewModel::declineInvite(Project project, keystone::Member member) {
    auto self = shared_from_this();
    setFlags(true, false);
    ProgressToast toast(*services_.toasts, "Declining invite...");
    // Declining removes the membership on the server; if that is refused, the local project stays
    // and the error flag holds until the next operation.
    auto removing = services_.project->remote->removeMember(project.id, member.id);
    auto removed = co_await removing;
    if (!removed) {
        toast.fail(removed.error().message);
        setFlags(false, true);
        co_return;
    }
    auto deleting = services_.project->local->deleteProject(project.id);
    auto deleted = co_await deleting;
    if (!deleted) qWarning().noquote() << "Deleting the declined project failed:" << deleted.error().message.c_str();
    toast.succeed("Invite declined");
    setFlags(false, false);
}

}  // namespace atrium

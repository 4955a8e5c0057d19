#pragma once
// The view models of a project's settings: the general one (rename, image,
// delete) and the team one (invite, change a role, remove a member or cancel
// an invitation). Both hold the project and the user's own membership in it,
// rebuilt from the projects list, and run each operation the same way: a
// loading toast, the server's answer, then a result toast. What the server
// answers is stored at once, so the screens never wait for the realtime echo
// (a lost socket would otherwise leave a deleted project listed).

#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/project/project.hpp"
#include "keystone/project/project_name.hpp"
#include "sprig/clock.hpp"
#include "warden/account/models.hpp"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

class ProjectsProvider;

struct ProjectSettingsViewState {
    keystone::Project project;
    keystone::Member authMember;
    bool operator==(const ProjectSettingsViewState&) const = default;
};

using warden::EmailAddress;

class ProjectSettingsViewModelBase {
public:
    using State = keystone::FramewrightModelState<std::optional<ProjectSettingsViewState>>;

    ProjectSettingsViewModelBase(ProviderContainer& container, std::string projectId);
    virtual ~ProjectSettingsViewModelBase() = default;
    ProjectSettingsViewModelBase(const ProjectSettingsViewModelBase&) = delete;
    ProjectSettingsViewModelBase& operator=(const ProjectSettingsViewModelBase&) = delete;

    const std::string& projectId() const { return projectId_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

protected:
    void start(std::weak_ptr<ProjectSettingsViewModelBase> weak);
    void rebuild();
    void setFlags(bool loading, bool error);
    // Runs one operation: the flags, the loading toast (`loadingLifetime`, the
    // engine's default when none), the call, then its toasts; `applied`
    // stores what the server answered. True on success.
    template <typename T>
    QCoro::Task<bool> road(std::string loadingText, std::optional<sprig::Millis> loadingLifetime,
                           std::optional<std::string> successText, QCoro::Task<T> call,
                           std::function<QCoro::Task<void>(const typename T::value_type&)> applied);

    AtriumServices services_;
    std::string projectId_;
    std::shared_ptr<ProjectsProvider> projects_;
    StateHolder<State> state_;
    std::optional<keystone::WardenUser> user_;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
};

class ProjectGeneralSettingsViewModel : public ProjectSettingsViewModelBase,
                                        public std::enable_shared_from_this<ProjectGeneralSettingsViewModel> {
public:
    static std::shared_ptr<ProjectGeneralSettingsViewModel> create(ProviderContainer& container, std::string projectId);
    ProjectGeneralSettingsViewModel(ProviderContainer& container, std::string projectId);

    QCoro::Task<void> renameProject(keystone::ProjectName name);
    QCoro::Task<void> deleteProject();
    // Asks for an image file first; nothing happens when none is chosen.
    QCoro::Task<void> changeImage();
    QCoro::Task<void> removeImage();

private:
    ProviderContainer& container_;
};

class ProjectTeamSettingsViewModel : public ProjectSettingsViewModelBase,
                                     public std::enable_shared_from_this<ProjectTeamSettingsViewModel> {
public:
    static std::shared_ptr<ProjectTeamSettingsViewModel> create(ProviderContainer& container, std::string projectId);
    using ProjectSettingsViewModelBase::ProjectSettingsViewModelBase;

    // One request for every address with one role; an empty list or an
    // invalid address only sets the error flag.
    QCoro::Task<void> inviteMembers(std::vector<EmailAddress> emails, keystone::MemberRole role);
    QCoro::Task<void> updateMemberRole(std::string memberId, keystone::MemberRole role);
    QCoro::Task<void> removeMember(std::string memberId);
};

extern const Family<ProjectGeneralSettingsViewModel, std::string> projectGeneralSettingsViewModelProvider;
extern const Family<ProjectTeamSettingsViewModel, std::string> projectTeamSettingsViewModelProvider;

}  // namespace atrium

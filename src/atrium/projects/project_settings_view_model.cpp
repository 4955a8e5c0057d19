#include "atrium/projects/project_settings_view_model.hpp"

#include "atrium/repositories/project_remote_repository.hpp"
#include "atrium/repositories/project_repository.hpp"
#include "atrium/state/file_picker_provider.hpp"
#include "atrium/state/progress_toast.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include "platform/file_picker.hpp"

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <expected>

namespace atrium {

namespace {

constexpr sprig::Millis kDeleteToast{std::chrono::seconds{10}};

}  // namespace

const Family<ProjectGeneralSettingsViewModel, std::string> projectGeneralSettingsViewModelProvider{
    "projectGeneralSettingsViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const std::string& id) { return ProjectGeneralSettingsViewModel::create(c, id); }};

const Family<ProjectTeamSettingsViewModel, std::string> projectTeamSettingsViewModelProvider{
    "projectTeamSettingsViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const std::string& id) { return ProjectTeamSettingsViewModel::create(c, id); }};

// --- the shared part ---

ProjectSettingsViewModelBase::ProjectSettingsViewModelBase(ProviderContainer& container, std::string projectId)
    : services_(*container.read(atriumProvider)),
      projectId_(std::move(projectId)),
      projects_(container.read(projectsProvider)) {}

void ProjectSettingsViewModelBase::start(std::weak_ptr<ProjectSettingsViewModelBase> weak) {
    userSub_ = services_.session->users().subscribe([weak](const std::optional<keystone::WardenUser>& user) {
        auto self = weak.lock();
        if (!self) return;
        self->user_ = user;
        self->rebuild();
    });
    projectsSub_ = projects_->changes().subscribe([weak](const ProjectsProvider::Value&) {
        if (auto self = weak.lock()) self->rebuild();
    });
}

// Every rebuild clears both flags: the project that comes back after an
// operation ends its loading state.
void ProjectSettingsViewModelBase::rebuild() {
    std::optional<ProjectSettingsViewState> value;
    if (user_ && projects_->state())
        for (const auto& p : *projects_->state())
            if (p.id == projectId_)
                if (auto own = findOwnMember(p, *user_)) value = ProjectSettingsViewState{p, *own};
    state_.setState(State{std::move(value), false, false});
}

void ProjectSettingsViewModelBase::setFlags(bool loading, bool error) {
    state_.setState(State{state().value, loading, error});
}

template <typename T>
QCoro::Task<bool> ProjectSettingsViewModelBase::road(std::string loadingText,
                                                     std::optional<sprig::Millis> loadingLifetime,
                                                     std::optional<std::string> successText, QCoro::Task<T> call,
                                                     std::function<QCoro::Task<void>(const typename T::value_type&)> applied) {
    setFlags(true, false);
    ProgressToast toast(*services_.toasts, std::move(loadingText), loadingLifetime);
    auto result = co_await call;
    if (!result) {
        toast.fail(result.error().message);
        setFlags(false, true);
        co_return false;
    }
    if (applied) co_await applied(*result);
    if (successText) toast.succeed(*successText);
    setFlags(false, state().isError);
    co_return true;
}

namespace {

// Stores the project as the server answered it.
std::function<QCoro::Task<void>(const keystone::Project&)> storeProject(std::shared_ptr<ProjectRepository> repo) {
    return [repo](const keystone::Project& project) -> QCoro::Task<void> {
        std::vector<keystone::Project> one{project};
        auto saving = repo->local->saveProjects(std::move(one));
        auto saved = co_await saving;
        if (!saved) qWarning().noquote() << "Storing the changed project failed:" << saved.error().message.c_str();
    };
}

}  // namespace

// --- general ---

std::shared_ptr<ProjectGeneralSettingsViewModel> ProjectGeneralSettingsViewModel::create(ProviderContainer& container,
                                                                                         std::string projectId) {
    auto vm = std::make_shared<ProjectGeneralSettingsViewModel>(container, std::move(projectId));
    vm->start(std::static_pointer_cast<ProjectSettingsViewModelBase>(vm));
    return vm;
}

ProjectGeneralSettingsViewModel::ProjectGeneralSettingsViewModel(ProviderContainer& container, std::string projectId)
    : ProjectSettingsViewModelBase(container, std::move(projectId)), container_(container) {}

QCoro::Task<void> ProjectGeneralSettingsViewModel::renameProject(keystone::ProjectName name) {
    auto self = shared_from_this();
    if (!name.isValid()) {
        setFlags(state().isLoading, true);
        co_return;
    }
    // Named first: g++ 12 destroys temporaries of a co_await expression twice.
    auto call = services_.project->remote->updateProjectName(projectId_, name.getOrCrash());
    auto applied = storeProject(services_.project);
    co_await road<Remote<keystone::Project>>("Renaming project", std::nullopt, "Project renamed successfully",
                                             std::move(call), std::move(applied));
}

QCoro::Task<void> ProjectGeneralSettingsViewModel::deleteProject() {
    auto self = shared_from_this();
    // No success toast: the project goes from the store at once, and the
    // workspace moves to the next project.
    auto repo = services_.project;
    const std::string id = projectId_;
    std::function<QCoro::Task<void>(const bool&)> applied = [repo, id](const bool&) -> QCoro::Task<void> {
        auto deleting = repo->local->deleteProject(id);
        auto deleted = co_await deleting;
        if (!deleted) qWarning().noquote() << "Deleting the project here failed:" << deleted.error().message.c_str();
    };
    auto call = services_.project->remote->deleteProject(projectId_);
    co_await road<Remote<bool>>("Deleting project", kDeleteToast, std::nullopt, std::move(call), std::move(applied));
}

QCoro::Task<void> ProjectGeneralSettingsViewModel::changeImage() {
    auto self = shared_from_this();
    auto picker = container_.read(filePickerProvider);
    platform::FilePickRequest request;
    request.kind = platform::FilePickRequest::Kind::image;  // only image files can be chosen
    auto picking = picker->pick(std::move(request));
    const auto files = co_await picking;
    if (files.empty()) co_return;
    auto call = services_.project->remote->updateProjectImage(projectId_, files.front());
    co_await road<Remote<bool>>("Uploading image", std::nullopt, "Image uploaded successfully", std::move(call), {});
}

QCoro::Task<void> ProjectGeneralSettingsViewModel::removeImage() {
    auto self = shared_from_this();
    if (!state().value || !state().value->project.image) co_return;
    auto call = services_.project->remote->updateProjectImage(projectId_, std::nullopt);
    co_await road<Remote<bool>>("Removing image", std::nullopt, "Image removed successfully", std::move(call), {});
}

// --- team ---

std::shared_ptr<ProjectTeamSettingsViewModel> ProjectTeamSettingsViewModel::create(ProviderContainer& container,
                                                                                   std::string projectId) {
    auto vm = std::make_shared<ProjectTeamSettingsViewModel>(container, std::move(projectId));
    vm->start(std::static_pointer_cast<ProjectSettingsViewModelBase>(vm));
    return vm;
}

QCoro::Task<void> ProjectTeamSettingsViewModel::inviteMembers(std::vector<EmailAddress> emails,
                                                              keystone::MemberRole role) {
    auto self = shared_from_this();
    const bool invalid = emails.empty() || std::ranges::any_of(emails, [](const EmailAddress& e) { return !e.isValid(); });
    if (invalid) {
        setFlags(state().isLoading, true);
        co_return;
    }
    std::vector<std::string> texts;
    for (const auto& e : emails) texts.push_back(e.getOrCrash());
    auto call = services_.project->remote->inviteNewMembers(projectId_, texts, role);
    auto applied = storeProject(services_.project);
    co_await road<Remote<keystone::Project>>("Inviting members", std::nullopt, "Member invited successfully",
                                             std::move(call), std::move(applied));
}

QCoro::Task<void> ProjectTeamSettingsViewModel::updateMemberRole(std::string memberId, keystone::MemberRole role) {
    auto self = shared_from_this();
    auto call = services_.project->remote->updateMemberRole(projectId_, memberId, role);
    auto applied = storeProject(services_.project);
    co_await road<Remote<keystone::Project>>("Updating member role", std::nullopt, "Member role updated successfully",
                                             std::move(call), std::move(applied));
}

QCoro::Task<void> ProjectTeamSettingsViewModel::removeMember(std::string memberId) {
    auto self = shared_from_this();
    auto call = services_.project->remote->removeMember(projectId_, memberId);
    auto applied = storeProject(services_.project);
    co_await road<Remote<keystone::Project>>("Removing member", std::nullopt, "Member removed successfully",
                                             std::move(call), std::move(applied));
}

}  // namespace atrium

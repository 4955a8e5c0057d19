#pragma once
// What the project state reads of the composition root, and the providers
// through which view models find each other. The shell builds the services
// once and hands them to the container with `provide(atriumProvider, …)`.

#include "atrium/providers/provider_container.hpp"

#include <memory>
#include <optional>
#include <string>

namespace keystone {
class Toasts;
}
namespace sprig {
class Clock;
}

namespace atrium {

class Account;
class PreferencesLocalRepository;
class ProjectRepository;
class ProjectDataRepository;
class Router;
class SessionSync;
class WorkspaceTabs;

class ProjectsProvider;
class ProjectDataProvider;
class ProjectViewModel;
class ProjectRealtimeViewModel;
class NotificationsViewModel;
class CreateProjectViewModel;

struct AtriumServices {
    std::shared_ptr<Account> account;
    std::shared_ptr<SessionSync> session;  // the signed-in user once the local cache is theirs
    std::shared_ptr<PreferencesLocalRepository> preferences;
    std::shared_ptr<ProjectRepository> project;
    std::shared_ptr<ProjectDataRepository> projectData;
    std::shared_ptr<keystone::Toasts> toasts;
    std::shared_ptr<Router> router;
    std::shared_ptr<WorkspaceTabs> tabs;
    sprig::Clock* clock = nullptr;  // the run's clock; a fake one in tests
};

extern const Provider<AtriumServices> atriumProvider;

// The signed-in user's projects, invitations included; kept for the run.
extern const Provider<ProjectsProvider> projectsProvider;
// One project's data, kept for the run.
extern const Family<ProjectDataProvider, std::string> projectDataProvider;
// The open project: for a project id, or none to open the last one; kept for the run.
extern const Family<ProjectViewModel, std::optional<std::string>> projectViewModelProvider;
// Presence, selections and live edits of one project; released when unused.
extern const Family<ProjectRealtimeViewModel, std::string> projectRealtimeViewModelProvider;
extern const Provider<NotificationsViewModel> notificationsViewModelProvider;
extern const Provider<CreateProjectViewModel> createProjectViewModelProvider;

}  // namespace atrium

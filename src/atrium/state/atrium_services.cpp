#include "atrium/state/atrium_services.hpp"

#include "atrium/repositories/project_data_repository.hpp"
#include "atrium/state/create_project_view_model.hpp"
#include "atrium/state/edit_road.hpp"
#include "atrium/state/notifications_view_model.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_realtime_view_model.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"

#include <stdexcept>

namespace atrium {

const Provider<AtriumServices> atriumProvider{
    "atriumProvider", Lifetime::keepForRun, [](ProviderContainer&, const NoKey&) -> std::shared_ptr<AtriumServices> {
        throw std::logic_error("atriumProvider is provided by the composition root");
    }};

const Provider<ProjectsProvider> projectsProvider{
    "projectsProvider", Lifetime::keepForRun,
    [](ProviderContainer& c, const NoKey&) { return ProjectsProvider::create(*c.read(atriumProvider)); }};

const Family<ProjectDataProvider, std::string> projectDataProvider{
    "projectDataProvider", Lifetime::keepForRun,
    [](ProviderContainer& c, const std::string& projectId) {
        return ProjectDataProvider::create(projectId, *c.read(atriumProvider));
    },
    [](const ProjectDataProvider& p) { return p.ended(); }};

const Family<ProjectViewModel, std::optional<std::string>> projectViewModelProvider{
    "projectViewModelProvider", Lifetime::keepForRun,
    [](ProviderContainer& c, const std::optional<std::string>& projectId) {
        return ProjectViewModel::create(c, projectId);
    },
    [](const ProjectViewModel& vm) { return vm.ended(); }};

const Family<ProjectRealtimeViewModel, std::string> projectRealtimeViewModelProvider{
    "projectRealtimeViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const std::string& projectId) {
        const AtriumServices& services = *c.read(atriumProvider);
        // The project view model is kept for the run; only its values are followed
        // here, so the two do not keep each other.
        auto project = c.read(projectViewModelProvider, std::optional(projectId));
        // Socket events and answers can come after the run ended: the container may be gone.
        std::weak_ptr<ProviderContainer> container = c.whileAlive();
        return ProjectRealtimeViewModel::create(
            projectId, ProjectRealtimeViewModel::Deps{
                           .account = services.account,
                           .local = services.projectData->local,
                           .project = project->values(),
                           .refetch =
                               [container, projectId] {
                                   if (auto c = container.lock()) c->read(projectDataProvider, projectId)->refresh();
                               },
                           .receive =
                               [container, projectId](const std::string& userId, const EditRoad::Actions& actions) {
                                   if (auto c = container.lock())
                                       c->read(editRoadProvider, projectId)->received(userId, actions);
                               },
                           .online =
                               [container, projectId](const std::set<std::string>& userIds) {
                                   auto c = container.lock();
                                   auto road = c ? c->peek(editRoadProvider, projectId) : nullptr;
                                   if (road) road->online(userIds);
                               },
                           .connectionLost =
                               [container, projectId] {
                                   auto c = container.lock();
                                   auto road = c ? c->peek(editRoadProvider, projectId) : nullptr;
                                   if (road) road->connectionLost();
                               },
                       });
    }};

const Provider<NotificationsViewModel> notificationsViewModelProvider{
    "notificationsViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const NoKey&) { return NotificationsViewModel::create(c); }};

const Provider<CreateProjectViewModel> createProjectViewModelProvider{
    "createProjectViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const NoKey&) { return std::make_shared<CreateProjectViewModel>(c); }};

}  // namespace atrium

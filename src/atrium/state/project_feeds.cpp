/*
 * Ties three streams to one callback, which ignores the value sent and just has the owner build
 * again.
 */
#include "atrium/state/project_feeds.hpp"

#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

namespace atrium {

void ProjectFeeds::follow(ProviderContainer& container, const AtriumServices& services, const std::string& projectId,
                          const std::function<void()>& rebuild) {
    auto onChange = [rebuild](const auto&) { rebuild(); };
    // Both providers are stored before any subscription is made, so a rebuild can rely on
    // projects() and data().
    projects_ = container.read(projectsProvider);
    data_ = container.read(projectDataProvider, projectId);
    userSub_ = services.session->users().subscribe(onChange);
    projectsSub_ = projects_->changes().subscribe(onChange);
    dataSub_ = data_->changes().subscribe(onChange);
}

}  // namespace atrium

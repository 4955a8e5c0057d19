#pragma once
// What a layout's read sides derive their state from: the signed-in user, the
// projects list (the user's membership) and the project's data. A change of
// any of them has the owner build its state again, for as long as it lives.

#include "atrium/providers/provider_container.hpp"
#include "atrium/state/atrium_services.hpp"

#include "sprig/stream.hpp"

#include <functional>
#include <memory>
#include <string>

namespace atrium {

class ProjectFeeds {
public:
    // Held weakly: the feeds never keep their owner alive.
    template <typename Owner>
    void follow(ProviderContainer& container, const AtriumServices& services, const std::string& projectId,
                std::weak_ptr<Owner> owner, void (Owner::*build)()) {
        follow(container, services, projectId, [owner = std::move(owner), build] {
            if (auto self = owner.lock()) (self.get()->*build)();
        });
    }

    const std::shared_ptr<ProjectsProvider>& projects() const { return projects_; }
    const std::shared_ptr<ProjectDataProvider>& data() const { return data_; }

private:
    void follow(ProviderContainer& container, const AtriumServices& services, const std::string& projectId,
                const std::function<void()>& rebuild);

    std::shared_ptr<ProjectsProvider> projects_;
    std::shared_ptr<ProjectDataProvider> data_;
    sprig::Subscription userSub_;
    sprig::Subscription projectsSub_;
    sprig::Subscription dataSub_;
};

}  // namespace atrium

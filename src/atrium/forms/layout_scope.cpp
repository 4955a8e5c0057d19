/*
 * Looks a layout up by id in the project's data and derives from it the current data types, a
 * stream of them, and a stream that tells whether an item has gone. Both streams map the same
 * provider's changes and drop repeats, so a change elsewhere in the project does not reach the
 * listeners. Without a container the answers are fixed: no types, and nothing gone.
 */
#include "atrium/forms/layout_scope.hpp"

#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_data_provider.hpp"

#include <algorithm>

namespace atrium {
namespace {

// Returns a pointer into the loaded data, not a copy. Null stands both for data still loading and
// for an id that no layout has.
const keystone::Layout* findLayout(const ProjectDataProvider::Value& data, const std::string& layoutId) {
    if (!data) return nullptr;
    auto it = std::ranges::find_if(data->layouts, [&](const auto& l) { return l.id == layoutId; });
    return it == data->layouts.end() ? nullptr : &*it;
}

}  // namespace

std::vector<keystone::Structure> LayoutScope::structures() const {
    if (!container) return {};
    auto data = container->read(projectDataProvider, projectId);
    const keystone::Layout* layout = findLayout(data->state(), layoutId);
    return layout ? layout->structures : std::vector<keystone::Structure>{};
}

sprig::Stream<std::vector<keystone::Structure>> LayoutScope::structureChanges() const {
    if (!container) return sprig::Stream<std::vector<keystone::Structure>>::just({});
    auto data = container->read(projectDataProvider, projectId);
    const std::string id = layoutId;
    // The provider is held by the mapping, so it lives while a form listens.
    return data->changes()
        .map([data, id](const ProjectDataProvider::Value& value) {
            const keystone::Layout* layout = findLayout(value, id);
            return layout ? layout->structures : std::vector<keystone::Structure>{};
        })
        .distinct();
}

sprig::Stream<bool> LayoutScope::itemGone(std::function<bool(const keystone::Layout&)> present) const {
    if (!container) return sprig::Stream<bool>::just(false);
    auto data = container->read(projectDataProvider, projectId);
    const std::string id = layoutId;
    return data->changes()
        .map([data, id, present](const ProjectDataProvider::Value& value) {
            if (!value) return false;  // still loading: nothing is known gone
            const keystone::Layout* layout = findLayout(value, id);
            // A missing layout counts as gone before `present` is asked, so `present` can rely on
            // a real layout. An empty `present` leaves the layout itself as the one thing watched.
            return !layout || (present && !present(*layout));
        })
        .distinct();
}

}  // namespace atrium

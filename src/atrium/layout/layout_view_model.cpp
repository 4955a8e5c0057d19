/*
 * Derives the state of a layout's workspace from the session, the projects list and the project's
 * data. create makes the view model and starts its feeds, which run build; build works out the
 * whole state anew and passes it to set. The flags seen_, refreshed_ and closedTab_ carry over
 * between builds and limit the refetch and the closing of tabs to one time each. LayoutProvider
 * follows only the project's data and publishes the bare layout or none.
 */
#include "atrium/layout/layout_view_model.hpp"

#include "atrium/shell/tabs.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include <algorithm>

namespace atrium {

// The feeds need weak_from_this, which gives a usable pointer only once a shared_ptr owns the
// object, so start cannot run in the constructor.
std::shared_ptr<LayoutViewModel> LayoutViewModel::create(ProviderContainer& container, LayoutIds ids) {
    auto vm = std::make_shared<LayoutViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

LayoutViewModel::LayoutViewModel(ProviderContainer& container, LayoutIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void LayoutViewModel::start() {
    feeds_.follow(container_, services_, ids_.projectId, weak_from_this(), &LayoutViewModel::build);
}

// An equal state is dropped, so a feed change that does not touch this layout leaves the listeners
// alone.
void LayoutViewModel::set(State next) {
    if (next != state_.state()) state_.setState(std::move(next));
}

void LayoutViewModel::build() {
    const auto& user = services_.session->user();
    if (!user) return set(State{std::nullopt, false, true});
    const auto& projects = feeds_.projects()->state();
    const auto& data = feeds_.data()->state();
    if (!projects || !data) return set(State{std::nullopt, true, false});
    // May be the end of the list. That is checked before each use, because a missing layout is
    // handled first.
    auto project = std::ranges::find_if(*projects, [&](const auto& p) { return p.id == ids_.projectId; });
    auto found = std::ranges::find_if(data->layouts, [&](const auto& l) { return l.id == ids_.layoutId; });
    if (found == data->layouts.end()) {
        set(State{std::nullopt, false, false});
        if (seen_ && !closedTab_) {
            // Deleted while open (here or by another member): its tabs go,
            // and only its own, whichever tab is selected now.
            closedTab_ = true;
            if (auto tabs = container_.peek(tabsProvider))
                auto closing = tabs->closeLayoutTabs(ids_.projectId, ids_.layoutId);
        } else if (!seen_ && !refreshed_ && project != projects->end()) {
            // Never seen: the stored data may have missed it (a fetch that
            // raced the projects list at start), so it is fetched once more.
            refreshed_ = true;
            feeds_.data()->refresh();
        }
        return;
    }
    // Set even if the project is missing from the list, since it records only that the data held
    // the layout.
    seen_ = true;
    // A list without the project may still be on its way from the server:
    // no tab is closed for it.
    if (project == projects->end()) return set(State{std::nullopt, false, false});
    auto member = findOwnMember(*project, *user);
    if (!member) return set(State{std::nullopt, false, true});
    set(State{LayoutViewState{*project, *member, *found}, false, false});
}

const Family<LayoutViewModel, LayoutIds> layoutViewModelProvider{
    "layoutViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const LayoutIds& ids) { return LayoutViewModel::create(c, ids); }};

std::shared_ptr<LayoutProvider> LayoutProvider::create(ProviderContainer& container, LayoutIds ids) {
    auto provider = std::make_shared<LayoutProvider>(std::move(ids));
    provider->data_ = container.read(projectDataProvider, provider->ids_.projectId);
    // The provider owns the subscription, so a strong pointer in the callback would form a cycle
    // and keep both alive.
    std::weak_ptr<LayoutProvider> weak = provider;
    provider->sub_ = provider->data_->changes().subscribe([weak](const ProjectDataProvider::Value& data) {
        auto self = weak.lock();
        if (!self) return;
        // Starts empty, so loading data and a missing layout both replace an earlier layout with
        // none.
        Value next;
        if (data) {
            auto found = std::ranges::find_if(data->layouts, [&](const auto& l) { return l.id == self->ids_.layoutId; });
            if (found != data->layouts.end()) next = *found;
        }
        if (next != self->state_.state()) self->state_.setState(std::move(next));
    });
    return provider;
}

const Family<LayoutProvider, LayoutIds> layoutProvider{
    "layoutProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const LayoutIds& ids) { return LayoutProvider::create(c, ids); }};

}  // namespace atrium

#pragma once
// The read side of a layout's API tab: the signed-in user's membership, the
// layout's API groups (each with its APIs), its ungrouped APIs and its data
// types, and the group or API that the route's id names. It writes nothing;
// every edit goes through `ApiFormViewModel` and comes back through the store.
//
// An id that names nothing (deleted, or a stale link) sends the tab to the
// layout's API tab with nothing selected. Ids of groups start with "api-grp"
// and are looked up among the groups only.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_feeds.hpp"

#include "keystone/api/api.hpp"
#include "keystone/core/model_state.hpp"
#include "keystone/project/project.hpp"
#include "keystone/structure/structure.hpp"

#include <compare>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace atrium {

struct ApiIds {
    std::string projectId;
    std::string layoutId;
    std::optional<std::string> id;  // the selected group or API

    bool operator==(const ApiIds&) const = default;
    auto operator<=>(const ApiIds&) const = default;
};

// An API group (left) or an API (right).
using ApiOwner = std::variant<keystone::ApiGroup, keystone::Api>;

struct ApiViewState {
    keystone::Member authMember;
    std::vector<keystone::Structure> structures;
    std::vector<keystone::ApiGroup> apiGroups;
    std::vector<keystone::Api> apis;  // of no group
    std::optional<ApiOwner> selected;

    bool operator==(const ApiViewState&) const = default;
    bool canEdit() const { return authMember.canEdit(); }
};

// The group or API `id` names among the layout's: groups by "api-grp" ids only,
// APIs first among the ungrouped ones, then in each group in order.
std::optional<ApiOwner> findApiOwner(const std::vector<keystone::ApiGroup>& groups,
                                     const std::vector<keystone::Api>& apis, const std::string& id);

class ApiViewModel : public std::enable_shared_from_this<ApiViewModel> {
public:
    // No value: the page cannot be shown yet. The flags stay false.
    using State = keystone::FramewrightModelState<std::optional<ApiViewState>>;

    static std::shared_ptr<ApiViewModel> create(ProviderContainer& container, ApiIds ids);
    ApiViewModel(ProviderContainer& container, ApiIds ids);
    ApiViewModel(const ApiViewModel&) = delete;
    ApiViewModel& operator=(const ApiViewModel&) = delete;

    const ApiIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

private:
    void start();
    void build();
    void set(std::optional<ApiViewState> value);
    void redirect();

    ProviderContainer& container_;
    ApiIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    ProjectFeeds feeds_;
    bool redirected_ = false;
};

extern const Family<ApiViewModel, ApiIds> apiViewModelProvider;

}  // namespace atrium

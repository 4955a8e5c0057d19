#include "atrium/api/api_view_model.hpp"

#include "atrium/shell/routes.hpp"
#include "atrium/shell/shell.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include "keystone/layout/layout.hpp"

#include <QTimer>

#include <algorithm>

namespace atrium {

std::optional<ApiOwner> findApiOwner(const std::vector<keystone::ApiGroup>& groups,
                                     const std::vector<keystone::Api>& apis, const std::string& id) {
    if (id.starts_with("api-grp")) {
        auto group = std::ranges::find_if(groups, [&](const auto& g) { return g.id == id; });
        if (group != groups.end()) return ApiOwner{*group};
        return std::nullopt;
    }
    auto api = std::ranges::find_if(apis, [&](const auto& a) { return a.id == id; });
    if (api != apis.end()) return ApiOwner{*api};
    for (const auto& group : groups) {
        auto inGroup = std::ranges::find_if(group.apis, [&](const auto& a) { return a.id == id; });
        if (inGroup != group.apis.end()) return ApiOwner{*inGroup};
    }
    return std::nullopt;
}

std::shared_ptr<ApiViewModel> ApiViewModel::create(ProviderContainer& container, ApiIds ids) {
    auto vm = std::make_shared<ApiViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

ApiViewModel::ApiViewModel(ProviderContainer& container, ApiIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void ApiViewModel::start() {
    feeds_.follow(container_, services_, ids_.projectId, weak_from_this(), &ApiViewModel::build);
}

void ApiViewModel::set(std::optional<ApiViewState> value) {
    if (value == state_.state().value) return;
    state_.setState(State{std::move(value), false, false});
}

void ApiViewModel::build() {
    const auto& user = services_.session->user();
    const auto& projects = feeds_.projects()->state();
    const auto& data = feeds_.data()->state();
    if (!user || !projects || !data) return set(std::nullopt);
    auto project = std::ranges::find_if(*projects, [&](const auto& p) { return p.id == ids_.projectId; });
    if (project == projects->end()) return set(std::nullopt);
    // By user id first, then by e-mail: a pending invitation is found too (without the edit right).
    auto member = findOwnMember(*project, *user);
    if (!member) return set(std::nullopt);
    auto layout = std::ranges::find_if(data->layouts, [&](const auto& l) { return l.id == ids_.layoutId; });
    if (layout == data->layouts.end()) return set(std::nullopt);

    std::optional<ApiOwner> selected;
    if (ids_.id) {
        selected = findApiOwner(layout->apiGroups, layout->apis, *ids_.id);
        if (!selected) {
            set(std::nullopt);
            return redirect();
        }
    }
    set(ApiViewState{*member, layout->structures, layout->apiGroups, layout->apis, std::move(selected)});
}

void ApiViewModel::redirect() {
    if (redirected_) return;
    redirected_ = true;
    // Not while the state is being derived: from the event loop. The layout
    // frame writes the new location into the selected tab.
    std::weak_ptr<ApiViewModel> weak = weak_from_this();
    const std::string location = BaseApiRoute{ids_.projectId, ids_.layoutId}.location();
    QTimer::singleShot(0, [weak, location] {
        if (auto self = weak.lock()) self->services_.router->go(location);
    });
}

const Family<ApiViewModel, ApiIds> apiViewModelProvider{
    "apiViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const ApiIds& ids) { return ApiViewModel::create(c, ids); }};

}  // namespace atrium

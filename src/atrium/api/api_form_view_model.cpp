#include "atrium/api/api_form_view_model.hpp"

#include "atrium/state/edit_queue.hpp"
#include "atrium/state/edit_road.hpp"
#include "atrium/state/project_data_provider.hpp"

#include "keystone/project_data/project_data.hpp"

#include <algorithm>

namespace atrium {

using keystone::Api;
using keystone::ApiGroup;
using keystone::Layout;

namespace {

using ApiEditSteps = std::pair<std::vector<keystone::ProjectDataAction>, std::vector<keystone::ProjectDataAction>>;

const Api* storedApi(const Layout& layout, const std::string& id) {
    for (const auto& api : layout.apis)
        if (api.id == id) return &api;
    for (const auto& group : layout.apiGroups)
        for (const auto& api : group.apis)
            if (api.id == id) return &api;
    return nullptr;
}

const ApiGroup* storedGroup(const Layout& layout, const std::string& id) {
    auto group = std::ranges::find_if(layout.apiGroups, [&](const ApiGroup& g) { return g.id == id; });
    return group != layout.apiGroups.end() ? &*group : nullptr;
}

// The API may be stored as it is: its group exists and its name passes among its siblings.
bool apiFits(const Layout& layout, const Api& api) {
    if (api.apiGroupId && !storedGroup(layout, *api.apiGroupId)) return false;
    return !apiNameMessage(layout.apiGroups, layout.apis, api);
}

// Completes when the transaction ends; the lambdas that start one are no
// coroutines, so nothing of theirs is needed once it runs.
QCoro::Task<void> untilEnded(QCoro::Task<bool> running) { co_await running; }

}  // namespace

std::shared_ptr<ApiFormViewModel> ApiFormViewModel::create(ProviderContainer& container, ApiFormIds ids) {
    auto vm = std::make_shared<ApiFormViewModel>(container, std::move(ids));
    vm->start();
    return vm;
}

ApiFormViewModel::ApiFormViewModel(ProviderContainer& container, ApiFormIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void ApiFormViewModel::start() {
    std::weak_ptr<ApiFormViewModel> weak = weak_from_this();
    data_ = container_.read(projectDataProvider, ids_.projectId);
    queue_ = std::make_shared<EditQueue>(container_.read(editRoadProvider, ids_.projectId), services_.projectData);
    dataSub_ = data_->changes().subscribe([weak](const auto&) {
        if (auto self = weak.lock()) self->build();
    });
}

void ApiFormViewModel::build() {
    std::optional<ApiFormViewState> value;
    if (const auto& data = data_->state()) {
        auto layout = std::ranges::find_if(data->layouts, [&](const Layout& l) { return l.id == ids_.layoutId; });
        if (layout != data->layouts.end())
            value = ApiFormViewState{*layout, layout->structures, layout->apiGroups, layout->apis};
    }
    if (value == state_.state().value) return;  // another layout or project changed
    // A new layout clears the error flag; loading follows the transactions still running.
    state_.setState(State{std::move(value), queue_->pending() > 0, false});
}

void ApiFormViewModel::setFlags(bool loading, bool error) {
    State next = state_.state();
    next.isLoading = loading;
    next.isError = error;
    if (next != state_.state()) state_.setState(std::move(next));
}

QCoro::Task<bool> ApiFormViewModel::transact(Build build) {
    auto self = shared_from_this();
    setFlags(true, false);
    const std::string layoutId = ids_.layoutId;
    auto running = queue_->run([&build, layoutId](const keystone::ProjectData& data) -> std::optional<EditQueue::Edit> {
        auto layout = std::ranges::find_if(data.layouts, [&](const Layout& l) { return l.id == layoutId; });
        if (layout == data.layouts.end()) return std::nullopt;
        auto steps = build(*layout);
        if (!steps) return std::nullopt;
        return EditQueue::Edit{std::move(steps->first), std::move(steps->second)};
    });
    const auto outcome = co_await running;
    setFlags(queue_->pending() > 0, outcome != EditQueue::Outcome::accepted);
    co_return outcome == EditQueue::Outcome::accepted;
}

QCoro::Task<bool> ApiFormViewModel::saveApi(Api api) {
    auto saving = transact([api](const Layout& layout) -> std::optional<ApiEditSteps> {
        if (!apiFits(layout, api)) return std::nullopt;
        const Api* stored = storedApi(layout, api.id);
        return ApiEditSteps{{api.save()}, {stored ? stored->save() : keystone::ProjectDataAction(api.delete_())}};
    });
    co_return co_await saving;
}

QCoro::Task<bool> ApiFormViewModel::saveApiGroup(ApiGroup group) {
    auto saving = transact([group](const Layout& layout) -> std::optional<ApiEditSteps> {
        if (apiGroupNameMessage(layout.apiGroups, group)) return std::nullopt;
        const ApiGroup* stored = storedGroup(layout, group.id);
        return ApiEditSteps{{group.save()}, {stored ? stored->save() : keystone::ProjectDataAction(group.delete_())}};
    });
    co_return co_await saving;
}

QCoro::Task<bool> ApiFormViewModel::updateApi(std::string id, std::function<Api(Api)> change) {
    auto saving = transact([id, change](const Layout& layout) -> std::optional<ApiEditSteps> {
        const Api* stored = storedApi(layout, id);
        if (!stored) return std::nullopt;
        Api next = change(*stored);
        if (!apiFits(layout, next)) return std::nullopt;
        return ApiEditSteps{{next.save()}, {stored->save()}};
    });
    co_return co_await saving;
}

QCoro::Task<bool> ApiFormViewModel::updateApiGroup(std::string id, std::function<ApiGroup(ApiGroup)> change) {
    auto saving = transact([id, change](const Layout& layout) -> std::optional<ApiEditSteps> {
        const ApiGroup* stored = storedGroup(layout, id);
        if (!stored) return std::nullopt;
        ApiGroup next = change(*stored);
        if (apiGroupNameMessage(layout.apiGroups, next)) return std::nullopt;
        return ApiEditSteps{{next.save()}, {stored->save()}};
    });
    co_return co_await saving;
}

QCoro::Task<bool> ApiFormViewModel::updateOwner(const ApiOwner& owner, std::function<ApiOwner(ApiOwner)> change) {
    if (std::holds_alternative<ApiGroup>(owner)) {
        auto saving = updateApiGroup(ownerId(owner), [change](ApiGroup g) { return std::get<ApiGroup>(change(std::move(g))); });
        co_return co_await saving;
    }
    auto saving = updateApi(ownerId(owner), [change](Api a) { return std::get<Api>(change(std::move(a))); });
    co_return co_await saving;
}

bool ApiFormViewModel::inUse(const std::vector<std::string>& ids) const {
    const auto& value = state_.state().value;
    if (!value || ids.empty()) return false;
    for (const auto& usage : value->layout.usages()) {
        // The definitions' references to each other do not count.
        if (usage.place == keystone::InfoPlace::structure || usage.place == keystone::InfoPlace::api ||
            usage.place == keystone::InfoPlace::apiGroup)
            continue;
        for (const auto& id : usage.idsList)
            if (std::ranges::find(ids, id) != ids.end()) return true;
    }
    return false;
}

std::optional<ApiFormViewModel::Operation> ApiFormViewModel::deleteApi(const Api& api) const {
    if (inUse({api.id})) return std::nullopt;
    auto self = std::const_pointer_cast<ApiFormViewModel>(shared_from_this());
    const std::string id = api.id;
    return Operation([self, id] {
        return untilEnded(self->transact([id](const Layout& layout) -> std::optional<ApiEditSteps> {
            const Api* stored = storedApi(layout, id);
            if (!stored) return std::nullopt;
            return ApiEditSteps{{stored->delete_()}, {stored->save()}};
        }));
    });
}

std::optional<ApiFormViewModel::Operation> ApiFormViewModel::deleteApiGroup(const ApiGroup& group) const {
    std::vector<std::string> ids;
    for (const auto& api : group.apis) ids.push_back(api.id);
    if (inUse(ids)) return std::nullopt;
    auto self = std::const_pointer_cast<ApiFormViewModel>(shared_from_this());
    const std::string id = group.id;
    return Operation([self, id] {
        return untilEnded(self->transact([id](const Layout& layout) -> std::optional<ApiEditSteps> {
            const ApiGroup* stored = storedGroup(layout, id);
            if (!stored) return std::nullopt;
            // The server removes only what a step names: each API of the group too.
            ApiEditSteps steps;
            for (const auto& api : stored->apis) steps.first.push_back(api.delete_());
            steps.first.push_back(stored->delete_());
            steps.second.push_back(stored->save());
            for (const auto& api : stored->apis) steps.second.push_back(api.save());
            return steps;
        }));
    });
}

QCoro::Task<void> ApiFormViewModel::duplicateApi(Api api) {
    auto duplicating = transact([api](const Layout& layout) -> std::optional<ApiEditSteps> {
        const Api* stored = storedApi(layout, api.id);
        const Api& original = stored ? *stored : api;
        if (original.apiGroupId && !storedGroup(layout, *original.apiGroupId)) return std::nullopt;
        Api copy = original.duplicate();
        copy.name = freeApiName(apiSiblings(layout.apiGroups, layout.apis, original), original.name);
        return ApiEditSteps{{copy.save()}, {copy.delete_()}};
    });
    co_await duplicating;
}

QCoro::Task<bool> ApiFormViewModel::moveApi(std::optional<std::string> groupId, Api api) {
    auto moving = transact([groupId, id = api.id](const Layout& layout) -> std::optional<ApiEditSteps> {
        const Api* stored = storedApi(layout, id);
        if (!stored) return std::nullopt;
        Api moved = *stored;
        moved.apiGroupId = groupId;
        // The same checks as saving: the group exists and no API of the new siblings has the name.
        if (!apiFits(layout, moved)) return std::nullopt;
        return ApiEditSteps{{moved.save()}, {stored->save()}};
    });
    co_return co_await moving;
}

ApiFormViewModel::Operation ApiFormViewModel::deleteValue(const ApiOwner& owner, const keystone::ApiValue& value) {
    auto self = shared_from_this();
    return [self, owner, value] {
        return untilEnded(self->updateOwner(owner, [value](ApiOwner o) { return onValueDeleted(std::move(o), value); }));
    };
}

std::optional<ApiFormViewModel::Operation> ApiFormViewModel::deleteVariable(const ApiOwner& owner,
                                                                           const keystone::Variable& variable) {
    if (!canDeleteVariable(owner, variable)) return std::nullopt;
    auto self = shared_from_this();
    const bool group = std::holds_alternative<ApiGroup>(owner);
    return Operation([self, group, id = ownerId(owner), variable] {
        return untilEnded(self->transact([group, id, variable](const Layout& layout) -> std::optional<ApiEditSteps> {
            // Checked again as stored: a value may have been bound to it since the row was shown.
            std::optional<ApiOwner> stored;
            if (const ApiGroup* g = group ? storedGroup(layout, id) : nullptr) stored = *g;
            if (const Api* a = group ? nullptr : storedApi(layout, id)) stored = *a;
            if (!stored || !canDeleteVariable(*stored, variable)) return std::nullopt;
            const ApiOwner next = onVariableDeleted(*stored, variable);
            if (group) return ApiEditSteps{{std::get<ApiGroup>(next).save()}, {std::get<ApiGroup>(*stored).save()}};
            return ApiEditSteps{{std::get<Api>(next).save()}, {std::get<Api>(*stored).save()}};
        }));
    });
}

const Family<ApiFormViewModel, ApiFormIds> apiFormViewModelProvider{
    "apiFormViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const ApiFormIds& ids) { return ApiFormViewModel::create(c, ids); }};

}  // namespace atrium

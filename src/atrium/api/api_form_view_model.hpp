#pragma once
// The write side of a layout's API tab: saving, deleting, duplicating and
// moving APIs and API groups, each on the project's edit road without a
// broadcast (local store first, then the server; put back with the error
// toast when refused).
//
// Its transactions run one at a time, in the order they were started, each
// computed when its turn comes from the records as the store holds them then:
// a rename from the side panel and a row edit of a detail table started one
// after the other both survive. A transaction runs to its end (undo and toast
// included) even when every screen has let go of the view model.
//
// Names are checked when the turn comes, by the export's own rules and among
// the siblings; a refused name sets the error flag (no toast) and stores
// nothing. Moving an API into or out of a group checks its name among its new
// siblings the same way.

#include "atrium/api/api_edits.hpp"
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project_data/project_data.hpp"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

class EditQueue;

struct ApiFormIds {
    std::string projectId;
    std::string layoutId;
    bool operator==(const ApiFormIds&) const = default;
    auto operator<=>(const ApiFormIds&) const = default;
};

struct ApiFormViewState {
    keystone::Layout layout;
    std::vector<keystone::Structure> structures;
    std::vector<keystone::ApiGroup> apiGroups;
    std::vector<keystone::Api> apis;  // of no group
    bool operator==(const ApiFormViewState&) const = default;
};

class ApiFormViewModel : public std::enable_shared_from_this<ApiFormViewModel> {
public:
    // No value while the project's data holds no such layout.
    using State = keystone::FramewrightModelState<std::optional<ApiFormViewState>>;
    // What a delete dialog's button runs; it completes when the transaction ends.
    using Operation = std::function<QCoro::Task<void>()>;

    static std::shared_ptr<ApiFormViewModel> create(ProviderContainer& container, ApiFormIds ids);
    ApiFormViewModel(ProviderContainer& container, ApiFormIds ids);
    ApiFormViewModel(const ApiFormViewModel&) = delete;
    ApiFormViewModel& operator=(const ApiFormViewModel&) = delete;

    const ApiFormIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }

    // Stores the API or group as given; true once the server accepted it.
    QCoro::Task<bool> saveApi(keystone::Api api);
    QCoro::Task<bool> saveApiGroup(keystone::ApiGroup group);
    // Changes the stored API or group when the turn comes (a rename, a row of a
    // detail table); false when it is gone, its name is refused or the server refuses.
    QCoro::Task<bool> updateApi(std::string id, std::function<keystone::Api(keystone::Api)> change);
    QCoro::Task<bool> updateApiGroup(std::string id, std::function<keystone::ApiGroup(keystone::ApiGroup)> change);
    QCoro::Task<bool> updateOwner(const ApiOwner& owner, std::function<ApiOwner(ApiOwner)> change);
    // None when the API (or one of the group's APIs) is used by a page, a
    // component or an element; else the operation that deletes it.
    std::optional<Operation> deleteApi(const keystone::Api& api) const;
    std::optional<Operation> deleteApiGroup(const keystone::ApiGroup& group) const;
    // Stores a copy under a new id and the first free name among its siblings.
    QCoro::Task<void> duplicateApi(keystone::Api api);
    // Stores the API in the group (none: in no group).
    QCoro::Task<bool> moveApi(std::optional<std::string> groupId, keystone::Api api);
    // The operation that removes the value (variable) from the stored owner;
    // none for a variable that a value of the owner is bound to.
    Operation deleteValue(const ApiOwner& owner, const keystone::ApiValue& value);
    std::optional<Operation> deleteVariable(const ApiOwner& owner, const keystone::Variable& variable);

private:
    void start();
    void build();
    void setFlags(bool loading, bool error);
    // Builds from the layout as stored; none declines (the name check failed).
    using Build = std::function<std::optional<std::pair<std::vector<keystone::ProjectDataAction>,
                                                        std::vector<keystone::ProjectDataAction>>>(const keystone::Layout&)>;
    QCoro::Task<bool> transact(Build build);
    bool inUse(const std::vector<std::string>& ids) const;

    ProviderContainer& container_;
    ApiFormIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    std::shared_ptr<ProjectDataProvider> data_;
    std::shared_ptr<EditQueue> queue_;
    sprig::Subscription dataSub_;
};

extern const Family<ApiFormViewModel, ApiFormIds> apiFormViewModelProvider;

}  // namespace atrium

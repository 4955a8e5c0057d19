#pragma once
// The write side of a layout's data types (record types and enums) and of the
// folders that hold them. Every change goes down the project's edit road
// (local store, then the server, put back with the error toast when refused;
// not broadcast).
//
// Changes of one layout run one at a time, in the order they were asked for,
// and each is computed from the records as the store holds them when its turn
// comes: a move after a rename keeps the new name, and the undo of a refused
// change restores what was stored just before it, never an older copy. A
// change that no longer makes sense by then (its item or target folder was
// deleted by another member, a folder would move into itself or below itself,
// a folder to delete has content, a data type to delete is used) fails here
// with an error toast and sends nothing.
//
// The field and value operations are pure: they compute a changed copy of a
// data type for the forms, which store it only when submitted.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/folders/folder_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project_data/project_data.hpp"
#include "keystone/structure/structure.hpp"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

class EditQueue;
class ProjectDataProvider;

// Local refusals, shown as error toasts.
inline constexpr char kStructureGone[] = "This data type no longer exists";
inline constexpr char kFolderGone[] = "This folder no longer exists";
inline constexpr char kFolderIntoItself[] = "A folder cannot be moved into itself or one of its folders";
inline constexpr char kFolderNotEmpty[] = "Only an empty folder can be deleted";
inline constexpr char kStructureInUse[] = "This data type is in use and cannot be deleted";
inline constexpr char kLayoutGone[] = "This layout no longer exists";

struct StructureFormIds {
    std::string projectId;
    std::string layoutId;
    auto operator<=>(const StructureFormIds&) const = default;
};

struct StructureFormViewState {
    keystone::Layout layout;
    bool operator==(const StructureFormViewState&) const = default;
};

// What submitting a record type built from a sample gave.
struct SampleOutcome {
    bool saved = false;
    // Why the sample could not be used; nothing was sent.
    std::optional<std::string> sampleError;
};

using DeleteCallback = std::function<QCoro::Task<void>()>;

class StructureFormViewModel : public std::enable_shared_from_this<StructureFormViewModel> {
public:
    // No value while the project's data loads or without the layout.
    using State = keystone::FramewrightModelState<std::optional<StructureFormViewState>>;

    static std::shared_ptr<StructureFormViewModel> create(ProviderContainer& container, StructureFormIds ids);
    StructureFormViewModel(ProviderContainer& container, StructureFormIds ids);
    StructureFormViewModel(const StructureFormViewModel&) = delete;
    StructureFormViewModel& operator=(const StructureFormViewModel&) = delete;

    const StructureFormIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }
    // The layout's data types now (none without the layout).
    std::vector<keystone::Structure> structures() const;

    // Saves a new or changed data type; false (with the error flag) when its
    // name is not valid or taken, or an enum's values are missing or repeated.
    QCoro::Task<bool> saveStructure(keystone::Structure structure);
    // Saves a new record type and the nested ones built from a JSON sample in
    // one transaction.
    QCoro::Task<SampleOutcome> createStructureFromSampleData(keystone::Structure structure, std::string sample);
    // The delete to run after a confirmation, or none while the data type is used.
    std::optional<DeleteCallback> deleteStructure(const keystone::Structure& structure) const;
    // A copy in the same folder, named after it with the first free number.
    QCoro::Task<void> duplicateStructure(keystone::Structure structure);
    QCoro::Task<bool> moveStructure(std::optional<std::string> folderId, keystone::Structure structure);

    QCoro::Task<void> createFolder();
    QCoro::Task<void> renameFolder(keystone::Folder folder, std::string name);
    QCoro::Task<bool> moveFolder(std::optional<std::string> folderId, keystone::Folder folder);
    // The delete to run after a confirmation, or none while the folder holds anything.
    std::optional<DeleteCallback> deleteFolder(const keystone::FolderTree<keystone::Structure>& tree) const;

    static keystone::Structure onTypeFieldChanged(keystone::Structure structure, const keystone::TypeField& field);
    static keystone::Structure onTypeFieldDeleted(keystone::Structure structure, const keystone::TypeField& field);
    static keystone::Structure onEnumValueChanged(keystone::Structure structure, const keystone::EnumValue& value);
    static keystone::Structure onEnumValueDeleted(keystone::Structure structure, const keystone::EnumValue& value);
    // The detail tables' changes: applied to the data type as stored when
    // their turn comes, so one never undoes another still under way.
    QCoro::Task<bool> changeStructure(std::string id, std::function<keystone::Structure(keystone::Structure)> change);
    QCoro::Task<bool> saveTypeField(std::string structureId, keystone::TypeField field);
    QCoro::Task<bool> saveEnumValue(std::string structureId, keystone::EnumValue value);
    // Remove the field or value (an enum keeps at least one: its last is refused).
    DeleteCallback deleteTypeField(const keystone::Structure& structure, keystone::TypeField field);
    DeleteCallback deleteEnumValue(const keystone::Structure& structure, keystone::EnumValue value);

private:
    // Computes a change from the stored layout: the two step lists, or the
    // message of a local refusal (none: refused without a toast).
    struct Edit {
        std::vector<keystone::ProjectDataAction> actions;
        std::vector<keystone::ProjectDataAction> undo;
        bool send = true;           // false: nothing to do, and that is a success
        bool invalid = false;       // refused by a check of the input: the error flag only
        std::optional<std::string> refusal;  // refused here: shown as a toast

        static Edit steps(std::vector<keystone::ProjectDataAction> actions,
                          std::vector<keystone::ProjectDataAction> undo) {
            Edit edit;
            edit.actions = std::move(actions);
            edit.undo = std::move(undo);
            return edit;
        }
    };
    using Compute = std::function<Edit(const keystone::Layout& stored)>;

    void start();
    void build();
    void setFlags(bool loading, bool error);
    // Queues `compute` behind the earlier changes; true when the server took it
    // (or there was nothing to send).
    QCoro::Task<bool> transact(Compute compute);

    ProviderContainer& container_;
    StructureFormIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    std::shared_ptr<ProjectDataProvider> data_;
    std::shared_ptr<EditQueue> queue_;
    sprig::Subscription dataSub_;
};

extern const Family<StructureFormViewModel, StructureFormIds> structureFormViewModelProvider;

// The name a copy of `name` gets: the first of name2, name3… no data type bears.
std::string duplicateName(const std::string& name, const std::vector<keystone::Structure>& structures);

}  // namespace atrium

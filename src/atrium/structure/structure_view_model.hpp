#pragma once
// The read side of a layout's data-type tab: the signed-in user's membership,
// the structure folders as trees (one per top-level folder, each holding its
// sub-folders and the data types directly in it), the data types of no folder,
// every data type, and the selected one. A selected id the layout does not
// hold (deleted, a stale link) sends the tab to the tab's base route.

#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"
#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_feeds.hpp"

#include "keystone/core/model_state.hpp"
#include "keystone/folders/folder_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project/project.hpp"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace atrium {

struct StructureIds {
    std::string projectId;
    std::string layoutId;
    std::optional<std::string> structureId;
    auto operator<=>(const StructureIds&) const = default;
};

struct StructureViewState {
    keystone::Member authMember;
    std::vector<keystone::FolderTree<keystone::Structure>> folders;
    std::vector<keystone::Structure> structures;     // in no folder
    std::vector<keystone::Structure> allStructures;  // every data type of the layout
    std::optional<keystone::Structure> structure;    // the selected one

    bool operator==(const StructureViewState&) const = default;
};

// The trees and lists of `layout` in its own order. Folders of other kinds
// are left out, and so is whatever sits in a folder that is not a structure
// folder of the layout (it stays in allStructures). None when the selected id
// names no data type of the layout.
std::optional<StructureViewState> structureViewState(const keystone::Member& member, const keystone::Layout& layout,
                                                     const std::optional<std::string>& structureId);

class StructureViewModel : public std::enable_shared_from_this<StructureViewModel> {
public:
    using State = keystone::FramewrightModelState<std::optional<StructureViewState>>;

    static std::shared_ptr<StructureViewModel> create(ProviderContainer& container, StructureIds ids);
    StructureViewModel(ProviderContainer& container, StructureIds ids);
    StructureViewModel(const StructureViewModel&) = delete;
    StructureViewModel& operator=(const StructureViewModel&) = delete;

    const StructureIds& ids() const { return ids_; }
    const State& state() const { return state_.state(); }
    sprig::Stream<State> changes() const { return state_.changes(); }
    bool canEdit() const;

private:
    void start();
    void build();

    ProviderContainer& container_;
    StructureIds ids_;
    AtriumServices services_;
    StateHolder<State> state_;
    ProjectFeeds feeds_;
    bool redirected_ = false;
};

extern const Family<StructureViewModel, StructureIds> structureViewModelProvider;

}  // namespace atrium

/*
 * Turns the project feeds into the state of the data-type tab and redirects when the selected id
 * is not found. The feeds are followed with `build` as their callback. It needs the session user,
 * the project list and the project data together, finds the user's membership and the layout, and
 * hands both to `structureViewState`, which sorts data types into folder trees. The result is
 * published only when it differs from the state already held.
 */
#include "atrium/structure/structure_view_model.hpp"

#include "atrium/shell/router.hpp"
#include "atrium/shell/routes.hpp"
#include "atrium/state/project_data_provider.hpp"
#include "atrium/state/project_view_model.hpp"
#include "atrium/state/projects_provider.hpp"
#include "atrium/state/session_sync.hpp"

#include <QTimer>

#include <algorithm>
#include <set>

namespace atrium {

using keystone::Folder;
using keystone::FolderTree;
using keystone::Layout;
using keystone::Structure;

std::optional<StructureViewState> structureViewState(const keystone::Member& member, const Layout& layout,
                                                     const std::optional<std::string>& structureId) {
    std::optional<Structure> selected;
    if (structureId) {
        const Structure* s = keystone::findStructure(layout.structures, *structureId);
        // An unknown id gives no state at all, which `build` reads as the signal to redirect.
        if (!s) return std::nullopt;
        selected = *s;
    }
    std::vector<const Folder*> folders;
    for (const Folder& f : layout.folders)
        if (f.type == keystone::FolderType::structures) folders.push_back(&f);

    // Positional initialisation: the values must keep the member order of `StructureViewState`.
    StructureViewState state{member, {}, {}, layout.structures, std::move(selected)};
    for (const Structure& s : layout.structures)
        if (!s.folderId) state.structures.push_back(s);

    // Built with an explicit stack: a layout decides how deep its folders nest.
    std::set<std::string> seen;  // a folder listed once, even when the data loops
    std::vector<FolderTree<Structure>*> pending;
    // Only folders without a parent start a tree. With A at the top, B in A and C in B, A is added
    // here, then visiting A adds B and visiting B adds C. Folders that are only each other's
    // parents are never reached.
    for (const Folder* f : folders)
        if (!f->folderId && seen.insert(f->id).second) state.folders.push_back(FolderTree<Structure>{*f, {}, {}});
    // Pointers are taken only once `state.folders` is full, since a later push_back could
    // reallocate it and leave them dangling.
    for (auto& tree : state.folders) pending.push_back(&tree);
    while (!pending.empty()) {
        FolderTree<Structure>* tree = pending.back();
        pending.pop_back();
        for (const Folder* f : folders)
            if (f->folderId == tree->folder.id && seen.insert(f->id).second)
                tree->folders.push_back(FolderTree<Structure>{*f, {}, {}});
        for (const Structure& s : layout.structures)
            if (s.folderId == tree->folder.id) tree->files.push_back(s);
        // The tree's folder list is complete before its children are visited.
        for (auto& child : tree->folders) pending.push_back(&child);
    }
    return state;
}

std::shared_ptr<StructureViewModel> StructureViewModel::create(ProviderContainer& container, StructureIds ids) {
    auto vm = std::make_shared<StructureViewModel>(container, std::move(ids));
    // Kept out of the constructor because `weak_from_this` yields an empty pointer until the
    // shared_ptr owns the object.
    vm->start();
    return vm;
}

StructureViewModel::StructureViewModel(ProviderContainer& container, StructureIds ids)
    : container_(container), ids_(std::move(ids)), services_(*container.read(atriumProvider)) {}

void StructureViewModel::start() {
    feeds_.follow(container_, services_, ids_.projectId, weak_from_this(), &StructureViewModel::build);
}

bool StructureViewModel::canEdit() const {
    // False as long as no state has been built.
    const auto& value = state_.state().value;
    return value && value->authMember.canEdit();
}

void StructureViewModel::build() {
    const auto& user = services_.session->user();
    const auto& projects = feeds_.projects()->state();
    const auto& data = feeds_.data()->state();
    std::optional<StructureViewState> value;
    // Set only when member and layout were found but the selected id was not, so data still absent
    // never causes a redirect.
    bool missing = false;
    if (user && projects && data) {
        auto project = std::ranges::find_if(*projects, [&](const auto& p) { return p.id == ids_.projectId; });
        std::optional<keystone::Member> member;
        if (project != projects->end()) member = findOwnMember(*project, *user);
        auto layout = std::ranges::find_if(data->layouts, [&](const Layout& l) { return l.id == ids_.layoutId; });
        if (member && layout != data->layouts.end()) {
            value = structureViewState(*member, *layout, ids_.structureId);
            missing = !value;
        }
    }
    if (value != state_.state().value) state_.setState(State{std::move(value), false, false});
    if (missing && !redirected_) {
        // Later builds may find the id missing again; the flag limits each model to one redirect.
        redirected_ = true;
        // Not while the state is being derived: from the event loop.
        std::weak_ptr<StructureViewModel> weak = weak_from_this();
        const std::string base = BaseStructureRoute{ids_.projectId, ids_.layoutId}.location();
        // The weak pointer lets the model be released before the timer fires, in which case no
        // navigation happens.
        QTimer::singleShot(0, [weak, base] {
            if (auto self = weak.lock()) self->services_.router->go(base);
        });
    }
}

// The selection is part of the ids, which a model keeps unchanged, so another selection needs
// another model.
const Family<StructureViewModel, StructureIds> structureViewModelProvider{
    "structureViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const StructureIds& ids) { return StructureViewModel::create(c, ids); }};

}  // namespace atrium

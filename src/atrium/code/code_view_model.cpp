#include "atrium/code/code_view_model.hpp"

#include "atrium/state/atrium_services.hpp"
#include "atrium/state/project_data_provider.hpp"

#include "keystone/codegen/api_code.hpp"
#include "keystone/codegen/code_files.hpp"
#include "keystone/codegen/dart_format.hpp"
#include "keystone/codegen/structure_code.hpp"

#include <algorithm>
#include <exception>
#include <set>

namespace atrium {

using keystone::Folder;
using keystone::FolderTree;
using keystone::Structure;

namespace {

// Built with an explicit stack: a layout decides how deep its folders nest.
FolderTree<Structure> structureTree(const keystone::Layout& layout) {
    std::vector<const Folder*> folders;
    for (const Folder& f : layout.folders)
        if (f.type == keystone::FolderType::structures) folders.push_back(&f);

    FolderTree<Structure> root{Folder{"structure", "Structures", std::nullopt, layout.id, keystone::FolderType::structures},
                               {}, {}};
    for (const Structure& s : layout.structures)
        if (!s.folderId) root.files.push_back(s);

    struct Pending {
        FolderTree<Structure>* tree;
        std::optional<std::string> id;  // none for the root
    };
    std::vector<Pending> pending{{&root, std::nullopt}};
    std::set<std::string> seen;  // a folder listed once, even when the folders loop
    while (!pending.empty()) {
        Pending p = pending.back();
        pending.pop_back();
        for (const Folder* f : folders) {
            if (f->folderId != p.id || !seen.insert(f->id).second) continue;
            FolderTree<Structure> child{*f, {}, {}};
            for (const Structure& s : layout.structures)
                if (s.folderId == f->id) child.files.push_back(s);
            p.tree->folders.push_back(std::move(child));
        }
        // References stay valid: a tree's folder list is complete before its children are visited.
        for (auto& child : p.tree->folders) pending.push_back({&child, child.folder.id});
    }
    return root;
}

}  // namespace

CodeViewState codeViewState(const keystone::Layout& layout) {
    FolderTree<ApiEntry> apis{Folder{"api", "APIs", std::nullopt, layout.id, keystone::FolderType::structures}, {}, {}};
    for (const auto& g : layout.apiGroups) apis.files.emplace_back(g);
    for (const auto& a : layout.apis)
        if (!a.apiGroupId) apis.files.emplace_back(a);
    return CodeViewState{layout, structureTree(layout), std::move(apis)};
}

CodeSource codeSource(const keystone::Layout& layout, const std::optional<std::string>& id) {
    if (!id) return {};
    const keystone::CodeLayout code{layout.name, layout.structures, layout.apiGroups};
    try {
        keystone::GeneratedCode generated;
        std::size_t width = keystone::dart::kPageWidth;
        if (id->starts_with("struct")) {
            auto it = std::ranges::find_if(layout.structures, [&](const auto& s) { return s.id == *id; });
            if (it == layout.structures.end()) return {};
            generated = keystone::StructureCode::code(*it, code);
        } else if (id->starts_with("api-grp")) {
            auto it = std::ranges::find_if(layout.apiGroups, [&](const auto& g) { return g.id == *id; });
            if (it == layout.apiGroups.end()) return {};
            generated = keystone::ApiGroupCode::code(*it, code);
            width = 100;
        } else if (id->starts_with("api")) {
            auto it = std::ranges::find_if(layout.apis, [&](const auto& a) { return a.id == *id && !a.apiGroupId; });
            if (it == layout.apis.end()) return {};
            generated = keystone::ApiCode::code(*it, code);
        } else {
            return {};
        }
        std::string imports;
        for (const auto& entry : generated.imports) {
            if (!imports.empty()) imports += ";\n";
            imports += keystone::CodeFiles::getLayoutImportPath(layout.name, entry);
        }
        if (!imports.empty()) imports += ";";
        return CodeSource{keystone::dart::formatSource(imports + "\n\n" + generated.code, width), std::nullopt};
    } catch (const std::exception& e) {
        return CodeSource{std::nullopt, e.what()};
    }
}

std::shared_ptr<CodeViewModel> CodeViewModel::create(ProviderContainer& container, CodeIds ids) {
    auto vm = std::make_shared<CodeViewModel>(std::move(ids));
    vm->data_ = container.read(projectDataProvider, vm->ids_.projectId);
    std::weak_ptr<CodeViewModel> weak = vm;
    vm->sub_ = vm->data_->changes().subscribe([weak](const auto& data) {
        auto self = weak.lock();
        if (!self) return;
        State next;
        if (data) {
            auto it = std::ranges::find_if(data->layouts, [&](const auto& l) { return l.id == self->ids_.layoutId; });
            if (it != data->layouts.end()) next = codeViewState(*it);
        }
        if (next != self->state_.state()) self->state_.setState(std::move(next));
    });
    return vm;
}

const Family<CodeViewModel, CodeIds> codeViewModelProvider{
    "codeViewModelProvider", Lifetime::releaseWhenUnused,
    [](ProviderContainer& c, const CodeIds& ids) { return CodeViewModel::create(c, ids); }};

}  // namespace atrium

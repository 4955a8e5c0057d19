#include "atrium/panels/panel_edits.hpp"

#include "keystone/core/usage.hpp"
#include "keystone/core/validated_values.hpp"
#include "keystone/elements/units.hpp"
#include "keystone/layout/layout_element.hpp"

#include <algorithm>
#include <unordered_set>

namespace atrium {

using keystone::Folder;
using keystone::FolderType;
using keystone::InfoPlace;
using keystone::Layout;
using keystone::Page;
using keystone::PageType;

namespace {

// Whether `id` is `ancestorId` or lies below it, following `parentOf` up; a
// loop of parent ids ends the walk.
template <typename ParentOf>
bool isWithin(const std::string& id, const std::string& ancestorId, ParentOf parentOf) {
    std::unordered_set<std::string> seen;
    std::optional<std::string> at = id;
    while (at && seen.insert(*at).second) {
        if (*at == ancestorId) return true;
        at = parentOf(*at);
    }
    return false;
}

bool pageWithin(const Layout& layout, const std::string& id, const std::string& ancestorId) {
    return isWithin(id, ancestorId, [&](const std::string& at) -> std::optional<std::string> {
        const Page* p = layout.findPage(at);
        return p ? p->pageId : std::nullopt;
    });
}

const Folder* findFolder(const Layout& layout, const std::string& id) {
    auto it = std::ranges::find_if(layout.folders, [&](const Folder& f) { return f.id == id; });
    return it == layout.folders.end() ? nullptr : &*it;
}

template <typename T>
StyleTree<T> folderBranch(const Folder& folder, const std::vector<Folder>& nested, const std::vector<T>& filed) {
    // Depth comes from stored data: built with an explicit stack, parents first.
    StyleTree<T> root{folder, {}, {}};
    std::vector<StyleTree<T>*> pending{&root};
    std::unordered_set<std::string> placed{folder.id};
    while (!pending.empty()) {
        StyleTree<T>* tree = pending.back();
        pending.pop_back();
        for (const T& style : filed)
            if (style.folderId == tree->folder.id) tree->files.push_back(style);
        for (const Folder& f : nested)
            if (f.folderId == tree->folder.id && placed.insert(f.id).second) tree->folders.push_back({f, {}, {}});
        for (auto& child : tree->folders) pending.push_back(&child);
    }
    return root;
}

template <typename T>
StyleTree<T> styleTree(const Layout& layout, FolderType type, const char* name, const std::vector<T>& styles) {
    StyleTree<T> top{Folder{kNoFolder, name, std::nullopt, layout.id, type}, {}, {}};
    std::vector<Folder> roots, nested;
    for (const Folder& f : layout.folders) {
        if (f.type != type) continue;
        (f.folderId ? nested : roots).push_back(f);
    }
    std::vector<T> filed;
    for (const T& s : styles) {
        if (s.folderId) filed.push_back(s);
        else top.files.push_back(s);
    }
    for (const Folder& f : roots) top.folders.push_back(folderBranch(f, nested, filed));
    return top;
}

bool usedBy(const Layout& layout, const std::vector<std::string>& ids, bool pagesToo) {
    for (const keystone::Usage& u : layout.usages()) {
        if (u.place != InfoPlace::element && !(pagesToo && u.place == InfoPlace::page)) continue;
        for (const auto& id : u.idsList)
            if (std::ranges::find(ids, id) != ids.end()) return true;
    }
    return false;
}

template <typename T>
std::optional<ProjectDataTransaction> deleteFolderSteps(const Layout& layout, const StyleTree<T>& tree, bool colors) {
    if (tree.folder.id == kNoFolder) return std::nullopt;
    std::vector<std::string> ids;
    for (const T& s : tree.allFiles()) ids.push_back(s.id);
    if (usedBy(layout, ids, true)) return std::nullopt;
    Layout next = layout;
    const auto gone = [&](const auto& s) { return std::ranges::find(ids, s.id) != ids.end(); };
    if (colors) std::erase_if(next.properties.colors, gone);
    else std::erase_if(next.properties.textStyles, gone);
    const std::vector<Folder> below = tree.allSubFolders();  // parents first
    ProjectDataTransaction t{{next.save()}, {tree.folder.save()}};
    // Children before their parents: the store's folder link does not cascade.
    for (auto it = below.rbegin(); it != below.rend(); ++it) t.actions.push_back(it->delete_());
    t.actions.push_back(tree.folder.delete_());
    for (const Folder& f : below) t.undo.push_back(f.save());
    t.undo.push_back(layout.save());
    return t;
}

template <typename T>
void putStyle(std::vector<T>& list, const T& style) {
    auto it = std::ranges::find_if(list, [&](const T& s) { return s.id == style.id; });
    if (it != list.end()) *it = style;
    else list.push_back(style);
}

}  // namespace

// ---- Pages ----

Page newPage(const Layout& layout, std::string id, PageType type, std::optional<std::string> parentId) {
    Page page{
        .id = std::move(id),
        .name = "New Page",
        .route = "/page",
        .description = std::nullopt,
        .type = type,
        .layoutId = layout.id,
        .pageId = std::move(parentId),
        .properties = {.fill = keystone::units::colorValue(0xFFFFFFFF),
                       .parameters = {},
                       .variables = {},
                       .pages = type == PageType::shell ? std::optional(std::vector<std::string>{}) : std::nullopt},
    };
    const auto taken = [&](const std::string& route) {
        return std::ranges::any_of(layout.pages,
                                   [&](const Page& p) { return p.pageId == page.pageId && p.route == route; });
    };
    while (taken(page.route)) page.route = "/new-" + page.route.substr(1);
    return page;
}

ProjectDataTransaction addPage(const Page& page, const Page* parent) {
    ProjectDataTransaction t{{page.save()}, {page.delete_()}};
    if (parent) {
        if (parent->type == PageType::shell) {
            Page shell = *parent;
            auto list = shell.properties.pages.value_or(std::vector<std::string>{});
            list.push_back(page.id);
            shell.properties.pages = std::move(list);
            t.actions.push_back(shell.save());
        }
        t.undo.push_back(parent->save());
    }
    return t;
}

PageSave savePageSteps(const Layout& layout, const Page& page) {
    const Page* stored = layout.findPage(page.id);
    if (!stored) return {};
    Page next = page;
    if (page.route != stored->route) {
        const keystone::PageRoute route(page.route);
        if (!route.isValid()) return {std::nullopt, route.failure()};
        next.route = route.getOrCrash();
        next = next.updateParameters();
    }
    const bool taken = std::ranges::any_of(layout.pages, [&](const Page& p) {
        return p.id != next.id && p.pageId == next.pageId && p.route == next.route;
    });
    if (taken) return {std::nullopt, kRouteTaken};
    return {ProjectDataTransaction{{next.save()}, {stored->save()}}, std::nullopt};
}

PageMove movePageSteps(const Layout& layout, const std::string& targetId, const Page& page) {
    if (targetId == page.pageId) return {true, std::nullopt, std::nullopt};
    const Page* target = layout.findPage(targetId);
    // Never under itself or a page below it: the pages would leave every tree.
    if (!target || pageWithin(layout, targetId, page.id)) return {};
    const bool taken = std::ranges::any_of(
        layout.pages, [&](const Page& p) { return p.pageId == targetId && p.id != page.id && p.route == page.route; });
    if (taken) return {false, std::nullopt, kRouteTaken};

    ProjectDataTransaction t;
    Page moved = page;
    moved.pageId = targetId;
    t.actions.push_back(moved.save());
    t.undo.push_back(page.save());
    if (const Page* old = page.pageId ? layout.findPage(*page.pageId) : nullptr) {
        Page updated = *old;
        if (old->type == PageType::shell && updated.properties.pages) std::erase(*updated.properties.pages, page.id);
        t.actions.push_back(updated.save());
        t.undo.push_back(old->save());
    }
    Page updated = *target;
    if (target->type == PageType::shell) {
        auto list = updated.properties.pages.value_or(std::vector<std::string>{});
        list.push_back(page.id);
        updated.properties.pages = std::move(list);
    }
    t.actions.push_back(updated.save());
    t.undo.push_back(target->save());
    return {true, std::move(t), std::nullopt};
}

// ---- Folders and styles ----

StyleTree<keystone::LayoutTextStyle> textStyleTree(const Layout& layout) {
    return styleTree(layout, FolderType::textStyles, "Text", layout.properties.textStyles);
}

StyleTree<keystone::ColorStyle> colorStyleTree(const Layout& layout) {
    return styleTree(layout, FolderType::colors, "Color", layout.properties.colors);
}

Folder newFolder(const Layout& layout, std::string id, FolderType type, std::optional<std::string> parentId) {
    return Folder{std::move(id), "New Folder", std::move(parentId), layout.id, type};
}

ProjectDataTransaction createFolderSteps(const Folder& folder) { return {{folder.save()}, {folder.delete_()}}; }

ProjectDataTransaction renameFolderSteps(const Folder& folder, const std::string& name) {
    Folder renamed = folder;
    renamed.name = name;
    return {{renamed.save()}, {folder.save()}};
}

FolderMove moveFolderSteps(const Layout& layout, const std::optional<std::string>& targetId, const Folder& folder) {
    if (targetId == folder.id) return {};
    if (targetId == folder.folderId) return {true, std::nullopt};
    if (targetId) {
        const Folder* target = findFolder(layout, *targetId);
        if (!target || target->type != folder.type) return {};
        const bool inside = isWithin(*targetId, folder.id, [&](const std::string& at) -> std::optional<std::string> {
            const Folder* f = findFolder(layout, at);
            return f ? f->folderId : std::nullopt;
        });
        if (inside) return {};
    }
    Folder moved = folder;
    moved.folderId = targetId;
    return {true, ProjectDataTransaction{{moved.save()}, {folder.save()}}};
}

ProjectDataTransaction putTextStyle(const Layout& layout, const keystone::LayoutTextStyle& style) {
    Layout next = layout;
    putStyle(next.properties.textStyles, style);
    return {{next.save()}, {layout.save()}};
}

ProjectDataTransaction putColorStyle(const Layout& layout, const keystone::ColorStyle& style) {
    Layout next = layout;
    putStyle(next.properties.colors, style);
    return {{next.save()}, {layout.save()}};
}

std::optional<ProjectDataTransaction> deleteTextStyleSteps(const Layout& layout, const std::string& id) {
    if (usedBy(layout, {id}, false)) return std::nullopt;
    Layout next = layout;
    std::erase_if(next.properties.textStyles, [&](const auto& s) { return s.id == id; });
    return ProjectDataTransaction{{next.save()}, {layout.save()}};
}

std::optional<ProjectDataTransaction> deleteColorStyleSteps(const Layout& layout, const std::string& id) {
    if (usedBy(layout, {id}, true)) return std::nullopt;
    Layout next = layout;
    std::erase_if(next.properties.colors, [&](const auto& s) { return s.id == id; });
    return ProjectDataTransaction{{next.save()}, {layout.save()}};
}

std::optional<ProjectDataTransaction> deleteTextFolderSteps(const Layout& layout,
                                                            const StyleTree<keystone::LayoutTextStyle>& tree) {
    return deleteFolderSteps(layout, tree, false);
}

std::optional<ProjectDataTransaction> deleteColorFolderSteps(const Layout& layout,
                                                             const StyleTree<keystone::ColorStyle>& tree) {
    return deleteFolderSteps(layout, tree, true);
}

}  // namespace atrium

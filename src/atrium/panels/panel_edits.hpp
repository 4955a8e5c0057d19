#pragma once
// The transactions of the files panel's operations on pages, folders and
// styles, built from the layout as the store holds it: each changes only what
// the operation is about and comes with the steps that undo it. Pure, so the
// rules (free routes, siblings' routes, never into itself, in-use styles) are
// tested without a server.

#include "keystone/folders/folder_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/project_data/project_data.hpp"

#include <optional>
#include <string>
#include <vector>

namespace atrium {

using keystone::ProjectDataTransaction;

inline constexpr char kRouteTaken[] = "A page with the same route already exists.";

// ---- Pages ----

// "New Page" of `type` under `parentId` (none: top level) with the first
// route its siblings leave free: /page, /new-page, /new-new-page…
keystone::Page newPage(const keystone::Layout& layout, std::string id, keystone::PageType type,
                       std::optional<std::string> parentId);
// Saves the page and, under a shell, the shell with the page appended to its
// child list. The undo deletes the page and saves the parent as it was.
ProjectDataTransaction addPage(const keystone::Page& page, const keystone::Page* parent);

// What saving a page comes to: the steps, or the message that refuses it, or
// neither when the page is no longer stored.
struct PageSave {
    std::optional<ProjectDataTransaction> steps;
    std::optional<std::string> refusal;
};
// A changed route is validated and normalised (the path parameters follow
// it); no sibling may carry the same route.
PageSave savePageSteps(const keystone::Layout& layout, const keystone::Page& page);

// What moving a page under another comes to.
struct PageMove {
    bool accepted = false;  // false: refused (with `refusal` when the user is told)
    std::optional<ProjectDataTransaction> steps;  // none with `accepted`: already there
    std::optional<std::string> refusal;
};
// Never into itself or anything below it; no child of the target may carry
// the page's route; shells' child lists follow.
PageMove movePageSteps(const keystone::Layout& layout, const std::string& targetId, const keystone::Page& page);

// ---- Folders and styles ----

template <typename T>
using StyleTree = keystone::FolderTree<T>;

// The id of the top node of a style tree, which stands for no folder.
inline constexpr char kNoFolder[] = "null";
inline std::optional<std::string> folderIdOf(const std::string& nodeId) {
    return nodeId == kNoFolder ? std::nullopt : std::optional(nodeId);
}

// The trees of the layout's text and colour styles under their top nodes
// "Text" and "Color". A folder whose parent is missing, and a style whose
// folder is missing, appear nowhere.
StyleTree<keystone::LayoutTextStyle> textStyleTree(const keystone::Layout& layout);
StyleTree<keystone::ColorStyle> colorStyleTree(const keystone::Layout& layout);

keystone::Folder newFolder(const keystone::Layout& layout, std::string id, keystone::FolderType type,
                           std::optional<std::string> parentId);
ProjectDataTransaction createFolderSteps(const keystone::Folder& folder);
ProjectDataTransaction renameFolderSteps(const keystone::Folder& folder, const std::string& name);

struct FolderMove {
    bool accepted = false;
    std::optional<ProjectDataTransaction> steps;  // none with `accepted`: already there
};
// Refused for the folder itself, anything below it, a target no folder has
// and a folder of another type; none for the top level.
FolderMove moveFolderSteps(const keystone::Layout& layout, const std::optional<std::string>& targetId,
                           const keystone::Folder& folder);

// Saves the layout with the style put in place of the one with its id, or appended.
ProjectDataTransaction putTextStyle(const keystone::Layout& layout, const keystone::LayoutTextStyle& style);
ProjectDataTransaction putColorStyle(const keystone::Layout& layout, const keystone::ColorStyle& style);

// None while something uses the style: elements for a text style, pages and
// elements for a colour style.
std::optional<ProjectDataTransaction> deleteTextStyleSteps(const keystone::Layout& layout, const std::string& id);
std::optional<ProjectDataTransaction> deleteColorStyleSteps(const keystone::Layout& layout, const std::string& id);

// Deletes the folder, every folder below it and every style inside them, or
// none while any of those styles is used. The top node is not deleted.
std::optional<ProjectDataTransaction> deleteTextFolderSteps(const keystone::Layout& layout,
                                                            const StyleTree<keystone::LayoutTextStyle>& tree);
std::optional<ProjectDataTransaction> deleteColorFolderSteps(const keystone::Layout& layout,
                                                             const StyleTree<keystone::ColorStyle>& tree);

}  // namespace atrium

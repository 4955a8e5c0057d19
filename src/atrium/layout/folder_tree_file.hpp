#pragma once
// Draws a folder tree of layout items with the design system's folder and
// file rows. The caller decides how an item is named, drawn, selected and
// tapped, what renaming does, and which context menus, drop targets and
// folder renames the tree offers. Rows carry the item's key (`key`) and
// folders their id as their drag values.
//
//     auto* tree = folderTreeFile<Structure>({.folderTree = tree, .key = idOf,
//                                             .fileData = IconFileData<Structure>{...}});

#include "keystone/folders/folder_tree.hpp"

#include "lumen/components/folder.hpp"
#include "lumen/icons.hpp"

#include <functional>
#include <optional>
#include <variant>

namespace atrium {

template <typename T>
struct IconFileData {
    std::function<QString(const T&)> name;
    std::function<char32_t(const T&)> icon;
    std::function<bool(const T&)> isSelected;
    std::function<void(const T&)> onTap;
    std::function<void(const T&, const QString&)> onRename = {};
};

template <typename T>
struct WidgetFileData {
    std::function<QString(const T&)> name;
    std::function<QWidget*(const T&)> view;
    std::function<bool(const T&)> isSelected;
    std::function<void(const T&)> onTap;
    std::function<void(const T&, const QString&)> onRename = {};
};

template <typename T>
struct FolderTreeFileOptions {
    keystone::FolderTree<T> folderTree;
    std::function<QString(const T&)> key;  // the row's value
    std::variant<IconFileData<T>, WidgetFileData<T>> fileData;
    std::function<std::optional<lumen::FolderDragTargetData<QString, QString>>(const keystone::FolderTree<T>&)>
        folderDragTarget = {};
    std::function<lumen::LumenMenuItems(const keystone::FolderTree<T>&)> folderContextMenu = {};
    std::function<lumen::LumenMenuItems(const T&)> fileContextMenu = {};
    std::function<void(const keystone::Folder&, const QString&)> onFolderRename = {};
    bool editable = false;
};

using FolderRows = lumen::LumenFolder<QString, QString>;

namespace detail {

template <typename T>
lumen::LumenFileOptions<QString> fileRow(const FolderTreeFileOptions<T>& o, const T& item) {
    lumen::LumenFileOptions<QString> row;
    std::visit(
        [&](const auto& data) {
            using D = std::decay_t<decltype(data)>;
            if constexpr (std::is_same_v<D, IconFileData<T>>)
                row.data = lumen::LumenIconFileData<QString>{data.icon(item), data.name(item), o.key(item)};
            else
                row.data = lumen::LumenWidgetFileData<QString>{[view = data.view, item] { return view(item); },
                                                               data.name(item), o.key(item)};
            row.selected = data.isSelected && data.isSelected(item);
            if (data.onTap) row.onTap = [tap = data.onTap, item] { tap(item); };
            if (data.onRename && o.editable)
                row.onRename = [rename = data.onRename, item](const QString& name, lumen::Done done) {
                    rename(item, name);
                    done();
                };
        },
        o.fileData);
    if (o.fileContextMenu) row.items = o.fileContextMenu(item);
    row.editable = o.editable;
    return row;
}

template <typename T>
lumen::LumenFolderOptions<QString, QString> folderRow(const FolderTreeFileOptions<T>& o,
                                                      const keystone::FolderTree<T>& tree) {
    lumen::LumenFolderOptions<QString, QString> row;
    row.name = QString::fromStdString(tree.folder.name);
    row.icon = lumen::icons::folder;
    row.openIcon = lumen::icons::folderOpen;
    row.data = QString::fromStdString(tree.folder.id);
    for (const auto& child : tree.folders) row.folders.push_back(folderRow(o, child));
    for (const auto& item : tree.files) row.files.push_back(fileRow(o, item));
    if (o.folderDragTarget && o.editable) row.dragTargetData = o.folderDragTarget(tree);
    if (o.folderContextMenu) row.items = o.folderContextMenu(tree);
    row.editable = o.editable;
    // The root folders of whole lists carry the id "null": nothing to rename.
    if (o.onFolderRename && o.editable && tree.folder.id != "null")
        row.onRename = [rename = o.onFolderRename, folder = tree.folder](const QString& name, lumen::Done done) {
            rename(folder, name);
            done();
        };
    return row;
}

}  // namespace detail

// Opens every folder that holds the selected row, so the selection is in view.
bool openToSelection(lumen::FolderView* folder);

template <typename T>
FolderRows* folderTreeFile(const FolderTreeFileOptions<T>& options, QWidget* parent = nullptr) {
    auto* rows = new FolderRows(detail::folderRow(options, options.folderTree), parent);
    rows->setOpen(true);
    openToSelection(rows);
    return rows;
}

}  // namespace atrium

#pragma once
// An in-memory tree of folders and the items lying in each, built by the
// editors for one kind of item.

#include "keystone/folders/folder.hpp"

#include <vector>

namespace keystone {

template <typename T>
struct FolderTree {
    Folder folder;
    std::vector<FolderTree<T>> folders;  // direct subfolders, in order
    std::vector<T> files;                // items directly in this folder, in order

    bool operator==(const FolderTree&) const = default;

    // Every item in this folder and below: own files first, then each
    // subfolder's in order. Walked with an explicit stack, so deep nesting
    // cannot exhaust the call stack.
    std::vector<T> allFiles() const {
        std::vector<T> out;
        std::vector<const FolderTree*> pending{this};
        while (!pending.empty()) {
            const FolderTree* tree = pending.back();
            pending.pop_back();
            out.insert(out.end(), tree->files.begin(), tree->files.end());
            for (auto it = tree->folders.rbegin(); it != tree->folders.rend(); ++it) pending.push_back(&*it);
        }
        return out;
    }

    // Every folder below this one (not this one), parents before their children.
    std::vector<Folder> allSubFolders() const {
        std::vector<Folder> out;
        std::vector<const FolderTree*> pending;
        for (auto it = folders.rbegin(); it != folders.rend(); ++it) pending.push_back(&*it);
        while (!pending.empty()) {
            const FolderTree* tree = pending.back();
            pending.pop_back();
            out.push_back(tree->folder);
            for (auto it = tree->folders.rbegin(); it != tree->folders.rend(); ++it) pending.push_back(&*it);
        }
        return out;
    }
};

}  // namespace keystone

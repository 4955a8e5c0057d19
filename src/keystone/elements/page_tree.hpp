#pragma once
// The pages of a layout arranged by parent page, each with its element tree
// and the scope its elements see.

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/page.hpp"

#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace keystone {

struct PageTree {
    Page page;
    std::vector<Page> parents;     // nearest first
    std::vector<PageTree> pages;   // the sub-pages, in the given order
    std::optional<ElementTree> child;

    // One tree per top-level page of `pages`, in order. A page whose parent is
    // not reached (missing, or a loop) is in no tree.
    static std::vector<PageTree> build(const std::vector<Page>& pages, const Layout& layout);

    // The path parameters of the outermost parent down to this page.
    std::vector<VarData> parameters() const;
    // This page's state variables (those of its parents are not in scope).
    std::vector<VarData> variables() const;

    void forEachLevelOrder(const std::function<void(const PageTree&)>& visit) const;
    // Every page below this one, depth first, parents before their children.
    std::vector<Page> allSubPages() const;

    bool operator==(const PageTree&) const = default;
};

// The last tree in level order with the page id, searching the trees in
// order; points into `trees`.
const PageTree* findById(const std::vector<PageTree>& trees, std::string_view id);

}  // namespace keystone

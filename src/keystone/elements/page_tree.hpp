#pragma once
// The pages of a layout arranged by parent page, each with its element tree
// and the scope its elements see. Like element trees, page trees of any depth
// are built, copied, compared, walked and freed without recursion.

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/page.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace keystone {

// The link from a page to its ancestors: the parent page, the path
// parameters of the outermost page down to it, and the grandparent's link;
// none above a top-level page. Shared by all sub-pages of a page.
struct ParentPageTree {
    Page page;
    std::vector<VarData> parameters;
    std::shared_ptr<const ParentPageTree> parent;

    ~ParentPageTree();
    bool operator==(const ParentPageTree& other) const;
};

struct PageTree {
    Page page;
    std::shared_ptr<const ParentPageTree> parent;  // none for a top-level page
    std::vector<PageTree> pages;                   // the sub-pages, in the given order
    std::optional<ElementTree> child;

    PageTree() = default;
    PageTree(Page page, std::shared_ptr<const ParentPageTree> parent, std::vector<PageTree> pages,
             std::optional<ElementTree> child);
    PageTree(const PageTree& other);
    PageTree(PageTree&& other) noexcept = default;
    PageTree& operator=(const PageTree& other);
    PageTree& operator=(PageTree&& other) noexcept = default;
    ~PageTree();

    // One tree per top-level page of `pages`, in order. A page whose parent is
    // not reached (missing, or a loop) is in no tree. The element trees copy
    // the layout's elements, or share them with an `owner` as
    // ElementTree::build does.
    static std::vector<PageTree> build(const std::vector<Page>& pages, const Layout& layout,
                                       const std::shared_ptr<const void>& owner = nullptr);

    // The parent pages, nearest first.
    std::vector<Page> parents() const;
    // The path parameters of the outermost parent down to this page.
    std::vector<VarData> parameters() const;
    // This page's state variables (those of its parents are not in scope).
    std::vector<VarData> variables() const;

    void forEachLevelOrder(const std::function<void(const PageTree&)>& visit) const;
    // Every page below this one, depth first, parents before their children.
    std::vector<Page> allSubPages() const;

    bool operator==(const PageTree& other) const;
};

// The last tree in level order with the page id, searching the trees in
// order; points into `trees`.
const PageTree* findById(const std::vector<PageTree>& trees, std::string_view id);

}  // namespace keystone

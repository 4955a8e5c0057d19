#include "keystone/elements/page_tree.hpp"

#include "keystone/layout/layout.hpp"

#include "sprig/util/queue_stack.hpp"

#include <unordered_map>

namespace keystone {

namespace {

// Pages by parent id and elements by owner id, each bucket taken at most once,
// so every page and element lands in at most one tree and parent loops end.
class PageTreeBuilder {
public:
    PageTreeBuilder(const std::vector<Page>& pages, const Layout& layout) : pages_(pages), layout_(layout) {
        for (std::size_t i = 0; i < pages.size(); ++i)
            if (pages[i].pageId) subPages_[*pages[i].pageId].push_back(i);
        // An element belongs to the page whose id its owner id names; owners
        // that are no page (components) never match a page's bucket.
        for (std::size_t i = 0; i < layout.elements.size(); ++i)
            elementsByOwner_[layout.elements[i].usageId].push_back(i);
    }

    PageTree tree(const Page& page, std::vector<Page> parents) {
        PageTree t{page, std::move(parents), {}, std::nullopt};
        std::vector<std::size_t> subs = take(subPages_, page.id);
        std::vector<std::size_t> own = take(elementsByOwner_, page.id);

        std::vector<Page> childParents;
        childParents.reserve(t.parents.size() + 1);
        childParents.push_back(page);
        childParents.insert(childParents.end(), t.parents.begin(), t.parents.end());
        t.pages.reserve(subs.size());
        for (std::size_t s : subs) t.pages.push_back(tree(pages_[s], childParents));

        std::vector<const Element*> elements;
        elements.reserve(own.size());
        for (std::size_t e : own) elements.push_back(&layout_.elements[e]);
        t.child = ElementTree::build(elements, layout_, &t, nullptr);
        return t;
    }

private:
    static std::vector<std::size_t> take(std::unordered_map<std::string_view, std::vector<std::size_t>>& buckets,
                                         std::string_view key) {
        auto it = buckets.find(key);
        if (it == buckets.end()) return {};
        std::vector<std::size_t> out = std::move(it->second);
        buckets.erase(it);
        return out;
    }

    const std::vector<Page>& pages_;
    const Layout& layout_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> subPages_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> elementsByOwner_;
};

}  // namespace

std::vector<PageTree> PageTree::build(const std::vector<Page>& pages, const Layout& layout) {
    PageTreeBuilder builder(pages, layout);
    std::vector<PageTree> out;
    for (const Page& page : pages)
        if (!page.pageId) out.push_back(builder.tree(page, {}));
    return out;
}

std::vector<VarData> PageTree::parameters() const {
    std::vector<VarData> out;
    auto add = [&](const Page& p) {
        for (Variable& v : p.pathParameters()) out.push_back(ParameterData{std::move(v)});
    };
    for (auto it = parents.rbegin(); it != parents.rend(); ++it) add(*it);
    add(page);
    return out;
}

std::vector<VarData> PageTree::variables() const { return page.variables(); }

void PageTree::forEachLevelOrder(const std::function<void(const PageTree&)>& visit) const {
    sprig::QueueStack<const PageTree*> queue;
    queue.enqueue(this);
    while (auto next = queue.dequeue()) {
        const PageTree* t = *next;
        visit(*t);
        for (const PageTree& sub : t->pages) queue.enqueue(&sub);
    }
}

std::vector<Page> PageTree::allSubPages() const {
    std::vector<Page> out;
    for (const PageTree& sub : pages) {
        out.push_back(sub.page);
        std::vector<Page> below = sub.allSubPages();
        out.insert(out.end(), std::make_move_iterator(below.begin()), std::make_move_iterator(below.end()));
    }
    return out;
}

const PageTree* findById(const std::vector<PageTree>& trees, std::string_view id) {
    for (const PageTree& tree : trees) {
        const PageTree* found = nullptr;
        tree.forEachLevelOrder([&](const PageTree& t) {
            if (t.page.id == id) found = &t;
        });
        if (found) return found;
    }
    return nullptr;
}

}  // namespace keystone

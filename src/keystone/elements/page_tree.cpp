#include "keystone/elements/page_tree.hpp"

#include "keystone/elements/element_ids.hpp"
#include "keystone/elements/tree_links.hpp"
#include "keystone/layout/layout.hpp"

#include "sprig/util/prefetch.hpp"
#include "sprig/util/queue_stack.hpp"

#include <unordered_map>

namespace keystone {

namespace {

// Pages by parent id and elements by owner id, each bucket taken at most once,
// so every page and element lands in at most one tree and parent loops end.
class PageTreeBuilder {
public:
    PageTreeBuilder(const std::vector<Page>& pages, const Layout& layout, const std::shared_ptr<const void>& owner)
        : pages_(pages), layout_(layout), owner_(owner) {
        for (std::size_t i = 0; i < pages.size(); ++i) {
            if (pages[i].pageId) subPages_[*pages[i].pageId].push_back(i);
            elementsByPage_.try_emplace(pages[i].id);
        }
        // An element belongs to the page whose id its owner id names; the
        // others (a component's) are in no page tree. A page's elements mostly
        // lie together: each run of one owner id is looked up once. Their ids
        // are collected for the element tree here, while the record is read.
        PageElements* bucket = nullptr;
        SharedText ownerId;  // equal texts most often share one block, compared without a read
        bool first = true;
        const std::vector<Element>& elements = layout.elements;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            const Element& e = elements[i];
            // Ahead: the record's first fields, from the id to the owner id;
            // nearer, the block of its parent id, whose hash and text the ids
            // copy: it lies apart from the record, and waiting on it was most
            // of this pass on a page larger than the caches.
            if (i + 2 * kAhead < elements.size()) {
                const Element& ahead = elements[i + 2 * kAhead];
                sprig::prefetch(&ahead.id);
                sprig::prefetch(&ahead.usageId, sizeof(ahead.usageId));
            }
            if (i + kAhead < elements.size()) {
                if (const void* parentId = elements[i + kAhead].elementId.storage())
                    sprig::prefetch(parentId, OptionalText::kStorageSize);
            }
            if (first || e.usageId != ownerId) {
                first = false;
                ownerId = e.usageId;
                auto it = elementsByPage_.find(std::string_view(ownerId));
                bucket = it == elementsByPage_.end() ? nullptr : &it->second;
            }
            if (!bucket) continue;
            bucket->elements.push_back(&e);
            bucket->ids.add(e);
        }
    }

    // The pages are taken depth first, parents before their sub-pages.
    PageTree tree(const Page& page) {
        PageTree root(page, nullptr, {}, std::nullopt);
        // Pages whose sub-pages and elements are still to be built; each
        // points into its parent's filled list of sub-pages, which does not
        // move any more.
        std::vector<PageTree*> pending{&root};
        while (!pending.empty()) {
            PageTree& t = *pending.back();
            pending.pop_back();
            const std::vector<std::size_t> subs = take(subPages_, t.page.id);
            const PageElements own = take(elementsByPage_, t.page.id);

            if (!subs.empty()) {
                auto link = std::make_shared<const ParentPageTree>(t.page, t.parameters(), t.parent);
                t.pages.reserve(subs.size());
                for (std::size_t s : subs) t.pages.emplace_back(pages_[s], link, std::vector<PageTree>{}, std::nullopt);
                for (auto sub = t.pages.rbegin(); sub != t.pages.rend(); ++sub) pending.push_back(&*sub);
            }

            t.child = buildElementTree(own.elements, own.ids, layout_, &t, nullptr, owner_);
        }
        return root;
    }

private:
    static constexpr std::size_t kAhead = 8;

    struct PageElements {
        std::vector<const Element*> elements;
        ElementIds ids;
    };

    template <typename T>
    static T take(std::unordered_map<std::string_view, T>& buckets, std::string_view key) {
        auto it = buckets.find(key);
        if (it == buckets.end()) return {};
        T out = std::move(it->second);
        buckets.erase(it);
        return out;
    }

    const std::vector<Page>& pages_;
    const Layout& layout_;
    const std::shared_ptr<const void>& owner_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> subPages_;
    std::unordered_map<std::string_view, PageElements> elementsByPage_;
};

using LinkComparer = tree_links::ChainComparer<ParentPageTree>;

LinkComparer linkComparer() {
    return LinkComparer([](const ParentPageTree& a, const ParentPageTree& b) {
        return a.page == b.page && a.parameters == b.parameters;
    });
}

}  // namespace

ParentPageTree::~ParentPageTree() { tree_links::releaseParent(parent); }

bool ParentPageTree::operator==(const ParentPageTree& other) const { return linkComparer()(this, &other); }

PageTree::PageTree(Page page, std::shared_ptr<const ParentPageTree> parent, std::vector<PageTree> pages,
                   std::optional<ElementTree> child)
    : page(std::move(page)), parent(std::move(parent)), pages(std::move(pages)), child(std::move(child)) {}

PageTree::PageTree(const PageTree& other) : page(other.page), parent(other.parent), child(other.child) {
    std::vector<std::pair<const PageTree*, PageTree*>> pending{{&other, this}};
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        to->pages.reserve(from->pages.size());
        for (const PageTree& sub : from->pages) to->pages.emplace_back(sub.page, sub.parent, std::vector<PageTree>{}, sub.child);
        for (std::size_t i = 0; i < from->pages.size(); ++i) pending.emplace_back(&from->pages[i], &to->pages[i]);
    }
}

PageTree& PageTree::operator=(const PageTree& other) {
    if (this != &other) *this = PageTree(other);
    return *this;
}

PageTree::~PageTree() {
    if (pages.empty()) return;
    // Each page leaves with its sub-pages moved out to the pending list first.
    std::vector<PageTree> pending = std::move(pages);
    while (!pending.empty()) {
        PageTree last = std::move(pending.back());
        pending.pop_back();
        for (PageTree& sub : last.pages) pending.push_back(std::move(sub));
        last.pages.clear();
    }
}

std::vector<PageTree> PageTree::build(const std::vector<Page>& pages, const Layout& layout,
                                      const std::shared_ptr<const void>& owner) {
    PageTreeBuilder builder(pages, layout, owner);
    std::vector<PageTree> out;
    for (const Page& page : pages)
        if (!page.pageId) out.push_back(builder.tree(page));
    return out;
}

std::vector<Page> PageTree::parents() const {
    std::vector<Page> out;
    for (const ParentPageTree* link = parent.get(); link; link = link->parent.get()) out.push_back(link->page);
    return out;
}

std::vector<VarData> PageTree::parameters() const {
    std::vector<VarData> out;
    if (parent) out = parent->parameters;
    for (Variable& v : page.pathParameters()) out.push_back(ParameterData{std::move(v)});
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
    std::vector<const PageTree*> pending;
    for (auto sub = pages.rbegin(); sub != pages.rend(); ++sub) pending.push_back(&*sub);
    while (!pending.empty()) {
        const PageTree* t = pending.back();
        pending.pop_back();
        out.push_back(t->page);
        for (auto sub = t->pages.rbegin(); sub != t->pages.rend(); ++sub) pending.push_back(&*sub);
    }
    return out;
}

bool PageTree::operator==(const PageTree& other) const {
    LinkComparer sameLink = linkComparer();
    std::vector<std::pair<const PageTree*, const PageTree*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->pages.size() != b->pages.size() || !(a->page == b->page) || a->child != b->child ||
            !sameLink(a->parent.get(), b->parent.get()))
            return false;
        for (std::size_t i = 0; i < a->pages.size(); ++i) pending.emplace_back(&a->pages[i], &b->pages[i]);
    }
    return true;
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

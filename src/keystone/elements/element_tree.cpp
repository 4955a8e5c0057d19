#include "keystone/elements/element_tree.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/element_ids.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/elements/tree_links.hpp"
#include "keystone/layout/layout.hpp"

#include "sprig/util/prefetch.hpp"
#include "sprig/util/queue_stack.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>
#include <stdexcept>
#include <string_view>
#include <unordered_map>

namespace keystone {

namespace {

const Scope kNoEntries;

bool sameScope(const SharedScope& a, const SharedScope& b) {
    if (a == b) return true;
    const Scope& x = a ? *a : kNoEntries;
    const Scope& y = b ? *b : kNoEntries;
    return x == y;
}

using LinkComparer = tree_links::ChainComparer<ParentElementTree>;

LinkComparer linkComparer() {
    return LinkComparer([](const ParentElementTree& a, const ParentElementTree& b) { return a.element == b.element; });
}

// Builds the nodes depth first, parents before their children. Elements that
// share an id form one group, named by the first of them in storage order;
// each element is listed under the group its parent id names, and a group's
// list is taken by the first node of that group the walk meets, so every
// element is built at most once and parent loops end.
//
// The groups and lists live in flat arrays filled by passes in storage order,
// which read each element record a fixed number of times and mostly in order;
// the walk itself reads little beyond those arrays.
class Builder {
public:
    Builder(const std::vector<const Element*>& elements, const ElementIds& ids, const Layout& layout,
            const std::shared_ptr<const void>& owner)
        : elements_(elements), ids_(ids), layout_(layout), owner_(owner) {
        const auto n = static_cast<std::uint32_t>(elements.size());
        group_.resize(n);
        slots_.assign(std::bit_ceil(std::max<std::size_t>(16, std::size_t(n) * 2)), kNone);
        start_.assign(std::size_t(n) + 1, 0);
        // One pass in storage order names each element's group and finds the
        // group of its parent id: a parent stored before its children (most
        // are) is already in the table, the others are looked up once every
        // id is in. A group is the first element with its id, so one found
        // early is the one found at the end. The table's slots are asked for
        // some elements ahead, as a large page's table outgrows the caches.
        std::vector<std::uint32_t> parentGroup(n, kNone);
        std::vector<std::uint32_t> parentsLater;
        const std::size_t mask = slots_.size() - 1;
        auto slotsAhead = [&](std::uint32_t i) {
            sprig::prefetch(&slots_[ids.idHash(i) & mask]);
            if (ids.hasParent(i)) sprig::prefetch(&slots_[ids.parentHash(i) & mask]);
        };
        for (std::uint32_t i = 0; i < std::min(n, kAhead); ++i) slotsAhead(i);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i + kAhead < n) slotsAhead(i + kAhead);
            group_[i] = groupOf(ids.id(i), ids.idHash(i), i);
            if (!ids.hasParent(i)) continue;
            const std::uint32_t g = groupOf(ids.parentId(i), ids.parentHash(i), kNone);
            if (g == kNone) {
                parentsLater.push_back(i);
                continue;
            }
            parentGroup[i] = g;
            ++start_[g + 1];
        }
        for (const std::uint32_t i : parentsLater) {
            const std::uint32_t g = groupOf(ids.parentId(i), ids.parentHash(i), kNone);
            if (g == kNone) continue;
            parentGroup[i] = g;
            ++start_[g + 1];
        }
        // The children of each group in storage order: counted, then placed.
        for (std::uint32_t g = 0; g < n; ++g) start_[g + 1] += start_[g];
        kids_.resize(start_[n]);
        std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
        for (std::uint32_t i = 0; i < n; ++i)
            if (parentGroup[i] != kNone) kids_[fill[parentGroup[i]]++] = i;
        // Each group's children in the order of the first element's list, and
        // whether its kind adds entries, found here in storage order rather
        // than as the walk meets them: the element records and kind records
        // are then read in order, not at random.
        addsVariables_.assign(n, false);
        std::vector<std::uint32_t> order;
        std::vector<std::uint32_t> parents;
        for (std::uint32_t g = 0; g < n; ++g)
            if (start_[g] != start_[g + 1]) parents.push_back(g);
        // Ahead of each parent: its record (which holds its kind), then the
        // list of children the record points at, then its children's hashes
        // and ids.
        for (std::size_t p = 0; p < parents.size(); ++p) {
            if (p + 3 * kParentsAhead < parents.size()) {
                const Element* record = elements[parents[p + 3 * kParentsAhead]];
                sprig::prefetch(&record->children);
                sprig::prefetch(&record->properties.core);
            }
            if (p + 2 * kParentsAhead < parents.size()) {
                const Element& ahead = *elements[parents[p + 2 * kParentsAhead]];
                sprig::prefetch(ahead.children.data(), ahead.children.size() * sizeof(std::string));
            }
            if (p + kParentsAhead < parents.size()) {
                const std::uint32_t a = parents[p + kParentsAhead];
                const std::uint32_t end = std::min(start_[a + 1], start_[a] + kKidsAhead);
                for (std::uint32_t k = start_[a]; k < end; ++k) {
                    sprig::prefetch(ids_.idHashAddress(kids_[k]));
                    sprig::prefetch(ids_.idAddress(kids_[k]));
                }
            }
            const std::uint32_t g = parents[p];
            const Element& parent = *elements[g];
            addsVariables_[g] = addsVariables(kindOf(parent.properties.core));
            if (parent.children.empty()) continue;
            std::span<std::uint32_t> kids(kids_.data() + start_[g], kids_.data() + start_[g + 1]);
            ordered(parent.children, kids, order);
            std::copy(order.begin(), order.end(), kids.begin());
        }
        taken_.assign(n, false);
    }

    ElementTree tree(std::uint32_t rootIndex, SharedScope rootScope) {
        ElementTree root(shared(rootIndex), nullptr, 0, {}, std::move(rootScope));
        // Nodes whose children are still to be built, with their element's
        // index; each points into its parent's filled child list, which does
        // not move any more.
        std::vector<std::pair<ElementTree*, std::uint32_t>> pending{{&root, rootIndex}};
        std::vector<std::uint32_t> retaken;
        while (!pending.empty()) {
            const auto [node, index] = pending.back();
            pending.pop_back();
            const std::uint32_t g = group_[index];
            if (taken_[g] || start_[g] == start_[g + 1]) continue;
            taken_[g] = true;
            ElementTree& n = *node;
            std::span<const std::uint32_t> kids(kids_.data() + start_[g], kids_.data() + start_[g + 1]);
            bool adds = addsVariables_[g];
            if (index != g) {
                // Another element with the group's id came first: its own list
                // orders the children, from storage order again.
                std::vector<std::uint32_t> stored(kids.begin(), kids.end());
                std::sort(stored.begin(), stored.end());
                ordered(n.element->children, stored, retaken);
                kids = retaken;
                adds = addsVariables(kindOf(n.element->properties.core));
            }

            // The element's own entries are asked of the node before it has children.
            SharedScope childScope = n.scope;
            if (adds) {
                Scope own = n.elementVariables(layout_);
                if (!own.empty()) {
                    Scope merged = n.variables();
                    merged.insert(merged.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
                    childScope = SharedScope::make(std::move(merged));
                }
            }
            auto link = sprig::Counted<ParentElementTree>::make(n.element, n.parent);
            n.children.reserve(kids.size());
            for (std::uint32_t k : kids) n.children.emplace_back(shared(k), link, 0, ElementChildren{}, childScope);
            for (std::size_t c = kids.size(); c-- > 0;) pending.emplace_back(&n.children[c], kids[c]);
        }
        return root;
    }

private:
    static constexpr std::uint32_t kNone = std::uint32_t(-1);
    static constexpr std::uint32_t kAhead = 8;
    static constexpr std::size_t kParentsAhead = 2;
    static constexpr std::uint32_t kKidsAhead = 16;

    // The group of `id`: the first element that has it. An id not seen yet
    // becomes the group of `index` (kNone only looks).
    std::uint32_t groupOf(std::string_view id, std::uint32_t hash, std::uint32_t index) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
            const std::uint32_t first = slots_[s];
            if (first == kNone) {
                if (index != kNone) slots_[s] = index;
                return index;
            }
            if (ids_.idHash(first) == hash && ids_.id(first) == id) return first;
        }
    }

    SharedElement shared(std::uint32_t i) const {
        if (owner_) return SharedElement(std::shared_ptr<const Element>(owner_, elements_[i]));
        return SharedElement(*elements_[i]);
    }

    // The parent's `children` list gives the order (the editor moves a child by
    // rewriting that list alone); elements that claim the parent but are
    // missing from its list follow in storage order. Of children sharing an
    // id, each listing takes the next in storage order.
    void ordered(const std::vector<std::string>& listed, std::span<const std::uint32_t> kids,
                 std::vector<std::uint32_t>& out) {
        out.clear();
        if (listed.empty()) {
            out.assign(kids.begin(), kids.end());
            return;
        }
        out.reserve(kids.size());
        used_.assign(kids.size(), false);
        auto take = [&](std::size_t pos) {
            used_[pos] = true;
            out.push_back(kids[pos]);
        };
        // A few children are found faster by looking through them than by a table.
        if (kids.size() <= 16) {
            for (const std::string& id : listed) {
                const std::uint32_t hash = ElementIds::hashOf(id);
                for (std::size_t pos = 0; pos < kids.size(); ++pos) {
                    if (used_[pos] || ids_.idHash(kids[pos]) != hash || ids_.id(kids[pos]) != id) continue;
                    take(pos);
                    break;
                }
            }
        } else {
            // The first unused position of each id, and after each position
            // the next one with the same id.
            firstById_.clear();
            next_.assign(kids.size(), kNone);
            for (std::size_t pos = kids.size(); pos-- > 0;) {
                auto [it, added] =
                    firstById_.try_emplace(ids_.id(kids[pos]), std::uint32_t(pos));
                if (!added) {
                    next_[pos] = it->second;
                    it->second = std::uint32_t(pos);
                }
            }
            for (const std::string& id : listed) {
                auto it = firstById_.find(std::string_view(id));
                if (it == firstById_.end() || it->second == kNone) continue;
                const std::uint32_t pos = it->second;
                it->second = next_[pos];
                take(pos);
            }
        }
        for (std::size_t pos = 0; pos < kids.size(); ++pos)
            if (!used_[pos]) out.push_back(kids[pos]);
    }

    const std::vector<const Element*>& elements_;
    // Looking ids up and ordering children compare against these few bytes,
    // not the element records.
    const ElementIds& ids_;
    const Layout& layout_;
    const std::shared_ptr<const void>& owner_;
    std::vector<std::uint32_t> group_;  // per element: the first element with its id
    std::vector<std::uint32_t> slots_;  // open-addressed table of groups by id
    std::vector<std::uint32_t> start_;  // per group: where its children begin in kids_
    std::vector<std::uint32_t> kids_;   // children of each group, in the order they are built
    std::vector<bool> addsVariables_;   // per group: its first element's kind gives scope entries
    std::vector<bool> taken_;           // per group
    // Scratch space of `ordered`, kept between parents.
    std::vector<bool> used_;
    std::unordered_map<std::string_view, std::uint32_t> firstById_;
    std::vector<std::uint32_t> next_;
};

// Calls `visit` for each descendant of `root` in pre-order.
void preOrder(const ElementTree& root, const std::function<void(const ElementTree&)>& visit) {
    std::vector<const ElementTree*> pending;
    for (auto child = root.children.rbegin(); child != root.children.rend(); ++child) pending.push_back(&*child);
    while (!pending.empty()) {
        const ElementTree* n = pending.back();
        pending.pop_back();
        visit(*n);
        for (auto child = n->children.rbegin(); child != n->children.rend(); ++child) pending.push_back(&*child);
    }
}

// A tree of the same shape as `root`: `copy` makes each node without its
// children, and `finish` is then called on the nodes in pre-order.
template <typename Copy, typename Finish>
ElementTree mapTree(const ElementTree& root, Copy&& copy, Finish&& finish) {
    ElementTree out = copy(root);
    // A repeater copies its item's small subtree once per item: the stack
    // starts on this frame, so such a copy makes no allocation for it.
    std::array<std::byte, 512> stackBuffer;
    std::pmr::monotonic_buffer_resource stackMemory(stackBuffer.data(), stackBuffer.size());
    std::pmr::vector<std::pair<const ElementTree*, ElementTree*>> pending(&stackMemory);
    pending.emplace_back(&root, &out);
    while (!pending.empty()) {
        const auto [from, to] = pending.back();
        pending.pop_back();
        finish(*to);
        to->children.reserve(from->children.size());
        for (const ElementTree& child : from->children) to->children.push_back(copy(child));
        for (std::size_t i = from->children.size(); i-- > 0;) pending.emplace_back(&from->children[i], &to->children[i]);
    }
    return out;
}

ElementTree childless(const ElementTree& node) { return {node.element, node.parent, node.key, {}, node.scope}; }

}  // namespace

ParentElementTree::~ParentElementTree() { tree_links::releaseParent(parent); }

// Building and freeing a large page's tree mostly waits on memory: every byte of a node counts.
static_assert(sizeof(ElementTree) <= 56);

ElementKey newElementKey() {
    static std::atomic<ElementKey> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

bool ParentElementTree::operator==(const ParentElementTree& other) const {
    return linkComparer()(this, &other);
}

ElementChildren::ElementChildren(const ElementChildren& other) {
    reserve(other.size());
    for (const ElementTree& node : other) push_back(ElementTree(node));
}

ElementChildren& ElementChildren::operator=(const ElementChildren& other) {
    if (this != &other) *this = ElementChildren(other);
    return *this;
}

ElementChildren& ElementChildren::operator=(ElementChildren&& other) noexcept {
    if (this != &other) {
        clear();
        data_ = std::exchange(other.data_, nullptr);
        size_ = std::exchange(other.size_, 0);
        capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
}

ElementChildren::~ElementChildren() { clear(); }

const ElementTree& ElementChildren::at(std::size_t i) const {
    if (i >= size_) throw std::out_of_range("ElementChildren::at");
    return data_[i];
}

void ElementChildren::reserve(std::size_t count) {
    if (count <= capacity_) return;
    std::allocator<ElementTree> allocator;
    ElementTree* block = allocator.allocate(count);
    std::uninitialized_move_n(data_, size_, block);
    std::destroy_n(data_, size_);
    if (data_) allocator.deallocate(data_, capacity_);
    data_ = block;
    capacity_ = static_cast<std::uint32_t>(count);
}

void ElementChildren::push_back(ElementTree&& node) { emplace_back(std::move(node)); }

void ElementChildren::clear() {
    if (!data_) return;
    std::destroy_n(data_, size_);
    std::allocator<ElementTree>().deallocate(data_, capacity_);
    data_ = nullptr;
    size_ = capacity_ = 0;
}

ElementTree::ElementTree(SharedElement element, sprig::Counted<ParentElementTree> parent, ElementKey key,
                         ElementChildren children, SharedScope scope)
    : element(std::move(element)),
      parent(std::move(parent)),
      key(key),
      children(std::move(children)),
      scope(std::move(scope)) {}

ElementTree::ElementTree(const ElementTree& other) : ElementTree(mapTree(other, childless, [](ElementTree&) {})) {}

ElementTree& ElementTree::operator=(const ElementTree& other) {
    if (this != &other) *this = ElementTree(other);
    return *this;
}

ElementTree::~ElementTree() {
    // Nodes whose children are all leaves (most of a tree's, and every
    // repeater item's small subtree) free them without a stack.
    if (std::ranges::all_of(children, [](const ElementTree& child) { return child.children.empty(); })) return;
    // Each list of nodes is freed after its nodes' own lists were moved out to
    // the pending stack. Only the lists move: moving a node would move its element.
    std::vector<ElementChildren> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        ElementChildren last = std::move(pending.back());
        pending.pop_back();
        for (ElementTree& child : last) {
            if (!child.children.empty()) pending.push_back(std::move(child.children));
        }
    }
}

std::optional<ElementTree> ElementTree::build(const std::vector<Element>& elements, const Layout& layout,
                                              const PageTree* page, const Component* component) {
    std::vector<const Element*> pointers;
    pointers.reserve(elements.size());
    for (const Element& e : elements) pointers.push_back(&e);
    return build(pointers, layout, page, component);
}

std::optional<ElementTree> ElementTree::build(const std::vector<const Element*>& elements, const Layout& layout,
                                              const PageTree* page, const Component* component,
                                              const std::shared_ptr<const void>& owner) {
    ElementIds ids;
    ids.reserve(elements.size());
    constexpr std::size_t kAhead = 8;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        // The record, then the block of its parent id that it points at.
        if (i + 2 * kAhead < elements.size()) {
            const Element& ahead = *elements[i + 2 * kAhead];
            sprig::prefetch(&ahead.id);
            sprig::prefetch(&ahead.elementId, sizeof(ahead.elementId));
        }
        if (i + kAhead < elements.size()) {
            if (const void* parentId = elements[i + kAhead]->elementId.storage())
                sprig::prefetch(parentId, OptionalText::kStorageSize);
        }
        ids.add(*elements[i]);
    }
    return buildElementTree(elements, ids, layout, page, component, owner);
}

std::optional<ElementTree> buildElementTree(const std::vector<const Element*>& elements, const ElementIds& ids,
                                            const Layout& layout, const PageTree* page, const Component* component,
                                            const std::shared_ptr<const void>& owner) {
    std::uint32_t root = 0;
    while (root < ids.size() && ids.hasParent(root)) ++root;
    if (root == ids.size()) return std::nullopt;

    Scope rootScope;
    auto append = [&](Scope entries) {
        rootScope.insert(rootScope.end(), std::make_move_iterator(entries.begin()), std::make_move_iterator(entries.end()));
    };
    if (page) {
        append(page->parameters());
        append(page->variables());
    }
    if (component) {
        append(component->parameters());
        append(component->variables());
    }
    for (const ColorStyle& style : layout.properties.colors) rootScope.push_back(ColorStyleData{style});

    Builder builder(elements, ids, layout, owner);
    return builder.tree(root, SharedScope::make(std::move(rootScope)));
}

const Scope& ElementTree::variables() const { return scope ? *scope : kNoEntries; }

Scope ElementTree::elementVariables(const Layout& layout) const { return element->variables(layout, *this); }

std::vector<Element> ElementTree::elements() const {
    std::vector<Element> out{*element};
    preOrder(*this, [&](const ElementTree& n) { out.push_back(*n.element); });
    return out;
}

std::vector<Element> ElementTree::descendants() const {
    std::vector<Element> out;
    preOrder(*this, [&](const ElementTree& n) { out.push_back(*n.element); });
    return out;
}

std::vector<std::pair<Element, Scope>> ElementTree::elementsWithVariables() const {
    std::vector<std::pair<Element, Scope>> out{{*element, variables()}};
    preOrder(*this, [&](const ElementTree& n) { out.emplace_back(*n.element, n.variables()); });
    return out;
}

std::vector<std::pair<Element, Scope>> ElementTree::descendantsWithVariables() const {
    std::vector<std::pair<Element, Scope>> out;
    preOrder(*this, [&](const ElementTree& n) { out.emplace_back(*n.element, n.variables()); });
    return out;
}

void ElementTree::forEachLevelOrder(const std::function<void(const ElementTree&)>& visit) const {
    sprig::QueueStack<const ElementTree*> queue;
    queue.enqueue(this);
    while (auto next = queue.dequeue()) {
        const ElementTree* n = *next;
        visit(*n);
        for (const ElementTree& child : n->children) queue.enqueue(&child);
    }
}

const ElementTree* ElementTree::findById(std::string_view id) const {
    const ElementTree* found = nullptr;
    forEachLevelOrder([&](const ElementTree& n) {
        if (n.element->id == id) found = &n;
    });
    return found;
}

ElementTree ElementTree::replaceVariables(const Scope& entries) const {
    // A repeater replaces its two item entries in its item's small subtree
    // once per item: short lists are searched in place, longer ones through
    // tables made only for them.
    constexpr std::size_t kShort = 8;
    std::unordered_map<std::string_view, const VarData*> byId;
    if (entries.size() > kShort)
        for (const VarData& entry : entries) byId.try_emplace(std::string_view(entry.id()), &entry);
    auto replacement = [&](const VarData& entry) -> const VarData* {
        const std::string& id = entry.id();
        if (entries.size() > kShort) {
            auto match = byId.find(std::string_view(id));
            return match == byId.end() ? nullptr : match->second;
        }
        for (const VarData& e : entries)
            if (e.id() == id) return &e;
        return nullptr;
    };
    // Nodes that share a scope share its replacement.
    std::vector<std::pair<const Scope*, SharedScope>> recent;
    std::unordered_map<const Scope*, SharedScope> done;
    auto replacedScope = [&](const Scope* scope) -> const SharedScope* {
        if (done.empty()) {
            auto it = std::ranges::find(recent, scope, [](const auto& d) { return d.first; });
            if (it != recent.end()) return &it->second;
        } else if (auto it = done.find(scope); it != done.end()) {
            return &it->second;
        }
        return nullptr;
    };
    auto replaced = [&](const ElementTree& node) {
        ElementTree out = childless(node);
        if (!node.scope) return out;
        if (const auto* known = replacedScope(node.scope.get())) {
            out.scope = *known;
            return out;
        }
        Scope entriesHere = *node.scope;
        for (VarData& entry : entriesHere)
            if (const VarData* match = replacement(entry)) entry = *match;
        auto scope = SharedScope::make(std::move(entriesHere));
        out.scope = scope;
        if (done.empty() && recent.size() < kShort) {
            recent.emplace_back(node.scope.get(), std::move(scope));
        } else {
            if (done.empty()) done.insert(recent.begin(), recent.end());
            done.emplace(node.scope.get(), std::move(scope));
        }
        return out;
    };
    return mapTree(*this, replaced, [](ElementTree&) {});
}

ElementTree ElementTree::toBasicElementTree() const {
    return mapTree(
        *this, [](const ElementTree& node) { return ElementTree(node.element, node.parent, 0, {}, node.scope); },
        [](ElementTree&) {});
}

ElementTree ElementTree::toElementTree(const KeyFactory& keyFactory) const {
    return mapTree(
        *this, [](const ElementTree& node) { return ElementTree(node.element, node.parent, 0, {}, node.scope); },
        [&](ElementTree& node) { node.key = keyFactory(); });
}

bool ElementTree::operator==(const ElementTree& other) const {
    LinkComparer sameLink = linkComparer();
    std::vector<std::pair<const ElementTree*, const ElementTree*>> pending{{this, &other}};
    while (!pending.empty()) {
        const auto [a, b] = pending.back();
        pending.pop_back();
        if (a->children.size() != b->children.size() || !(a->element == b->element) || a->key != b->key ||
            !sameScope(a->scope, b->scope) || !sameLink(a->parent.get(), b->parent.get()))
            return false;
        for (std::size_t i = 0; i < a->children.size(); ++i) pending.emplace_back(&a->children[i], &b->children[i]);
    }
    return true;
}

}  // namespace keystone

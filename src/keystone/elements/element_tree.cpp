#include "keystone/elements/element_tree.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/elements/tree_links.hpp"
#include "keystone/layout/layout.hpp"

#include "sprig/util/queue_stack.hpp"

#include <string_view>
#include <unordered_map>

namespace keystone {

namespace {

const Scope kNoEntries;

bool sameScope(const std::shared_ptr<const Scope>& a, const std::shared_ptr<const Scope>& b) {
    if (a == b) return true;
    const Scope& x = a ? *a : kNoEntries;
    const Scope& y = b ? *b : kNoEntries;
    return x == y;
}

using LinkComparer = tree_links::ChainComparer<ParentElementTree>;

LinkComparer linkComparer() {
    return LinkComparer([](const ParentElementTree& a, const ParentElementTree& b) { return a.element == b.element; });
}

// Builds the nodes depth first, parents before their children. Each element
// sits in the bucket of the parent id it names, and a bucket is emptied when
// the first node with that id takes it, so every element is built at most
// once and parent loops end.
class Builder {
public:
    Builder(const std::vector<const Element*>& elements, const Layout& layout, const std::shared_ptr<const void>& owner)
        : elements_(elements), layout_(layout), owner_(owner) {
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->elementId) byParent_[*elements[i]->elementId].push_back(i);
        // Each element's own bucket is found here, in storage order, rather
        // than by id as the walk meets it.
        bucketOf_.resize(elements.size(), nullptr);
        if (byParent_.empty()) return;
        for (std::size_t i = 0; i < elements.size(); ++i) {
            auto it = byParent_.find(std::string_view(elements[i]->id));
            if (it != byParent_.end()) bucketOf_[i] = &it->second;
        }
    }

    ElementTree tree(std::size_t rootIndex, std::shared_ptr<const Scope> rootScope) {
        ElementTree root(shared(rootIndex), nullptr, std::nullopt, {}, std::move(rootScope));
        // Nodes whose children are still to be built, with their element's
        // index; each points into its parent's filled child list, which does
        // not move any more.
        std::vector<std::pair<ElementTree*, std::size_t>> pending{{&root, rootIndex}};
        while (!pending.empty()) {
            const auto [node, index] = pending.back();
            pending.pop_back();
            std::vector<std::size_t>* bucket = bucketOf_[index];
            if (!bucket || bucket->empty()) continue;
            ElementTree& n = *node;
            std::vector<std::size_t> kids = ordered(*n.element, std::exchange(*bucket, {}));

            // The element's own entries are asked of the node before it has children.
            Scope own = n.elementVariables(layout_);
            std::shared_ptr<const Scope> childScope = n.scope;
            if (!own.empty()) {
                auto merged = std::make_shared<Scope>(n.variables());
                merged->insert(merged->end(), std::make_move_iterator(own.begin()),
                               std::make_move_iterator(own.end()));
                childScope = std::move(merged);
            }
            auto link = std::make_shared<const ParentElementTree>(n.element, n.parent);
            n.children.reserve(kids.size());
            for (std::size_t k : kids) n.children.emplace_back(shared(k), link, std::nullopt, std::vector<ElementTree>{}, childScope);
            for (std::size_t c = kids.size(); c-- > 0;) pending.emplace_back(&n.children[c], kids[c]);
        }
        return root;
    }

private:
    SharedElement shared(std::size_t i) const {
        if (owner_) return SharedElement(std::shared_ptr<const Element>(owner_, elements_[i]));
        return SharedElement(*elements_[i]);
    }

    // The parent's `children` list gives the order (the editor moves a child by
    // rewriting that list alone); elements that claim the parent but are
    // missing from its list follow in storage order. Of children sharing an
    // id, each listing takes the next in storage order.
    std::vector<std::size_t> ordered(const Element& parent, std::vector<std::size_t> kids) {
        if (parent.children.empty()) return kids;
        std::vector<bool> used(kids.size(), false);
        std::vector<std::size_t> out;
        out.reserve(kids.size());
        auto rest = [&] {
            for (std::size_t pos = 0; pos < kids.size(); ++pos)
                if (!used[pos]) out.push_back(kids[pos]);
            return out;
        };
        // A few children are found faster by looking through them than by hashing.
        if (kids.size() <= 16) {
            for (const std::string& id : parent.children) {
                for (std::size_t pos = 0; pos < kids.size(); ++pos) {
                    if (used[pos] || elements_[kids[pos]]->id != id) continue;
                    used[pos] = true;
                    out.push_back(kids[pos]);
                    break;
                }
            }
            return rest();
        }
        constexpr std::size_t kNone = std::size_t(-1);
        // The first unused position of each id, and after each position the
        // next one with the same id.
        firstById_.clear();
        next_.assign(kids.size(), kNone);
        for (std::size_t pos = kids.size(); pos-- > 0;) {
            auto [it, added] = firstById_.try_emplace(std::string_view(elements_[kids[pos]]->id), pos);
            if (!added) {
                next_[pos] = it->second;
                it->second = pos;
            }
        }
        for (const std::string& id : parent.children) {
            auto it = firstById_.find(std::string_view(id));
            if (it == firstById_.end() || it->second == kNone) continue;
            const std::size_t pos = it->second;
            it->second = next_[pos];
            used[pos] = true;
            out.push_back(kids[pos]);
        }
        return rest();
    }

    const std::vector<const Element*>& elements_;
    const Layout& layout_;
    const std::shared_ptr<const void>& owner_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> byParent_;
    std::vector<std::vector<std::size_t>*> bucketOf_;
    // Scratch space of `ordered`, kept between parents.
    std::unordered_map<std::string_view, std::size_t> firstById_;
    std::vector<std::size_t> next_;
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
    std::vector<std::pair<const ElementTree*, ElementTree*>> pending{{&root, &out}};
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

bool ParentElementTree::operator==(const ParentElementTree& other) const {
    return linkComparer()(this, &other);
}

ElementTree::ElementTree(SharedElement element, std::shared_ptr<const ParentElementTree> parent,
                         std::optional<ElementKey> key, std::vector<ElementTree> children,
                         std::shared_ptr<const Scope> scope)
    : element(std::move(element)),
      parent(std::move(parent)),
      key(std::move(key)),
      children(std::move(children)),
      scope(std::move(scope)) {}

ElementTree::ElementTree(const ElementTree& other) : ElementTree(mapTree(other, childless, [](ElementTree&) {})) {}

ElementTree& ElementTree::operator=(const ElementTree& other) {
    if (this != &other) *this = ElementTree(other);
    return *this;
}

ElementTree::~ElementTree() {
    if (children.empty()) return;
    // Each list of nodes is freed after its nodes' own lists were moved out to
    // the pending stack. Only the lists move: moving a node would move its element.
    std::vector<std::vector<ElementTree>> pending;
    pending.push_back(std::move(children));
    while (!pending.empty()) {
        std::vector<ElementTree> last = std::move(pending.back());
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
    auto rootScope = std::make_shared<Scope>();
    auto append = [&](Scope entries) {
        rootScope->insert(rootScope->end(), std::make_move_iterator(entries.begin()),
                          std::make_move_iterator(entries.end()));
    };
    if (page) {
        append(page->parameters());
        append(page->variables());
    }
    if (component) {
        append(component->parameters());
        append(component->variables());
    }
    for (const ColorStyle& style : layout.properties.colors) rootScope->push_back(ColorStyleData{style});

    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i]->elementId) continue;
        Builder builder(elements, layout, owner);
        return builder.tree(i, std::move(rootScope));
    }
    return std::nullopt;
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
    std::unordered_map<std::string_view, const VarData*> byId;
    for (const VarData& entry : entries) byId.try_emplace(std::string_view(entry.id()), &entry);
    // Nodes that share a scope share its replacement.
    std::unordered_map<const Scope*, std::shared_ptr<const Scope>> done;
    auto replaced = [&](const ElementTree& node) {
        ElementTree out = childless(node);
        if (!node.scope) return out;
        auto it = done.find(node.scope.get());
        if (it == done.end()) {
            auto scope = std::make_shared<Scope>(*node.scope);
            for (VarData& entry : *scope) {
                auto match = byId.find(std::string_view(entry.id()));
                if (match != byId.end()) entry = *match->second;
            }
            it = done.emplace(node.scope.get(), std::move(scope)).first;
        }
        out.scope = it->second;
        return out;
    };
    return mapTree(*this, replaced, [](ElementTree&) {});
}

ElementTree ElementTree::toBasicElementTree() const {
    return mapTree(
        *this, [](const ElementTree& node) { return ElementTree(node.element, node.parent, std::nullopt, {}, node.scope); },
        [](ElementTree&) {});
}

ElementTree ElementTree::toElementTree(const KeyFactory& keyFactory) const {
    return mapTree(
        *this, [](const ElementTree& node) { return ElementTree(node.element, node.parent, std::nullopt, {}, node.scope); },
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

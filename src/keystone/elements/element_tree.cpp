#include "keystone/elements/element_tree.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/elements/page_tree.hpp"
#include "keystone/layout/layout.hpp"

#include "sprig/util/queue_stack.hpp"

#include <deque>
#include <string_view>
#include <unordered_map>

namespace keystone {

namespace {

const Scope kNoEntries;

bool sameLink(const std::shared_ptr<const ParentElementTree>& a, const std::shared_ptr<const ParentElementTree>& b) {
    if (a == b) return true;
    if (!a || !b) return false;
    return *a == *b;
}

bool sameScope(const std::shared_ptr<const Scope>& a, const std::shared_ptr<const Scope>& b) {
    if (a == b) return true;
    const Scope& x = a ? *a : kNoEntries;
    const Scope& y = b ? *b : kNoEntries;
    return x == y;
}

// Builds the nodes depth first. Each element sits in the bucket of the parent
// id it names, and a bucket is emptied when the first node with that id takes
// it, so every element is built at most once and parent loops end.
class Builder {
public:
    Builder(const std::vector<const Element*>& elements, const Layout& layout) : elements_(elements), layout_(layout) {
        for (std::size_t i = 0; i < elements.size(); ++i)
            if (elements[i]->elementId) byParent_[*elements[i]->elementId].push_back(i);
    }

    ElementTree node(std::size_t index, std::shared_ptr<const ParentElementTree> parent,
                     std::shared_ptr<const Scope> scope) {
        const Element& e = *elements_[index];
        ElementTree n{e, parent, std::nullopt, {}, scope};
        auto it = byParent_.find(std::string_view(e.id));
        if (it == byParent_.end()) return n;
        std::vector<std::size_t> kids = ordered(e, std::move(it->second));
        byParent_.erase(it);

        // The element's own entries are asked of the node before it has children.
        Scope own = n.elementVariables(layout_);
        std::shared_ptr<const Scope> childScope = scope;
        if (!own.empty()) {
            auto merged = std::make_shared<Scope>(*scope);
            merged->insert(merged->end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
            childScope = std::move(merged);
        }
        auto link = std::make_shared<const ParentElementTree>(ParentElementTree{e, parent});
        n.children.reserve(kids.size());
        for (std::size_t k : kids) n.children.push_back(node(k, link, childScope));
        return n;
    }

private:
    // The parent's `children` list gives the order (the editor moves a child by
    // rewriting that list alone); elements that claim the parent but are
    // missing from its list follow in storage order.
    std::vector<std::size_t> ordered(const Element& parent, std::vector<std::size_t> kids) const {
        if (parent.children.empty()) return kids;
        std::unordered_map<std::string_view, std::deque<std::size_t>> byId;
        for (std::size_t pos = 0; pos < kids.size(); ++pos) byId[elements_[kids[pos]]->id].push_back(pos);
        std::vector<bool> used(kids.size(), false);
        std::vector<std::size_t> out;
        out.reserve(kids.size());
        for (const std::string& id : parent.children) {
            auto it = byId.find(std::string_view(id));
            if (it == byId.end() || it->second.empty()) continue;
            std::size_t pos = it->second.front();
            it->second.pop_front();
            used[pos] = true;
            out.push_back(kids[pos]);
        }
        for (std::size_t pos = 0; pos < kids.size(); ++pos)
            if (!used[pos]) out.push_back(kids[pos]);
        return out;
    }

    const std::vector<const Element*>& elements_;
    const Layout& layout_;
    std::unordered_map<std::string_view, std::vector<std::size_t>> byParent_;
};

void preOrder(const ElementTree& node, const std::function<void(const ElementTree&)>& visit) {
    for (const ElementTree& child : node.children) {
        visit(child);
        preOrder(child, visit);
    }
}

ElementTree replaced(const ElementTree& node, const std::unordered_map<std::string_view, const VarData*>& byId,
                     std::unordered_map<const Scope*, std::shared_ptr<const Scope>>& done) {
    ElementTree out{node.element, node.parent, node.key, {}, node.scope};
    if (node.scope) {
        auto it = done.find(node.scope.get());
        if (it != done.end()) {
            out.scope = it->second;
        } else {
            auto scope = std::make_shared<Scope>(*node.scope);
            for (VarData& entry : *scope) {
                auto match = byId.find(std::string_view(entry.id()));
                if (match != byId.end()) entry = *match->second;
            }
            done.emplace(node.scope.get(), scope);
            out.scope = std::move(scope);
        }
    }
    out.children.reserve(node.children.size());
    for (const ElementTree& child : node.children) out.children.push_back(replaced(child, byId, done));
    return out;
}

ElementTree withKeys(const ElementTree& node, const KeyFactory* keyFactory) {
    ElementTree out{node.element, node.parent, std::nullopt, {}, node.scope};
    if (keyFactory) out.key = (*keyFactory)();
    out.children.reserve(node.children.size());
    for (const ElementTree& child : node.children) out.children.push_back(withKeys(child, keyFactory));
    return out;
}

}  // namespace

bool ParentElementTree::operator==(const ParentElementTree& other) const {
    return element == other.element && sameLink(parent, other.parent);
}

std::optional<ElementTree> ElementTree::build(const std::vector<Element>& elements, const Layout& layout,
                                              const PageTree* page, const Component* component) {
    std::vector<const Element*> pointers;
    pointers.reserve(elements.size());
    for (const Element& e : elements) pointers.push_back(&e);
    return build(pointers, layout, page, component);
}

std::optional<ElementTree> ElementTree::build(const std::vector<const Element*>& elements, const Layout& layout,
                                              const PageTree* page, const Component* component) {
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
        Builder builder(elements, layout);
        return builder.node(i, nullptr, std::move(rootScope));
    }
    return std::nullopt;
}

const Scope& ElementTree::variables() const { return scope ? *scope : kNoEntries; }

Scope ElementTree::elementVariables(const Layout& layout) const { return element.variables(layout, *this); }

std::vector<Element> ElementTree::elements() const {
    std::vector<Element> out{element};
    preOrder(*this, [&](const ElementTree& n) { out.push_back(n.element); });
    return out;
}

std::vector<Element> ElementTree::descendants() const {
    std::vector<Element> out;
    preOrder(*this, [&](const ElementTree& n) { out.push_back(n.element); });
    return out;
}

std::vector<std::pair<Element, Scope>> ElementTree::elementsWithVariables() const {
    std::vector<std::pair<Element, Scope>> out{{element, variables()}};
    preOrder(*this, [&](const ElementTree& n) { out.emplace_back(n.element, n.variables()); });
    return out;
}

std::vector<std::pair<Element, Scope>> ElementTree::descendantsWithVariables() const {
    std::vector<std::pair<Element, Scope>> out;
    preOrder(*this, [&](const ElementTree& n) { out.emplace_back(n.element, n.variables()); });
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
        if (n.element.id == id) found = &n;
    });
    return found;
}

ElementTree ElementTree::replaceVariables(const Scope& entries) const {
    std::unordered_map<std::string_view, const VarData*> byId;
    for (const VarData& entry : entries) byId.try_emplace(std::string_view(entry.id()), &entry);
    std::unordered_map<const Scope*, std::shared_ptr<const Scope>> done;
    return replaced(*this, byId, done);
}

ElementTree ElementTree::toBasicElementTree() const { return withKeys(*this, nullptr); }

ElementTree ElementTree::toElementTree(const KeyFactory& keyFactory) const { return withKeys(*this, &keyFactory); }

bool ElementTree::operator==(const ElementTree& other) const {
    return element == other.element && sameLink(parent, other.parent) && key == other.key &&
           children == other.children && sameScope(scope, other.scope);
}

}  // namespace keystone

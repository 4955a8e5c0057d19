#pragma once
// The in-memory tree of one page's or one component's elements, built from the
// layout's flat element list. Every node knows its element, the chain of its
// ancestors' elements, its children and its scope: everything the bindings of
// its element can resolve. Trees are values; every operation returns a new one.
// Building, copying, comparing, walking and freeing use explicit stacks, so a
// tree of any depth is safe (layouts come from other members).

#include "keystone/elements/element.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace keystone {

struct PageTree;
struct Component;

// An element as a tree holds it: shared, never copied, with the layout the
// tree was built from and with every copy of the tree; compared by value. A
// copy of an element copies its texts and takes a reference to each part of
// its properties, and a tree may hold thousands.
class SharedElement {
public:
    SharedElement() = default;
    SharedElement(const Element& element) : element_(std::make_shared<const Element>(element)) {}
    SharedElement(Element&& element) : element_(std::make_shared<const Element>(std::move(element))) {}
    explicit SharedElement(std::shared_ptr<const Element> element) : element_(std::move(element)) {}

    const Element& operator*() const { return *element_; }
    const Element* operator->() const { return element_.get(); }
    operator const Element&() const { return *element_; }

    bool operator==(const SharedElement& other) const {
        return element_ == other.element_ || (element_ && other.element_ && *element_ == *other.element_);
    }
    bool operator==(const Element& other) const { return element_ && *element_ == other; }

private:
    std::shared_ptr<const Element> element_;
};

// The link from a node to its ancestors: the parent's element and the
// grandparent's link, none above the root. Shared by all children of a node.
struct ParentElementTree {
    SharedElement element;
    std::shared_ptr<const ParentElementTree> parent;

    ~ParentElementTree();
    bool operator==(const ParentElementTree& other) const;
};

// An owner that keeps nothing alive: the nodes of a tree built with it point
// at the elements where they are held, taking no reference, so building and
// copying the tree touch no element. Only for a tree that never outlives
// `holder` (a tree built and read within one call, or one kept beside it).
inline std::shared_ptr<const void> borrowed(const void* holder) {
    return std::shared_ptr<const void>(std::shared_ptr<const void>(), holder);
}

// The identity the canvas attaches to a node: two keys are equal only when
// they are the same object.
using ElementKey = std::shared_ptr<const void>;
using KeyFactory = std::function<ElementKey()>;

// A node of the tree. A basic node has no key; the editor's complex copy
// gives every node a key of its own.
struct ElementTree {
    SharedElement element;
    std::shared_ptr<const ParentElementTree> parent;  // none for the root
    std::optional<ElementKey> key;
    std::vector<ElementTree> children;
    std::shared_ptr<const Scope> scope;  // shared between nodes with the same scope

    ElementTree() = default;
    ElementTree(SharedElement element, std::shared_ptr<const ParentElementTree> parent, std::optional<ElementKey> key,
                std::vector<ElementTree> children, std::shared_ptr<const Scope> scope);
    ElementTree(const ElementTree& other);
    ElementTree(ElementTree&& other) noexcept = default;
    ElementTree& operator=(const ElementTree& other);
    ElementTree& operator=(ElementTree&& other) noexcept = default;
    ~ElementTree();

    // The tree of one page (given its page tree) or one component, from the
    // elements it owns in the layout's order; none without a root element.
    static std::optional<ElementTree> build(const std::vector<Element>& elements, const Layout& layout,
                                            const PageTree* page, const Component* component);
    // The same over elements held elsewhere (the layout's list), without copying them first.
    // With an `owner` that keeps them alive (or a `borrowed` one), the nodes
    // share them instead of copying them.
    static std::optional<ElementTree> build(const std::vector<const Element*>& elements, const Layout& layout,
                                            const PageTree* page, const Component* component,
                                            const std::shared_ptr<const void>& owner = nullptr);

    bool isComplex() const { return key.has_value(); }
    const Scope& variables() const;

    // The entries this node's element adds to its children's scope.
    Scope elementVariables(const Layout& layout) const;

    // This node's element, then the descendants in pre-order.
    std::vector<Element> elements() const;
    std::vector<Element> descendants() const;
    std::vector<std::pair<Element, Scope>> elementsWithVariables() const;
    std::vector<std::pair<Element, Scope>> descendantsWithVariables() const;

    void forEachLevelOrder(const std::function<void(const ElementTree&)>& visit) const;
    // The last node in level order whose element has the id; points into this tree.
    const ElementTree* findById(std::string_view id) const;

    // Every scope entry that shares its id with one of `entries` becomes the
    // first such entry; nothing is added or removed.
    ElementTree replaceVariables(const Scope& entries) const;
    ElementTree toBasicElementTree() const;
    ElementTree toElementTree(const KeyFactory& keyFactory) const;

    bool operator==(const ElementTree& other) const;
};

}  // namespace keystone

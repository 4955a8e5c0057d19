#pragma once
// The in-memory tree of one page's or one component's elements, built from the
// layout's flat element list. Every node knows its element, the chain of its
// ancestors' elements, its children and its scope: everything the bindings of
// its element can resolve. Trees are values; every operation returns a new one.
// Building, copying, comparing, walking and freeing use explicit stacks, so a
// tree of any depth is safe (layouts come from other members).

#include "keystone/elements/element.hpp"
#include "sprig/util/counted.hpp"

#include <cstdint>
#include <functional>
#include <iterator>
#include <memory>
#include <new>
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
    sprig::Counted<ParentElementTree> parent;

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

// The identity the canvas attaches to a node: each new key differs from every
// other; 0 is no key.
using ElementKey = std::uint64_t;
using KeyFactory = std::function<ElementKey()>;
ElementKey newElementKey();

// The scope a node's bindings resolve against, shared between the nodes that see the same one.
using SharedScope = sprig::Counted<Scope>;

struct ElementTree;

// The children of a node, in one block of their number: a node is small, and
// a page's tree holds one per element.
class ElementChildren {
public:
    ElementChildren() = default;
    ElementChildren(const ElementChildren& other);
    ElementChildren(ElementChildren&& other) noexcept
        : data_(std::exchange(other.data_, nullptr)),
          size_(std::exchange(other.size_, 0)),
          capacity_(std::exchange(other.capacity_, 0)) {}
    ElementChildren& operator=(const ElementChildren& other);
    ElementChildren& operator=(ElementChildren&& other) noexcept;
    ~ElementChildren();

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ElementTree* data() { return data_; }
    const ElementTree* data() const { return data_; }
    ElementTree* begin() { return data_; }
    ElementTree* end();
    const ElementTree* begin() const { return data_; }
    const ElementTree* end() const;
    std::reverse_iterator<ElementTree*> rbegin() { return std::reverse_iterator(end()); }
    std::reverse_iterator<ElementTree*> rend() { return std::reverse_iterator(begin()); }
    std::reverse_iterator<const ElementTree*> rbegin() const { return std::reverse_iterator(end()); }
    std::reverse_iterator<const ElementTree*> rend() const { return std::reverse_iterator(begin()); }
    ElementTree& operator[](std::size_t i);
    const ElementTree& operator[](std::size_t i) const;
    const ElementTree& at(std::size_t i) const;
    ElementTree& front() { return *data_; }
    const ElementTree& front() const { return *data_; }
    ElementTree& back() { return (*this)[size_ - 1]; }
    const ElementTree& back() const { return (*this)[size_ - 1]; }

    void reserve(std::size_t count);
    void push_back(ElementTree&& node);
    template <typename... Args>
    ElementTree& emplace_back(Args&&... args);
    void clear();

private:
    ElementTree* data_ = nullptr;
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
};

// A node of the tree. A basic node has no key (0); the editor's complex copy
// gives every node a key of its own. A page's tree holds one node per
// element, so the links are one word each.
struct ElementTree {
    SharedElement element;
    sprig::Counted<ParentElementTree> parent;  // none for the root
    ElementKey key = 0;
    ElementChildren children;
    SharedScope scope;  // shared between nodes with the same scope

    ElementTree() = default;
    ElementTree(SharedElement element, sprig::Counted<ParentElementTree> parent, ElementKey key,
                ElementChildren children, SharedScope scope);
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

    bool isComplex() const { return key != 0; }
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

inline ElementTree* ElementChildren::end() { return data_ + size_; }
inline const ElementTree* ElementChildren::end() const { return data_ + size_; }
inline ElementTree& ElementChildren::operator[](std::size_t i) { return data_[i]; }
inline const ElementTree& ElementChildren::operator[](std::size_t i) const { return data_[i]; }

template <typename... Args>
ElementTree& ElementChildren::emplace_back(Args&&... args) {
    if (size_ == capacity_) reserve(capacity_ ? std::size_t(capacity_) * 2 : 4);
    ElementTree* node = new (data_ + size_) ElementTree(std::forward<Args>(args)...);
    ++size_;
    return *node;
}

}  // namespace keystone

#pragma once
// The size rules that go with the element tree: whether an element takes the
// free space along a row's or column's main axis (the expansion rule), and
// whether the editor may offer the fill mode for an element's width or height
// (fill eligibility).
#include "keystone/elements/element_tree.hpp"
#include "keystone/preview/flex_node.hpp"

#include <array>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace keystone::preview {

class PreviewKinds;

// The trees of a layout's components, built once each on first use.
// The trees point at the layout's elements: the layout outlives the renderer
// that keeps them.
class ComponentTrees {
public:
    explicit ComponentTrees(const Layout& layout) : layout_(layout) {}
    // Null for a missing component or one without a root element.
    const ElementTree* tree(const std::string& componentId);

private:
    const Layout& layout_;
    std::map<std::string, std::optional<ElementTree>, std::less<>> trees_;
};

// Answers remembered per node, in one open-addressed array: a render asks
// about every node of the page, and a node-based map would make one
// allocation per node and scatter them over the heap.
class NodeAnswers {
public:
    // Per axis: 0 not known, 1 yes, -1 no.
    using Answers = std::array<signed char, 2>;

    // Null when nothing is remembered about the node.
    const Answers* find(const ElementTree* node) const;
    // The node's entry, made when missing. Invalidated by the next call that
    // makes one.
    Answers& at(const ElementTree* node);
    // Forgets the node, whose memory may be reused.
    void erase(const ElementTree* node);
    bool empty() const { return size_ == 0; }
    // Keeps the array for the next render.
    void clear();

private:
    struct Slot {
        const ElementTree* node = nullptr;
        Answers answers{};
    };
    std::size_t slotOf(const ElementTree* node) const;
    void grow();

    std::vector<Slot> slots_;  // a power of two in size, or empty
    std::size_t size_ = 0;
};

// Answers the expansion rule. Answers are remembered per node, so a whole
// render asks each node once; a component met again inside itself stops the
// walk there (it does not expand), and so does a walk deeper than the
// renderer draws (kMaxDepth levels below the node asked about).
class Expansion {
public:
    // As deep as the renderer draws elements; below it they are placeholders,
    // which take no free space.
    static constexpr int kMaxDepth = 128;

    Expansion(const Layout& layout, const PreviewKinds& kinds, ComponentTrees& components);

    bool isExpanded(const ElementTree& node, Axis axis);
    // The answer of the root of the component's tree; no for a missing
    // component, one without elements, or one already being asked about.
    bool componentExpands(const std::string& componentId, Axis axis);

    const Layout& layout() const { return layout_; }

    // Components whose trees are being walked or rendered, outermost first.
    std::vector<std::string>& componentPath() { return path_; }
    const std::vector<std::string>& componentPath() const { return path_; }
    // Forgets remembered answers; the nodes they belong to may be gone.
    void forget() { memo_.clear(); }
    // Forgets the answers about the nodes of `tree`, which is about to go.
    void forget(const ElementTree& tree) noexcept;

private:
    bool compute(const ElementTree& node, Axis axis);

    const Layout& layout_;
    const PreviewKinds& kinds_;
    ComponentTrees& components_;
    std::vector<std::string> path_;
    NodeAnswers memo_;
    int nesting_ = 0;
    // Walks stopped at the depth limit; an answer that depended on one is not
    // remembered, as the same node asked about nearer the top may answer otherwise.
    int cuts_ = 0;
};

// The expansion rule along the width (a row's main axis) and the height.
bool isWidthExpanded(const ElementTree& node, const Layout& layout);
bool isHeightExpanded(const ElementTree& node, const Layout& layout);

// Whether the element's width (height) may use the fill mode, decided by the
// nearest ancestor that decides; the root may.
bool canWidthExpand(const ElementTree& node, const Layout& layout);
bool canHeightExpand(const ElementTree& node, const Layout& layout);

// The same with another kinds table.
bool isExpanded(const ElementTree& node, const Layout& layout, Axis axis, const PreviewKinds& kinds);
bool canExpand(const ElementTree& node, const Layout& layout, Axis axis, const PreviewKinds& kinds);

}  // namespace keystone::preview

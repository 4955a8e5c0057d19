#pragma once
// Builders of small designs for the element renderer's tests: elements with
// the defaults of a new element, kept in a layout, turned into a tree.
#include "keystone/elements/element_tree.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/constraints.hpp"
#include "keystone/preview/element_renderer.hpp"

#include <QRectF>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace fwtest::preview {

using namespace keystone;
using keystone::preview::Axis;
using keystone::preview::ElementRenderer;
using keystone::preview::NodePtr;
using keystone::preview::PreviewOptions;
using keystone::preview::RenderNode;

inline constexpr double kInf = std::numeric_limits<double>::infinity();

inline const keystone::preview::BoxConstraints kLoose = keystone::preview::BoxConstraints::loose({400, 400});

// Every node of type T under `root`, itself included, in paint order.
template <typename T>
std::vector<const T*> findAll(const RenderNode& root) {
    std::vector<const T*> found;
    if (const auto* node = dynamic_cast<const T*>(&root)) found.push_back(node);
    for (const RenderNode* child : root.children()) {
        auto more = findAll<T>(*child);
        found.insert(found.end(), more.begin(), more.end());
    }
    return found;
}

inline Unit num(double v) { return units::doubleValue(v); }
inline Unit var(std::string id) { return Unit::ofVariable(std::move(id), {}, ValueKind::double_); }
inline Unit colour(std::uint32_t argb) { return units::colorValue(argb); }

inline ElementLength fixed(double v) { return {num(v), SizingMode::fixed}; }
inline ElementLength fit() { return {units::doubleValue(std::nullopt), SizingMode::fitContent}; }
inline ElementLength fill() { return {units::doubleValue(std::nullopt), SizingMode::fill}; }

inline ContainerProperties& container(Element& e) {
    return std::get<ContainerElementProperties>(e.properties.core).mutableRecord();
}
inline TextProperties& text(Element& e) { return std::get<TextElementProperties>(e.properties.core).mutableRecord(); }
inline ElementSize& size(Element& e) { return e.properties.general.mut().size; }
inline void pad(Element& e, double v) { e.properties.general.mut().padding = {num(v), num(v), num(v), num(v)}; }

// A double variable of the scope.
inline VarData doubleVariable(std::string id, double value) {
    Variable v = Variable::empty(id);
    v.id = std::move(id);
    v.type = TypeDetails::empty(ValueType::double_);
    v.value = Value(DoubleValue{value, std::nullopt});
    return VarData::element(std::move(v));
}

struct Design {
    Layout layout;
    std::string owner = "page_1";

    // A new element of the kind with its default size, appended to its parent.
    Element& add(std::string id, std::optional<std::string> parent, ElementType type) {
        // Room for a small design up front, so references to added elements stay put.
        if (layout.elements.capacity() < 256) layout.elements.reserve(256);
        Element e;
        e.id = std::move(id);
        e.name = e.id;
        e.type = type;
        e.layoutId = "layout_1";
        e.elementId = parent;
        e.usageId = owner;
        e.properties = ElementProperties::empty(std::nullopt, ElementSize::fromSides(defaultWidth(type), defaultHeight(type)), type);
        if (parent)
            for (Element& p : layout.elements)
                if (p.id == *parent) p.children.push_back(e.id);
        layout.elements.push_back(std::move(e));
        return layout.elements.back();
    }
    Element& at(const std::string& id) {
        for (Element& e : layout.elements)
            if (e.id == id) return e;
        throw std::out_of_range(id);
    }

    // The tree of the owner's elements, every node seeing `scope`.
    ElementTree tree(const Scope& scope = {}) const {
        std::vector<Element> mine;
        for (const Element& e : layout.elements)
            if (e.usageId == owner) mine.push_back(e);
        auto built = ElementTree::build(mine, layout, nullptr, nullptr);
        EXPECT_TRUE(built);
        ElementTree result = built ? *built : ElementTree{};
        if (!scope.empty()) addScope(result, scope);
        return result;
    }

    // Puts `scope` ahead of the entries each node has from its ancestors.
    static void addScope(ElementTree& node, const Scope& scope) {
        Scope combined = scope;
        if (node.scope) combined.insert(combined.end(), node.scope->begin(), node.scope->end());
        node.scope = SharedScope::make(std::move(combined));
        for (ElementTree& child : node.children) addScope(child, scope);
    }
};

inline NodePtr renderTree(const Layout& layout, const ElementTree& tree, PreviewOptions options = {}) {
    ElementRenderer renderer(layout, std::move(options));
    return renderer.render(tree);
}

// The node whose element id is `id`, searching depth first.
inline const RenderNode* findElement(const RenderNode& root, const std::string& id) {
    if (root.elementId() == id) return &root;
    for (const RenderNode* child : root.children())
        if (const RenderNode* found = findElement(*child, id)) return found;
    return nullptr;
}

// Where the node with the id lies, in the root's coordinates (after layout).
inline std::optional<QRectF> boundsOf(const RenderNode& root, const std::string& id) {
    if (root.elementId() == id) return QRectF(QPointF(), root.size());
    for (const RenderNode* child : root.children())
        if (const auto inner = boundsOf(*child, id)) return inner->translated(child->offset());
    return std::nullopt;
}

}  // namespace fwtest::preview

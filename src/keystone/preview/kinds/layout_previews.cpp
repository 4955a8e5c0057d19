#include "keystone/preview/kinds/layout_previews.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/kinds/repeater.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/kinds/container_preview.hpp"
#include "keystone/preview/kinds/form_previews.hpp"
#include "keystone/preview/kinds/repeater_nodes.hpp"

#include <algorithm>
#include <climits>

namespace keystone::preview {
namespace {

// The child of `node` with the element id, or null.
const ElementTree* childWithId(const ElementTree& node, const std::optional<std::string>& id) {
    if (!id || id->empty()) return nullptr;
    for (const ElementTree& child : node.children)
        if (child.element->id == *id) return &child;
    return nullptr;
}

// The child with the id rendered, or an empty box when there is none or it
// renders nothing.
NodePtr childOrEmpty(ElementRenderer& renderer, const ElementTree* child) {
    if (child)
        if (NodePtr view = renderer.render(*child)) return view;
    return std::make_unique<EmptyNode>();
}

// The view of the repeater's child with the id, seeing the scope entries of
// one item (`entries`), or an empty box. Only the child's subtree is copied:
// the repeater's own element may hold the whole list, and the entries of the
// scope share their data.
NodePtr itemView(ElementRenderer& renderer, const ElementTree& node, const std::optional<std::string>& id,
                 const Scope& entries) {
    if (const ElementTree* child = childWithId(node, id))
        if (NodePtr view = renderer.renderItem(child->replaceVariables(entries))) return view;
    return std::make_unique<EmptyNode>();
}

// The repeater's content in its scroll area with its own padding inside;
// reversed content starts at the far end.
NodePtr scrolling(ElementRenderer& renderer, const ElementTree& node, Axis axis, bool reverse, ScrollType type,
                  NodePtr content) {
    const auto insets = node.element->properties.general->padding.toEdgeInsets(renderer.layout(), node.variables());
    auto scroll = std::make_unique<ScrollNode>(axis, insets ? toMargins(*insets) : QMarginsF(), std::move(content),
                                               toPhysics(type));
    if (!reverse) return scroll;
    return std::make_unique<FarEndNode>(axis, std::move(scroll));
}

bool reversed(const Unit& reverse, const ElementRenderer& renderer, const ElementTree& node) {
    return reverse.getBool(renderer.layout(), node.variables()).value_or(false);
}

NodePtr buildListView(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<ListViewElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const std::vector<Unit> items = repeaterItems(p.list, layout, scope).value_or(std::vector<Unit>{});
    const Axis axis = p.vertical ? Axis::vertical : Axis::horizontal;
    const bool reverse = reversed(p.reverse, renderer, node);

    // Item 0, separator 0, item 1, ..., item n-1; a separator sees the
    // entries of the item before it.
    std::vector<NodePtr> sequence;
    sequence.reserve(items.empty() ? 0 : 2 * items.size() - 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Scope entries =
            itemVariables(node.element, p.varName, p.type, std::int64_t(i), items[i].getValue(layout, scope));
        sequence.push_back(itemView(renderer, node, p.childId, entries));
        if (i + 1 < items.size())
            sequence.push_back(itemView(renderer, node, p.separatorId, entries));
    }
    return scrolling(renderer, node, axis, reverse, p.scrollType,
                     std::make_unique<SequenceNode>(axis, reverse, std::move(sequence)));
}

NodePtr buildGrid(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<GridElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const Axis axis = p.vertical ? Axis::vertical : Axis::horizontal;
    const bool reverse = reversed(p.reverse, renderer, node);

    GridGeometry geometry;
    geometry.crossCount = p.crossAxisCount.getInteger(layout, scope).value_or(3);
    geometry.aspectRatio = p.childAspectRatio.getDouble(layout, scope).value_or(1);
    geometry.mainGap = p.gap.main.getDouble(layout, scope).value_or(0);
    geometry.crossGap = p.gap.cross.getDouble(layout, scope).value_or(0);

    std::vector<NodePtr> cells;
    const auto items = p.type && p.list ? repeaterItems(*p.list, layout, scope) : std::nullopt;
    if (items) {
        cells.reserve(items->size());
        for (std::size_t i = 0; i < items->size(); ++i) {
            const Scope entries =
                itemVariables(node.element, p.varName, *p.type, std::int64_t(i), (*items)[i].getValue(layout, scope));
            cells.push_back(itemView(renderer, node, p.childId, entries));
        }
    } else {
        // Children that render nothing leave their cell to the next one.
        for (const ElementTree& child : node.children)
            if (NodePtr view = renderer.render(child)) cells.push_back(std::move(view));
    }
    return scrolling(renderer, node, axis, reverse, p.scrollType,
                     std::make_unique<GridNode>(axis, reverse, geometry, std::move(cells)));
}

NodePtr buildPageView(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<PageViewElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();
    const auto items = p.type && p.list ? repeaterItems(*p.list, layout, scope) : std::nullopt;
    if (items) {
        // The first item's page, the last one's when reversed, with index 0.
        std::optional<Value> value;
        if (!items->empty())
            value = (reversed(p.reverse, renderer, node) ? items->back() : items->front()).getValue(layout, scope);
        const Scope entries = itemVariables(node.element, p.varName, *p.type, 0, std::move(value));
        return std::make_unique<PageNode>(itemView(renderer, node, p.childId, entries));
    }
    // The slot the preview state names; one that is not there, and text that
    // is no index, show slot 0; without slots an empty page.
    const std::size_t index = shownPage(renderer.uiState(), node.element->id, p.pageChild.size());
    const ElementTree* child = p.pageChild.empty() ? nullptr : childWithId(node, p.pageChild[index]);
    return std::make_unique<PageNode>(childOrEmpty(renderer, child));
}

NodePtr buildCondition(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<ConditionElementProperties>(node.element->properties.core).record();
    // A negative selection shows the else child, as one past the branches does.
    const std::int64_t index = p.selectedIndex(node.element->id, renderer.uiState());
    const auto& chosen = index >= 0 && index < std::int64_t(p.conditions.size())
                             ? p.conditions[std::size_t(index)].childId
                             : p.elseChildId;
    const ElementTree* child = childWithId(node, chosen);
    return child ? renderer.render(*child) : nullptr;
}

NodePtr buildBreakpoint(ElementRenderer& renderer, const ElementTree& node) {
    const auto& p = std::get<BreakpointElementProperties>(node.element->properties.core).record();
    return childOrEmpty(renderer, childWithId(node, p.slotFor(renderer.uiState())));
}

}  // namespace

void addLayoutPreviews(PreviewKinds& kinds) {
    kinds[ElementType::listView].build = buildListView;
    kinds[ElementType::grid].build = buildGrid;
    kinds[ElementType::pageView].build = buildPageView;
    kinds[ElementType::condition].build = buildCondition;
    kinds[ElementType::breakpoint].build = buildBreakpoint;
    kinds[ElementType::animation].build = firstRenderedChild;
}

}  // namespace keystone::preview

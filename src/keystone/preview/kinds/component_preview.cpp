/*
 * Shows a placed component by rendering the component's own tree in a scope where its parameters
 * take the instance's arguments. buildComponent finds the component and its tree, boundParameters
 * resolves the arguments, and the renderer draws the outcome. componentExpands passes sizing
 * questions on to the shared Expansion by component id, and addComponentPreview hooks both
 * functions into the kind's entry.
 */
#include "keystone/preview/kinds/component_preview.hpp"

#include "keystone/elements/component.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"

namespace keystone::preview {
namespace {

// The component's parameters, each bound to the instance's argument for it
// (resolved in the instance's scope); parameters without one keep their value.
Scope boundParameters(const Component& component, const ElementTree& instance, const ElementRenderer& renderer) {
    const auto& properties = std::get<ComponentElementElementProperties>(instance.element->properties.core).record();
    const std::vector<VariableValue>& arguments = properties.values;
    Scope bound;
    for (const Variable& parameter : component.properties.parameters) {
        // The search starts from the parameters, so an argument whose id matches no parameter is
        // ignored, and of two with the same id the first wins.
        const auto argument =
            std::ranges::find_if(arguments, [&](const VariableValue& value) { return value.id == parameter.id; });
        if (argument == arguments.end()) continue;
        Variable withArgument = parameter;
        withArgument.value =
            argument->getValue(renderer.layout(), instance.variables(), parameter.type, renderer.brightness());
        bound.push_back(VarData::parameter(std::move(withArgument)));
    }
    return bound;
}

NodePtr buildComponent(ElementRenderer& renderer, const ElementTree& node) {
    // A missing component, one without elements and one met again inside
    // itself all show an empty box.
    const auto& componentId = node.element->componentId;
    // The path test ends recursion: if A holds B and B holds A, the inner A becomes an empty box.
    if (!componentId || renderer.isOnPath(*componentId)) return std::make_unique<EmptyNode>();
    const Component* component = renderer.layout().findComponent(*componentId);
    const ElementTree* tree = component ? renderer.components().tree(*componentId) : nullptr;
    if (!tree) return std::make_unique<EmptyNode>();
    const Scope bound = boundParameters(*component, node, renderer);
    // Without bound arguments the component's tree is rendered as it is, which skips the variable
    // replacement.
    NodePtr view = renderer.renderInstance(*componentId, bound.empty() ? *tree : tree->replaceVariables(bound));
    if (!view) return std::make_unique<EmptyNode>();
    return view;
}

bool componentExpands(Expansion& expansion, const ElementTree& node, Axis axis) {
    return node.element->componentId && expansion.componentExpands(*node.element->componentId, axis);
}

}  // namespace

void addComponentPreview(KindPreview& entry) {
    entry.build = buildComponent;
    entry.contentExpands = componentExpands;
}

}  // namespace keystone::preview

#pragma once
// The component kind: an instance of one of the layout's components (named by
// the element's own `componentId`), with the arguments of its parameters.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct ComponentElementProperties {
    std::vector<VariableValue> values;  // one argument per bound parameter

    static ComponentElementProperties empty() { return {}; }
    static ComponentElementProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The argument of the parameter `parameterId`: the first with that id.
    const VariableValue* argument(std::string_view parameterId) const;
    // One "Value" per argument, always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    ComponentElementProperties replaceElementId(std::string_view id) const;
    ComponentElementProperties addChild(const std::string& childId, const std::string& elementId,
                                        const UiState& uiState) const;
    bool operator==(const ComponentElementProperties&) const = default;
};

}  // namespace keystone

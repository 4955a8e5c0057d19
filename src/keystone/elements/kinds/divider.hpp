#pragma once
// The divider kind: a thin horizontal or vertical rule.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct DividerProperties {
    bool vertical = false;
    Unit color;
    Unit thickness;  // double

    static DividerProperties empty();
    static DividerProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Color" and "Thickness", always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    DividerProperties replaceElementId(std::string_view id) const;
    DividerProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const DividerProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The toggle kind. Its record keeps the stored JSON as it came until the
// kind's own fields are built; it is written back unchanged.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct SwitchProperties {
    sprig::Json raw = sprig::Json::object();

    static SwitchProperties empty();
    static SwitchProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    SwitchProperties replaceElementId(std::string_view id) const;
    SwitchProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const SwitchProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The checkbox kind. Its record keeps the stored JSON as it came until the
// kind's own fields are built; it is written back unchanged.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct CheckboxProperties {
    sprig::Json raw = sprig::Json::object();

    static CheckboxProperties empty();
    static CheckboxProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    CheckboxProperties replaceElementId(std::string_view id) const;
    CheckboxProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const CheckboxProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The form kind. Its record keeps the stored JSON as it came until the
// kind's own fields are built; it is written back unchanged.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct FormProperties {
    sprig::Json raw = sprig::Json::object();

    static FormProperties empty();
    static FormProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // A form adds nothing to its children's scope; the tree asks every form
    // that has children, so this must not fail.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    FormProperties replaceElementId(std::string_view id) const;
    FormProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const FormProperties&) const = default;
};

}  // namespace keystone

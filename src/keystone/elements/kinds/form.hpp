#pragma once
// The form kind: a parent whose preview is its first child that renders.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct FormProperties {
    Unit validate;  // boolean

    static FormProperties empty();
    static FormProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // A form adds nothing to its children's scope; the tree asks every form
    // that has children, so this must not fail.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    // A form has no child slots of its own: its children are only in the
    // element's `children`.
    FormProperties replaceElementId(std::string_view id) const;
    FormProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const FormProperties&) const = default;
};

}  // namespace keystone

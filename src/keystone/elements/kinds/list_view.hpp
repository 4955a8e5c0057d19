#pragma once
// The list view kind: repeats its template child once per item of a bound
// list, with an optional separator child between items.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/stack.hpp"

#include <optional>

namespace keystone {

struct ListViewProperties {
    TypeDetails type;  // of one item
    Unit list;         // unit list
    std::string varName;
    ScrollType scrollType = ScrollType::always;
    Unit reverse;  // boolean
    bool vertical = true;
    std::optional<std::string> childId;      // the template child
    std::optional<std::string> separatorId;  // the separator child

    static ListViewProperties empty();
    static ListViewProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Type" and "List" when they refer to something, "Reverse" always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // The item entries whenever the list gives a value.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    ListViewProperties replaceElementId(std::string_view id) const;
    // A new child becomes the template when there is none yet.
    ListViewProperties addChild(const std::string& childId, const std::string& elementId,
                                const UiState& uiState) const;
    bool operator==(const ListViewProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The grid kind: cells in a fixed number of columns (or rows). Bound to a list
// with an item type it repeats its template child; otherwise its children are
// the cells.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/stack.hpp"

#include <optional>

namespace keystone {

struct GridProperties {
    std::optional<TypeDetails> type;  // of one item; with `list`, the grid repeats
    std::optional<Unit> list;         // unit list
    std::optional<std::string> childId;  // the template child
    std::string varName;
    bool vertical = true;
    ScrollType scrollType = ScrollType::always;
    Unit reverse;           // boolean
    Unit crossAxisCount;    // integer
    Unit childAspectRatio;  // double
    ElementGap gap;

    static GridProperties empty();
    static GridProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Type" and "List" when set and referring to something; "Reverse",
    // "Cross Axis Count", "Child Aspect Ratio" and "Gap" always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // The item entries when an item type is set and the list gives a value.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    GridProperties replaceElementId(std::string_view id) const;
    // With an item type, a new child becomes the template when there is none yet.
    GridProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const GridProperties&) const = default;
};

}  // namespace keystone

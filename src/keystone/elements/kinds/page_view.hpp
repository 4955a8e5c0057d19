#pragma once
// The page view kind: pages swiped one at a time. Its page slots name the
// child of each page; bound to a list with an item type, every item is a page
// showing the template child.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/stack.hpp"

#include <optional>

namespace keystone {

struct PageViewProperties {
    std::optional<TypeDetails> type;  // of one item; with `list`, the pages repeat
    std::optional<Unit> list;         // unit list
    std::string varName;
    ScrollType scrollType = ScrollType::always;
    Unit reverse;       // boolean
    Unit clip;          // boolean
    Unit pageSnapping;  // boolean
    std::optional<FunctionUnit> onPageChanged;  // stored only
    bool vertical = true;
    std::vector<std::optional<std::string>> pageChild;  // the page slots, each a child id or empty
    std::optional<std::string> childId;                 // the template child

    static PageViewProperties empty();
    static PageViewProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Type" and "List" when set and referring to something; "Reverse", "Clip"
    // and "Page Snapping" always. The page-change chain is not reported.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // The item entries when an item type is set and the list gives a value.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    // Empties the slots and the template that hold `id`; the slots stay in place.
    PageViewProperties replaceElementId(std::string_view id) const;
    // With an item type, a new child becomes the template when there is none
    // yet; without, it fills the page the preview shows when that is empty.
    PageViewProperties addChild(const std::string& childId, const std::string& elementId,
                                const UiState& uiState) const;
    bool operator==(const PageViewProperties&) const = default;
};

}  // namespace keystone

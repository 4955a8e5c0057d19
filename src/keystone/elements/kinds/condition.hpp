#pragma once
// The condition kind: branches that each pair a child with a condition, and
// an else child. The preview shows the branch the preview state selects;
// conditions are never evaluated.

#include "keystone/elements/conditional.hpp"
#include "keystone/elements/kinds/kind_support.hpp"

#include <cstdint>
#include <optional>

namespace keystone {

struct ConditionalChild {
    std::optional<std::string> childId;
    Conditional condition;

    static ConditionalChild fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    bool operator==(const ConditionalChild&) const = default;
};

struct ConditionProperties {
    std::vector<ConditionalChild> conditions;
    std::optional<std::string> elseChildId;

    static ConditionProperties empty() { return {}; }
    static ConditionProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The branch the preview state selects for the element `elementId`: 0
    // without an entry, the number of branches (the else child) for text that
    // is no integer. May be negative or past the branches.
    std::int64_t selectedIndex(const std::string& elementId, const UiState& uiState) const;

    // "Condition" always: the ids of every branch's condition.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    // Empties the child of every branch, and the else child, that holds `id`;
    // branches keep their place and condition.
    ConditionProperties replaceElementId(std::string_view id) const;
    // The selected branch takes the new child when its slot is empty; past
    // the branches the else child does. A negative selection fills nothing.
    ConditionProperties addChild(const std::string& childId, const std::string& elementId,
                                 const UiState& uiState) const;
    bool operator==(const ConditionProperties&) const = default;
};

}  // namespace keystone

#pragma once
// What the list view, grid and page view share: the two scope entries through
// which their children see the current item, and the template-child slot.

#include "keystone/elements/kinds/kind_support.hpp"

#include <cstdint>
#include <optional>

namespace keystone {

// The list a repeater shows: its list unit as a unit list, in the repeater's
// scope; none when the unit gives no value or a value of another kind.
std::optional<std::vector<Unit>> repeaterItems(const Unit& list, const Layout& layout, const Scope& scope);

// "index_<id>" (integer `index`) and "value_<id>" (of `type`, holding `value`)
// for the repeater element `element` whose item is called `varName`.
Scope itemVariables(const Element& element, const std::string& varName, const TypeDetails& type, std::int64_t index,
                    std::optional<Value> value);

// The entries a repeater gives its children when its tree is built: those of
// item 0, valued with the first item (none for an empty list); no entries
// when the list gives no value.
Scope repeaterVariables(const Element& element, const std::string& varName, const TypeDetails& type, const Unit& list,
                        const Layout& layout, const Scope& scope);

// A slot that names no child: unset, or an empty id.
inline bool emptySlot(const std::optional<std::string>& slot) { return !slot || slot->empty(); }
// The slot without `id`.
inline std::optional<std::string> clearSlot(const std::optional<std::string>& slot, std::string_view id) {
    return slot && *slot == id ? std::nullopt : slot;
}

}  // namespace keystone

/*
 * Converts element kinds to and from text and holds the per-kind rules for children and starting
 * size. The rules are switches with a default branch, so a kind that no case names takes no
 * children and starts at 100 by 100.
 */
#include "keystone/elements/element_type.hpp"

namespace keystone {

std::string displayText(ElementType t) { return "ElementType." + std::string(toName(t)); }

ElementType elementTypeFromName(std::string_view name, std::string_view key) {
    // The name is wrapped in a JSON string so that the lookup goes through the table's own JSON
    // reader, with the key passed along.
    return kElementTypeNames.fromJson(sprig::Json(std::string(name)), key);
}

bool canHaveChildren(ElementType t) {
    switch (t) {
        case ElementType::container:
        case ElementType::breakpoint:
        case ElementType::listView:
        case ElementType::grid:
        case ElementType::pageView:
        case ElementType::condition:
        case ElementType::form:
        case ElementType::animation:
            return true;
        default:
            return false;
    }
}

std::optional<double> defaultWidth(ElementType t) {
    switch (t) {
        case ElementType::text:
        case ElementType::divider:
        case ElementType::loading:
        case ElementType::icon:
        case ElementType::checkbox:
        case ElementType::radio:
            return std::nullopt;
        default:
            return 100.0;
    }
}

std::optional<double> defaultHeight(ElementType t) {
    switch (t) {
        case ElementType::toggle:
        case ElementType::textField:
        case ElementType::slider:
            return std::nullopt;
        default:
            // Other kinds share the width rule: an image gets 100 for both sides, text gets none
            // for both, while a slider is 100 wide without a height.
            return defaultWidth(t);
    }
}

}  // namespace keystone

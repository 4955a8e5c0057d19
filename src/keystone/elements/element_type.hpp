#pragma once
// The nineteen element kinds and what the editor needs to know about each.

#include "keystone/values/enum_table.hpp"

#include <optional>
#include <string>

namespace keystone {

enum class ElementType {
    container,
    breakpoint,
    listView,
    grid,
    pageView,
    condition,
    text,
    divider,
    loading,
    icon,
    image,
    component,
    form,
    checkbox,
    toggle,
    textField,
    slider,
    radio,
    animation,
};

inline constexpr EnumTable<ElementType, 19> kElementTypeNames{"ElementType", {
    "container", "breakpoint", "listView", "grid",     "pageView", "condition", "text",
    "divider",   "loading",    "icon",     "image",    "component", "form",     "checkbox",
    "toggle",    "textField",  "slider",   "radio",    "animation"}};

inline std::string_view toName(ElementType t) { return kElementTypeNames.name(t); }
// "ElementType.<name>", the kind's text form.
std::string displayText(ElementType t);
ElementType elementTypeFromName(std::string_view name, std::string_view key = "type");

// Whether the editor may drop new elements into this kind.
bool canHaveChildren(ElementType t);
// The size of a new element of the kind, in logical pixels; none fits the content.
std::optional<double> defaultWidth(ElementType t);
std::optional<double> defaultHeight(ElementType t);

}  // namespace keystone

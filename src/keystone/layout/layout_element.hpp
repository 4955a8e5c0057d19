#pragma once
// One piece of layout content under its kind name: the layout record itself,
// or one folder, page, component, element, structure, API group or API. Every
// project-data step carries one.

#include "keystone/layout/layout.hpp"

#include <array>
#include <string_view>
#include <variant>

namespace keystone {

using LayoutElementVariant = std::variant<Layout, Folder, Page, Component, Element, Structure, ApiGroup, Api>;

// The kind names, in the order of the variant.
inline constexpr std::array<std::string_view, 8> kLayoutElementTypeNames{
    "layout", "folder", "page", "component", "element", "structure", "apiGroup", "api"};

static_assert(kLayoutElementTypeNames.size() == std::variant_size_v<LayoutElementVariant>);

struct LayoutElement : LayoutElementVariant {
    using LayoutElementVariant::LayoutElementVariant;
    using LayoutElementVariant::operator=;

    const LayoutElementVariant& variant() const { return *this; }
    bool operator==(const LayoutElement& o) const { return variant() == o.variant(); }

    // The kind name written under "type".
    std::string_view type() const { return kLayoutElementTypeNames[index()]; }
    // The id of the record inside.
    const std::string& id() const;

    // {"data": <the record>, "type": <kind>}
    sprig::Json toJson() const;
    // An unknown or missing "type" fails with the union error.
    static LayoutElement fromJson(const sprig::Json& j, int depth = 0);

    // "LayoutElement.page(id: page_1)"
    std::string toString() const;
};

}  // namespace keystone

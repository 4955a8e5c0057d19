#pragma once
// A layout: one app under design, with the pages, components, data types and
// colour styles that values, bindings and action chains look up.

#include "keystone/elements/component.hpp"
#include "keystone/elements/element.hpp"
#include "keystone/elements/page.hpp"
#include "keystone/structure/structure.hpp"
#include "keystone/values/var_data.hpp"

#include <string>
#include <vector>

namespace keystone {

struct LayoutProperties {
    std::vector<ColorStyle> colors;
    bool operator==(const LayoutProperties&) const = default;
};

struct Layout {
    std::vector<Page> pages;
    std::vector<Component> components;
    std::vector<Element> elements;  // of all pages and components, in stored order
    std::vector<Structure> structures;
    LayoutProperties properties;
    bool operator==(const Layout&) const = default;

    // The first component with this id, or null.
    const Component* findComponent(const std::string& id) const;
    // The parameters in scope of the page with this id inside the page trees
    // (the path parameters of its ancestors from the top, then its own), or
    // none when the page is in no tree.
    std::optional<std::vector<Variable>> pageTreeParameters(const std::string& pageId) const;
};

}  // namespace keystone

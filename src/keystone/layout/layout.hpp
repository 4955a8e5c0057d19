#pragma once
// A layout: one app under design, with the pages, components, data types and
// colour styles that values, bindings and action chains look up.

#include "keystone/structure/structure.hpp"
#include "keystone/values/var_data.hpp"

#include <string>
#include <vector>

namespace keystone {

struct PageProperties {
    std::vector<Variable> parameters;
    std::vector<StateVariable> variables;
    bool operator==(const PageProperties&) const = default;
};

struct Page {
    std::string id;
    std::string name;
    std::string route;
    std::optional<std::string> pageId;  // the parent page
    PageProperties properties;
    bool operator==(const Page&) const = default;

    // The names of the "{name}" segments of the route, in order.
    std::vector<std::string> pathParameterNames() const;
    // For each path parameter name, the first parameter of that name.
    std::vector<Variable> pathParameters() const;
};

struct ComponentProperties {
    std::vector<Variable> parameters;
    std::vector<StateVariable> variables;
    bool operator==(const ComponentProperties&) const = default;
};

struct Component {
    std::string id;
    std::string name;
    ComponentProperties properties;
    bool operator==(const Component&) const = default;
    const std::vector<Variable>& parameters() const { return properties.parameters; }
};

struct LayoutProperties {
    std::vector<ColorStyle> colors;
    bool operator==(const LayoutProperties&) const = default;
};

struct Layout {
    std::vector<Page> pages;
    std::vector<Component> components;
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

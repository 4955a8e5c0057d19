#pragma once
// A reusable piece of design: its own element tree, with parameters that the
// places using it fill, and state variables.

#include "keystone/elements/element_tree.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keystone {

struct ProjectDataSaveAction;

struct ComponentProperties {
    std::vector<Variable> parameters;
    std::vector<StateVariable> variables;

    static ComponentProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    bool operator==(const ComponentProperties&) const = default;
};

struct Component {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    std::string layoutId;
    std::optional<std::string> folderId;
    ComponentProperties properties;

    static Component fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The project-data step that saves this record; a component has no delete step.
    ProjectDataSaveAction save() const;

    std::vector<VarData> parameters() const;
    std::vector<VarData> variables() const;
    // The tree of the elements the component owns; none without a root
    // element. It copies them, or shares them with an `owner` as
    // ElementTree::build does.
    std::optional<ElementTree> child(const Layout& layout, const std::shared_ptr<const void>& owner = nullptr) const;
    // Each parameter, then each state variable; empty ones dropped.
    std::vector<Usage> usages() const;

    bool operator==(const Component&) const = default;
};

}  // namespace keystone

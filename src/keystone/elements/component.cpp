/*
 * Converts a component and its declared parameters and state variables to and from JSON, and
 * answers what it offers and refers to. The elements are not stored in the component: they lie in
 * the layout's flat list and are picked out by owner id when a tree is wanted.
 */
#include "keystone/elements/component.hpp"

#include "keystone/core/usage.hpp"
#include "keystone/layout/layout.hpp"

namespace keystone {

using sprig::Json;

ComponentProperties ComponentProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ComponentProperties");
    ComponentProperties p;
    // Either list may be absent from the JSON and then stays empty; toJson writes both, even when
    // empty.
    if (sprig::has(j, "parameters"))
        p.parameters = sprig::readList<Variable>(j, "parameters", [](const Json& v) { return Variable::fromJson(v); });
    if (sprig::has(j, "variables"))
        p.variables =
            sprig::readList<StateVariable>(j, "variables", [](const Json& v) { return StateVariable::fromJson(v); });
    return p;
}

Json ComponentProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["parameters"] = sprig::writeList(parameters, [](const Variable& v) { return v.toJson(); });
    j["variables"] = sprig::writeList(variables, [](const StateVariable& v) { return v.toJson(); });
    return j;
}

Component Component::fromJson(const Json& j) {
    sprig::requireObject(j, "Component");
    return {sprig::readString(j, "id"),
            sprig::readString(j, "name"),
            sprig::readOptString(j, "description"),
            sprig::readString(j, "layoutId"),
            sprig::readOptString(j, "folderId"),
            ComponentProperties::fromJson(sprig::readObject(j, "properties"))};
}

Json Component::toJson() const {
    sprig::ObjectWriter j(6);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["layoutId"] = layoutId;
    j["folderId"] = sprig::writeOpt(folderId);
    j["properties"] = properties.toJson();
    return j;
}

// Wraps a copy of each declaration as variable data, in declared order, so later edits to the
// component do not reach a list already handed out.
std::vector<VarData> Component::parameters() const {
    std::vector<VarData> out;
    for (const Variable& v : properties.parameters) out.push_back(ParameterData{v});
    return out;
}

std::vector<VarData> Component::variables() const {
    std::vector<VarData> out;
    for (const StateVariable& v : properties.variables) out.push_back(VariableData{v});
    return out;
}

// Gathers the elements whose usageId is this component's id, in layout order, and lets ElementTree
// build the tree from them. The collected pointers point into layout.elements, so that vector must
// not be changed while they are in use.
std::optional<ElementTree> Component::child(const Layout& layout, const std::shared_ptr<const void>& owner) const {
    std::vector<const Element*> own;
    for (const Element& e : layout.elements)
        if (e.usageId == id) own.push_back(&e);
    return ElementTree::build(own, layout, nullptr, this, owner);
}

std::vector<Usage> Component::usages() const {
    std::vector<Usage> out;
    auto add = [&](std::string title, Ids ids) {
        // Declarations that refer to nothing are left out, so each usage returned holds at least
        // one id. The component's own id serves as the fileId.
        if (!ids.empty()) out.push_back(Usage{std::move(title), InfoPlace::component, id, std::move(ids)});
    };
    // Parameters come before variables. Parameter "label" of component "Card" is titled "Card
    // label".
    for (const Variable& p : properties.parameters) add(name + " " + p.name, p.usages());
    for (const StateVariable& v : properties.variables) add(name + " " + v.name, v.usages());
    return out;
}

}  // namespace keystone

/*
 * Stores the arguments an element passes to a component, converts them to and from JSON and finds
 * one by its parameter id. The list keeps its order, which decides both the lookup among repeated
 * ids and the order of the reported usages.
 */
#include "keystone/elements/kinds/component.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

ComponentElementProperties ComponentElementProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ComponentElementProperties");
    return {sprig::readList<VariableValue>(
        j, "values", [](const Json& v) { return VariableValue::fromJson(sprig::requireObject(v, "values")); })};
}

Json ComponentElementProperties::toJson() const {
    sprig::ObjectWriter j(1);
    j["values"] = sprig::writeList(values, [](const VariableValue& v) { return v.toJson(); });
    return j;
}

// Scans from the front, so of two arguments with the same id the earlier wins; no match gives
// null. The pointer leads into values and is invalid once that list is changed or destroyed.
const VariableValue* ComponentElementProperties::argument(std::string_view parameterId) const {
    for (const auto& v : values)
        if (v.id == parameterId) return &v;
    return nullptr;
}

std::vector<Usage> ComponentElementProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<TitledIds> titled;
    titled.reserve(values.size());
    // Arguments are not merged: three arguments make three entries with the same title, each with
    // its own ids.
    for (const auto& v : values) titled.emplace_back("Value", v.usages(layout));
    return toUsages(titled, element);
}

std::vector<VarData> ComponentElementProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ComponentElementProperties ComponentElementProperties::replaceElementId(std::string_view) const { return *this; }

ComponentElementProperties ComponentElementProperties::addChild(const std::string&, const std::string&,
                                                                const UiState&) const {
    return *this;
}

}  // namespace keystone

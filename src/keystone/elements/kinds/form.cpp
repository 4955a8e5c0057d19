/*
 * Carries a single boolean unit, false by default, to and from JSON and reports what it refers to;
 * the operations on children and scope have nothing to change.
 */
#include "keystone/elements/kinds/form.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

FormProperties FormProperties::empty() { return {units::boolValue(false)}; }

FormProperties FormProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "FormProperties");
    return {units::readBool(j, "validate")};
}

Json FormProperties::toJson() const {
    sprig::ObjectWriter j(1);
    j["validate"] = units::write(validate);
    return j;
}

std::vector<Usage> FormProperties::usages(const Layout& layout, const Element& element) const {
    return toUsages({{"Validate", units::usages(validate, layout)}}, element);
}

std::vector<VarData> FormProperties::variables(const Layout&, const ElementTree&) const { return {}; }

FormProperties FormProperties::replaceElementId(std::string_view) const { return *this; }

// The new id is not kept here, so the caller itself has to put the child in the element's
// `children`.
FormProperties FormProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

#include "keystone/elements/kinds/component.hpp"

namespace keystone {

ComponentElementProperties ComponentElementProperties::empty() { return {}; }

ComponentElementProperties ComponentElementProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "ComponentElementProperties")}; }

sprig::Json ComponentElementProperties::toJson() const { return raw; }

std::vector<Usage> ComponentElementProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> ComponentElementProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ComponentElementProperties ComponentElementProperties::replaceElementId(std::string_view) const { return *this; }

ComponentElementProperties ComponentElementProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

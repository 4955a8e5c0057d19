#include "keystone/elements/kinds/checkbox.hpp"

namespace keystone {

CheckboxProperties CheckboxProperties::empty() { return {}; }

CheckboxProperties CheckboxProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "CheckboxProperties")}; }

sprig::Json CheckboxProperties::toJson() const { return raw; }

std::vector<Usage> CheckboxProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> CheckboxProperties::variables(const Layout&, const ElementTree&) const { return {}; }

CheckboxProperties CheckboxProperties::replaceElementId(std::string_view) const { return *this; }

CheckboxProperties CheckboxProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

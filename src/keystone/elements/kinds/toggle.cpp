#include "keystone/elements/kinds/toggle.hpp"

namespace keystone {

SwitchProperties SwitchProperties::empty() { return {}; }

SwitchProperties SwitchProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "SwitchProperties")}; }

sprig::Json SwitchProperties::toJson() const { return raw; }

std::vector<Usage> SwitchProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> SwitchProperties::variables(const Layout&, const ElementTree&) const { return {}; }

SwitchProperties SwitchProperties::replaceElementId(std::string_view) const { return *this; }

SwitchProperties SwitchProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

#include "keystone/elements/kinds/icon.hpp"

namespace keystone {

IconProperties IconProperties::empty() { return {}; }

IconProperties IconProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "IconProperties")}; }

sprig::Json IconProperties::toJson() const { return raw; }

std::vector<Usage> IconProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> IconProperties::variables(const Layout&, const ElementTree&) const { return {}; }

IconProperties IconProperties::replaceElementId(std::string_view) const { return *this; }

IconProperties IconProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

#include "keystone/elements/kinds/divider.hpp"

namespace keystone {

DividerProperties DividerProperties::empty() { return {}; }

DividerProperties DividerProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "DividerProperties")}; }

sprig::Json DividerProperties::toJson() const { return raw; }

std::vector<Usage> DividerProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> DividerProperties::variables(const Layout&, const ElementTree&) const { return {}; }

DividerProperties DividerProperties::replaceElementId(std::string_view) const { return *this; }

DividerProperties DividerProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

#include "keystone/elements/kinds/grid.hpp"

namespace keystone {

GridProperties GridProperties::empty() { return {}; }

GridProperties GridProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "GridProperties")}; }

sprig::Json GridProperties::toJson() const { return raw; }

std::vector<Usage> GridProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> GridProperties::variables(const Layout&, const ElementTree&) const { return {}; }

GridProperties GridProperties::replaceElementId(std::string_view) const { return *this; }

GridProperties GridProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

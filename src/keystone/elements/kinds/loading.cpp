#include "keystone/elements/kinds/loading.hpp"

namespace keystone {

LoadingProperties LoadingProperties::empty() { return {}; }

LoadingProperties LoadingProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "LoadingProperties")}; }

sprig::Json LoadingProperties::toJson() const { return raw; }

std::vector<Usage> LoadingProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> LoadingProperties::variables(const Layout&, const ElementTree&) const { return {}; }

LoadingProperties LoadingProperties::replaceElementId(std::string_view) const { return *this; }

LoadingProperties LoadingProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

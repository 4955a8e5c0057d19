#include "keystone/elements/kinds/radio.hpp"

namespace keystone {

RadioProperties RadioProperties::empty() { return {}; }

RadioProperties RadioProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "RadioProperties")}; }

sprig::Json RadioProperties::toJson() const { return raw; }

std::vector<Usage> RadioProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> RadioProperties::variables(const Layout&, const ElementTree&) const { return {}; }

RadioProperties RadioProperties::replaceElementId(std::string_view) const { return *this; }

RadioProperties RadioProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

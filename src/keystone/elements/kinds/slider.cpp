#include "keystone/elements/kinds/slider.hpp"

namespace keystone {

SliderProperties SliderProperties::empty() { return {}; }

SliderProperties SliderProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "SliderProperties")}; }

sprig::Json SliderProperties::toJson() const { return raw; }

std::vector<Usage> SliderProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> SliderProperties::variables(const Layout&, const ElementTree&) const { return {}; }

SliderProperties SliderProperties::replaceElementId(std::string_view) const { return *this; }

SliderProperties SliderProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

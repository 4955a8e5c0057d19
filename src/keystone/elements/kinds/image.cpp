#include "keystone/elements/kinds/image.hpp"

namespace keystone {

ImageProperties ImageProperties::empty() { return {}; }

ImageProperties ImageProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "ImageProperties")}; }

sprig::Json ImageProperties::toJson() const { return raw; }

std::vector<Usage> ImageProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> ImageProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ImageProperties ImageProperties::replaceElementId(std::string_view) const { return *this; }

ImageProperties ImageProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

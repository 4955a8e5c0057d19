#include "keystone/elements/kinds/page_view.hpp"

namespace keystone {

PageViewProperties PageViewProperties::empty() { return {}; }

PageViewProperties PageViewProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "PageViewProperties")}; }

sprig::Json PageViewProperties::toJson() const { return raw; }

std::vector<Usage> PageViewProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> PageViewProperties::variables(const Layout&, const ElementTree&) const { return {}; }

PageViewProperties PageViewProperties::replaceElementId(std::string_view) const { return *this; }

PageViewProperties PageViewProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

#include "keystone/elements/kinds/list_view.hpp"

namespace keystone {

ListViewProperties ListViewProperties::empty() { return {}; }

ListViewProperties ListViewProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "ListViewProperties")}; }

sprig::Json ListViewProperties::toJson() const { return raw; }

std::vector<Usage> ListViewProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> ListViewProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ListViewProperties ListViewProperties::replaceElementId(std::string_view) const { return *this; }

ListViewProperties ListViewProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

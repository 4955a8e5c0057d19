#include "keystone/elements/kinds/form.hpp"

namespace keystone {

FormProperties FormProperties::empty() { return {}; }

FormProperties FormProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "FormProperties")}; }

sprig::Json FormProperties::toJson() const { return raw; }

std::vector<Usage> FormProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> FormProperties::variables(const Layout&, const ElementTree&) const { return {}; }

FormProperties FormProperties::replaceElementId(std::string_view) const { return *this; }

FormProperties FormProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

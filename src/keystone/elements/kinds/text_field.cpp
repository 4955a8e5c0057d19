#include "keystone/elements/kinds/text_field.hpp"

namespace keystone {

TextFieldProperties TextFieldProperties::empty() { return {}; }

TextFieldProperties TextFieldProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "TextFieldProperties")}; }

sprig::Json TextFieldProperties::toJson() const { return raw; }

std::vector<Usage> TextFieldProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> TextFieldProperties::variables(const Layout&, const ElementTree&) const { return {}; }

TextFieldProperties TextFieldProperties::replaceElementId(std::string_view) const { return *this; }

TextFieldProperties TextFieldProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

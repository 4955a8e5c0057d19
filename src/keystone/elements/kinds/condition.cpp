#include "keystone/elements/kinds/condition.hpp"

namespace keystone {

ConditionProperties ConditionProperties::empty() { return {}; }

ConditionProperties ConditionProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "ConditionProperties")}; }

sprig::Json ConditionProperties::toJson() const { return raw; }

std::vector<Usage> ConditionProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> ConditionProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ConditionProperties ConditionProperties::replaceElementId(std::string_view) const { return *this; }

ConditionProperties ConditionProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

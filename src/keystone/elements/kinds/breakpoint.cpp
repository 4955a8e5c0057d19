#include "keystone/elements/kinds/breakpoint.hpp"

namespace keystone {

BreakpointProperties BreakpointProperties::empty() { return {}; }

BreakpointProperties BreakpointProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "BreakpointProperties")}; }

sprig::Json BreakpointProperties::toJson() const { return raw; }

std::vector<Usage> BreakpointProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> BreakpointProperties::variables(const Layout&, const ElementTree&) const { return {}; }

BreakpointProperties BreakpointProperties::replaceElementId(std::string_view) const { return *this; }

BreakpointProperties BreakpointProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

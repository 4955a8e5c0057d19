#include "keystone/elements/kinds/animation.hpp"

namespace keystone {

AnimationProperties AnimationProperties::empty() { return {}; }

AnimationProperties AnimationProperties::fromJson(const sprig::Json& j) { return {sprig::requireObject(j, "AnimationProperties")}; }

sprig::Json AnimationProperties::toJson() const { return raw; }

std::vector<Usage> AnimationProperties::usages(const Layout&, const Element&) const { return {}; }

std::vector<VarData> AnimationProperties::variables(const Layout&, const ElementTree&) const { return {}; }

AnimationProperties AnimationProperties::replaceElementId(std::string_view) const { return *this; }

AnimationProperties AnimationProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

/*
 * Keeps a rule's direction, colour and thickness, converts them to and from JSON and lists what
 * the two units refer to; it holds no child ids, so adding or replacing a child returns an
 * unchanged copy.
 */
#include "keystone/elements/kinds/divider.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

// The values go by position, so they must follow the field order of the struct: not vertical, then
// the colour, then a thickness of 1.0.
DividerProperties DividerProperties::empty() { return {false, units::colorValue(0xFF9E9E9E), units::doubleValue(1.0)}; }

DividerProperties DividerProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "DividerProperties");
    return {sprig::readBool(j, "vertical"), units::readColor(j, "color"), units::readDouble(j, "thickness")};
}

Json DividerProperties::toJson() const {
    // The 3 matches the number of keys written below.
    sprig::ObjectWriter j(3);
    j["vertical"] = vertical;
    j["color"] = units::write(color);
    j["thickness"] = units::write(thickness);
    return j;
}

std::vector<Usage> DividerProperties::usages(const Layout& layout, const Element& element) const {
    return toUsages({{"Color", units::usages(color, layout)}, {"Thickness", units::usages(thickness, layout)}},
                    element);
}

std::vector<VarData> DividerProperties::variables(const Layout&, const ElementTree&) const { return {}; }

DividerProperties DividerProperties::replaceElementId(std::string_view) const { return *this; }

DividerProperties DividerProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

/*
 * Keeps the look and progress of a loading indicator and converts them to and from JSON. Its four
 * units can be bound, so their references are listed; type and stroke cap are fixed choices stored
 * by name.
 */
#include "keystone/elements/kinds/loading.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

LoadingProperties LoadingProperties::empty() {
    return {.type = IndicatorType::circular,
            .color = units::colorValue(0xFF000000),
            .backgroundColor = units::colorValueWithoutColor(),
            .strokeWidth = units::doubleValue(4.0),
            .value = units::doubleValue(std::nullopt),
            .strokeCap = IndicatorStrokeCap::butt};
}

LoadingProperties LoadingProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "LoadingProperties");
    return {.type = kIndicatorTypeNames.read(j, "type"),
            .color = units::readColor(j, "color"),
            .backgroundColor = units::readColor(j, "backgroundColor"),
            .strokeWidth = units::readDouble(j, "strokeWidth"),
            .value = units::readDouble(j, "value"),
            .strokeCap = kIndicatorStrokeCapNames.read(j, "strokeCap")};
}

Json LoadingProperties::toJson() const {
    sprig::ObjectWriter j(6);
    j["type"] = kIndicatorTypeNames.toJson(type);
    j["color"] = units::write(color);
    j["backgroundColor"] = units::write(backgroundColor);
    j["strokeWidth"] = units::write(strokeWidth);
    j["value"] = units::write(value);
    j["strokeCap"] = kIndicatorStrokeCapNames.toJson(strokeCap);
    return j;
}

std::vector<Usage> LoadingProperties::usages(const Layout& layout, const Element& element) const {
    // Only the units are listed, four of the six fields, as the two enums cannot refer to
    // anything.
    return toUsages({{"Color", units::usages(color, layout)},
                     {"Background Color", units::usages(backgroundColor, layout)},
                     {"Stroke Width", units::usages(strokeWidth, layout)},
                     {"Value", units::usages(value, layout)}},
                    element);
}

std::vector<VarData> LoadingProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// No child id is held here, so there is nothing to replace and the copy equals the original.
LoadingProperties LoadingProperties::replaceElementId(std::string_view) const { return *this; }

LoadingProperties LoadingProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

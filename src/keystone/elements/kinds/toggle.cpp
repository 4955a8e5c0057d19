/*
 * Supplies the default, the JSON form and the usage report of a switch's settings. A record starts
 * from empty() or fromJson(), and toJson() writes the same 14 keys that fromJson() reads. For
 * usages(), each setting is resolved against the layout and its ids are paired with a title and
 * the element. The two shadow lists go through local helpers because they hold several records
 * rather than one unit. The other methods ignore their arguments: a switch adds no variables and
 * takes no child.
 */
#include "keystone/elements/kinds/toggle.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

namespace {

// Makes no presence check of its own, so a missing key is left to readList to handle.
std::vector<ContainerShadow> readShadows(const Json& j, std::string_view key) {
    return sprig::readList<ContainerShadow>(j, key, [](const Json& s) { return ContainerShadow::fromJson(s); });
}

Json writeShadows(const std::vector<ContainerShadow>& shadows) {
    return sprig::writeList(shadows, [](const ContainerShadow& s) { return s.toJson(); });
}

// Folds the ids of the whole list into one Ids value, so three shadows still fill a single
// "Shadow" entry; an empty list gives empty Ids.
Ids shadowIds(const std::vector<ContainerShadow>& shadows, const Layout& layout) {
    Ids ids;
    for (const auto& s : shadows) addIds(ids, s.usages(layout));
    return ids;
}

}  // namespace

// The default is an enabled switch that is on. Its duration is given as an amount in microseconds
// plus the unit to show it in: 150 milliseconds become 150 * 1000 = 150000.
SwitchProperties SwitchProperties::empty() {
    // A color unit that holds no color, shared by the four states below that start without one of
    // their own.
    const Unit noColor = units::colorValue(std::nullopt);
    return {
        .value = units::boolValue(true),
        .enabled = units::boolValue(true),
        .activeTrackColor = units::colorValue(0xFF18181B),
        .inactiveTrackColor = units::colorValue(0xFFE4E4E7),
        .disabledActiveTrackColor = units::colorValue(0xFF8B8B8D),
        .disabledInactiveTrackColor = noColor,
        .activeThumbColor = units::colorValue(0xFFFFFFFF),
        .inactiveThumbColor = noColor,
        .disabledActiveThumbColor = noColor,
        .disabledInactiveThumbColor = noColor,
        .shadow = {},
        .disabledShadow = {},
        .thumbMargin = units::doubleValue(4.0),
        .duration = toUnit(DurationData{150 * durationUnitMicros(DurationUnit::milliseconds),
                                        DurationUnit::milliseconds}),
    };
}

SwitchProperties SwitchProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "SwitchProperties");
    // Designated initializers have to follow the order in which the fields are declared. A field
    // left out here still compiles and keeps its default, so a new setting must be added by hand
    // here, in empty(), in toJson() and in usages().
    return {
        .value = units::readBool(j, "value"),
        .enabled = units::readBool(j, "enabled"),
        .activeTrackColor = units::readColor(j, "activeTrackColor"),
        .inactiveTrackColor = units::readColor(j, "inactiveTrackColor"),
        .disabledActiveTrackColor = units::readColor(j, "disabledActiveTrackColor"),
        .disabledInactiveTrackColor = units::readColor(j, "disabledInactiveTrackColor"),
        .activeThumbColor = units::readColor(j, "activeThumbColor"),
        .inactiveThumbColor = units::readColor(j, "inactiveThumbColor"),
        .disabledActiveThumbColor = units::readColor(j, "disabledActiveThumbColor"),
        .disabledInactiveThumbColor = units::readColor(j, "disabledInactiveThumbColor"),
        .shadow = readShadows(j, "shadow"),
        .disabledShadow = readShadows(j, "disabledShadow"),
        .thumbMargin = units::readDouble(j, "thumbMargin"),
        .duration = units::readDuration(j, "duration"),
    };
}

Json SwitchProperties::toJson() const {
    // The 14 equals the number of keys written below; change both together.
    sprig::ObjectWriter j(14);
    j["value"] = units::write(value);
    j["enabled"] = units::write(enabled);
    j["activeTrackColor"] = units::write(activeTrackColor);
    j["inactiveTrackColor"] = units::write(inactiveTrackColor);
    j["disabledActiveTrackColor"] = units::write(disabledActiveTrackColor);
    j["disabledInactiveTrackColor"] = units::write(disabledInactiveTrackColor);
    j["activeThumbColor"] = units::write(activeThumbColor);
    j["inactiveThumbColor"] = units::write(inactiveThumbColor);
    j["disabledActiveThumbColor"] = units::write(disabledActiveThumbColor);
    j["disabledInactiveThumbColor"] = units::write(disabledInactiveThumbColor);
    j["shadow"] = writeShadows(shadow);
    j["disabledShadow"] = writeShadows(disabledShadow);
    j["thumbMargin"] = units::write(thumbMargin);
    j["duration"] = units::write(duration);
    return j;
}

std::vector<Usage> SwitchProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    // The value is handled apart from the other settings because elementUsage may return nothing.
    // When it does return an entry, that entry comes first in the result.
    if (auto u = elementUsage(units::usages(value, layout), element, "Value")) out.push_back(std::move(*u));
    // Binds the layout for the table below. The shadow lists bypass it, as they are vectors and
    // not units.
    const auto ids = [&](const Unit& u) { return units::usages(u, layout); };
    appendUsages(out, toUsages({{"Enabled", ids(enabled)},
                                {"Active Track Color", ids(activeTrackColor)},
                                {"Inactive Track Color", ids(inactiveTrackColor)},
                                {"Disabled Active Track Color", ids(disabledActiveTrackColor)},
                                {"Disabled Inactive Track Color", ids(disabledInactiveTrackColor)},
                                {"Active Thumb Color", ids(activeThumbColor)},
                                {"Inactive Thumb Color", ids(inactiveThumbColor)},
                                {"Disabled Active Thumb Color", ids(disabledActiveThumbColor)},
                                {"Disabled Inactive Thumb Color", ids(disabledInactiveThumbColor)},
                                {"Shadow", shadowIds(shadow, layout)},
                                {"Disabled Shadow", shadowIds(disabledShadow, layout)},
                                {"Thumb Margin", ids(thumbMargin)},
                                {"Duration", ids(duration)}},
                               element));
    return out;
}

std::vector<VarData> SwitchProperties::variables(const Layout&, const ElementTree&) const { return {}; }

SwitchProperties SwitchProperties::replaceElementId(std::string_view) const { return *this; }

// Returns an unchanged copy, so a caller gets no sign that the child was not taken.
SwitchProperties SwitchProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

/*
 * Supplies a slider's default settings, converts them to and from JSON, and reports the ids they
 * refer to. Nearly all fields are units, so loading and saving go through the unit readers and
 * writers, while the two text styles convert themselves. The field list is repeated by hand in
 * empty, fromJson, toJson and usages, and these have to change together; equality is defaulted and
 * follows the struct by itself. A slider holds no children and gives no variables, so the
 * remaining methods return nothing new.
 */
#include "keystone/elements/kinds/slider.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

SliderProperties SliderProperties::empty() {
    // One unit without a colour is shared by the three disabled colours, which therefore start
    // unset rather than as copies of the enabled ones.
    const Unit noColor = units::colorValue(std::nullopt);
    // The numeric defaults fit each other: the value 0 sits at the minimum, and steps of 1 from 0
    // to 10 give eleven positions. The thumb, at 16, is twice as high as the track, at 8.
    return {
        .value = units::doubleValue(0.0),
        .enabled = units::boolValue(true),
        .min = units::doubleValue(0.0),
        .max = units::doubleValue(10.0),
        .stepSize = units::doubleValue(1.0),
        .helper = units::stringValue(std::nullopt),
        .helperStyle = TextElementStyle::empty(),
        .helperColor = units::colorValue(0xFF9E9E9E),
        .errorStyle = TextElementStyle::empty(),
        .errorColor = units::colorValue(0xFFFF5252),
        .activeTrackColor = units::colorValue(0xFFFFFFFF),
        .inactiveTrackColor = units::colorValue(0xFF27272A),
        .disabledActiveTrackColor = noColor,
        .disabledInactiveTrackColor = noColor,
        .thumbColor = units::colorValue(0xFFFFFFFF),
        .disabledThumbColor = noColor,
        .sliderHeight = units::doubleValue(8.0),
        .thumbSize = units::doubleValue(16.0),
    };
}

SliderProperties SliderProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "SliderProperties");
    // Designated initialisers must follow the declaration order of the struct, and the keys are
    // read in that same order. Colours without a value are still read as colour units, not as
    // optional fields. The styles are built from their own nested objects.
    return {
        .value = units::readDouble(j, "value"),
        .enabled = units::readBool(j, "enabled"),
        .min = units::readDouble(j, "min"),
        .max = units::readDouble(j, "max"),
        .stepSize = units::readDouble(j, "stepSize"),
        .helper = units::readString(j, "helper"),
        .helperStyle = TextElementStyle::fromJson(sprig::readObject(j, "helperStyle")),
        .helperColor = units::readColor(j, "helperColor"),
        .errorStyle = TextElementStyle::fromJson(sprig::readObject(j, "errorStyle")),
        .errorColor = units::readColor(j, "errorColor"),
        .activeTrackColor = units::readColor(j, "activeTrackColor"),
        .inactiveTrackColor = units::readColor(j, "inactiveTrackColor"),
        .disabledActiveTrackColor = units::readColor(j, "disabledActiveTrackColor"),
        .disabledInactiveTrackColor = units::readColor(j, "disabledInactiveTrackColor"),
        .thumbColor = units::readColor(j, "thumbColor"),
        .disabledThumbColor = units::readColor(j, "disabledThumbColor"),
        .sliderHeight = units::readDouble(j, "sliderHeight"),
        .thumbSize = units::readDouble(j, "thumbSize"),
    };
}

Json SliderProperties::toJson() const {
    // 18 is the number of keys assigned below. Each key has to match the one fromJson reads, or a
    // saved slider would not load back as the same value.
    sprig::ObjectWriter j(18);
    j["value"] = units::write(value);
    j["enabled"] = units::write(enabled);
    j["min"] = units::write(min);
    j["max"] = units::write(max);
    j["stepSize"] = units::write(stepSize);
    j["helper"] = units::write(helper);
    j["helperStyle"] = helperStyle.toJson();
    j["helperColor"] = units::write(helperColor);
    j["errorStyle"] = errorStyle.toJson();
    j["errorColor"] = units::write(errorColor);
    j["activeTrackColor"] = units::write(activeTrackColor);
    j["inactiveTrackColor"] = units::write(inactiveTrackColor);
    j["disabledActiveTrackColor"] = units::write(disabledActiveTrackColor);
    j["disabledInactiveTrackColor"] = units::write(disabledInactiveTrackColor);
    j["thumbColor"] = units::write(thumbColor);
    j["disabledThumbColor"] = units::write(disabledThumbColor);
    j["sliderHeight"] = units::write(sliderHeight);
    j["thumbSize"] = units::write(thumbSize);
    return j;
}

// The order of the result is the value, the helper and error styles, then the rows of the list
// below. Min, max and step size are units too, so their references are reported like those of the
// value.
std::vector<Usage> SliderProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    // The usage is optional, and it is added only when one is made for the value.
    if (auto u = elementUsage(units::usages(value, layout), element, "Value")) out.push_back(std::move(*u));
    appendUsages(out, helperStyle.usages(layout, element));
    appendUsages(out, errorStyle.usages(layout, element));
    // Binds the layout once, so that each row below needs only its label and its unit.
    const auto ids = [&](const Unit& u) { return units::usages(u, layout); };
    // These 15 rows, the value and the two styles cover all 18 fields; a unit left out here would
    // have its references go unreported.
    appendUsages(out, toUsages({{"Enabled", ids(enabled)},
                                {"Min", ids(min)},
                                {"Max", ids(max)},
                                {"Step Size", ids(stepSize)},
                                {"Helper", ids(helper)},
                                {"Helper Color", ids(helperColor)},
                                {"Error Color", ids(errorColor)},
                                {"Active Track Color", ids(activeTrackColor)},
                                {"Inactive Track Color", ids(inactiveTrackColor)},
                                {"Disabled Active Track Color", ids(disabledActiveTrackColor)},
                                {"Disabled Inactive Track Color", ids(disabledInactiveTrackColor)},
                                {"Thumb Color", ids(thumbColor)},
                                {"Disabled Thumb Color", ids(disabledThumbColor)},
                                {"Slider Height", ids(sliderHeight)},
                                {"Thumb Size", ids(thumbSize)}},
                               element));
    return out;
}

// A slider adds no scope entries of its own.
std::vector<VarData> SliderProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// No child slot exists that could hold the id, so the result is an equal copy.
SliderProperties SliderProperties::replaceElementId(std::string_view) const { return *this; }

// The new child is not recorded, and the properties come back as they were.
SliderProperties SliderProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

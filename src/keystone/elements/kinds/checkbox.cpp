/*
 * Gives the checkbox its default look, its JSON form and the list of ids its settings refer to.
 * Almost every setting is a unit, which the units helpers read, write and search for ids; text
 * styles, border and radius do the same through their own methods. The disabled label style and
 * the border are optional, so each step has to cope with their absence. The child and variable
 * operations do nothing here, since a checkbox keeps no child slots.
 */
#include "keystone/elements/kinds/checkbox.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

CheckboxProperties CheckboxProperties::empty() {
    // Designated initializers must follow the order in which the header declares the fields, so a
    // field moved there has to move here and in fromJson as well.
    return {
        .value = units::boolValue(true),
        .enabled = units::boolValue(true),
        .label = units::stringValue(std::nullopt),
        .labelStyle = TextElementStyle::empty(),
        .disabledLabelStyle = std::nullopt,
        .labelColor = units::colorValue(0xFF9E9E9E),
        .disabledLabelColor = units::colorValueWithoutColor(),
        .helper = units::stringValue(std::nullopt),
        .helperStyle = TextElementStyle::empty(),
        .helperColor = units::colorValue(0xFF9E9E9E),
        .errorStyle = TextElementStyle::empty(),
        .errorColor = units::colorValue(0xFFFF5252),
        .border = std::nullopt,
        .radius = ElementRadius::same(units::doubleValue(4.0)),
        .activeColor = units::colorValue(0xFF000000),
        .disabledActiveColor = units::colorValueWithoutColor(),
        .iconColor = units::colorValue(0xFFFFFFFF),
        .checkboxSize = units::doubleValue(24.0),
        .iconSize = units::doubleValue(16.0),
    };
}

CheckboxProperties CheckboxProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "CheckboxProperties");
    // The initializers of a braced list run from top to bottom, so the fields are read in this
    // order, and when several are malformed the topmost one is met first.
    return {
        .value = units::readBool(j, "value"),
        .enabled = units::readBool(j, "enabled"),
        .label = units::readString(j, "label"),
        .labelStyle = TextElementStyle::fromJson(sprig::readObject(j, "labelStyle")),
        .disabledLabelStyle = sprig::readOpt<TextElementStyle>(
            j, "disabledLabelStyle", [](const Json& s) { return TextElementStyle::fromJson(s); }),
        .labelColor = units::readColor(j, "labelColor"),
        .disabledLabelColor = units::readColor(j, "disabledLabelColor"),
        .helper = units::readString(j, "helper"),
        .helperStyle = TextElementStyle::fromJson(sprig::readObject(j, "helperStyle")),
        .helperColor = units::readColor(j, "helperColor"),
        .errorStyle = TextElementStyle::fromJson(sprig::readObject(j, "errorStyle")),
        .errorColor = units::readColor(j, "errorColor"),
        .border = sprig::readOpt<ElementBorder>(j, "border", [](const Json& b) { return ElementBorder::fromJson(b); }),
        .radius = ElementRadius::fromJson(sprig::readObject(j, "radius")),
        .activeColor = units::readColor(j, "activeColor"),
        .disabledActiveColor = units::readColor(j, "disabledActiveColor"),
        .iconColor = units::readColor(j, "iconColor"),
        .checkboxSize = units::readDouble(j, "checkboxSize"),
        .iconSize = units::readDouble(j, "iconSize"),
    };
}

Json CheckboxProperties::toJson() const {
    // The number matches the 19 keys assigned below; a new field needs a key here, a matching read
    // in fromJson and a raised count.
    sprig::ObjectWriter j(19);
    j["value"] = units::write(value);
    j["enabled"] = units::write(enabled);
    j["label"] = units::write(label);
    j["labelStyle"] = labelStyle.toJson();
    // The lambda receives a style, never the optional itself, so it needs no check for absence.
    j["disabledLabelStyle"] = sprig::writeOpt(disabledLabelStyle, [](const TextElementStyle& s) { return s.toJson(); });
    j["labelColor"] = units::write(labelColor);
    j["disabledLabelColor"] = units::write(disabledLabelColor);
    j["helper"] = units::write(helper);
    j["helperStyle"] = helperStyle.toJson();
    j["helperColor"] = units::write(helperColor);
    j["errorStyle"] = errorStyle.toJson();
    j["errorColor"] = units::write(errorColor);
    j["border"] = sprig::writeOpt(border, [](const ElementBorder& b) { return b.toJson(); });
    j["radius"] = radius.toJson();
    j["activeColor"] = units::write(activeColor);
    j["disabledActiveColor"] = units::write(disabledActiveColor);
    j["iconColor"] = units::write(iconColor);
    j["checkboxSize"] = units::write(checkboxSize);
    j["iconSize"] = units::write(iconSize);
    return j;
}

// Builds the list in a fixed order: the value, the text styles, then the titled settings. A new
// unit field must be added here too, or the ids it refers to will not be reported.
std::vector<Usage> CheckboxProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    // elementUsage may yield nothing, and then no entry is added for the value; the settings
    // further down go through toUsages instead.
    if (auto u = elementUsage(units::usages(value, layout), element, "Value")) out.push_back(std::move(*u));
    appendUsages(out, labelStyle.usages(layout, element));
    // An absent style contributes no entries at all, while an absent border below is still passed
    // on with its title and an empty id list.
    if (disabledLabelStyle) appendUsages(out, disabledLabelStyle->usages(layout, element));
    appendUsages(out, helperStyle.usages(layout, element));
    appendUsages(out, errorStyle.usages(layout, element));
    // Captures the layout by reference, which is fine because the lambda is used only within this
    // call.
    const auto ids = [&](const Unit& u) { return units::usages(u, layout); };
    // Each pair joins a title with the ids found in one setting. Border and radius are made of
    // several units, so their own usages methods gather the ids into one list per title.
    appendUsages(out, toUsages({{"Enabled", ids(enabled)},
                                {"Label", ids(label)},
                                {"Label Color", ids(labelColor)},
                                {"Disabled Label Color", ids(disabledLabelColor)},
                                {"Helper", ids(helper)},
                                {"Helper Color", ids(helperColor)},
                                {"Error Color", ids(errorColor)},
                                {"Border", border ? border->usages(layout) : Ids{}},
                                {"Radius", radius.usages(layout)},
                                {"Active Color", ids(activeColor)},
                                {"Disabled Active Color", ids(disabledActiveColor)},
                                {"Icon Color", ids(iconColor)},
                                {"Checkbox Size", ids(checkboxSize)},
                                {"Icon Size", ids(iconSize)}},
                               element));
    return out;
}

// A checkbox declares no variables of its own, whatever the layout or tree node.
std::vector<VarData> CheckboxProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// No field holds an element id as a child, so there is nothing to clear and the result is a plain
// copy.
CheckboxProperties CheckboxProperties::replaceElementId(std::string_view) const { return *this; }

// There is no slot to take a child: the new id is ignored and the caller gets an equal copy back.
CheckboxProperties CheckboxProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

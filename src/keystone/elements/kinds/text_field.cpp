/*
 * Supplies the defaults of a text input, converts its settings to and from JSON, and collects the
 * ids they refer to. Label, hint and helper are optional units: they can be absent altogether,
 * which differs from a unit that is there but holds no string, as the initial value does by
 * default. Two small helpers carry that difference through loading and saving. The 28 fields are
 * spelled out again in empty, fromJson, toJson and usages, so a change to the struct touches all
 * of them. A text field takes no children and adds no variables.
 */
#include "keystone/elements/kinds/text_field.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

namespace {

// A missing or null text is absent; anything else must be a string unit.
std::optional<Unit> readOptString(const Json& j, std::string_view key) {
    // The lambda leaves its argument unused and looks the key up again, because units::readString
    // works on the parent object and the key.
    return sprig::readOpt<Unit>(j, key, [&](const Json&) { return units::readString(j, key); });
}

// Shares its name with the library helper, so the sprig:: prefix is needed to make clear that the
// two-argument one is meant. The lambda handles a text that is present.
Json writeOpt(const std::optional<Unit>& unit) {
    return sprig::writeOpt(unit, [](const Unit& u) { return units::write(u); });
}

}  // namespace

TextFieldProperties TextFieldProperties::empty() {
    // Named once because they are used several times: the plain and disabled borders share the
    // grey with the label, hint and helper, the focused border shares black with the text and
    // cursor, and the error border shares its red with the error text.
    const Unit grey = units::colorValue(0xFF9E9E9E);
    const Unit black = units::colorValue(0xFF000000);
    const Unit redAccent = units::colorValue(0xFFFF5252);
    // By default the field is a single line: the maximum is 1, while the minimum and the length
    // limit hold no number. Label, hint and helper start absent, yet their styles and colours are
    // already filled in, so adding a text later needs no further setup.
    return {
        .initialValue = units::stringValue(std::nullopt),
        .enabled = units::boolValue(true),
        .obscure = units::boolValue(false),
        .fill = units::colorValue(0xFFFFFFFF),
        .color = black,
        .cursorColor = black,
        .minLines = units::integerValue(std::nullopt),
        .maxLines = units::integerValue(1),
        .maxLength = units::integerValue(std::nullopt),
        .style = TextElementStyle::empty(),
        .borderType = TextFieldBorderType::outline,
        .borderColor = grey,
        .focusedBorderColor = black,
        .errorBorderColor = redAccent,
        .disabledBorderColor = grey,
        .borderWidth = units::doubleValue(1.0),
        .borderRadius = ElementRadius::same(units::doubleValue(4.0)),
        .label = std::nullopt,
        .labelStyle = TextElementStyle::empty(),
        .labelColor = grey,
        .hint = std::nullopt,
        .hintStyle = TextElementStyle::empty(),
        .hintColor = grey,
        .helper = std::nullopt,
        .helperStyle = TextElementStyle::empty(),
        .helperColor = grey,
        .errorStyle = TextElementStyle::empty(),
        .errorColor = redAccent,
    };
}

TextFieldProperties TextFieldProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "TextFieldProperties");
    // The keys are read in field order, as designated initialisers require. Only label, hint and
    // helper may be absent; the initial value goes through the plain string reader and has to be a
    // string unit, even when that unit holds no string.
    return {
        .initialValue = units::readString(j, "initialValue"),
        .enabled = units::readBool(j, "enabled"),
        .obscure = units::readBool(j, "obscure"),
        .fill = units::readColor(j, "fill"),
        .color = units::readColor(j, "color"),
        .cursorColor = units::readColor(j, "cursorColor"),
        .minLines = units::readInteger(j, "minLines"),
        .maxLines = units::readInteger(j, "maxLines"),
        .maxLength = units::readInteger(j, "maxLength"),
        .style = TextElementStyle::read(j, "style"),
        .borderType = kTextFieldBorderTypeNames.read(j, "borderType"),
        .borderColor = units::readColor(j, "borderColor"),
        .focusedBorderColor = units::readColor(j, "focusedBorderColor"),
        .errorBorderColor = units::readColor(j, "errorBorderColor"),
        .disabledBorderColor = units::readColor(j, "disabledBorderColor"),
        .borderWidth = units::readDouble(j, "borderWidth"),
        .borderRadius = ElementRadius::fromJson(sprig::readObject(j, "borderRadius")),
        .label = readOptString(j, "label"),
        .labelStyle = TextElementStyle::read(j, "labelStyle"),
        .labelColor = units::readColor(j, "labelColor"),
        .hint = readOptString(j, "hint"),
        .hintStyle = TextElementStyle::read(j, "hintStyle"),
        .hintColor = units::readColor(j, "hintColor"),
        .helper = readOptString(j, "helper"),
        .helperStyle = TextElementStyle::read(j, "helperStyle"),
        .helperColor = units::readColor(j, "helperColor"),
        .errorStyle = TextElementStyle::read(j, "errorStyle"),
        .errorColor = units::readColor(j, "errorColor"),
    };
}

Json TextFieldProperties::toJson() const {
    // The count matches the 28 assignments below and has to be raised or lowered with them.
    sprig::ObjectWriter j(28);
    j["initialValue"] = units::write(initialValue);
    j["enabled"] = units::write(enabled);
    j["obscure"] = units::write(obscure);
    j["fill"] = units::write(fill);
    j["color"] = units::write(color);
    j["cursorColor"] = units::write(cursorColor);
    j["minLines"] = units::write(minLines);
    j["maxLines"] = units::write(maxLines);
    j["maxLength"] = units::write(maxLength);
    j["style"] = style.toJson();
    // Written as a name from the same table that fromJson uses, so both directions share one
    // spelling.
    j["borderType"] = kTextFieldBorderTypeNames.toJson(borderType);
    j["borderColor"] = units::write(borderColor);
    j["focusedBorderColor"] = units::write(focusedBorderColor);
    j["errorBorderColor"] = units::write(errorBorderColor);
    j["disabledBorderColor"] = units::write(disabledBorderColor);
    j["borderWidth"] = units::write(borderWidth);
    j["borderRadius"] = borderRadius.toJson();
    // label, hint and helper pass through the local helper, because units::write takes a unit and
    // not an optional one.
    j["label"] = writeOpt(label);
    j["labelStyle"] = labelStyle.toJson();
    j["labelColor"] = units::write(labelColor);
    j["hint"] = writeOpt(hint);
    j["hintStyle"] = hintStyle.toJson();
    j["hintColor"] = units::write(hintColor);
    j["helper"] = writeOpt(helper);
    j["helperStyle"] = helperStyle.toJson();
    j["helperColor"] = units::write(helperColor);
    j["errorStyle"] = errorStyle.toJson();
    j["errorColor"] = units::write(errorColor);
    return j;
}

// Reports the initial value first, then the five styles, then the other fields. The border type is
// the one field left out, since it is a plain enum and holds no reference.
std::vector<Usage> TextFieldProperties::usages(const Layout& layout, const Element& element) const {
    const auto ids = [&](const Unit& u) { return units::usages(u, layout); };
    // An absent text counts as having no ids, which lets label, hint and helper stand in the list
    // below beside the units that are always there.
    const auto optIds = [&](const std::optional<Unit>& u) { return u ? ids(*u) : Ids{}; };
    std::vector<Usage> out;
    // Added only when a usage is made for the initial value.
    if (auto u = elementUsage(ids(initialValue), element, "Initial Value")) out.push_back(std::move(*u));
    // Looping over pointers avoids copying the styles into the braced list. Their order here, from
    // the text itself to the error, is the order of their entries in the result; a new style has
    // to be added to this list by hand.
    for (const TextElementStyle* s : {&style, &labelStyle, &hintStyle, &helperStyle, &errorStyle})
        appendUsages(out, s->usages(layout, element));
    // 21 rows: the 28 fields less the initial value, the five styles and the border type. The
    // border radius gathers the ids of its parts itself and appears as one row.
    appendUsages(out, toUsages({{"Enabled", ids(enabled)},
                                {"Obscure", ids(obscure)},
                                {"Fill", ids(fill)},
                                {"Color", ids(color)},
                                {"Cursor Color", ids(cursorColor)},
                                {"Min Lines", ids(minLines)},
                                {"Max Lines", ids(maxLines)},
                                {"Max Length", ids(maxLength)},
                                {"Border Color", ids(borderColor)},
                                {"Focused Border Color", ids(focusedBorderColor)},
                                {"Error Border Color", ids(errorBorderColor)},
                                {"Disabled Border Color", ids(disabledBorderColor)},
                                {"Border Width", ids(borderWidth)},
                                {"Border Radius", borderRadius.usages(layout)},
                                {"Label", optIds(label)},
                                {"Label Color", ids(labelColor)},
                                {"Hint", optIds(hint)},
                                {"Hint Color", ids(hintColor)},
                                {"Helper", optIds(helper)},
                                {"Helper Color", ids(helperColor)},
                                {"Error Color", ids(errorColor)}},
                               element));
    return out;
}

// A text field adds no scope entries, whatever the layout or node.
std::vector<VarData> TextFieldProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// Label, hint and helper are texts, not child slots, so no field is emptied for the id.
TextFieldProperties TextFieldProperties::replaceElementId(std::string_view) const { return *this; }

// All three arguments are ignored and an equal copy is returned, so the child is not attached
// here.
TextFieldProperties TextFieldProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

/*
 * Builds the default settings of a radio group, converts them to and from JSON, and reports the
 * ids they refer to. The items do the same for their own three fields, and the group's methods
 * call the matching item methods. Defaults, JSON keys and usage rows are listed by hand, so a new
 * field has to be added to empty, fromJson, toJson and, if it can refer to something, usages; a
 * designated initialiser that is left out still compiles and leaves a default. The group has no
 * child slot, so the tree-editing methods return it unchanged.
 */
#include "keystone/elements/kinds/radio.hpp"

#include "keystone/core/id.hpp"
#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

namespace {

// Absent stays nullopt, which keeps a group with no disabled style distinct from one whose
// disabled style is set but plain.
std::optional<TextElementStyle> readOptStyle(const Json& j, std::string_view key) {
    // The lambda ignores the value it is handed, because TextElementStyle::read wants the parent
    // object and the key.
    return sprig::readOpt<TextElementStyle>(j, key, [&](const Json&) { return TextElementStyle::read(j, key); });
}

std::optional<ElementBorder> readOptBorder(const Json& j, std::string_view key) {
    // ElementBorder::fromJson takes the border's own object, so the nested object is fetched from
    // the parent first.
    return sprig::readOpt<ElementBorder>(j, key, [&](const Json&) {
        return ElementBorder::fromJson(sprig::readObject(j, key));
    });
}

// Counterpart of readOptStyle: the lambda handles a style that is present, and writeOpt decides
// what stands for an absent one.
Json writeOptStyle(const std::optional<TextElementStyle>& s) {
    return sprig::writeOpt(s, [](const TextElementStyle& v) { return v.toJson(); });
}

Json writeOptBorder(const std::optional<ElementBorder>& b) {
    return sprig::writeOpt(b, [](const ElementBorder& v) { return v.toJson(); });
}

// An absent border gives empty Ids, so usages can list both borders as plain rows without testing
// them first.
Ids borderIds(const std::optional<ElementBorder>& b, const Layout& layout) { return b ? b->usages(layout) : Ids{}; }

}  // namespace

// RadioItemProperties

RadioItemProperties RadioItemProperties::empty() {
    // The value is a string because RadioProperties::empty gives the group the string type;
    // changing one default means changing the other.
    return {generateId("rad-item"), Unit::ofValue(toValue("hello")), units::stringValue("Hello")};
}

RadioItemProperties RadioItemProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "RadioItemProperties");
    // The value is read as any kind because the group's type is not passed in here, so the two are
    // not compared at this point. The initialisers are positional and must follow the field order
    // of the struct.
    return {sprig::readString(j, "id"), units::readAny(j, "value"), units::readString(j, "label")};
}

Json RadioItemProperties::toJson() const {
    sprig::ObjectWriter j(3);
    j["id"] = id;
    j["value"] = units::write(value);
    j["label"] = units::write(label);
    return j;
}

Ids RadioItemProperties::usages(const Layout& layout) const {
    // Starts with the value's ids and merges the label's into them, so the caller cannot tell
    // which of the two a reference came from.
    Ids ids = units::usages(value, layout);
    addIds(ids, units::usages(label, layout));
    return ids;
}

// RadioProperties

RadioProperties RadioProperties::empty() {
    // A colour unit that holds no colour. The disabled colours start this way, as units without a
    // value, whereas the disabled style and the borders start as nullopt.
    const Unit noColor = units::colorValue(std::nullopt);
    // The group starts with one item and nothing chosen: its value holds no string, while the
    // item's value is "hello".
    return {
        .value = units::stringValue(std::nullopt),
        .type = TypeDetails::empty(ValueType::string),
        .items = {RadioItemProperties::empty()},
        .enabled = units::boolValue(true),
        .labelStyle = TextElementStyle::empty(),
        .disabledLabelStyle = std::nullopt,
        .labelColor = units::colorValue(0xFF9E9E9E),
        .disabledLabelColor = noColor,
        .helper = units::stringValue(std::nullopt),
        .helperStyle = TextElementStyle::empty(),
        .helperColor = units::colorValue(0xFF9E9E9E),
        .errorStyle = TextElementStyle::empty(),
        .errorColor = units::colorValue(0xFFFF5252),
        .activeColor = units::colorValue(0xFF000000),
        .disabledActiveColor = noColor,
        .border = std::nullopt,
        .disabledBorder = std::nullopt,
        .radioSize = units::doubleValue(24.0),
        .radioPadding = units::doubleValue(4.0),
    };
}

RadioProperties RadioProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "RadioProperties");
    // Braced initialisers run from top to bottom, so the keys are read in field order. Only the
    // disabled style and the two borders go through the optional readers.
    return {
        .value = units::readString(j, "value"),
        .type = TypeDetails::fromJson(sprig::readObject(j, "type")),
        .items = sprig::readList<RadioItemProperties>(
            j, "items", [](const Json& item) { return RadioItemProperties::fromJson(item); }),
        .enabled = units::readBool(j, "enabled"),
        .labelStyle = TextElementStyle::read(j, "labelStyle"),
        .disabledLabelStyle = readOptStyle(j, "disabledLabelStyle"),
        .labelColor = units::readColor(j, "labelColor"),
        .disabledLabelColor = units::readColor(j, "disabledLabelColor"),
        .helper = units::readString(j, "helper"),
        .helperStyle = TextElementStyle::read(j, "helperStyle"),
        .helperColor = units::readColor(j, "helperColor"),
        .errorStyle = TextElementStyle::read(j, "errorStyle"),
        .errorColor = units::readColor(j, "errorColor"),
        .activeColor = units::readColor(j, "activeColor"),
        .disabledActiveColor = units::readColor(j, "disabledActiveColor"),
        .border = readOptBorder(j, "border"),
        .disabledBorder = readOptBorder(j, "disabledBorder"),
        .radioSize = units::readDouble(j, "radioSize"),
        .radioPadding = units::readDouble(j, "radioPadding"),
    };
}

Json RadioProperties::toJson() const {
    // The argument equals the number of keys written below, 19; keep the two in step when a field
    // is added or removed.
    sprig::ObjectWriter j(19);
    j["value"] = units::write(value);
    j["type"] = type.toJson();
    j["items"] = sprig::writeList(items, [](const RadioItemProperties& item) { return item.toJson(); });
    j["enabled"] = units::write(enabled);
    j["labelStyle"] = labelStyle.toJson();
    j["disabledLabelStyle"] = writeOptStyle(disabledLabelStyle);
    j["labelColor"] = units::write(labelColor);
    j["disabledLabelColor"] = units::write(disabledLabelColor);
    j["helper"] = units::write(helper);
    j["helperStyle"] = helperStyle.toJson();
    j["helperColor"] = units::write(helperColor);
    j["errorStyle"] = errorStyle.toJson();
    j["errorColor"] = units::write(errorColor);
    j["activeColor"] = units::write(activeColor);
    j["disabledActiveColor"] = units::write(disabledActiveColor);
    j["border"] = writeOptBorder(border);
    j["disabledBorder"] = writeOptBorder(disabledBorder);
    j["radioSize"] = units::write(radioSize);
    j["radioPadding"] = units::write(radioPadding);
    return j;
}

// Lists value, type and items first, then the styles, then one row for each remaining field that
// can hold references.
std::vector<Usage> RadioProperties::usages(const Layout& layout, const Element& element) const {
    const auto ids = [&](const Unit& u) { return units::usages(u, layout); };
    std::vector<Usage> out;
    // The ids of all items are pooled into one "Item" usage. If the first item's value refers to A
    // and the second item's label to B, the result is a single entry carrying A and B.
    Ids itemIds;
    for (const auto& item : items) addIds(itemIds, item.usages(layout));
    // The elements of a braced list are const, so u is taken by value; that makes the move below a
    // real move from the copy. A field that yields no usage is skipped.
    for (auto u : {elementUsage(ids(value), element, "Value"), elementUsage(type.usages(), element, "Type"),
                   elementUsage(itemIds, element, "Item")})
        if (u) out.push_back(std::move(*u));
    // The styles build their own entries. The disabled label style is the only one that may be
    // absent, hence the test before it is dereferenced.
    appendUsages(out, labelStyle.usages(layout, element));
    if (disabledLabelStyle) appendUsages(out, disabledLabelStyle->usages(layout, element));
    appendUsages(out, helperStyle.usages(layout, element));
    appendUsages(out, errorStyle.usages(layout, element));
    // These 12 rows and the seven fields handled above cover all 19 fields.
    appendUsages(out, toUsages({{"Enabled", ids(enabled)},
                                {"Label Color", ids(labelColor)},
                                {"Disabled Label Color", ids(disabledLabelColor)},
                                {"Helper", ids(helper)},
                                {"Helper Color", ids(helperColor)},
                                {"Error Color", ids(errorColor)},
                                {"Active Color", ids(activeColor)},
                                {"Disabled Active Color", ids(disabledActiveColor)},
                                {"Border", borderIds(border, layout)},
                                {"Disabled Border", borderIds(disabledBorder, layout)},
                                {"Radio Size", ids(radioSize)},
                                {"Radio Padding", ids(radioPadding)}},
                               element));
    return out;
}

// A radio group adds no scope entries.
std::vector<VarData> RadioProperties::variables(const Layout&, const ElementTree&) const { return {}; }

// No field holds a child id, so there is nothing to empty and the copy equals the original.
RadioProperties RadioProperties::replaceElementId(std::string_view) const { return *this; }

// The child is not stored; the caller gets back an equal copy of the properties.
RadioProperties RadioProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

/*
 * Describes an icon by a text, a family and a style, and finds the glyph for the two catalogue
 * families. The family decides what the text means, so getIconData and usages both look at it
 * first: a catalogue name refers to nothing in the layout, a literal asset text is itself an id,
 * and a network text is treated like other units. IconProperties adds a colour and turns the ids
 * into labelled entries.
 */
#include "keystone/elements/kinds/icon.hpp"

#include "keystone/core/unexpected_error.hpp"
#include "keystone/elements/element_usages.hpp"
#include "keystone/icons/icon_lookup.hpp"

namespace keystone {

using sprig::Json;

IconDataProperties IconDataProperties::empty() {
    // The style is stated twice, in the name's suffix and in the type. Both are passed to the
    // glyph lookup, so they should be changed together.
    return {units::stringValue("home_outlined"), IconFamily::material, IconType::outlined};
}

IconDataProperties IconDataProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "IconDataProperties");
    return {units::readString(j, "icon"), kIconFamilyNames.read(j, "family"), kIconTypeNames.read(j, "type")};
}

Json IconDataProperties::toJson() const {
    sprig::ObjectWriter j(3);
    j["icon"] = units::write(icon);
    j["family"] = kIconFamilyNames.toJson(family);
    j["type"] = kIconTypeNames.toJson(type);
    return j;
}

const IconGlyph& IconDataProperties::getIconData() const {
    // The family is tested before the name, so an asset icon bound to a variable gives
    // UnexpectedError and not TypeMismatchError.
    if (family != IconFamily::material && family != IconFamily::cupertino) throw UnexpectedError();
    // No layout is passed in, so a name bound to a variable cannot be resolved here and only a
    // literal will do.
    const std::optional<std::string> name = units::literalString(icon);
    if (!name) throw TypeMismatchError("The icon name is not a literal text");
    return getIconGlyph(kIconFamilyNames.name(family), kIconTypeNames.name(type), *name);
}

Ids IconDataProperties::usages(const Layout& layout) const {
    switch (family) {
        case IconFamily::material:
        case IconFamily::cupertino: return {};
        case IconFamily::asset:
            // An asset icon holds the asset's id as a literal; one bound to a
            // variable or a function reports what the unit refers to.
            if (icon.valueUnit()) {
                // A literal "logo1" gives the single id "logo1"; a value unit that yields no
                // literal text gives no ids.
                if (auto id = units::literalString(icon)) return Ids{*id};
                return {};
            }
            return units::usages(icon, layout);
        // Goes on to the return after the switch, which also covers a value outside the
        // enumerators. With no default label, compilers can warn when a family is added.
        case IconFamily::network: break;
    }
    return units::usages(icon, layout);
}

IconProperties IconProperties::empty() { return {IconDataProperties::empty(), units::colorValue(0xFF000000)}; }

IconProperties IconProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "IconProperties");
    return {IconDataProperties::fromJson(sprig::readObject(j, "iconData")), units::readColor(j, "color")};
}

Json IconProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["iconData"] = iconData.toJson();
    j["color"] = units::write(color);
    return j;
}

std::vector<Usage> IconProperties::usages(const Layout& layout, const Element& element) const {
    return toUsages({{"Icon", iconData.usages(layout)}, {"Color", units::usages(color, layout)}}, element);
}

std::vector<VarData> IconProperties::variables(const Layout&, const ElementTree&) const { return {}; }

IconProperties IconProperties::replaceElementId(std::string_view) const { return *this; }

IconProperties IconProperties::addChild(const std::string&, const std::string&, const UiState&) const { return *this; }

}  // namespace keystone

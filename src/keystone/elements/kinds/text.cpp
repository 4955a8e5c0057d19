/*
 * Gives a text element its defaults, its JSON form and the list of ids it refers to. All fields
 * but the style and the alignment are units. Having no child slot, it ignores the calls that add
 * or remove children.
 */
#include "keystone/elements/kinds/text.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

TextProperties TextProperties::empty() {
    // The initialisers are positional: line limit and colour are both units, so swapping them
    // would still compile. The line limit starts without a value.
    return {units::stringValue("Text"), TextElementStyle::empty(), TextElementAlign::left,
            units::integerValue(std::nullopt), units::colorValue(0xFF000000)};
}

TextProperties TextProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "TextProperties");
    return {units::readString(j, "content"), TextElementStyle::fromJson(sprig::readObject(j, "style")),
            kTextElementAlignNames.read(j, "align"), units::readInteger(j, "maxLines"),
            units::readColor(j, "color")};
}

Json TextProperties::toJson() const {
    sprig::ObjectWriter j(5);
    j["content"] = units::write(content);
    j["style"] = style.toJson();
    // Stored by name, so left is written as "left"; fromJson reads it through the same table.
    j["align"] = kTextElementAlignNames.toJson(align);
    j["maxLines"] = units::write(maxLines);
    j["color"] = units::write(color);
    return j;
}

std::vector<Usage> TextProperties::usages(const Layout& layout, const Element& element) const {
    // The content comes first, then the style's entries, then the rest. Alignment is a plain enum
    // and cannot refer to anything, so it has no row.
    std::vector<Usage> out = toUsages({{"Content", units::usages(content, layout)}}, element);
    appendUsages(out, style.usages(layout, element));
    appendUsages(out, toUsages({{"Max Lines", units::usages(maxLines, layout)},
                                {"Color", units::usages(color, layout)}},
                               element));
    return out;
}

std::vector<VarData> TextProperties::variables(const Layout&, const ElementTree&) const { return {}; }
TextProperties TextProperties::replaceElementId(std::string_view) const { return *this; }
TextProperties TextProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

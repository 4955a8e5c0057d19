/*
 * Converts a stored element to and from JSON, makes changed copies of it when a child comes or
 * goes, and gathers what it uses. The element handles its own links, the child list and the
 * component id, and leaves the rest to its properties. Edits return a new element and leave the
 * original untouched.
 */
#include "keystone/elements/element.hpp"

#include "keystone/elements/element_usages.hpp"

#include <algorithm>

namespace keystone {

using sprig::Json;

Element Element::fromJson(const Json& j) {
    sprig::requireObject(j, "Element");
    // Read in the record's own order, so a record with several faults names the first.
    Element e;
    e.id = sprig::readString(j, "id");
    e.name = sprig::readString(j, "name");
    e.type = elementTypeFromName(sprig::readString(j, "type"));
    e.layoutId = sprig::readString(j, "layoutId");
    e.elementId = sprig::readOptString(j, "elementId");
    e.usageId = sprig::readString(j, "usageId");
    e.componentId = sprig::readOptString(j, "componentId");
    e.children =
        sprig::readList<std::string>(j, "children", [](const Json& v) { return sprig::asString(v, "children"); });
    e.properties = ElementProperties::fromJson(sprig::readObject(j, "properties"));
    return e;
}

Json Element::toJson() const {
    // Nine keys, the same ones fromJson reads.
    sprig::ObjectWriter j(9);
    j["id"] = id;
    j["name"] = name;
    j["type"] = toName(type);
    j["layoutId"] = layoutId.str();
    // A root still writes the key, with null as its value.
    j["elementId"] = elementId ? sprig::Json(*elementId) : sprig::Json(nullptr);
    j["usageId"] = usageId.str();
    j["componentId"] = componentId ? sprig::Json(*componentId) : sprig::Json(nullptr);
    j["children"] = children;
    j["properties"] = properties.toJson();
    return j;
}

Element Element::replaceElementId(std::string_view childId) const {
    Element out = *this;
    // Removes every entry equal to childId; an id that is not there changes nothing.
    std::erase(out.children, childId);
    // The namespace is needed because the member of the same name hides the free function.
    out.properties.core = keystone::replaceElementId(properties.core, childId);
    return out;
}

Element Element::addChild(const std::string& childId, const UiState& uiState) const {
    Element out = *this;
    out.children.push_back(childId);
    // Passes this element's own id along with the child's, as the kind's record does not hold it.
    out.properties.core = keystone::addChild(properties.core, childId, id, uiState);
    return out;
}

std::vector<Usage> Element::usages(const Layout& layout) const {
    std::vector<Usage> out;
    // The component comes first, then the general, core and parent usages in that order.
    if (componentId) out = toUsages({{"Component", Ids{*componentId}}}, *this);
    appendUsages(out, properties.usages(layout, *this));
    return out;
}

std::vector<VarData> Element::variables(const Layout& layout, const ElementTree& node) const {
    // Only the kind's record can add entries; the general and parent parts give none.
    return properties.variables(layout, node);
}

}  // namespace keystone

/*
 * Stores the settings of a list that repeats one template child and supplies the item variables
 * for it. Type and list are plain fields and not optionals, so variables() goes straight to the
 * repeater code without testing for them first. There are two child slots, template and separator:
 * addChild fills only the first, while replaceElementId goes over both.
 */
#include "keystone/elements/kinds/list_view.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/element_usages.hpp"
#include "keystone/elements/kinds/repeater.hpp"

namespace keystone {

using sprig::Json;

ListViewProperties ListViewProperties::empty() {
    return {.type = TypeDetails::empty(ValueType::string),
            .list = toUnit(std::vector<Unit>{}),
            .varName = "Value",
            .scrollType = ScrollType::always,
            .reverse = units::boolValue(false),
            .vertical = true,
            .childId = std::nullopt,
            .separatorId = std::nullopt};
}

ListViewProperties ListViewProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ListViewProperties");
    return {.type = TypeDetails::fromJson(sprig::readObject(j, "type")),
            .list = units::readUnitList(j, "list"),
            .varName = sprig::readString(j, "varName"),
            .scrollType = kScrollTypeNames.read(j, "scrollType"),
            .reverse = units::readBool(j, "reverse"),
            .vertical = sprig::readBool(j, "vertical"),
            .childId = sprig::readOptString(j, "childId"),
            .separatorId = sprig::readOptString(j, "separatorId")};
}

Json ListViewProperties::toJson() const {
    sprig::ObjectWriter j(8);
    j["type"] = type.toJson();
    j["list"] = units::write(list);
    j["varName"] = varName;
    j["scrollType"] = kScrollTypeNames.toJson(scrollType);
    j["reverse"] = units::write(reverse);
    j["vertical"] = vertical;
    j["childId"] = sprig::writeOpt(childId);
    j["separatorId"] = sprig::writeOpt(separatorId);
    return j;
}

std::vector<Usage> ListViewProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    // An empty result adds no entry, so plain string items need no "Type" line, whereas "Reverse"
    // is passed to toUsages without such a test.
    if (auto u = elementUsage(type.usages(), element, "Type")) out.push_back(std::move(*u));
    if (auto u = elementUsage(units::usages(list, layout), element, "List")) out.push_back(std::move(*u));
    appendUsages(out, toUsages({{"Reverse", units::usages(reverse, layout)}}, element));
    return out;
}

std::vector<VarData> ListViewProperties::variables(const Layout& layout, const ElementTree& node) const {
    return repeaterVariables(node.element, varName, type, list, layout, node.variables());
}

ListViewProperties ListViewProperties::replaceElementId(std::string_view id) const {
    ListViewProperties out = *this;
    out.childId = clearSlot(childId, id);
    // Each slot is handled on its own, so an id held in both is dealt with in both.
    out.separatorId = clearSlot(separatorId, id);
    return out;
}

ListViewProperties ListViewProperties::addChild(const std::string& newId, const std::string&, const UiState&) const {
    ListViewProperties out = *this;
    // Adding "a" to an empty slot makes it the template; a later "b" changes nothing. The
    // separator is never filled from here and has to be set by other means.
    if (emptySlot(childId)) out.childId = newId;
    return out;
}

}  // namespace keystone

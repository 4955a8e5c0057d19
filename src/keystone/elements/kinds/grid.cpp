/*
 * Builds, reads and writes a grid's settings and works out which variables it adds for its
 * children. Item type and list together decide whether it repeats: with both present, variables()
 * hands them to the shared repeater code, and with either absent it adds nothing. The type alone
 * decides whether addChild may fill the template slot, so a grid can have its template before it
 * has a list. Edits change a copy and return it.
 */
#include "keystone/elements/kinds/grid.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/element_usages.hpp"
#include "keystone/elements/kinds/repeater.hpp"

namespace keystone {

using sprig::Json;

// A new grid has no type and no list, so it does not repeat, and addChild leaves `childId` alone
// until a type is set.
GridProperties GridProperties::empty() {
    // Designated initialisers must stand in the order in which the fields are declared, so moving
    // a field in the header means moving it here and in fromJson too.
    return {.type = std::nullopt,
            .list = std::nullopt,
            .childId = std::nullopt,
            .varName = "Value",
            .vertical = true,
            .scrollType = ScrollType::always,
            .reverse = units::boolValue(false),
            .crossAxisCount = units::integerValue(3),
            .childAspectRatio = units::doubleValue(1.0),
            .gap = ElementGap::empty()};
}

GridProperties GridProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "GridProperties");
    return {.type = sprig::readOpt<TypeDetails>(j, "type", [](const Json& t) { return TypeDetails::fromJson(sprig::requireObject(t, "type")); }),
            .list = sprig::readOpt<Unit>(j, "list", [](const Json& l) { return UnitListUnitConverter::fromJson(sprig::requireObject(l, "list")); }),
            .childId = sprig::readOptString(j, "childId"),
            .varName = sprig::readString(j, "varName"),
            .vertical = sprig::readBool(j, "vertical"),
            .scrollType = kScrollTypeNames.read(j, "scrollType"),
            .reverse = units::readBool(j, "reverse"),
            .crossAxisCount = units::readInteger(j, "crossAxisCount"),
            .childAspectRatio = units::readDouble(j, "childAspectRatio"),
            .gap = ElementGap::fromJson(sprig::readObject(j, "gap"))};
}

Json GridProperties::toJson() const {
    // The 10 matches the keys written below; a further field needs a line here as well as in
    // fromJson.
    sprig::ObjectWriter j(10);
    j["type"] = sprig::writeOpt(type, [](const TypeDetails& t) { return t.toJson(); });
    j["list"] = sprig::writeOpt(list, [](const Unit& l) { return units::write(l); });
    j["childId"] = sprig::writeOpt(childId);
    j["varName"] = varName;
    j["vertical"] = vertical;
    j["scrollType"] = kScrollTypeNames.toJson(scrollType);
    j["reverse"] = units::write(reverse);
    j["crossAxisCount"] = units::write(crossAxisCount);
    j["childAspectRatio"] = units::write(childAspectRatio);
    j["gap"] = gap.toJson();
    return j;
}

std::vector<Usage> GridProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    // The optional is tested before it is dereferenced, and a type that refers to nothing gives no
    // entry either.
    if (type)
        if (auto u = elementUsage(type->usages(), element, "Type")) out.push_back(std::move(*u));
    if (list)
        if (auto u = elementUsage(units::usages(*list, layout), element, "List")) out.push_back(std::move(*u));
    appendUsages(out, toUsages({{"Reverse", units::usages(reverse, layout)},
                                {"Cross Axis Count", units::usages(crossAxisCount, layout)},
                                {"Child Aspect Ratio", units::usages(childAspectRatio, layout)},
                                {"Gap", gap.usages(layout)}},
                               element));
    return out;
}

std::vector<VarData> GridProperties::variables(const Layout& layout, const ElementTree& node) const {
    // Both tests must come before the dereferences below, since reading an empty optional is
    // undefined behaviour.
    if (!type || !list) return {};
    return repeaterVariables(node.element, varName, *type, *list, layout, node.variables());
}

GridProperties GridProperties::replaceElementId(std::string_view id) const {
    GridProperties out = *this;
    out.childId = clearSlot(childId, id);
    return out;
}

GridProperties GridProperties::addChild(const std::string& newId, const std::string&, const UiState&) const {
    GridProperties out = *this;
    // With a type set and the slot empty, adding "a" makes it the template; adding "b" after that
    // leaves "a" in place. Without a type, neither id is stored here.
    if (type && emptySlot(childId)) out.childId = newId;
    return out;
}

}  // namespace keystone

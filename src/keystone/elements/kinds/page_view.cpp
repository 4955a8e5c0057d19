/*
 * Stores a page view's settings, which cover two ways of supplying pages. With an item type, the
 * template in `childId` is used; without one, each entry of `pageChild` is a page slot that may be
 * empty. addChild follows that split and asks the UI state which page is shown, while
 * replaceElementId goes over both places whatever the type. The page-change function is stored
 * without its discriminator, so writeFunction and readFunction must stay mirror images.
 */
#include "keystone/elements/kinds/page_view.hpp"

#include "keystone/actions/node.hpp"
#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/element_usages.hpp"
#include "keystone/elements/kinds/repeater.hpp"

namespace keystone {

using sprig::Json;

namespace {

// The page-change chain is stored as the function unit's own object, without
// the unit discriminator.
Json writeFunction(const FunctionUnit& f) {
    Json j = keystone::toJson(Unit{f, std::nullopt});
    // readFunction puts this key back, so both must use the same name: {"runtimeType": "function",
    // "x": 1} is stored as {"x": 1}.
    j.erase("runtimeType");
    return j;
}

FunctionUnit readFunction(const Json& j) {
    // A copy, because `j` is const and a key has to be added.
    Json unit = sprig::requireObject(j, "onPageChanged");
    unit["runtimeType"] = "function";
    // The dereference relies on the discriminator set just above, which asks the converter for a
    // function unit. The result is returned by value, so it is copied out before the temporary
    // unit is destroyed.
    return *UnitConverter::fromJson(unit).functionUnit();
}

}  // namespace

// Starts with one empty page slot and no item type, so the first child added goes into that slot
// and not into `childId`.
PageViewProperties PageViewProperties::empty() {
    return {.type = std::nullopt,
            .list = std::nullopt,
            .varName = "Value",
            .scrollType = ScrollType::always,
            .reverse = units::boolValue(false),
            .clip = units::boolValue(false),
            .pageSnapping = units::boolValue(true),
            .onPageChanged = std::nullopt,
            .vertical = true,
            .pageChild = {std::nullopt},
            .childId = std::nullopt};
}

PageViewProperties PageViewProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "PageViewProperties");
    return {.type = sprig::readOpt<TypeDetails>(
                j, "type", [](const Json& t) { return TypeDetails::fromJson(sprig::requireObject(t, "type")); }),
            .list = sprig::readOpt<Unit>(
                j, "list", [](const Json& l) { return UnitListUnitConverter::fromJson(sprig::requireObject(l, "list")); }),
            .varName = sprig::readString(j, "varName"),
            .scrollType = kScrollTypeNames.read(j, "scrollType"),
            .reverse = units::readBool(j, "reverse"),
            .clip = units::readBool(j, "clip"),
            .pageSnapping = units::readBool(j, "pageSnapping"),
            .onPageChanged = sprig::readOpt<FunctionUnit>(j, "onPageChanged", readFunction),
            .vertical = sprig::readBool(j, "vertical"),
            .pageChild = sprig::readList<std::optional<std::string>>(
                j, "pageChild",
                [](const Json& slot) -> std::optional<std::string> {
                    // A null keeps its place as an empty page, so the pages after it keep their
                    // index: ["a", null, "b"] gives three slots with "b" at index 2.
                    if (slot.is_null()) return std::nullopt;
                    return sprig::asString(slot, "pageChild");
                }),
            .childId = sprig::readOptString(j, "childId")};
}

Json PageViewProperties::toJson() const {
    sprig::ObjectWriter j(11);
    j["type"] = sprig::writeOpt(type, [](const TypeDetails& t) { return t.toJson(); });
    j["list"] = sprig::writeOpt(list, [](const Unit& l) { return units::write(l); });
    j["varName"] = varName;
    j["scrollType"] = kScrollTypeNames.toJson(scrollType);
    j["reverse"] = units::write(reverse);
    j["clip"] = units::write(clip);
    j["pageSnapping"] = units::write(pageSnapping);
    j["onPageChanged"] = sprig::writeOpt(onPageChanged, writeFunction);
    j["vertical"] = vertical;
    // Made an array from the start, so that a page view without slots still writes a list. Empty
    // slots are written too, which keeps the positions for the next read.
    Json slots = Json::array();
    for (const auto& slot : pageChild) slots.push_back(sprig::writeOpt(slot));
    j["pageChild"] = std::move(slots);
    j["childId"] = sprig::writeOpt(childId);
    return j;
}

std::vector<Usage> PageViewProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    if (type)
        if (auto u = elementUsage(type->usages(), element, "Type")) out.push_back(std::move(*u));
    if (list)
        if (auto u = elementUsage(units::usages(*list, layout), element, "List")) out.push_back(std::move(*u));
    appendUsages(out, toUsages({{"Reverse", units::usages(reverse, layout)},
                                {"Clip", units::usages(clip, layout)},
                                {"Page Snapping", units::usages(pageSnapping, layout)}},
                               element));
    return out;
}

std::vector<VarData> PageViewProperties::variables(const Layout& layout, const ElementTree& node) const {
    // Guards the two dereferences below; a type without a list, or a list without a type, adds no
    // variables.
    if (!type || !list) return {};
    return repeaterVariables(node.element, varName, *type, *list, layout, node.variables());
}

PageViewProperties PageViewProperties::replaceElementId(std::string_view id) const {
    PageViewProperties out = *this;
    // Taken by reference so that the copy's slots change in place. Their number stays the same, so
    // the other pages do not shift.
    for (auto& slot : out.pageChild) slot = clearSlot(slot, id);
    out.childId = clearSlot(childId, id);
    return out;
}

PageViewProperties PageViewProperties::addChild(const std::string& newId, const std::string& elementId,
                                                const UiState& uiState) const {
    PageViewProperties out = *this;
    // Only the type is asked for, not the list, so a template can be added before a list is bound.
    // If the template slot is taken, the new id is not stored in this record.
    if (type) {
        if (emptySlot(childId)) out.childId = newId;
    } else if (!pageChild.empty()) {
        // Dropped on the page shown: a child in no slot would show nowhere.
        auto& slot = out.pageChild[shownPage(uiState, elementId, pageChild.size())];
        // A page that already has a child keeps it. With slots ["a", null], adding "c" while page
        // 1 is shown gives ["a", "c"], and while page 0 is shown it changes nothing. The test for
        // an empty `pageChild` above keeps the indexing off an empty vector.
        if (emptySlot(slot)) slot = newId;
    }
    return out;
}

}  // namespace keystone

/*
 * Pairs children with conditions and keeps one more child for the else case. The preview state
 * picks a branch by number under the element's own id, and addChild uses that same choice to
 * decide which slot to fill. Conditions are only stored, converted and searched for ids. Edits
 * work on a copy and return it.
 */
#include "keystone/elements/kinds/condition.hpp"

#include "keystone/elements/element_usages.hpp"
#include "keystone/elements/kinds/repeater.hpp"

namespace keystone {

using sprig::Json;

ConditionalChild ConditionalChild::fromJson(const Json& j) {
    sprig::requireObject(j, "conditions");
    return {sprig::readOptString(j, "childId"), Conditional::fromJson(sprig::readObject(j, "condition"))};
}

Json ConditionalChild::toJson() const {
    sprig::ObjectWriter j(2);
    j["childId"] = sprig::writeOpt(childId);
    j["condition"] = condition.toJson();
    return j;
}

ConditionProperties ConditionProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ConditionProperties");
    return {sprig::readList<ConditionalChild>(j, "conditions", [](const Json& b) { return ConditionalChild::fromJson(b); }),
            sprig::readOptString(j, "elseChildId")};
}

Json ConditionProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["conditions"] = sprig::writeList(conditions, [](const ConditionalChild& b) { return b.toJson(); });
    j["elseChildId"] = sprig::writeOpt(elseChildId);
    return j;
}

std::int64_t ConditionProperties::selectedIndex(const std::string& elementId, const UiState& uiState) const {
    const auto it = uiState.find(elementId);
    if (it == uiState.end()) return 0;
    // With two branches, a missing entry gives 0, "1" gives the second branch, and text that is no
    // integer gives 2, one past the end, which addChild takes as the else child.
    return parseUiIndex(it->second).value_or(static_cast<std::int64_t>(conditions.size()));
}

std::vector<Usage> ConditionProperties::usages(const Layout& layout, const Element& element) const {
    Ids ids;
    // The ids of all branches are gathered in one list, so a usage does not tell which branch it
    // came from.
    for (const auto& branch : conditions) addIds(ids, branch.condition.usages(layout));
    return toUsages({{"Condition", ids}}, element);
}

std::vector<VarData> ConditionProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ConditionProperties ConditionProperties::replaceElementId(std::string_view id) const {
    ConditionProperties out = *this;
    for (auto& branch : out.conditions) branch.childId = clearSlot(branch.childId, id);
    out.elseChildId = clearSlot(elseChildId, id);
    return out;
}

ConditionProperties ConditionProperties::addChild(const std::string& newId, const std::string& elementId,
                                                  const UiState& uiState) const {
    ConditionProperties out = *this;
    const std::int64_t index = selectedIndex(elementId, uiState);
    // Must come before the cast to size_t below, which would turn a negative index into a huge
    // one.
    if (index < 0) return out;
    // Without branches even the default index 0 fails this test and selects the else child.
    if (index < static_cast<std::int64_t>(conditions.size())) {
        auto& branch = out.conditions[static_cast<std::size_t>(index)];
        // A filled branch keeps its child, and the new one does not spill over into the else slot.
        if (emptySlot(branch.childId)) branch.childId = newId;
    } else if (emptySlot(elseChildId)) {
        out.elseChildId = newId;
    }
    return out;
}

}  // namespace keystone

/*
 * Holds an element's animation as a starting control and a list of actions, each with keys that
 * have a time and a value. The actions drive the rest: the total length, the usages of their keys
 * and the variables offered for them are computed from the list on each call.
 */
#include "keystone/elements/kinds/animation.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/elements/element_usages.hpp"

#include <algorithm>

namespace keystone {

using sprig::Json;

AnimationProperties AnimationProperties::empty() {
    // A new animation already has one action, of the double type, rather than an empty list.
    return {AnimationControlType::play, {Action::empty(AnimationValueType::double_)}};
}

AnimationProperties AnimationProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "AnimationProperties");
    return {kAnimationControlTypeNames.read(j, "initialControl"),
            sprig::readList<Action>(j, "actions", [](const Json& a) { return Action::fromJson(a); })};
}

Json AnimationProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["initialControl"] = kAnimationControlTypeNames.toJson(initialControl);
    j["actions"] = sprig::writeList(actions, [](const Action& a) { return a.toJson(); });
    return j;
}

std::int64_t AnimationProperties::length(const Layout& layout, const Scope& scope) const {
    // Actions overlap rather than follow one another: lengths of 300 and 500 give 500, not 800.
    // Without actions the result is 0.
    std::int64_t longest = 0;
    for (const auto& action : actions) longest = std::max(longest, action.length(layout, scope));
    return longest;
}

std::vector<Usage> AnimationProperties::usages(const Layout& layout, const Element& element) const {
    std::vector<TitledIds> titled;
    for (const auto& action : actions)
        for (const auto& key : action.keys) {
            // Each key adds two entries, time before value, even without ids; an action without
            // keys adds none.
            titled.emplace_back(action.name + " Key Time", units::usages(key.time, layout));
            titled.emplace_back(action.name + " Key Value", units::usages(key.value, layout));
        }
    return toUsages(titled, element);
}

std::vector<VarData> AnimationProperties::variables(const Layout&, const ElementTree& node) const {
    std::vector<VarData> out;
    out.reserve(actions.size());
    // Gives one variable per action, tied to this element's id; node.element must be set, as it is
    // dereferenced.
    for (const auto& action : actions) out.push_back(VarData::animation(action, node.element->id));
    return out;
}

AnimationProperties AnimationProperties::replaceElementId(std::string_view) const { return *this; }

AnimationProperties AnimationProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

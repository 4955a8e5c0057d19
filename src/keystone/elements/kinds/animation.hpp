#pragma once
// The animation kind: named value tracks over time. Each track is a scope
// entry of the children, which bind properties to it by its id.

#include "keystone/elements/animation_action.hpp"
#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct AnimationProperties {
    AnimationControlType initialControl = AnimationControlType::play;  // stored; the preview does not play
    std::vector<Action> actions;

    // Play, and one double track.
    static AnimationProperties empty();
    static AnimationProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The longest track, in milliseconds; 0 without tracks.
    std::int64_t length(const Layout& layout, const Scope& scope) const;
    // "<track> Key Time" and "<track> Key Value" for every keyframe of every track, always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // One animation entry per track, in order, naming the node's element.
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    AnimationProperties replaceElementId(std::string_view id) const;
    AnimationProperties addChild(const std::string& childId, const std::string& elementId,
                                 const UiState& uiState) const;
    bool operator==(const AnimationProperties&) const = default;
};

}  // namespace keystone

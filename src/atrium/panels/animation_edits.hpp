#pragma once
// The changes the animation panel makes to an animation element's actions,
// and the geometry of its timeline (half a pixel per millisecond). Pure: key
// times are resolved against the layout and the element's scope.

#include "keystone/elements/kinds/animation.hpp"
#include "keystone/layout/layout.hpp"

#include <cstdint>
#include <optional>
#include <string>

namespace atrium {

inline constexpr double kTimelinePixelsPerMs = 0.5;
inline constexpr int kTimelineRowHeight = 34;
inline constexpr int kTimelineTop = 49;  // level with the actions column's header
inline constexpr double kMarkerSize = 16;
// Time 0 lies this far in from the left edge, and the last key as far from
// the right one, so the markers at either end are drawn whole.
inline constexpr double kTimelineInset = kMarkerSize / 2;

// The timeline is as wide as the space it has, or longer for a long animation.
double timelineWidth(double available, std::int64_t lengthMs);
// The left edge of a key's marker, centred on its time.
double markerLeft(std::int64_t timeMs);

// The key `keyId` of the action replaced by `key`, or removed without one;
// then the keys sorted by time, and exactly one marked default (a new default
// takes the mark from the others; without any the earliest gets it).
keystone::AnimationProperties updateKey(const keystone::AnimationProperties& properties, const std::string& actionId,
                                        const std::string& keyId, const std::optional<keystone::AnimationKey>& key,
                                        const keystone::Layout& layout, const keystone::Scope& scope);
// The action with a new key 100 ms after its last one, not default.
keystone::Action withNewKey(const keystone::Action& action, const keystone::Layout& layout,
                            const keystone::Scope& scope);
// The action of the same id replaced.
keystone::AnimationProperties replaceAction(const keystone::AnimationProperties& properties,
                                            const keystone::Action& action);
keystone::AnimationProperties removeAction(const keystone::AnimationProperties& properties,
                                           const std::string& actionId);

}  // namespace atrium

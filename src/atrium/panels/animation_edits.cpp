/*
 * The functions here copy the actions they are given, change the copy and return it, so the caller
 * decides what is saved. Actions and keys are matched by id, and an id that matches nothing is no
 * error.
 */
#include "atrium/panels/animation_edits.hpp"

#include <algorithm>

namespace atrium {

using keystone::Action;
using keystone::AnimationKey;
using keystone::AnimationProperties;

double timelineWidth(double available, std::int64_t lengthMs) {
    // 1000 ms needs 500 + 16 = 516 pixels, so 800 available stays 800 while 300 grows to 516.
    return std::max(available, double(lengthMs) * kTimelinePixelsPerMs + 2 * kTimelineInset);
}

double markerLeft(std::int64_t timeMs) {
    // Inset and half marker cancel out: 0 ms gives 0, and 1000 ms gives 8 + 500 - 8 = 500.
    return kTimelineInset + double(timeMs) * kTimelinePixelsPerMs - kMarkerSize / 2;
}

AnimationProperties updateKey(const AnimationProperties& properties, const std::string& actionId,
                              const std::string& keyId, const std::optional<AnimationKey>& key,
                              const keystone::Layout& layout, const keystone::Scope& scope) {
    AnimationProperties next = properties;
    for (Action& action : next.actions) {
        if (action.id != actionId) continue;
        std::vector<AnimationKey> keys;
        for (const AnimationKey& k : action.keys) {
            if (k.id == keyId) {
                if (key) keys.push_back(*key);
                continue;
            }
            AnimationKey kept = k;
            // Only a replacement that is itself default clears the other marks.
            if (key && key->defaultValue) kept.defaultValue = false;
            keys.push_back(std::move(kept));
        }
        // Stable, so keys at the same time keep their order.
        std::ranges::stable_sort(keys, {}, [&](const AnimationKey& k) { return k.offset(layout, scope); });
        // Reached when the default key was removed or unmarked; after the sort, front is the
        // earliest key.
        if (!keys.empty() && std::ranges::none_of(keys, &AnimationKey::defaultValue)) keys.front().defaultValue = true;
        action.keys = std::move(keys);
    }
    return next;
}

Action withNewKey(const Action& action, const keystone::Layout& layout, const keystone::Scope& scope) {
    AnimationKey key = AnimationKey::empty(action.type, false);
    const std::int64_t ms = action.length(layout, scope) + 100;
    key.time = keystone::toUnit(keystone::DurationData{ms * 1000, keystone::DurationUnit::milliseconds});
    Action next = action;
    next.keys.push_back(std::move(key));
    return next;
}

AnimationProperties replaceAction(const AnimationProperties& properties, const Action& action) {
    AnimationProperties next = properties;
    for (Action& a : next.actions)
        if (a.id == action.id) a = action;
    return next;
}

AnimationProperties removeAction(const AnimationProperties& properties, const std::string& actionId) {
    AnimationProperties next = properties;
    std::erase_if(next.actions, [&](const Action& a) { return a.id == actionId; });
    return next;
}

}  // namespace atrium

#pragma once
// An animation action (track) of an animation element and its keyframes.

#include "keystone/values/value.hpp"

#include <string>
#include <vector>

namespace keystone {

enum class AnimationValueType { double_, integer, color };
inline constexpr EnumTable<AnimationValueType, 3> kAnimationValueTypeNames{"AnimationValueType",
                                                                           {"double", "integer", "color"}};

enum class AnimationControlType { stop, play, playReverse, playFromStart, playReverseFromEnd, loop, mirror };
inline constexpr EnumTable<AnimationControlType, 7> kAnimationControlTypeNames{
    "AnimationControlType", {"stop", "play", "playReverse", "playFromStart", "playReverseFromEnd", "loop", "mirror"}};

struct AnimationKey {
    Unit value;
    bool defaultValue = false;
    bool operator==(const AnimationKey&) const = default;
};

struct Action {
    std::string id;
    std::string name;
    AnimationValueType type = AnimationValueType::double_;
    std::vector<AnimationKey> keys;

    bool operator==(const Action&) const = default;

    // The first default keyframe, else the first; throws std::out_of_range without keyframes.
    const AnimationKey& defaultKey() const {
        for (const auto& k : keys)
            if (k.defaultValue) return k;
        if (keys.empty()) throw std::out_of_range("Animation action without keyframes");
        return keys.front();
    }
};

}  // namespace keystone

#pragma once
// An animation action (track) of an animation element and its keyframes.
// Descendants bind a property to a track by the track's id.

#include "keystone/elements/animated.hpp"
#include "keystone/values/value.hpp"

#include <cstdint>
#include <stdexcept>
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
    std::string id;
    Unit time;  // duration
    Unit value;  // of the track's value type, read and written with the general converter
    AnimationCurve curve = PresetAnimationCurve{AnimationCurvePresets::linear};
    bool defaultValue = false;

    bool operator==(const AnimationKey&) const = default;

    // A fresh "key" id, time 0 ms, the zero of the type, a linear curve.
    static AnimationKey empty(AnimationValueType type, bool defaultValue = false);
    static AnimationKey fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The time in whole milliseconds, truncated; 0 when it cannot be resolved.
    std::int64_t offset(const Layout& layout, const Scope& scope) const;
};

struct Action {
    std::string id;
    std::string name;
    AnimationValueType type = AnimationValueType::double_;
    std::vector<AnimationKey> keys;

    bool operator==(const Action&) const = default;

    // A fresh "act" id, the name "action" and one default keyframe.
    static Action empty(AnimationValueType type);
    static Action fromJson(const sprig::Json& j);
    sprig::Json toJson() const;

    // The first default keyframe, else the first; throws std::out_of_range without keyframes.
    const AnimationKey& defaultKey() const {
        for (const auto& k : keys)
            if (k.defaultValue) return k;
        if (keys.empty()) throw std::out_of_range("Animation action without keyframes");
        return keys.front();
    }
    // The offset of the last keyframe in list order; 0 without keyframes.
    std::int64_t length(const Layout& layout, const Scope& scope) const;
};

}  // namespace keystone

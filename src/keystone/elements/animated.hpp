#pragma once
// How a change is animated: a duration and an easing curve. Stored data only;
// the preview does not play it.

#include "keystone/values/enum_table.hpp"
#include "keystone/elements/units.hpp"

#include <variant>

namespace keystone {

enum class AnimationCurvePresets { easeIn, easeInOut, easeOut, bounce, elastic, linear, easeInOutQuint };
inline constexpr EnumTable<AnimationCurvePresets, 7> kAnimationCurvePresetsNames{"AnimationCurvePresets", {
    "easeIn", "easeInOut", "easeOut", "bounce", "elastic", "linear", "easeInOutQuint"}};

struct CubicAnimationCurve {
    double x1 = 0;
    double y1 = 0;
    double x2 = 0;
    double y2 = 0;
    bool operator==(const CubicAnimationCurve&) const = default;
};

struct PresetAnimationCurve {
    AnimationCurvePresets preset = AnimationCurvePresets::linear;
    bool operator==(const PresetAnimationCurve&) const = default;
};

using AnimationCurve = std::variant<CubicAnimationCurve, PresetAnimationCurve>;

sprig::Json toJson(const AnimationCurve& curve);
// Chosen by "runtimeType": "cubic" or "preset".
AnimationCurve animationCurveFromJson(const sprig::Json& j);

struct AnimatedElement {
    Unit duration;
    AnimationCurve curve;

    static AnimatedElement fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    bool operator==(const AnimatedElement&) const = default;
};

}  // namespace keystone

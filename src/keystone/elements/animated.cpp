/*
 * Reads and writes the duration and easing curve of an animation as JSON. The curve is a variant,
 * so its object carries a "runtimeType" key that reading uses to choose the alternative; both
 * directions must agree on those strings.
 */
#include "keystone/elements/animated.hpp"

namespace keystone {

using sprig::Json;

Json toJson(const AnimationCurve& curve) {
    // The number matches the keys written below, five for a cubic curve and two for a preset, so
    // change them together.
    sprig::ObjectWriter j(std::holds_alternative<CubicAnimationCurve>(curve) ? 5 : 2);
    if (const auto* c = std::get_if<CubicAnimationCurve>(&curve)) {
        j["x1"] = c->x1;
        j["y1"] = c->y1;
        j["x2"] = c->x2;
        j["y2"] = c->y2;
        j["runtimeType"] = "cubic";
    } else {
        j["preset"] = kAnimationCurvePresetsNames.toJson(std::get<PresetAnimationCurve>(curve).preset);
        j["runtimeType"] = "preset";
    }
    return j;
}

AnimationCurve animationCurveFromJson(const Json& j) {
    const std::string type = sprig::readDiscriminator(j);
    if (type == "cubic")
        return CubicAnimationCurve{sprig::readDouble(j, "x1"), sprig::readDouble(j, "y1"), sprig::readDouble(j, "x2"),
                                   sprig::readDouble(j, "y2")};
    if (type == "preset")
        return PresetAnimationCurve{kAnimationCurvePresetsNames.read(j, "preset")};
    // Reached for any type other than the two above; there is no fallback curve.
    sprig::throwUnionError(type);
}

AnimatedElement AnimatedElement::fromJson(const Json& j) {
    sprig::requireObject(j, "AnimatedElement");
    return {units::readDuration(j, "duration"), animationCurveFromJson(sprig::readObject(j, "curve"))};
}

Json AnimatedElement::toJson() const {
    sprig::ObjectWriter j(2);
    j["duration"] = units::write(duration);
    // Qualified because the member toJson hides the free function for curves.
    j["curve"] = keystone::toJson(curve);
    return j;
}

}  // namespace keystone

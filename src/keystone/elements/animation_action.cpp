/*
 * Creates animation tracks and their keyframes, converts them to and from JSON and works out their
 * times. A track delegates to its keyframes for both the JSON and the length, and times are
 * resolved against a layout and scope only when asked for.
 */
#include "keystone/elements/animation_action.hpp"

#include "keystone/core/id.hpp"
#include "keystone/values/unit.hpp"
#include "keystone/values/var_data.hpp"

namespace keystone {

using sprig::Json;

namespace {

Unit zeroOf(AnimationValueType type) {
    // The general converter reads a unit without a declared kind, so a new
    // keyframe holds one too and reads back equal.
    switch (type) {
        case AnimationValueType::integer: return Unit::ofValue(IntegerValue{0});
        // The starting colour is opaque black, with alpha at FF, not a fully transparent zero.
        case AnimationValueType::color: return Unit::ofValue(ColorValue{Color::fromArgb32(0xFF000000)});
        // Doubles leave the switch for the return below, which also gives every path a result.
        case AnimationValueType::double_: break;
    }
    return Unit::ofValue(DoubleValue{0.0});
}

}  // namespace

AnimationKey AnimationKey::empty(AnimationValueType type, bool defaultValue) {
    return {.id = generateId("key"),
            .time = toUnit(DurationData{0, DurationUnit::milliseconds}),
            .value = zeroOf(type),
            .curve = PresetAnimationCurve{AnimationCurvePresets::linear},
            .defaultValue = defaultValue};
}

AnimationKey AnimationKey::fromJson(const Json& j) {
    sprig::requireObject(j, "AnimationKey");
    return {.id = sprig::readString(j, "id"),
            .time = units::readDuration(j, "time"),
            .value = units::readAny(j, "value"),
            .curve = animationCurveFromJson(sprig::readObject(j, "curve")),
            .defaultValue = sprig::readBool(j, "defaultValue")};
}

Json AnimationKey::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["time"] = units::write(time);
    j["value"] = units::write(value);
    j["curve"] = keystone::toJson(curve);
    j["defaultValue"] = defaultValue;
    return j;
}

std::int64_t AnimationKey::offset(const Layout& layout, const Scope& scope) const {
    const std::optional<DurationData> d = time.getDuration(layout, scope);
    // Dividing by 1000 drops the remainder, so a resolved duration of 1999 gives 1. A time that
    // does not resolve counts as 0, the same as a keyframe at the start.
    return d ? d->duration / 1000 : 0;
}

Action Action::empty(AnimationValueType type) {
    // The only keyframe is flagged as default, so defaultKey finds it by its flag and a new track
    // is never without one.
    return {generateId("act"), "action", type, {AnimationKey::empty(type, true)}};
}

Action Action::fromJson(const Json& j) {
    sprig::requireObject(j, "Action");
    return {sprig::readString(j, "id"), sprig::readString(j, "name"), kAnimationValueTypeNames.read(j, "type"),
            sprig::readList<AnimationKey>(j, "keys", [](const Json& k) { return AnimationKey::fromJson(k); })};
}

Json Action::toJson() const {
    sprig::ObjectWriter j(4);
    j["id"] = id;
    j["name"] = name;
    j["type"] = kAnimationValueTypeNames.toJson(type);
    j["keys"] = sprig::writeList(keys, [](const AnimationKey& k) { return k.toJson(); });
    return j;
}

std::int64_t Action::length(const Layout& layout, const Scope& scope) const {
    // Takes the last keyframe as listed, without sorting: offsets of 0, 500 and 300 give 300. An
    // empty track gives 0 here, whereas defaultKey throws.
    return keys.empty() ? 0 : keys.back().offset(layout, scope);
}

}  // namespace keystone

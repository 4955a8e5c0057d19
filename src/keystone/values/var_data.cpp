/*
 * Reads and writes state variables as JSON, and gives the different kinds of scope entry one
 * common view of id, name and type. The view visits the variant a VarData holds and picks the
 * matching member at compile time, so callers need not know which alternative is present.
 * Variables and parameters carry their own type, while animations and colour styles have theirs
 * derived. Nothing here changes its object: a new value comes back in a copy.
 */
#include "keystone/values/var_data.hpp"

#include "keystone/structure/structure.hpp"

namespace keystone {

using sprig::Json;

StateVariable StateVariable::changeValue(const std::vector<Structure>& structures) const {
    StateVariable copy = *this;
    // ofValue gets no kind here, so the copy's unit has no declared kind even if the old one did.
    copy.value = Unit::ofValue(type.value(structures));
    return copy;
}

Json StateVariable::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["name"] = name;
    j["description"] = sprig::writeOpt(description);
    j["type"] = type.toJson();
    j["value"] = keystone::toJson(value);
    return j;
}

StateVariable StateVariable::fromJson(const Json& json, int depth) {
    // Nested readers get guard.depth, not depth, so type and value continue the count from this
    // level.
    sprig::DepthGuard guard(depth);
    sprig::requireObject(json);
    return StateVariable{sprig::readString(json, "id"), sprig::readString(json, "name"),
                         sprig::readOptString(json, "description"),
                         TypeDetails::fromJson(sprig::readObject(json, "type"), guard.depth),
                         UnitConverter::fromJson(sprig::readObject(json, "value"), guard.depth)};
}

// The lambda's explicit reference return type matters: plain deduction would copy the string and
// leave the caller a reference to a dead temporary. The result is valid only while the held
// alternative stays in place.
const std::string& VarData::id() const {
    return std::visit(
        [](const auto& d) -> const std::string& {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, VariableData>) return d.variable.id;
            else if constexpr (std::is_same_v<D, ParameterData>) return d.parameter.id;
            else if constexpr (std::is_same_v<D, ElementVariableData>) return d.variable.id;
            else if constexpr (std::is_same_v<D, AnimationData>) return d.action.id;
            else return d.colorStyle.id;
        },
        variant());
}

const std::string& VarData::name() const {
    return std::visit(
        [](const auto& d) -> const std::string& {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, VariableData>) return d.variable.name;
            else if constexpr (std::is_same_v<D, ParameterData>) return d.parameter.name;
            else if constexpr (std::is_same_v<D, ElementVariableData>) return d.variable.name;
            else if constexpr (std::is_same_v<D, AnimationData>) return d.action.name;
            else return d.colorStyle.name;
        },
        variant());
}

TypeDetails VarData::typeDetails() const {
    return std::visit(
        [](const auto& d) -> TypeDetails {
            using D = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<D, VariableData>) return d.variable.type;
            else if constexpr (std::is_same_v<D, ParameterData>) return d.parameter.type;
            else if constexpr (std::is_same_v<D, ElementVariableData>) return d.variable.type;
            else if constexpr (std::is_same_v<D, AnimationData>) {
                switch (d.action.type) {
                    case AnimationValueType::double_: return TypeDetails::empty(ValueType::double_);
                    case AnimationValueType::integer: return TypeDetails::empty(ValueType::integer);
                    case AnimationValueType::color: return TypeDetails::empty(ValueType::color);
                }
                // Reached only when the type matches no case above; such an animation counts as
                // double.
                return TypeDetails::empty(ValueType::double_);
            } else {
                return TypeDetails::empty(ValueType::color);
            }
        },
        variant());
}

}  // namespace keystone

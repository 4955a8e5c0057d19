#pragma once
// State variables, and the entries of a scope through which a variable
// binding finds its value.

#include "keystone/elements/animation_action.hpp"
#include "keystone/values/color_style.hpp"
#include "keystone/values/type_details.hpp"

#include <memory>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace keystone {

// A state variable of a page or component; its initial value is a unit.
struct StateVariable {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    TypeDetails type;
    Unit value;

    bool operator==(const StateVariable&) const = default;

    StateVariable changeValue(const std::vector<Structure>& structures) const;
    IdSet usages() const { return type.usages(); }

    sprig::Json toJson() const;
    static StateVariable fromJson(const sprig::Json& json, int depth = 0);
};

struct VariableData {
    StateVariable variable;
    bool operator==(const VariableData&) const = default;
};
struct ParameterData {
    Variable parameter;
    bool operator==(const ParameterData&) const = default;
};
struct ElementVariableData {
    Variable variable;
    bool operator==(const ElementVariableData&) const = default;
};
struct AnimationData {
    Action action;
    std::string elementId;
    bool operator==(const AnimationData&) const = default;
};
struct ColorStyleData {
    ColorStyle colorStyle;
    bool operator==(const ColorStyleData&) const = default;
};

using VarDataVariant = std::variant<VariableData, ParameterData, ElementVariableData, AnimationData, ColorStyleData>;

// One entry of a scope. Scopes are copied for every item a repeater shows and
// an entry may hold a whole list, so copies share the entry's data, which
// never changes: an entry is replaced, never edited.
class VarData {
public:
    VarData() : data_(std::make_shared<const VarDataVariant>()) {}
    template <typename T>
        requires(!std::is_same_v<std::remove_cvref_t<T>, VarData> && std::is_constructible_v<VarDataVariant, T &&>)
    VarData(T&& data) : data_(std::make_shared<const VarDataVariant>(std::forward<T>(data))) {}  // NOLINT: implicit like the variant

    const VarDataVariant& variant() const { return *data_; }
    bool operator==(const VarData& o) const { return data_ == o.data_ || variant() == o.variant(); }

    static VarData variable(StateVariable v) { return VariableData{std::move(v)}; }
    static VarData parameter(Variable v) { return ParameterData{std::move(v)}; }
    static VarData element(Variable v) { return ElementVariableData{std::move(v)}; }
    static VarData animation(Action action, std::string elementId) {
        return AnimationData{std::move(action), std::move(elementId)};
    }
    static VarData color(ColorStyle style) { return ColorStyleData{std::move(style)}; }

    const std::string& id() const;
    const std::string& name() const;
    TypeDetails typeDetails() const;

private:
    std::shared_ptr<const VarDataVariant> data_;
};

}  // namespace keystone

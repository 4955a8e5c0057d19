#pragma once
// Reads of kind records that still keep their stored JSON: the list view's
// and grid's scroll direction, and a component instance's arguments. Each
// read takes the record's own field once it has one, and the JSON until then.
#include "keystone/values/value.hpp"

#include <vector>

namespace keystone::preview::records {

// Whether a list view or grid scrolls vertically (its default).
template <typename Properties>
bool scrollsVertically(const Properties& properties) {
    if constexpr (requires { properties.vertical; }) {
        return bool(properties.vertical);
    } else {
        const auto it = properties.raw.find("vertical");
        return it == properties.raw.end() || !it->is_boolean() || it->template get<bool>();
    }
}

// The arguments a component instance gives its component's parameters.
template <typename Properties>
std::vector<VariableValue> arguments(const Properties& properties) {
    if constexpr (requires { properties.values; }) {
        return {properties.values.begin(), properties.values.end()};
    } else {
        std::vector<VariableValue> result;
        const auto it = properties.raw.find("values");
        if (it == properties.raw.end() || !it->is_array()) return result;
        for (const auto& value : *it) result.push_back(VariableValue::fromJson(value));
        return result;
    }
}

}  // namespace keystone::preview::records

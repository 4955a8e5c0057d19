#pragma once
// Reads of records that are still growing elsewhere: the layout's named text
// styles and assets, the list view's and grid's scroll direction, and a
// component instance's arguments. Each read takes the record's own field once
// it has one, and the stored JSON until then.
#include "keystone/elements/text_style.hpp"
#include "keystone/values/value.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keystone::preview::records {

// The style data of the layout's text style with this id, or null.
template <typename LayoutRecord>
const TextElementStyleData* findTextStyle([[maybe_unused]] const LayoutRecord& layout,
                                          [[maybe_unused]] std::string_view id) {
    if constexpr (requires { layout.properties.textStyles; }) {
        for (const auto& style : layout.properties.textStyles)
            if (style.id == id) return &style.style;
    }
    return nullptr;
}

// The path of the layout's asset with this id, or none.
template <typename LayoutRecord>
std::optional<std::string> findAssetPath([[maybe_unused]] const LayoutRecord& layout,
                                         [[maybe_unused]] std::string_view id) {
    if constexpr (requires { layout.assets; }) {
        for (const auto& asset : layout.assets)
            if (asset.id == id) return asset.path;
    }
    return std::nullopt;
}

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

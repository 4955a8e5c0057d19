#pragma once
// The loading kind: a circular or linear progress indicator, at a fraction or
// running without end.

#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

enum class IndicatorType { circular, linear };
inline constexpr EnumTable<IndicatorType, 2> kIndicatorTypeNames{"IndicatorType", {"circular", "linear"}};

enum class IndicatorStrokeCap { butt, round, square };
inline constexpr EnumTable<IndicatorStrokeCap, 3> kIndicatorStrokeCapNames{"IndicatorStrokeCap",
                                                                           {"butt", "round", "square"}};

struct LoadingProperties {
    IndicatorType type = IndicatorType::circular;
    Unit color;
    Unit backgroundColor;
    Unit strokeWidth;  // double
    Unit value;        // double, 0 to 1; none runs without end
    IndicatorStrokeCap strokeCap = IndicatorStrokeCap::butt;

    static LoadingProperties empty();
    static LoadingProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Color", "Background Color", "Stroke Width", "Value", always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    LoadingProperties replaceElementId(std::string_view id) const;
    LoadingProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const LoadingProperties&) const = default;
};

}  // namespace keystone

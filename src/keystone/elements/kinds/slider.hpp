#pragma once
// The slider kind: a number picked from a range by a thumb on a track.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/text_style.hpp"

namespace keystone {

struct SliderProperties {
    Unit value;     // double
    Unit enabled;   // boolean; the preview does not read it
    Unit min;       // double
    Unit max;       // double
    Unit stepSize;  // double
    Unit helper;    // string
    TextElementStyle helperStyle;
    Unit helperColor;
    TextElementStyle errorStyle;  // the preview does not read it
    Unit errorColor;              // the preview does not read it
    Unit activeTrackColor;
    Unit inactiveTrackColor;
    Unit disabledActiveTrackColor;
    Unit disabledInactiveTrackColor;
    Unit thumbColor;
    Unit disabledThumbColor;
    Unit sliderHeight;  // double
    Unit thumbSize;     // double

    static SliderProperties empty();
    static SliderProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    SliderProperties replaceElementId(std::string_view id) const;
    SliderProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const SliderProperties&) const = default;
};

}  // namespace keystone

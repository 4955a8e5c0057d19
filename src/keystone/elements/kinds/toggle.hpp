#pragma once
// The toggle kind: an on/off switch. Its element type and JSON kind are
// "toggle"; its record keeps the control's name.

#include "keystone/elements/kinds/container.hpp"
#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct SwitchProperties {
    Unit value;    // boolean
    Unit enabled;  // boolean; the preview does not read it
    Unit activeTrackColor;
    Unit inactiveTrackColor;
    Unit disabledActiveTrackColor;
    Unit disabledInactiveTrackColor;
    Unit activeThumbColor;
    Unit inactiveThumbColor;
    Unit disabledActiveThumbColor;
    Unit disabledInactiveThumbColor;
    std::vector<ContainerShadow> shadow;          // of the thumb
    std::vector<ContainerShadow> disabledShadow;  // of the thumb, disabled look
    Unit thumbMargin;                             // double
    Unit duration;

    static SwitchProperties empty();
    static SwitchProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    SwitchProperties replaceElementId(std::string_view id) const;
    SwitchProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const SwitchProperties&) const = default;
};

}  // namespace keystone

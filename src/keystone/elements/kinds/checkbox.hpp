#pragma once
// The checkbox kind: a box that is checked or not, with a label, a helper
// text and a second set of colours for the disabled look.

#include "keystone/elements/geometry.hpp"
#include "keystone/elements/kinds/container.hpp"
#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/text_style.hpp"

#include <optional>

namespace keystone {

struct CheckboxProperties {
    Unit value;    // boolean
    Unit enabled;  // boolean; the preview does not read it
    Unit label;    // string
    TextElementStyle labelStyle;
    std::optional<TextElementStyle> disabledLabelStyle;
    Unit labelColor;
    Unit disabledLabelColor;
    Unit helper;  // string
    TextElementStyle helperStyle;
    Unit helperColor;
    TextElementStyle errorStyle;  // the preview does not read it
    Unit errorColor;              // the preview does not read it
    std::optional<ElementBorder> border;
    ElementRadius radius;
    Unit activeColor;
    Unit disabledActiveColor;
    Unit iconColor;
    Unit checkboxSize;  // double
    Unit iconSize;      // double

    static CheckboxProperties empty();
    static CheckboxProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    CheckboxProperties replaceElementId(std::string_view id) const;
    CheckboxProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const CheckboxProperties&) const = default;
};

}  // namespace keystone

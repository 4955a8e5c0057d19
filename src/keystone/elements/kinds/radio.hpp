#pragma once
// The radio kind: a group of choices of which one is chosen.

#include "keystone/elements/kinds/container.hpp"
#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/text_style.hpp"
#include "keystone/values/type_details.hpp"

#include <optional>

namespace keystone {

// One choice of a radio group.
struct RadioItemProperties {
    std::string id;
    Unit value;  // of any value kind: the group's `type`
    Unit label;  // string

    // A fresh id, the value "hello" and the label "Hello".
    static RadioItemProperties empty();
    static RadioItemProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The ids that the value and the label refer to.
    Ids usages(const Layout& layout) const;
    bool operator==(const RadioItemProperties&) const = default;
};

struct RadioProperties {
    Unit value;  // string: the chosen item's value as text
    TypeDetails type;
    std::vector<RadioItemProperties> items;
    Unit enabled;  // boolean; the preview does not read it
    TextElementStyle labelStyle;
    std::optional<TextElementStyle> disabledLabelStyle;
    Unit labelColor;
    Unit disabledLabelColor;
    Unit helper;  // string
    TextElementStyle helperStyle;
    Unit helperColor;
    TextElementStyle errorStyle;  // the preview does not read it
    Unit errorColor;              // the preview does not read it
    Unit activeColor;
    Unit disabledActiveColor;
    std::optional<ElementBorder> border;
    std::optional<ElementBorder> disabledBorder;
    Unit radioSize;     // double
    Unit radioPadding;  // double

    static RadioProperties empty();
    static RadioProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    RadioProperties replaceElementId(std::string_view id) const;
    RadioProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const RadioProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The text kind: a run of text with its style slot, alignment, line limit and colour.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/text_style.hpp"

namespace keystone {

enum class TextElementAlign { left, center, right, justify };
inline constexpr EnumTable<TextElementAlign, 4> kTextElementAlignNames{"TextElementAlign", {"left", "center", "right", "justify"}};

struct TextProperties {
    Unit content;
    TextElementStyle style;
    TextElementAlign align = TextElementAlign::left;
    Unit maxLines;
    Unit color;

    static TextProperties empty();
    static TextProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Content", the style slot's, "Max Lines", "Color".
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    TextProperties replaceElementId(std::string_view id) const;
    TextProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const TextProperties&) const = default;
};

}  // namespace keystone

#pragma once
// The text-field kind: one text input with an optional label, hint and
// helper text, a fill, a border of one of three types and input limits.

#include "keystone/elements/geometry.hpp"
#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/elements/text_style.hpp"
#include "keystone/values/enum_table.hpp"

#include <optional>

namespace keystone {

enum class TextFieldBorderType { none, outline, underline };
inline constexpr EnumTable<TextFieldBorderType, 3> kTextFieldBorderTypeNames{"TextFieldBorderType",
                                                                             {"none", "outline", "underline"}};

struct TextFieldProperties {
    Unit initialValue;  // string
    Unit enabled;       // boolean; the preview does not read it
    Unit obscure;       // boolean
    Unit fill;
    Unit color;
    Unit cursorColor;  // the preview does not read it
    Unit minLines;     // integer
    Unit maxLines;     // integer
    Unit maxLength;    // integer
    TextElementStyle style;
    TextFieldBorderType borderType = TextFieldBorderType::outline;
    Unit borderColor;
    Unit focusedBorderColor;  // the preview does not read it
    Unit errorBorderColor;    // the preview does not read it
    Unit disabledBorderColor;
    Unit borderWidth;  // double
    ElementRadius borderRadius;
    std::optional<Unit> label;  // string
    TextElementStyle labelStyle;
    Unit labelColor;
    std::optional<Unit> hint;  // string
    TextElementStyle hintStyle;
    Unit hintColor;
    std::optional<Unit> helper;  // string
    TextElementStyle helperStyle;
    Unit helperColor;
    TextElementStyle errorStyle;  // the preview does not read it
    Unit errorColor;              // the preview does not read it

    static TextFieldProperties empty();
    static TextFieldProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    TextFieldProperties replaceElementId(std::string_view id) const;
    TextFieldProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const TextFieldProperties&) const = default;
};

}  // namespace keystone

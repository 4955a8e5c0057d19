/*
 * Two nested records describe the style: TextElementStyleData holds the attributes, and
 * TextElementStyle adds an optional id that takes precedence when usages are collected. Attributes
 * that can be bound to something in the layout are Units, while the rest are plain enums, flags or
 * optionals. The enum tables supply the names used in JSON.
 */
#pragma once
// How text looks: one text style, and the style slot of an element that
// either follows a named text style of the layout or holds a style of its own.

#include "keystone/values/enum_table.hpp"
#include "keystone/core/usage.hpp"
#include "keystone/elements/units.hpp"
#include "keystone/fonts/font.hpp"

#include <optional>
#include <string>
#include <vector>

namespace keystone {

// Used here only by reference, so a declaration is enough and the element header need not be
// included.
struct Element;

// The order carries meaning: numericWeight computes the weight from the enumerator's position, so
// inserting or moving one shifts the numbers of those after it.
enum class TextWeight { thin, extraLight, light, normal, medium, semiBold, bold, extraBold, black };
inline constexpr EnumTable<TextWeight, 9> kTextWeightNames{"TextWeight", {
    "thin", "extraLight", "light", "normal", "medium", "semiBold", "bold", "extraBold", "black"}};
// 100 for thin up to 900 for black.
int numericWeight(TextWeight w);

enum class TextElementOverflow { clip, fade, ellipsis };
inline constexpr EnumTable<TextElementOverflow, 3> kTextElementOverflowNames{"TextElementOverflow", {"clip", "fade", "ellipsis"}};

enum class TextElementDecoration { underline, overline, lineThrough };
inline constexpr EnumTable<TextElementDecoration, 3> kTextElementDecorationNames{"TextElementDecoration", {"underline", "overline",
                                                                               "lineThrough"}};

// The trailing underscore avoids the C++ keyword; the stored name is plain "double".
enum class TextElementDecorationStyle { solid, double_, dotted, dashed, wavy };
inline constexpr EnumTable<TextElementDecorationStyle, 5> kTextElementDecorationStyleNames{"TextElementDecorationStyle", {"solid", "double", "dotted",
                                                                                    "dashed", "wavy"}};

// empty and fromJson fill this by position. Swapping two neighbouring Unit fields would still
// compile but put values in the wrong place.
struct TextElementStyleData {
    Font font = kDefaultFont;
    TextWeight weight = TextWeight::normal;
    // The size of 14 and the decoration thickness of 1 come from empty(), not from default
    // construction.
    Unit size;
    Unit height;
    Unit letterSpacing;
    Unit wordSpacing;
    bool italic = false;
    std::optional<TextElementOverflow> overflow;
    std::optional<TextElementDecoration> decoration;
    TextElementDecorationStyle decorationStyle = TextElementDecorationStyle::solid;
    Unit decorationThickness;

    static TextElementStyleData empty();
    static TextElementStyleData fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    bool operator==(const TextElementStyleData&) const = default;
};

struct TextElementStyle {
    // When set, usages reports this id in place of anything in styleData.
    std::optional<std::string> textStyleId;
    TextElementStyleData styleData;

    static TextElementStyle empty();
    static TextElementStyle fromJson(const sprig::Json& j);
    // The style object under `key` of an element's record.
    static TextElementStyle read(const sprig::Json& j, std::string_view key);
    sprig::Json toJson() const;
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    // Compares styleData even when both sides follow the same named style.
    bool operator==(const TextElementStyle&) const = default;
};

}  // namespace keystone

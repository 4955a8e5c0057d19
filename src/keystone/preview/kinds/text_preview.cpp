/*
 * Turns a text element into a TextNode, and stored style data into the style that node draws with.
 * Styling takes two steps: the slot is first resolved to the data in force, then that data is
 * evaluated against the layout and scope. The builder runs both, adds the element's own content,
 * colour and line limit, and is installed in the kind's entry by the function at the end.
 */
#include "keystone/preview/kinds/text_preview.hpp"

#include "keystone/elements/element_tree.hpp"
#include "keystone/fonts/font.hpp"
#include "keystone/layout/layout.hpp"
#include "keystone/preview/element_renderer.hpp"
#include "keystone/preview/element_values.hpp"
#include "keystone/preview/preview_resources.hpp"

#include <algorithm>
#include <limits>
#include <optional>

namespace keystone::preview {
namespace {

// The switch has no default case, so a compiler that checks enum switches can report a new
// enumerator. The return after it covers a value outside the enumeration; the three mappings below
// work the same way.
TextDecorationStyle toDecorationStyle(TextElementDecorationStyle style) {
    switch (style) {
    case TextElementDecorationStyle::solid: return TextDecorationStyle::solid;
    case TextElementDecorationStyle::double_: return TextDecorationStyle::doubled;
    case TextElementDecorationStyle::dotted: return TextDecorationStyle::dotted;
    case TextElementDecorationStyle::dashed: return TextDecorationStyle::dashed;
    case TextElementDecorationStyle::wavy: return TextDecorationStyle::wavy;
    }
    return TextDecorationStyle::solid;
}

TextDecorationLine toDecoration(std::optional<TextElementDecoration> decoration) {
    if (!decoration) return TextDecorationLine::none;
    switch (*decoration) {
    case TextElementDecoration::underline: return TextDecorationLine::underline;
    case TextElementDecoration::overline: return TextDecorationLine::overline;
    case TextElementDecoration::lineThrough: return TextDecorationLine::lineThrough;
    }
    return TextDecorationLine::none;
}

TextOverflow toOverflow(std::optional<TextElementOverflow> overflow) {
    if (!overflow) return TextOverflow::clip;
    switch (*overflow) {
    case TextElementOverflow::clip: return TextOverflow::clip;
    case TextElementOverflow::fade: return TextOverflow::fade;
    case TextElementOverflow::ellipsis: return TextOverflow::ellipsis;
    }
    return TextOverflow::clip;
}

TextAlign toAlign(TextElementAlign align) {
    switch (align) {
    case TextElementAlign::left: return TextAlign::left;
    case TextElementAlign::center: return TextAlign::center;
    case TextElementAlign::right: return TextAlign::right;
    case TextElementAlign::justify: return TextAlign::justify;
    }
    return TextAlign::left;
}

// May only be called for a text element: std::get throws when the core properties hold another
// kind.
NodePtr buildText(ElementRenderer& renderer, const ElementTree& node) {
    const auto& text = std::get<TextElementProperties>(node.element->properties.core).record();
    const Layout& layout = renderer.layout();
    const Scope& scope = node.variables();

    const std::string content = text.content.getString(layout, scope).value_or("");
    TextLook look = toTextLook(resolveTextStyle(text.style, layout), layout, scope, renderer.resources());
    // A colour that does not evaluate leaves the style's default in place.
    if (const auto color = text.color.getColor(layout, scope, renderer.brightness()))
        look.style.color = toQColor(*color);
    std::optional<int> maxLines;
    // Clamped to the range of int before the cast: -2 becomes 0 and 5000000000 becomes 2147483647.
    // Without a value no limit is passed on.
    if (const auto lines = text.maxLines.getInteger(layout, scope))
        maxLines = int(std::clamp<std::int64_t>(*lines, 0, std::numeric_limits<int>::max()));
    return std::make_unique<TextNode>(QString::fromStdString(content), std::move(look.style), toAlign(text.align),
                                      maxLines, look.overflow, &renderer.textFonts());
}

// The catalogue family of the font as a QString, kept for the next text:
// the texts of a page mostly share their font.
const QString& familyName(Font font) {
    // One entry per thread, so no lock is needed. The returned reference changes with the next
    // call for another font on the same thread, so callers must not hold on to it.
    thread_local std::optional<Font> lastFont;
    thread_local QString lastName;
    if (lastFont != font) {
        const std::string_view family = fontFamily(font);
        // The size is passed along because a string_view need not end in a null character.
        lastName = QString::fromUtf8(family.data(), qsizetype(family.size()));
        lastFont = font;
    }
    return lastName;
}

}  // namespace

// Returns a reference into either the slot or the layout, so both must outlive its use.
const TextElementStyleData& resolveTextStyle(const TextElementStyle& slot, const Layout& layout) {
    if (slot.textStyleId)
        if (const LayoutTextStyle* named = layout.properties.findTextStyle(*slot.textStyleId)) return named->style;
    return slot.styleData;
}

TextLook toTextLook(const TextElementStyleData& data, const Layout& layout, const Scope& scope,
                    PreviewResources& resources) {
    TextLook look;
    TextStyle& style = look.style;
    // The weight has to be set before the family, whose lookup takes it.
    style.weight = numericWeight(data.weight);
    style.family = resources.fontFamily(familyName(data.font), style.weight);
    if (const auto size = data.size.getDouble(layout, scope)) style.size = *size;
    style.italic = data.italic;
    style.decoration = toDecoration(data.decoration);
    style.decorationStyle = toDecorationStyle(data.decorationStyle);
    if (const auto thickness = data.decorationThickness.getDouble(layout, scope)) style.decorationThickness = *thickness;
    // These three take the result as it is, a missing value included, whereas size and thickness
    // are only written when there is one.
    style.height = data.height.getDouble(layout, scope);
    style.letterSpacing = data.letterSpacing.getDouble(layout, scope);
    style.wordSpacing = data.wordSpacing.getDouble(layout, scope);
    look.overflow = toOverflow(data.overflow);
    return look;
}

// Sets only the builder, so rules already stored in the entry stay as they are.
void addTextPreview(KindPreview& entry) { entry.build = buildText; }

}  // namespace keystone::preview

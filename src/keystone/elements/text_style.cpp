/*
 * Builds, reads and writes text styles and reports what they use. TextElementStyle wraps
 * TextElementStyleData: reading and writing pass through both, with the inner record under
 * "styleData". For usages the wrapper chooses one side, either the named style's id or the inner
 * record's units. Values are built by position, so the order of the initialisers must follow the
 * order of the fields in the header.
 */
#include "keystone/elements/text_style.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

namespace {

// A key that is not there gives none; one that is there goes through the table's read, so a
// failure of that read reaches the caller instead of turning into none.
template <typename E, std::size_t N>
std::optional<E> readOptEnum(const EnumTable<E, N>& table, const Json& j, std::string_view key) {
    if (!sprig::has(j, key)) return std::nullopt;
    return table.read(j, key);
}

}  // namespace

// Relies on the enumerators running from lightest to heaviest without gaps: normal is at position
// 3, so (3 + 1) * 100 gives 400.
int numericWeight(TextWeight w) { return (static_cast<int>(w) + 1) * 100; }

TextElementStyleData TextElementStyleData::empty() {
    // A double unit without a value: height and the two spacings start unset, which is different
    // from 0.
    const Unit none = units::doubleValue(std::nullopt);
    return {Font::roboto,
            TextWeight::normal,
            units::doubleValue(14.0),
            none,
            none,
            none,
            false,
            std::nullopt,
            std::nullopt,
            TextElementDecorationStyle::solid,
            units::doubleValue(1.0)};
}

TextElementStyleData TextElementStyleData::fromJson(const Json& j) {
    sprig::requireObject(j, "TextElementStyleData");
    // Braced initialisers run left to right, so with several bad keys the first in this order is
    // the one that fails. The font is read leniently while a LenientFontReads scope is alive on
    // this thread.
    return {readFont(j, "font"),
            kTextWeightNames.read(j, "weight"),
            units::readDouble(j, "size"),
            units::readDouble(j, "height"),
            units::readDouble(j, "letterSpacing"),
            units::readDouble(j, "wordSpacing"),
            sprig::readBool(j, "italic"),
            readOptEnum(kTextElementOverflowNames, j, "overflow"),
            readOptEnum(kTextElementDecorationNames, j, "decoration"),
            kTextElementDecorationStyleNames.read(j, "decorationStyle"),
            units::readDouble(j, "decorationThickness")};
}

Json TextElementStyleData::toJson() const {
    sprig::ObjectWriter j(11);
    j["font"] = fontToJson(font);
    j["weight"] = kTextWeightNames.toJson(weight);
    j["size"] = units::write(size);
    j["height"] = units::write(height);
    j["letterSpacing"] = units::write(letterSpacing);
    j["wordSpacing"] = units::write(wordSpacing);
    j["italic"] = italic;
    // An empty optional is written as null, so the key is present either way.
    j["overflow"] = overflow ? Json(kTextElementOverflowNames.toJson(*overflow)) : Json(nullptr);
    j["decoration"] = decoration ? Json(kTextElementDecorationNames.toJson(*decoration)) : Json(nullptr);
    j["decorationStyle"] = kTextElementDecorationStyleNames.toJson(decorationStyle);
    j["decorationThickness"] = units::write(decorationThickness);
    return j;
}

std::vector<Usage> TextElementStyleData::usages(const Layout& layout, const Element& element) const {
    std::vector<Usage> out;
    auto add = [&](const Unit& unit, std::string_view title) {
        // A unit for which elementUsage returns nothing adds no entry, so the titles in the result
        // can skip some of those below.
        if (auto u = elementUsage(units::usages(unit, layout), element, title)) out.push_back(std::move(*u));
    };
    add(size, "Size");
    add(height, "Line Height");
    add(letterSpacing, "Letter Spacing");
    add(wordSpacing, "Word Spacing");
    // Without a decoration the thickness has no effect, so its unit is not reported, although
    // toJson still writes it.
    if (decoration) add(decorationThickness, "Decoration Thickness");
    return out;
}

TextElementStyle TextElementStyle::empty() { return {std::nullopt, TextElementStyleData::empty()}; }

TextElementStyle TextElementStyle::read(const Json& j, std::string_view key) {
    return fromJson(sprig::readObject(j, key));
}

TextElementStyle TextElementStyle::fromJson(const Json& j) {
    sprig::requireObject(j, "TextElementStyle");
    // The style data is read even when an id is present, so a record that follows a named style
    // carries its own data as well.
    return {sprig::readOptString(j, "textStyleId"),
            TextElementStyleData::fromJson(sprig::readObject(j, "styleData"))};
}

Json TextElementStyle::toJson() const {
    sprig::ObjectWriter j(2);
    j["textStyleId"] = sprig::writeOpt(textStyleId);
    j["styleData"] = styleData.toJson();
    return j;
}

std::vector<Usage> TextElementStyle::usages(const Layout& layout, const Element& element) const {
    // A named style takes over: the units in styleData are then not reported, and the result
    // concerns the style's id alone.
    if (textStyleId) return toUsages({{"Style", Ids{*textStyleId}}}, element);
    return styleData.usages(layout, element);
}

}  // namespace keystone

#pragma once
// The icon kind: a glyph of the Material or Cupertino catalogues, or an SVG
// picture at a URL or in a layout asset, in a colour.

#include "keystone/elements/kinds/kind_support.hpp"
#include "keystone/icons/icon_glyph.hpp"

namespace keystone {

enum class IconFamily { material, cupertino, asset, network };
inline constexpr EnumTable<IconFamily, 4> kIconFamilyNames{"IconFamily", {"material", "cupertino", "asset", "network"}};

enum class IconType { outlined, rounded, sharp, filled };
inline constexpr EnumTable<IconType, 4> kIconTypeNames{"IconType", {"outlined", "rounded", "sharp", "filled"}};

struct IconDataProperties {
    // The catalogue name with its style suffix, the URL, or the asset id.
    Unit icon;  // string
    IconFamily family = IconFamily::material;
    IconType type = IconType::outlined;

    static IconDataProperties empty();
    static IconDataProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // The catalogue glyph of a Material or Cupertino reference. Throws
    // UnexpectedError for the other families, for Cupertino rounded or sharp
    // and for a name the table lacks; TypeMismatchError when the name is not
    // a literal text.
    const IconGlyph& getIconData() const;
    // An asset's id, a URL's references; nothing for the catalogues.
    Ids usages(const Layout& layout) const;
    bool operator==(const IconDataProperties&) const = default;
};

struct IconProperties {
    IconDataProperties iconData;
    Unit color;

    static IconProperties empty();
    static IconProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Icon" and "Color", always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    IconProperties replaceElementId(std::string_view id) const;
    IconProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const IconProperties&) const = default;
};

}  // namespace keystone

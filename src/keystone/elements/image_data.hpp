#pragma once
// An image source (a layout asset or a URL) and how an image fits and repeats
// in its box; shared by the image element and a container's image fill.

#include "keystone/values/enum_table.hpp"
#include "keystone/elements/units.hpp"

namespace keystone {

// Shown for an image without a source.
inline constexpr std::string_view kPlaceholderImageUrl =
    "https://images.unsplash.com/photo-1506744038136-46273834b3fb";

enum class ImageType { asset, network };
inline constexpr EnumTable<ImageType, 2> kImageTypeNames{"ImageType", {"asset", "network"}};

enum class ElementImageFit { none, fill, contain, cover, fitWidth, fitHeight };
inline constexpr EnumTable<ElementImageFit, 6> kElementImageFitNames{"ElementImageFit", {"none",  "fill",     "contain",
                                                                       "cover", "fitWidth", "fitHeight"}};

enum class ElementImageRepeat { noRepeat, repeatX, repeatY, repeat };
inline constexpr EnumTable<ElementImageRepeat, 4> kElementImageRepeatNames{"ElementImageRepeat", {"noRepeat", "repeatX", "repeatY",
                                                                          "repeat"}};

struct ImageDataProperties {
    ImageType type = ImageType::network;
    Unit image;

    static ImageDataProperties empty();
    static ImageDataProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // An asset source reports the asset id its literal holds; a URL the ids of its unit.
    Ids usages(const Layout& layout) const;
    bool operator==(const ImageDataProperties&) const = default;
};

}  // namespace keystone

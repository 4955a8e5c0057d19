#pragma once
// The image kind: a raster image from a URL or a layout asset, fitted,
// aligned and repeated in the element's box.

#include "keystone/elements/geometry.hpp"
#include "keystone/elements/image_data.hpp"
#include "keystone/elements/kinds/kind_support.hpp"

namespace keystone {

struct ImageProperties {
    ImageDataProperties imageData;
    ElementImageFit fit = ElementImageFit::cover;
    ElementAlignment alignment;
    ElementImageRepeat repeat = ElementImageRepeat::noRepeat;

    static ImageProperties empty();
    static ImageProperties fromJson(const sprig::Json& j);
    sprig::Json toJson() const;
    // "Image" and "Alignment", always.
    std::vector<Usage> usages(const Layout& layout, const Element& element) const;
    std::vector<VarData> variables(const Layout& layout, const ElementTree& node) const;
    ImageProperties replaceElementId(std::string_view id) const;
    ImageProperties addChild(const std::string& childId, const std::string& elementId, const UiState& uiState) const;
    bool operator==(const ImageProperties&) const = default;
};

}  // namespace keystone

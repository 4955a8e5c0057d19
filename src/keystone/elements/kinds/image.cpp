/*
 * Keeps an image's source, fit, alignment and repeat, converts them to and from JSON, and lists
 * what the source and alignment refer to; it has no child slots to update.
 */
#include "keystone/elements/kinds/image.hpp"

#include "keystone/elements/element_usages.hpp"

namespace keystone {

using sprig::Json;

ImageProperties ImageProperties::empty() {
    // The values go by position and must follow the struct's field order. The centre alignment is
    // given outright because the field has no initialiser in the header.
    return {ImageDataProperties::empty(), ElementImageFit::cover, ElementAlignment::center(),
            ElementImageRepeat::noRepeat};
}

ImageProperties ImageProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ImageProperties");
    return {ImageDataProperties::fromJson(sprig::readObject(j, "imageData")), kElementImageFitNames.read(j, "fit"),
            ElementAlignment::fromJson(sprig::readObject(j, "alignment")),
            kElementImageRepeatNames.read(j, "repeat")};
}

Json ImageProperties::toJson() const {
    sprig::ObjectWriter j(4);
    j["imageData"] = imageData.toJson();
    j["fit"] = kElementImageFitNames.toJson(fit);
    j["alignment"] = alignment.toJson();
    j["repeat"] = kElementImageRepeatNames.toJson(repeat);
    return j;
}

std::vector<Usage> ImageProperties::usages(const Layout& layout, const Element& element) const {
    // Fit and repeat are plain enums, which cannot refer to a variable or an asset, so they have
    // no entry.
    return toUsages({{"Image", imageData.usages(layout)}, {"Alignment", alignment.usages(layout)}}, element);
}

std::vector<VarData> ImageProperties::variables(const Layout&, const ElementTree&) const { return {}; }

ImageProperties ImageProperties::replaceElementId(std::string_view) const { return *this; }

ImageProperties ImageProperties::addChild(const std::string&, const std::string&, const UiState&) const {
    return *this;
}

}  // namespace keystone

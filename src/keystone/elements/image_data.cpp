/*
 * Creates, reads and writes an image source and finds the ids it uses. The type decides whether
 * the image string is a URL or an asset id.
 */
#include "keystone/elements/image_data.hpp"

namespace keystone {

using sprig::Json;

ImageDataProperties ImageDataProperties::empty() {
    return {ImageType::network, units::stringValue(std::string(kPlaceholderImageUrl))};
}

ImageDataProperties ImageDataProperties::fromJson(const Json& j) {
    sprig::requireObject(j, "ImageDataProperties");
    return {kImageTypeNames.read(j, "type"), units::readString(j, "image")};
}

Json ImageDataProperties::toJson() const {
    sprig::ObjectWriter j(2);
    j["type"] = kImageTypeNames.toJson(type);
    j["image"] = units::write(image);
    return j;
}

Ids ImageDataProperties::usages(const Layout& layout) const {
    if (type == ImageType::network) return units::usages(image, layout);
    // A literal asset string is itself the id, so "a1" reports a1. Without a literal, the unit's
    // own ids are reported below.
    if (auto id = units::literalString(image)) return Ids{*id};
    return units::usages(image, layout);
}

}  // namespace keystone

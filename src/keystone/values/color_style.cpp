/*
 * Writes colour styles and assets as JSON objects and reads them back under the same keys. Colours
 * travel as hexadecimal text, so a channel comes back as a multiple of 1/255 and not always as the
 * exact double that was written.
 */
#include "keystone/values/asset.hpp"
#include "keystone/values/color_style.hpp"
#include "keystone/values/value.hpp"

namespace keystone {

using sprig::Json;

Json ColorStyle::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["name"] = name;
    j["folderId"] = sprig::writeOpt(folderId);
    // The default eight-digit form carries alpha; six digits would be read back as opaque.
    j["light"] = toHex(light);
    j["dark"] = toHex(dark);
    return j;
}

ColorStyle ColorStyle::fromJson(const Json& json) {
    sprig::requireObject(json);
    return ColorStyle{sprig::readString(json, "id"), sprig::readString(json, "name"),
                      sprig::readOptString(json, "folderId"), fromHex(sprig::readString(json, "light")),
                      fromHex(sprig::readString(json, "dark"))};
}

Json Asset::toJson() const {
    sprig::ObjectWriter j(5);
    j["id"] = id;
    j["name"] = name;
    j["path"] = path;
    j["type"] = kAssetTypeNames.toJson(type);
    j["layoutId"] = layoutId;
    return j;
}

Asset Asset::fromJson(const Json& json) {
    sprig::requireObject(json);
    return Asset{sprig::readString(json, "id"), sprig::readString(json, "name"), sprig::readString(json, "path"),
                 kAssetTypeNames.read(json, "type"), sprig::readString(json, "layoutId")};
}

}  // namespace keystone

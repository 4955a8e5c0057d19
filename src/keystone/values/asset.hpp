#pragma once
// A file uploaded for a layout; elements refer to it by id.

#include "keystone/values/enum_table.hpp"
#include "sprig/json.hpp"

#include <string>

namespace keystone {

enum class AssetType { image, svg, rive, lottie };
inline constexpr EnumTable<AssetType, 4> kAssetTypeNames{"AssetType", {"image", "svg", "rive", "lottie"}};

struct Asset {
    std::string id;
    std::string name;
    std::string path;
    AssetType type = AssetType::image;
    std::string layoutId;

    bool operator==(const Asset&) const = default;

    sprig::Json toJson() const;
    static Asset fromJson(const sprig::Json& json);
};

}  // namespace keystone

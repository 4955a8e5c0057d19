#pragma once
// A named colour of a layout with a light and a dark variant.

#include "keystone/values/color.hpp"
#include "sprig/json.hpp"

#include <optional>
#include <string>

namespace keystone {

struct ColorStyle {
    std::string id;
    std::string name;
    std::optional<std::string> folderId;
    Color light;
    Color dark;

    bool operator==(const ColorStyle&) const = default;

    sprig::Json toJson() const;
    static ColorStyle fromJson(const sprig::Json& json);
};

}  // namespace keystone

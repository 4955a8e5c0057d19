#pragma once
// The bundle id typed in a layout's settings: trimmed, and starting with at
// least three dot-separated parts of letters and digits ("com.example.app").

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace atrium {

class LayoutBundleId : public keystone::ValueObject<std::string> {
public:
    explicit LayoutBundleId(std::string_view input);
};

}  // namespace atrium

#pragma once
// The bundle id typed in a layout's settings: trimmed, then checked by the rule
// that the export applies (keystone::bundleIdProblem): three or more
// dot-separated parts of letters and digits ("com.example.app"). Whatever the
// rule finds wrong, the field says "Invalid bundle id".

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace atrium {

class LayoutBundleId : public keystone::ValueObject<std::string> {
public:
    explicit LayoutBundleId(std::string_view input);
};

}  // namespace atrium

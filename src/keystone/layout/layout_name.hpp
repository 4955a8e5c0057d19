#pragma once
// The name typed when a layout is created or renamed.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Trimmed, not empty; no other rule.
class LayoutName : public ValueObject<std::string> {
public:
    explicit LayoutName(std::string_view input);
};

}  // namespace keystone

#pragma once
// The name typed when a project is created or renamed.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// Trimmed, not empty; no other rule.
class ProjectName : public ValueObject<std::string> {
public:
    explicit ProjectName(std::string_view input);
};

}  // namespace keystone

#pragma once
// Names and routes typed into the editors, validated when made.

#include "keystone/core/value_object.hpp"

#include <string>
#include <string_view>

namespace keystone {

// The name of a colour style: trimmed, not empty.
class ColorStyleName : public ValueObject<std::string> {
public:
    explicit ColorStyleName(std::string_view input);
};

// The route of a page: trimmed, with a leading "/" and no trailing "/", no
// spaces, "&" or "?", and every brace segment a whole "{parameter}".
class PageRoute : public ValueObject<std::string> {
public:
    explicit PageRoute(std::string_view input);
};

}  // namespace keystone

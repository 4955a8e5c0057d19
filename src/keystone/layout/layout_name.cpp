/*
 * Builds a layout name from typed text, trimmed and not empty.
 */
#include "keystone/layout/layout_name.hpp"

#include "keystone/core/name_rules.hpp"

namespace keystone {

LayoutName::LayoutName(std::string_view input) : ValueObject(trimmedNotEmpty(input, "Enter a layout name")) {}

}  // namespace keystone

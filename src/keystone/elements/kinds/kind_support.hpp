#pragma once
// What every kind record's header needs: the operations of the kind contract
// take the layout, the element, the tree node and the preview state.

#include "keystone/elements/ui_state.hpp"
#include "keystone/core/usage.hpp"
#include "keystone/elements/units.hpp"

#include <string>
#include <string_view>
#include <vector>

#include "keystone/values/var_data.hpp"

namespace keystone {

struct Element;
struct ElementTree;

}  // namespace keystone

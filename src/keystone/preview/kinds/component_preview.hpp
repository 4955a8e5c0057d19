#pragma once
// The component kind's preview: the placed component's own tree with its
// parameters bound to the instance's arguments.
#include "keystone/preview/preview_kinds.hpp"

namespace keystone::preview {

void addComponentPreview(KindPreview& entry);

}  // namespace keystone::preview

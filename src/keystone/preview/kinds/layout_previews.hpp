#pragma once
// The previews of the kinds that choose or repeat their children: list view,
// grid and page view repeat a template child per item of their list (its
// children seeing the item's scope entries), page views, conditions and
// breakpoints show the child the preview state selects, and an animation
// shows its first child that renders.
#include "keystone/preview/preview_kinds.hpp"

namespace keystone::preview {

void addLayoutPreviews(PreviewKinds& kinds);

}  // namespace keystone::preview

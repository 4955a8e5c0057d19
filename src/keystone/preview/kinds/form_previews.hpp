#pragma once
// The previews of the form kinds: the form shows its first child that renders;
// the text field, checkbox, radio, slider and toggle draw their controls from
// their records, in the disabled look when the preview state holds
// "disabled" under the element's id.
#include "keystone/elements/ui_state.hpp"
#include "keystone/preview/preview_kinds.hpp"

#include <string_view>

namespace keystone::preview {

bool showsDisabled(const UiState& uiState, std::string_view elementId);

// The first of the node's children that renders something; null when none does.
NodePtr firstRenderedChild(ElementRenderer& renderer, const ElementTree& node);

void addFormPreviews(PreviewKinds& kinds);

}  // namespace keystone::preview

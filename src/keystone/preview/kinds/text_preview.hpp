#pragma once
// The text kind's preview, and the text look of a style slot that the form
// kinds share.
#include "keystone/elements/text_style.hpp"
#include "keystone/preview/preview_kinds.hpp"
#include "keystone/preview/text_node.hpp"

namespace keystone::preview {

class PreviewResources;

// The style data in force for the slot: that of the layout's text style it
// names, or its own when it names none or the style is gone.
const TextElementStyleData& resolveTextStyle(const TextElementStyle& slot, const Layout& layout);

struct TextLook {
    // Without a colour: each caller sets the colour it evaluates.
    TextStyle style;
    TextOverflow overflow = TextOverflow::clip;
};

// The look of text in the style, its units read in `scope`; a unit without a
// value leaves the default. The family comes through `resources`.
TextLook toTextLook(const TextElementStyleData& data, const Layout& layout, const Scope& scope,
                    PreviewResources& resources);

void addTextPreview(KindPreview& entry);

}  // namespace keystone::preview

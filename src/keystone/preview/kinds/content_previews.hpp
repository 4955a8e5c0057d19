#pragma once
// The previews of the icon, image, divider and loading kinds.
#include "keystone/elements/kinds/icon.hpp"
#include "keystone/preview/preview_kinds.hpp"

#include <QColor>

namespace keystone::preview {

// The one look-up of icon glyphs by name: the catalogue table of the
// reference's family and style. Null where there is no table (Cupertino
// rounded or sharp, the picture families), for a name the table lacks, and
// for a name that is not a literal text; the preview then draws its
// placeholder mark.
const IconGlyph* iconGlyph(const IconDataProperties& icon);

// What an icon draws in when its colour gives none.
QColor defaultIconColor(Brightness brightness);
// The tint of a picture icon whose colour gives none, and of the mark of an
// icon that cannot be shown.
inline constexpr QRgb kPlaceholderIconColor = 0xFFF44336;

void addContentPreviews(PreviewKinds& kinds);

}  // namespace keystone::preview

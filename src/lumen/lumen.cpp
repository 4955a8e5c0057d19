#include "lumen/lumen.hpp"

namespace lumen {

// Fresh at every call: fonts are cheap until first used, and none outlives
// the application.
LumenTypography Lumen::text(Brightness brightness) { return LumenTypography::basic(brightness); }

TextStyle Lumen::tableHeader(const QWidget* widget) {
    const Brightness b = brightness(widget);
    return text(b).labelSmall.withColor(colors(b).text.secondary);
}

}  // namespace lumen

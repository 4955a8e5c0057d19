#pragma once

#include <QtGlobal>

#include <cmath>

namespace lumen {

// A measured length rounded up to whole pixels; float noise just above an
// integer does not add a pixel.
inline int ceilInt(qreal v) { return int(std::ceil(v - 1e-6)); }

}  // namespace lumen

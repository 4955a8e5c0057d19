#pragma once
// One switch for the animations of the behaviour controls (fades, slides,
// exit delays of overlays). Tests and the design system's own switch turn it
// off; delays that are behaviour (tooltip wait, long press) never depend on it.

namespace plinth {

bool animationsEnabled();
void setAnimationsEnabled(bool on);

}  // namespace plinth

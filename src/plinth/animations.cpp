#include "plinth/animations.hpp"

namespace plinth {

namespace {
bool enabled = true;
}

bool animationsEnabled() { return enabled; }
void setAnimationsEnabled(bool on) { enabled = on; }

}  // namespace plinth

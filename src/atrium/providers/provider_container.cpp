#include "atrium/providers/provider_container.hpp"

namespace atrium {

ProviderContainer::~ProviderContainer() {
    // Callbacks that reach the container through whileAlive() find it gone
    // from here on, also those that run while the instances go.
    alive_.reset();
    // Instances may still look at other providers while they go, so every
    // family is emptied while all of them are still in place.
    for (auto& [key, family] : families_) family->clear();
}

}  // namespace atrium

#include "atrium/providers/provider_container.hpp"

namespace atrium {

ProviderContainer::~ProviderContainer() {
    // Instances may still look at other providers while they go, so every
    // family is emptied while all of them are still in place.
    for (auto& [key, family] : families_) family->clear();
}

}  // namespace atrium

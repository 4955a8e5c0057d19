#pragma once
// Which layout a form works in: the type-aware fields and the type and value
// forms read that layout's data types (structures) from the project's data,
// and follow them while they are open.

#include "atrium/providers/provider_container.hpp"

#include "keystone/layout/layout.hpp"
#include "keystone/structure/structure.hpp"
#include "sprig/stream.hpp"

#include <functional>
#include <string>
#include <vector>

namespace atrium {

struct LayoutScope {
    ProviderContainer* container = nullptr;  // outlives every form (the run's container)
    std::string projectId;
    std::string layoutId;

    // The layout's data types now; none while the data loads, or without a container.
    std::vector<keystone::Structure> structures() const;
    // The data types now, then after every change of them.
    sprig::Stream<std::vector<keystone::Structure>> structureChanges() const;
    // True once the project's data is loaded and the layout is missing, or
    // `present` says the item is no longer in it (another member deleted it):
    // for Dialog::closeWhen.
    sprig::Stream<bool> itemGone(std::function<bool(const keystone::Layout&)> present) const;
};

}  // namespace atrium

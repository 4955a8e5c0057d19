#pragma once
// The two helpers through which every element property reports its usages.

#include "keystone/core/usage.hpp"
#include "keystone/elements/units.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace keystone {

struct Element;

using TitledIds = std::pair<std::string, Ids>;

// One usage of the element per pair, in order, also for an empty id set.
std::vector<Usage> toUsages(const std::vector<TitledIds>& titled, const Element& element);
// One usage with that title, or none when the set is empty.
std::optional<Usage> elementUsage(const Ids& ids, const Element& element, std::string_view title);
// Appends `more` to `into`.
void appendUsages(std::vector<Usage>& into, std::vector<Usage> more);

}  // namespace keystone

/*
 * Pairs id sets with titles to make usages of one element, and joins usage lists. The list form
 * keeps a pair with no ids, whereas the single form drops it.
 */
#include "keystone/elements/element_usages.hpp"

#include "keystone/core/usage.hpp"
#include "keystone/elements/element.hpp"

#include <algorithm>

namespace keystone {

std::vector<Usage> toUsages(const std::vector<TitledIds>& titled, const Element& element) {
    std::vector<Usage> out;
    out.reserve(titled.size());
    for (const auto& [title, ids] : titled) out.push_back(Usage::forElement(element, ids, title));
    return out;
}

std::optional<Usage> elementUsage(const Ids& ids, const Element& element, std::string_view title) {
    if (ids.empty()) return std::nullopt;
    return Usage::forElement(element, ids, title);
}

void appendUsages(std::vector<Usage>& into, std::vector<Usage> more) {
    // `more` is this function's own copy, so moving its items out leaves a vector the caller
    // passed by copy intact.
    into.insert(into.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

}  // namespace keystone

#pragma once
// Ordered sets of ids as usages report them: no duplicates, an id added again
// keeps its first place. The sets are small, so a vector is the fastest form.

#include <algorithm>
#include <string>
#include <vector>

namespace keystone {

using IdSet = std::vector<std::string>;

inline void addId(IdSet& ids, const std::string& id) {
    if (std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
}

inline void addIds(IdSet& ids, const IdSet& more) {
    for (const auto& id : more) addId(ids, id);
}

}  // namespace keystone

#pragma once
// Splits a list in two by a test, keeping the order of each part.

#include <utility>
#include <vector>

namespace keystone {

// (the elements failing `test`, the elements passing it)
template <typename T, typename F>
std::pair<std::vector<T>, std::vector<T>> splitWhere(const std::vector<T>& items, F&& test) {
    std::pair<std::vector<T>, std::vector<T>> out;
    for (const auto& item : items) (test(item) ? out.second : out.first).push_back(item);
    return out;
}

}  // namespace keystone

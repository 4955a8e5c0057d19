#pragma once
// What the element and page trees share about their links to the ancestors
// (a node's parent link holds the parent and the grandparent's link): freeing
// and comparing chains of links of any length without recursing once per
// level.

#include <cstddef>
#include <functional>
#include <memory>
#include <unordered_set>
#include <utility>
#include <vector>

namespace keystone::tree_links {

// Drops a link's hold on its parent. When that frees the parent, the links it
// frees in turn hand their own parents to the release already running on this
// thread instead of dropping them inside their destructors, so a long chain is
// freed in a loop. Call it from the link's destructor.
template <typename Pointer>
void releaseParent(Pointer& parent) noexcept {
    thread_local std::vector<Pointer>* running = nullptr;
    if (!parent) return;
    if (running) {
        running->push_back(std::move(parent));
        return;
    }
    std::vector<Pointer> pending;
    pending.push_back(std::move(parent));
    running = &pending;
    while (!pending.empty()) {
        Pointer next = std::move(pending.back());
        pending.pop_back();
        next.reset();
    }
    running = nullptr;
}

// Compares chains of links by their own fields (`same`). Pairs found equal are
// remembered, so comparing every node of two trees whose links are not shared
// walks each pair of links once.
template <typename Link>
class ChainComparer {
public:
    explicit ChainComparer(std::function<bool(const Link&, const Link&)> same) : same_(std::move(same)) {}

    bool operator()(const Link* a, const Link* b) {
        std::vector<std::pair<const Link*, const Link*>> walked;
        while (a != b) {
            if (!a || !b) return false;
            if (known_.contains({a, b})) break;
            if (!same_(*a, *b)) return false;
            walked.emplace_back(a, b);
            a = a->parent.get();
            b = b->parent.get();
        }
        known_.insert(walked.begin(), walked.end());
        return true;
    }

private:
    struct PairHash {
        std::size_t operator()(const std::pair<const Link*, const Link*>& p) const noexcept {
            return std::hash<const Link*>()(p.first) * 31 + std::hash<const Link*>()(p.second);
        }
    };
    std::function<bool(const Link&, const Link&)> same_;
    std::unordered_set<std::pair<const Link*, const Link*>, PairHash> known_;
};

}  // namespace keystone::tree_links

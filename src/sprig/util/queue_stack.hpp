#pragma once
// A first-in first-out queue built from two stacks; items leave in the order
// in which they came.

#include <optional>
#include <utility>
#include <vector>

namespace sprig {

template <typename T>
class QueueStack {
public:
    bool enqueue(T item) {
        in_.push_back(std::move(item));
        return true;
    }

    std::optional<T> dequeue() {
        if (out_.empty()) {
            while (!in_.empty()) {
                out_.push_back(std::move(in_.back()));
                in_.pop_back();
            }
        }
        if (out_.empty()) return std::nullopt;
        std::optional<T> item(std::move(out_.back()));
        out_.pop_back();
        return item;
    }

    bool isEmpty() const { return in_.empty() && out_.empty(); }

private:
    std::vector<T> in_;
    std::vector<T> out_;
};

}  // namespace sprig

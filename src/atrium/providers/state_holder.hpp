#pragma once
// The state of a view model or provider: a current value and the changes that
// follow. A subscriber gets the current value at once, then every new one.

#include "sprig/stream.hpp"

#include <memory>
#include <utility>

namespace atrium {

template <typename T>
class StateHolder {
public:
    explicit StateHolder(T initial = T{}) : shared_(std::make_shared<Shared>(std::move(initial))) {}
    StateHolder(const StateHolder&) = delete;
    StateHolder& operator=(const StateHolder&) = delete;

    const T& state() const { return shared_->value; }

    // Replaces the value and tells the subscribers, also when it is equal:
    // callers that care use `changes().distinct()`.
    void setState(T next) {
        shared_->value = next;
        // A copy: a subscriber may set the state again while others still wait for this one.
        shared_->subject.add(next);
    }

    // The current value now, then every later one; nothing once the holder is gone.
    sprig::Stream<T> changes() const {
        std::weak_ptr<Shared> weak = shared_;
        return sprig::Stream<T>([weak](sprig::Observer<T> o) {
            auto shared = weak.lock();
            if (!shared) return sprig::Subscription{};
            auto sub = shared->subject.stream().subscribe(o);
            const T current = shared->value;
            o.onNext(current);
            return sub;
        });
    }

private:
    struct Shared {
        explicit Shared(T v) : value(std::move(v)) {}
        T value;
        sprig::Subject<T> subject;
    };
    std::shared_ptr<Shared> shared_;
};

}  // namespace atrium

/*
 * Pending callbacks sit in a map ordered by due time and then sequence number. Handles reach it
 * through weak pointers, so dropping one erases its entry and may happen after the clock is gone.
 */
#include "sprig/clock.hpp"

#include <algorithm>

namespace sprig {

FakeClock::FakeClock(TimePoint start) : now_(start), timers_(std::make_shared<Timers>()) {}
FakeClock::~FakeClock() = default;

std::unique_ptr<TimerHandle> FakeClock::schedule(Millis delay, std::function<void()> fn) {
    struct Handle final : TimerHandle {
        std::weak_ptr<Timers> timers;
        Key key;
        Handle(std::weak_ptr<Timers> t, Key k) : timers(std::move(t)), key(k) {}
        ~Handle() override {
            if (auto t = timers.lock()) t->erase(key);
        }
    };
    Key key{now_ + (delay < Millis{0} ? Millis{0} : delay), seq_++};
    timers_->emplace(key, std::move(fn));
    return std::make_unique<Handle>(timers_, key);
}

void FakeClock::advance(Millis by) {
    const TimePoint target = now_ + by;
    while (!timers_->empty() && timers_->begin()->first.due <= target) {
        auto it = timers_->begin();
        now_ = std::max(now_, it->first.due);
        // The entry leaves the map before the call, so the callback can drop its own handle
        // without disturbing the loop.
        auto fn = std::move(it->second);
        timers_->erase(it);
        fn();  // may schedule or cancel others
    }
    now_ = target;
}

}  // namespace sprig

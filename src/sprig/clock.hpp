#pragma once
// Time and timers behind one interface, so timed behaviour (toasts, debounces,
// polls) runs in tests on a clock that advances by hand.

#include <chrono>
#include <coroutine>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>

namespace sprig {

using Millis = std::chrono::milliseconds;
using TimePoint = std::chrono::system_clock::time_point;

// A scheduled callback; destroying the handle cancels it.
class TimerHandle {
public:
    virtual ~TimerHandle() = default;
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual TimePoint now() const = 0;
    // Calls `fn` once after `delay` on the UI thread, unless the handle is gone by then.
    [[nodiscard]] virtual std::unique_ptr<TimerHandle> schedule(Millis delay, std::function<void()> fn) = 0;

    struct SleepAwaiter {
        Clock& clock;
        Millis delay;
        std::unique_ptr<TimerHandle> timer;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            timer = clock.schedule(delay, [h] { h.resume(); });
        }
        void await_resume() noexcept {}
    };
    // `co_await clock.sleep(d)`; destroying the suspended coroutine cancels the timer.
    SleepAwaiter sleep(Millis delay) { return SleepAwaiter{*this, delay, nullptr}; }
};

// A clock for tests: time stands still until advance() moves it, firing every
// due timer in order of due time (then of scheduling).
class FakeClock final : public Clock {
public:
    explicit FakeClock(TimePoint start = TimePoint{std::chrono::seconds{1'700'000'000}});
    ~FakeClock() override;
    TimePoint now() const override { return now_; }
    std::unique_ptr<TimerHandle> schedule(Millis delay, std::function<void()> fn) override;
    void advance(Millis by);
    std::size_t pendingTimers() const { return timers_->size(); }

private:
    struct Key {
        TimePoint due;
        std::uint64_t seq;
        bool operator<(const Key& o) const { return due != o.due ? due < o.due : seq < o.seq; }
    };
    using Timers = std::map<Key, std::function<void()>>;
    TimePoint now_;
    std::uint64_t seq_ = 0;
    std::shared_ptr<Timers> timers_;
};

}  // namespace sprig

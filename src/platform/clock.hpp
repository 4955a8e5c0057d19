#pragma once
// The system clock (wall time and QTimer) and the clock of the run.

#include "sprig/clock.hpp"

namespace platform {

using sprig::Clock;
using sprig::FakeClock;
using sprig::Millis;
using sprig::TimePoint;
using sprig::TimerHandle;

class SystemClock final : public Clock {
public:
    TimePoint now() const override;
    std::unique_ptr<TimerHandle> schedule(Millis delay, std::function<void()> fn) override;
};

// The clock of the run: the system clock unless a test installed another.
Clock& clock();
void setClock(Clock* clock);  // nullptr restores the system clock

}  // namespace platform

/*
 * Steps a hand-driven clock through plain callbacks, timers set from inside callbacks, and a
 * coroutine sleep. Time moves when a test calls advance, so instants are exact and nothing waits
 * for real. The handle that schedule returns owns its timer, so the tests keep handles in locals
 * even where they never use them again.
 */
#include "sprig/clock.hpp"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

TEST(FakeClock, FiresDueTimersInOrderAndHonoursCancellation) {
    sprig::FakeClock clock;
    std::vector<std::string> fired;
    auto a = clock.schedule(300ms, [&] { fired.push_back("a"); });
    auto b = clock.schedule(100ms, [&] { fired.push_back("b"); });
    auto c = clock.schedule(100ms, [&] { fired.push_back("c"); });
    auto d = clock.schedule(200ms, [&] { fired.push_back("d"); });
    d.reset();  // cancelled
    const auto start = clock.now();
    clock.advance(150ms);
    // b and c share the 100 ms deadline and run in the order they were scheduled; a, due at 300
    // ms, still waits.
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(clock.now() - start, 150ms);
    // Lands exactly on 300 ms: a timer due at the target instant fires.
    clock.advance(150ms);
    EXPECT_EQ(fired, (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(clock.pendingTimers(), 0u);
}

TEST(FakeClock, TimersScheduledWhileFiringRunWithinTheSameAdvance) {
    sprig::FakeClock clock;
    std::vector<long> at;
    // Declared outside the callback so that the handle, and with it the nested timer, outlives the
    // call that creates it.
    std::unique_ptr<sprig::TimerHandle> second;
    auto first = clock.schedule(100ms, [&] {
        at.push_back(100);
        // Due at 100 + 100 = 200 ms, because the clock reads 100 ms while this callback runs.
        // Counting from the advance's end would give 350 ms and miss the step.
        second = clock.schedule(100ms, [&] { at.push_back(200); });
    });
    clock.advance(250ms);
    EXPECT_EQ(at, (std::vector<long>{100, 200}));
}

namespace {
QCoro::Task<int> sleeper(sprig::Clock& clock, int& stage) {
    stage = 1;
    co_await clock.sleep(5s);
    stage = 2;
    co_return 7;
}
}  // namespace

TEST(FakeClock, CoroutinesSleepOnTheFakeClock) {
    sprig::FakeClock clock;
    int stage = 0;
    auto task = sleeper(clock, stage);
    int result = 0;
    // The task has already run up to its sleep by now, as a QCoro task starts at the call; then
    // only collects its result.
    task.then([&](int v) { result = v; });
    EXPECT_EQ(stage, 1);
    clock.advance(4999ms);
    EXPECT_EQ(stage, 1);
    clock.advance(1ms);
    EXPECT_EQ(stage, 2);
    EXPECT_EQ(result, 7);
}

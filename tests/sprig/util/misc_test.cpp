/*
 * Groups small checks of independent helpers: a first-in, first-out queue, phrases for elapsed
 * time, extraction of names in braces, and device classification. They share no state. The time
 * phrases are computed against an explicit instant or a fake clock, so the results do not depend
 * on when the tests run.
 */
#include "sprig/text/extract.hpp"
#include "sprig/util/device_helper.hpp"
#include "sprig/util/queue_stack.hpp"
#include "sprig/util/timeago.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;

TEST(QueueStack, ItemsLeaveInArrivalOrder) {
    sprig::QueueStack<std::string> q;
    EXPECT_TRUE(q.isEmpty());
    // Taking from an empty queue is allowed and gives no value.
    EXPECT_EQ(q.dequeue(), std::nullopt);
    EXPECT_TRUE(q.enqueue("a"));
    q.enqueue("b");
    EXPECT_EQ(q.dequeue(), "a");
    // Added after a removal, to show that b, which was already waiting, still leaves first.
    q.enqueue("c");
    EXPECT_FALSE(q.isEmpty());
    EXPECT_EQ(q.dequeue(), "b");
    EXPECT_EQ(q.dequeue(), "c");
    EXPECT_EQ(q.dequeue(), std::nullopt);
    EXPECT_TRUE(q.isEmpty());
}

TEST(Timeago, PhrasesByElapsedTime) {
    const sprig::TimePoint now{std::chrono::seconds{1'700'000'000}};
    // Amounts are rounded to the nearest unit, halves upwards: 90 s gives 2 minutes, 150 min gives
    // 3 hours, and 75 days at 30 days a month give 3 months. The limits between phrases use the
    // exact time, so 44999 ms still counts as under 45 s. A date in the future reads as "a moment
    // ago".
    const struct {
        std::chrono::milliseconds ago;
        const char* text;
    } rows[] = {
        {-1h, "a moment ago"},       {0ms, "a moment ago"},         {44s, "a moment ago"},
        {44999ms, "a moment ago"},   {45s, "a minute ago"},         {89s, "a minute ago"},
        {90s, "2 minutes ago"},      {44min, "44 minutes ago"},     {89min, "about an hour ago"},
        {150min, "3 hours ago"},     {47h, "a day ago"},            {29 * 24h, "29 days ago"},
        {59 * 24h, "about a month ago"}, {75 * 24h, "3 months ago"}, {400 * 24h, "about a year ago"},
        {800 * 24h, "2 years ago"},  {1000 * 24h, "3 years ago"},
    };
    for (const auto& r : rows) EXPECT_EQ(sprig::Timeago::format(now - r.ago, now), r.text) << r.ago.count();

    // Starts the fake clock at the chosen instant; the overload used below takes the present time
    // from the clock.
    sprig::FakeClock clock(now);
    const auto date = clock.now();
    clock.advance(44min);
    EXPECT_EQ(sprig::Timeago::format(date, clock), "44 minutes ago");
}

TEST(ExtractHelpers, InBetweenFindsBracedNames) {
    using V = std::vector<std::string>;
    EXPECT_EQ(sprig::ExtractHelpers::inBetween("/users/{id}/posts/{postId}"), (V{"id", "postId"}));
    EXPECT_EQ(sprig::ExtractHelpers::inBetween("{}"), V{});
    // Empty braces yield no name, and a brace that is never closed is ignored.
    EXPECT_EQ(sprig::ExtractHelpers::inBetween("{}{a}{b"), V{"a"});
    // A name runs from an opening brace to the next closing one, so the second opening brace
    // belongs to the name and the rest, c}, is dropped.
    EXPECT_EQ(sprig::ExtractHelpers::inBetween("{a{b}c}"), V{"a{b"});
    EXPECT_EQ(sprig::ExtractHelpers::inBetween("no braces"), V{});
}

TEST(DeviceHelper, LinuxIsADesktopAndTabletsAreLargeMobiles) {
#if defined(__linux__)
    EXPECT_TRUE(sprig::DeviceHelper::isDesktop);
    EXPECT_FALSE(sprig::DeviceHelper::isMobile);
    EXPECT_EQ(sprig::DeviceHelper::of(1280, 800), (sprig::DeviceData{.isTablet = false, .isDesktop = true}));
#endif
    using sprig::DeviceHelper;
    EXPECT_TRUE(DeviceHelper::classify(true, false, 1024, 768).isTablet);
    EXPECT_FALSE(DeviceHelper::classify(true, false, 1024, 600).isTablet);  // shorter side must exceed 600
    // The longer side of 844 exceeds 600, but the shorter one, 390, decides.
    EXPECT_FALSE(DeviceHelper::classify(true, false, 390, 844).isTablet);
    // Size alone is not enough: a desktop is no tablet however large its screen.
    EXPECT_FALSE(DeviceHelper::classify(false, true, 2000, 2000).isTablet);
}

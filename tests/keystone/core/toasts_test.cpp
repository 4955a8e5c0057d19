/*
 * Checks the toast list: adding, removing, timed expiry and the notices sent to listeners. A fake
 * clock drives the timers, so the tests step to the exact moment a toast ends without waiting.
 * Every change is seen both through messages() and through the lists that a listener receives.
 */
#include "keystone/core/toasts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace std::chrono_literals;
using keystone::LumenToastMessage;
using keystone::Toasts;
using keystone::ToastType;

namespace {

std::vector<std::string> texts(const Toasts& toasts) {
    std::vector<std::string> out;
    for (const auto& m : *toasts.messages()) out.push_back(m.message);
    return out;
}

struct ToastsTest : ::testing::Test {
    // The clock is declared first, so it is destroyed last and still exists while toasts is torn
    // down.
    sprig::FakeClock clock;
    Toasts toasts{clock};
};

}  // namespace

TEST_F(ToastsTest, SameTextTwiceIsTwoEntriesRemovedOneByOne) {
    EXPECT_TRUE(toasts.messages()->empty());
    const auto a = toasts.addMessage("Saved", ToastType::success);
    const auto b = toasts.addMessage("Saved", ToastType::success);
    EXPECT_NE(a.id, b.id);
    EXPECT_FALSE(a == b);
    // Equality looks at the id alone: another text and another type still compare equal.
    EXPECT_EQ(a, (LumenToastMessage{.id = a.id, .message = "other", .type = ToastType::error}));
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved", "Saved"}));
    toasts.removeMessage(a.id);
    ASSERT_EQ(toasts.messages()->size(), 1u);
    EXPECT_EQ(toasts.messages()->front().id, b.id);
}

TEST_F(ToastsTest, LoadingWithoutDurationLivesTwentySecondsOthersStay) {
    toasts.addMessage("Saved", ToastType::success);
    toasts.addMessage("Renaming layout", ToastType::loading);
    toasts.addMessage("Deleting project", ToastType::loading, 10s);
    toasts.addMessage("Bad", ToastType::error, 5s);
    // One millisecond before the error toast ends all four are present. The next steps reach 5 s,
    // 10 s and 20 s in total, which remove the error, the 10 s loading toast and the loading toast
    // without a duration.
    clock.advance(4999ms);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved", "Renaming layout", "Deleting project", "Bad"}));
    clock.advance(1ms);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved", "Renaming layout", "Deleting project"}));
    clock.advance(5s);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved", "Renaming layout"}));
    clock.advance(10s);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved"}));
    clock.advance(1h);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Saved"}));
}

TEST_F(ToastsTest, EveryChangePublishesANewListAndALateTimerChangesNothing) {
    std::vector<keystone::ToastList> seen;
    auto sub = toasts.listen([&](const keystone::ToastList& list) { seen.push_back(list); });
    const auto first = toasts.addMessage("Uploading Icon...", ToastType::loading, 20s);
    toasts.addMessage("Info", ToastType::info);
    ASSERT_EQ(seen.size(), 2u);
    // The vector keeps both lists alive, so different addresses prove that a new list was made and
    // the old one was not edited in place.
    EXPECT_NE(seen[0].get(), seen[1].get());
    EXPECT_EQ(seen[1], toasts.messages());

    toasts.removeMessage(first.id);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Info"}));
    // Removing the toast by hand must also cancel its 20 s timer; otherwise the advance by 30 s
    // could publish a fourth list.
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(30s);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(texts(toasts), (std::vector<std::string>{"Info"}));

    // Removing an unknown id publishes an equal list.
    toasts.removeMessage("gone");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(*seen[3], *seen[2]);

    // Dropping the subscription ends the notices, so the count stays at four after the next add.
    sub.reset();
    toasts.addMessage("After", ToastType::info);
    EXPECT_EQ(seen.size(), 4u);
}

TEST(Toasts, TimersDieWithTheList) {
    sprig::FakeClock clock;
    {
        Toasts toasts(clock);
        toasts.addMessage("Creating layout...", ToastType::loading);
        EXPECT_EQ(clock.pendingTimers(), 1u);
    }
    EXPECT_EQ(clock.pendingTimers(), 0u);
    clock.advance(1min);  // nothing left to fire into a destroyed list
}

TEST(ToastType, NamesRoundTrip) {
    for (auto t : {ToastType::success, ToastType::info, ToastType::warning, ToastType::error, ToastType::loading}) {
        EXPECT_EQ(keystone::toastTypeFromString(keystone::toString(t)), t);
    }
    // The lookup is case-sensitive, and an unknown name gives no value.
    EXPECT_EQ(keystone::toastTypeFromString("Error"), std::nullopt);
}

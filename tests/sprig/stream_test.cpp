/*
 * Exercises push streams: a Subject hands values and errors to its subscribers, operators wrap one
 * stream in another, and a Subscription handle keeps the link alive. Delivery happens inside add
 * and addError, so the tests can inspect results right after each call. Subscriber counts are
 * checked alongside the values to show that dropping a handle also releases what the operators
 * subscribed to upstream.
 */
#include "sprig/stream.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sprig::Failure;
using sprig::Stream;
using sprig::Subject;
using sprig::Subscription;

TEST(Stream, SubscriptionEndsWhenItsHandleIsDestroyed) {
    Subject<int> subject;
    std::vector<int> seen;
    {
        Subscription sub = subject.stream().subscribe([&](int v) { seen.push_back(v); });
        subject.add(1);
        EXPECT_EQ(subject.subscriberCount(), 1u);
    }
    // The handle went out of scope at the brace above, so this value reaches nobody.
    subject.add(2);
    EXPECT_EQ(seen, std::vector<int>{1});
    EXPECT_EQ(subject.subscriberCount(), 0u);

    // Moving a handle keeps the subscription; assigning over it ends the old one.
    Subscription a = subject.stream().subscribe([&](int v) { seen.push_back(10 + v); });
    Subscription b = std::move(a);
    subject.add(3);
    // The assignment ends the subscription that b took over from a, so 4 arrives once, as 24, and
    // not also as 14.
    b = subject.stream().subscribe([&](int v) { seen.push_back(20 + v); });
    subject.add(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 13, 24}));
}

TEST(Stream, EndingASubscriptionDuringAnEmissionStopsItAtOnce) {
    Subject<int> subject;
    std::vector<std::string> seen;
    // Declared ahead of the first subscription because that callback captures it by reference; it
    // is filled in further down.
    Subscription second;
    Subscription first = subject.stream().subscribe([&](int v) {
        seen.push_back("first " + std::to_string(v));
        second.reset();
    });
    second = subject.stream().subscribe([&](int v) { seen.push_back("second " + std::to_string(v)); });
    // The first subscriber runs first and drops the second while this value is still being handed
    // out, so the second must not see even the current value.
    subject.add(1);
    EXPECT_EQ(seen, std::vector<std::string>{"first 1"});
}

TEST(Stream, ASubjectThatIsGoneEndsQuietly) {
    Subscription sub;
    {
        Subject<int> subject;
        // The handle is stored outside the block and so outlives the subject it points to.
        sub = subject.stream().subscribe([](int) {});
    }
    sub.reset();  // must not touch the destroyed subject
    EXPECT_FALSE(sub.active());
}

TEST(Stream, MapAndDistinct) {
    Subject<int> subject;
    std::vector<std::string> seen;
    auto sub = subject.stream()
                   .map([](int v) { return v / 10; })
                   .distinct()
                   .map([](int v) { return std::to_string(v); })
                   .subscribe([&](const std::string& s) { seen.push_back(s); });
    // Divided by ten the values are 0, 0, 1, 1, 0, 0, 4. Only a repeat of the value just before is
    // dropped, so the later return to 0 comes through again.
    for (int v : {1, 5, 12, 19, 3, 3, 40}) subject.add(v);
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "1", "0", "4"}));
}

TEST(Stream, DistinctStartsAfreshForEachSubscriber) {
    // The function runs anew for each subscriber and emits both values during subscribe itself. It
    // holds nothing to release, so an empty handle is enough.
    Stream<int> twice = Stream<int>([](sprig::Observer<int> o) {
        o.onNext(7);
        o.onNext(7);
        return Subscription{};
    });
    int a = 0;
    int b = 0;
    auto s1 = twice.distinct().subscribe([&](int) { ++a; });
    // If distinct kept its last value in the shared stream, this second subscriber would find 7
    // already seen and count nothing.
    auto s2 = twice.distinct().subscribe([&](int) { ++b; });
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
}

TEST(Stream, CombineLatestWaitsForEveryStreamThenFollowsEach) {
    Subject<int> numbers;
    Subject<std::string> names;
    std::vector<std::string> seen;
    auto sub = sprig::combineLatest(numbers.stream(), names.stream())
                   .map([](const std::tuple<int, std::string>& t) {
                       return std::get<1>(t) + std::to_string(std::get<0>(t));
                   })
                   .subscribe([&](const std::string& s) { seen.push_back(s); });
    numbers.add(1);
    numbers.add(2);
    // Numbers alone give no pair. Only the latest is remembered, so 1 is lost and the first name
    // pairs with 2.
    EXPECT_TRUE(seen.empty());
    names.add("a");
    numbers.add(3);
    names.add("b");
    EXPECT_EQ(seen, (std::vector<std::string>{"a2", "a3", "b3"}));
    // The one combined handle must release both sources.
    sub.reset();
    EXPECT_EQ(numbers.subscriberCount(), 0u);
    EXPECT_EQ(names.subscriberCount(), 0u);
}

TEST(Stream, SwitchMapFollowsOnlyTheLatestInnerStream) {
    Subject<int> selector;
    Subject<std::string> left;
    Subject<std::string> right;
    std::vector<std::string> seen;
    auto sub = selector.stream()
                   .switchMap([&](int which) {
                       // A stream that delivers its value at once on subscription, so "none"
                       // appears as soon as 0 is selected.
                       if (which == 0) return Stream<std::string>::just("none");
                       return which == 1 ? left.stream() : right.stream();
                   })
                   .subscribe([&](const std::string& s) { seen.push_back(s); });
    selector.add(1);
    left.add("l1");
    selector.add(2);
    // The old inner stream is released by the switch itself, not when the new one first emits.
    EXPECT_EQ(left.subscriberCount(), 0u);
    left.add("l2");  // no longer followed
    right.add("r1");
    selector.add(0);
    right.add("r2");
    EXPECT_EQ(seen, (std::vector<std::string>{"l1", "r1", "none"}));
    selector.add(1);
    // An inner stream is being followed at this point, so ending the outer handle must release
    // both it and the selector.
    sub.reset();
    EXPECT_EQ(left.subscriberCount(), 0u);
    EXPECT_EQ(selector.subscriberCount(), 0u);
}

TEST(Stream, ErrorsPassThroughOperators) {
    Subject<int> a;
    Subject<int> b;
    std::vector<std::string> errors;
    auto onError = [&](const Failure& f) { errors.push_back(f.message); };
    auto s1 = a.stream().map([](int v) { return v; }).distinct().subscribe([](int) {}, onError);
    auto s2 = sprig::combineLatest(a.stream(), b.stream()).subscribe([](const auto&) {}, onError);
    auto s3 = a.stream().switchMap([&](int) { return b.stream(); }).subscribe([](int) {}, onError);
    // Reaches all three chains, as each has a as a source: three times "outer".
    a.addError(Failure{"outer"});
    // Makes the switchMap chain subscribe to b. It works only because the error before it did not
    // end the subscriptions.
    a.add(1);
    // Heard twice, by combineLatest directly and by switchMap through its current inner stream;
    // the first chain never listens to b.
    b.addError(Failure{"inner"});
    EXPECT_EQ(errors, (std::vector<std::string>{"outer", "outer", "outer", "inner", "inner"}));
}

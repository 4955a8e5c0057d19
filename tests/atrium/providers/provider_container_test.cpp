/*
 * Checks how a provider container makes, shares, replaces and releases instances, and how a state
 * holder reports its value. The test instances write a "make" and a "drop" entry to a shared log,
 * so lifetimes and their order can be read from it. The log is global, so a test that compares its
 * entries clears it first. Two families stand for the two lifetimes: one is released with its last
 * holder, the other is kept by the container and may itself hold an instance of the first.
 */
#include "atrium/providers/provider_container.hpp"
#include "atrium/providers/state_holder.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace atrium;

namespace {

struct Counted {
    std::string key;
    // Not owned; it has to outlive the instance, whose destructor still writes to it.
    std::vector<std::string>* log;
    std::shared_ptr<Counted> held;  // another provider's instance it keeps
    Counted(std::string k, std::vector<std::string>* l) : key(std::move(k)), log(l) { log->push_back("make " + key); }
    // The body runs before the members go, so a holder's "drop" is logged ahead of the one for the
    // instance in `held`.
    ~Counted() { log->push_back("drop " + key); }
};

// Global, so that the recipes of the constant families can reach it without a capture.
std::vector<std::string> gLog;

const Family<Counted, std::string> released{
    "released", Lifetime::releaseWhenUnused,
    [](ProviderContainer&, const std::string& key) { return std::make_shared<Counted>(key, &gLog); }};

// An empty optional is a key like the others: it makes "kept:none", which holds nothing.
const Family<Counted, std::optional<std::string>> kept{
    "kept", Lifetime::keepForRun, [](ProviderContainer& c, const std::optional<std::string>& key) {
        auto made = std::make_shared<Counted>("kept:" + key.value_or("none"), &gLog);
        if (key) made->held = c.read(released, *key);  // a kept instance keeps what it reads
        return made;
    }};

// Carries no recipe; the test that reads it hands the container a finished instance first.
const Provider<Counted> selfReading{"selfReading", Lifetime::releaseWhenUnused, nullptr};

}  // namespace

TEST(ProviderContainerTest, OneInstancePerKeyWhileHeldAndAFreshOneAfterTheLastHolderGoes) {
    gLog.clear();
    ProviderContainer container;
    auto a1 = container.read(released, std::string("p1"));
    auto a2 = container.read(released, std::string("p1"));
    auto b = container.read(released, std::string("p2"));
    // Compares the pointers, so equal means the very same instance and not another one with the
    // same key.
    EXPECT_EQ(a1, a2);
    EXPECT_NE(a1, b);
    EXPECT_EQ(gLog, (std::vector<std::string>{"make p1", "make p2"}));

    a1.reset();
    EXPECT_EQ(gLog.size(), 2u);  // a2 still holds it
    a2.reset();
    EXPECT_EQ(gLog.back(), "drop p1");
    // peek() answers null and makes nothing; the read below is what makes p1 again.
    EXPECT_EQ(container.peek(released, std::string("p1")), nullptr);

    auto again = container.read(released, std::string("p1"));
    EXPECT_EQ(gLog.back(), "make p1");
    // p2 was held throughout, so the end and remaking of p1 did not touch it.
    EXPECT_EQ(container.peek(released, std::string("p2")), b);
}

TEST(ProviderContainerTest, KeptInstancesLiveForTheRunAndKeepWhatTheyHold) {
    gLog.clear();
    {
        // Lives in a block of its own so that it is gone before the drops are counted: kept:p1, p1
        // and kept:none make three.
        ProviderContainer container;
        // The returned pointer is let go at once, so from here on the container alone keeps the
        // instance.
        container.read(kept, std::optional<std::string>("p1")).reset();
        container.read(kept, std::optional<std::string>()).reset();
        // Nobody holds them, yet both stay, and so does the released instance p1 holds.
        EXPECT_EQ(gLog, (std::vector<std::string>{"make kept:p1", "make p1", "make kept:none"}));
        EXPECT_NE(container.peek(kept, std::optional<std::string>("p1")), nullptr);
        EXPECT_NE(container.peek(released, std::string("p1")), nullptr);
        EXPECT_EQ(container.read(kept, std::optional<std::string>("p1"))->held,
                  container.read(released, std::string("p1")));
    }
    // The container's end releases everything.
    EXPECT_EQ(std::count_if(gLog.begin(), gLog.end(), [](const std::string& s) { return s.starts_with("drop"); }), 3);
}

TEST(ProviderContainerTest, OverridesAndProvidedInstancesReplaceTheRecipe) {
    gLog.clear();
    ProviderContainer container;
    container.override(released, [](ProviderContainer&, const std::string& key) {
        return std::make_shared<Counted>("fake " + key, &gLog);
    });
    EXPECT_EQ(container.read(released, std::string("p1"))->key, "fake p1");

    auto root = std::make_shared<Counted>("root", &gLog);
    // A finished instance is handed over as it is, and read() gives back that same pointer.
    container.provide(selfReading, root);
    EXPECT_EQ(container.read(selfReading), root);
}

TEST(ProviderContainerTest, AProviderThatReadsItselfWhileBeingMadeIsRefused) {
    const Provider<Counted> loop{"loop", Lifetime::releaseWhenUnused, nullptr};
    ProviderContainer container;
    // The recipe asks for the instance that is just being made. Followed blindly this would
    // recurse without end; the container throws std::logic_error instead.
    container.override(loop, [&loop](ProviderContainer& c, const NoKey&) { return c.read(loop); });
    EXPECT_THROW(container.read(loop), std::logic_error);
    // The refusal leaves the provider usable.
    container.override(loop, [](ProviderContainer&, const NoKey&) { return std::make_shared<Counted>("ok", &gLog); });
    // Had the refused read left the provider marked as being made, this read would throw as well.
    EXPECT_EQ(container.read(loop)->key, "ok");
}

TEST(StateHolderTest, ASubscriberGetsTheCurrentValueThenEveryChange) {
    StateHolder<int> holder(1);
    std::vector<int> seen;
    // Subscribing delivers the current 1 at once, before any setState().
    auto sub = holder.changes().subscribe([&](const int& v) { seen.push_back(v); });
    holder.setState(2);
    // An equal value is reported too, which is why 2 is expected twice.
    holder.setState(2);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2}));
    // Dropping the subscription ends the reports; the holder still takes the 3.
    sub.reset();
    holder.setState(3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(holder.state(), 3);
}

TEST(ProviderContainerTest, AKeptInstanceThatEndedIsReplacedAtTheNextReadAndLetGo) {
    gLog.clear();
    static bool endedNow = false;
    static const Family<Counted, std::string> ending{
        "ending", Lifetime::keepForRun,
        [](ProviderContainer&, const std::string& key) { return std::make_shared<Counted>(key, &gLog); },
        [](const Counted&) { return endedNow; }};
    ProviderContainer container;
    std::weak_ptr<Counted> first = container.read(ending, std::string("p1"));
    EXPECT_EQ(container.read(ending, std::string("p1")), first.lock());  // kept while it runs

    endedNow = true;
    // An ended instance counts as absent, though the container lets go of it only at the next
    // read.
    EXPECT_EQ(container.peek(ending, std::string("p1")), nullptr);
    auto fresh = container.read(ending, std::string("p1"));
    // Switched back before the last read, or the fresh instance would count as ended and be
    // replaced too.
    endedNow = false;
    EXPECT_TRUE(first.expired());  // nobody else held it
    // The new instance is made before the old one is let go, so the drop comes last.
    EXPECT_EQ(gLog, (std::vector<std::string>{"make p1", "make p1", "drop p1"}));
    EXPECT_EQ(container.read(ending, std::string("p1")), fresh);
}

TEST(ProviderContainerTest, AnInvalidatedKeptInstanceIsMadeAfreshAtTheNextReadWhileItsHoldersKeepTheOld) {
    gLog.clear();
    {
        ProviderContainer c;
        auto first = c.read(kept, std::optional<std::string>{});
        // The container forgets the instance, but `first` still holds it, so nothing is dropped
        // yet.
        c.invalidate(kept, std::optional<std::string>{});
        c.invalidate(kept, std::optional<std::string>{"never read"});  // nothing to forget
        auto second = c.read(kept, std::optional<std::string>{});
        EXPECT_NE(first.get(), second.get());
        EXPECT_EQ(gLog, (std::vector<std::string>{"make kept:none", "make kept:none"}));
        first.reset();  // no longer kept by the container: gone with its last holder
        EXPECT_EQ(gLog.back(), "drop kept:none");
        EXPECT_EQ(c.read(kept, std::optional<std::string>{}).get(), second.get());
    }
}

namespace {
// Looks at the container through whileAlive() when it goes, as a late callback would.
struct Watcher {
    std::weak_ptr<ProviderContainer> container;
    bool* sawContainer;
    ~Watcher() { *sawContainer = container.lock() != nullptr; }
};
}  // namespace

TEST(ProviderContainerTest, WhileAliveIsTheContainerUntilItStartsToGo) {
    // Starts with the wrong answer, so the check also fails if the destructor never runs.
    bool sawContainer = true;
    std::weak_ptr<ProviderContainer> outside;
    {
        ProviderContainer container;
        const Provider<Watcher> watcher{"watcher", Lifetime::keepForRun, [&](ProviderContainer& c, const NoKey&) {
                                            return std::make_shared<Watcher>(c.whileAlive(), &sawContainer);
                                        }};
        container.read(watcher).reset();
        // The container is a plain local that no shared_ptr of the test owns, yet this weak
        // pointer leads to it for as long as it stands.
        outside = container.whileAlive();
        EXPECT_EQ(outside.lock().get(), &container);
    }
    EXPECT_TRUE(outside.expired());
    EXPECT_FALSE(sawContainer) << "an instance that went with the container still reached it";
}

#include "platform/core/Event.h"

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr uint32_t kLongMs = 10000; // bound for waits that must end much sooner

using testing_support::WaitUntil;

} // namespace

struct ResetCase {
    const char* name;
    bool manual;
    bool initiallySet;
    bool firstWait;
    bool secondWait;
    bool setAfter;
};

TEST(Event, ManualAndAutomaticReset)
{
    const ResetCase cases[] = {
        {"manual set stays set", true, true, true, true, true},
        {"automatic set is taken once", false, true, true, false, false},
        {"manual unset times out", true, false, false, false, false},
        {"automatic unset times out", false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Event event(c.manual, c.initiallySet);
        EXPECT_EQ(event.IsSet(), c.initiallySet);
        EXPECT_EQ(event.Wait(0), c.firstWait);
        EXPECT_EQ(event.Wait(1), c.secondWait);
        EXPECT_EQ(event.IsSet(), c.setAfter);
        event.Set();
        EXPECT_TRUE(event.IsSet());
        event.Reset();
        EXPECT_FALSE(event.IsSet());
        EXPECT_FALSE(event.Wait(0));
    }
}

TEST(Event, WaitTimesOutNoEarlierThanAsked)
{
    Event event;
    const auto start = SteadyClock::now();
    EXPECT_FALSE(event.Wait(30));
    EXPECT_GE(SteadyClock::now() - start, 30ms);
}

TEST(Event, SetFromAnotherThreadWakesWaiter)
{
    for (bool manual : {true, false}) {
        Event event(manual);
        std::atomic<bool> woke{false};
        std::thread waiter([&] { woke = event.Wait(kLongMs); });
        event.Set();
        waiter.join();
        EXPECT_TRUE(woke);
        EXPECT_EQ(event.IsSet(), manual);
    }
}

// Each Set of an automatic event lets exactly one of several waiting threads through.
TEST(Event, AutomaticEventReleasesOneWaiterPerSet)
{
    Event event(false);
    std::atomic<bool> stop{false};
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            while (!stop) {
                if (event.Wait(5))
                    ++taken;
            }
        });
    }
    constexpr int kSets = 200;
    for (int i = 0; i < kSets; ++i) {
        event.Set();
        ASSERT_TRUE(WaitUntil([&] { return taken == i + 1; })) << "set " << i;
    }
    stop = true;
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(taken, kSets);
    EXPECT_FALSE(event.IsSet());
}

struct WaitAnyCase {
    const char* name;
    std::vector<bool> manual;
    std::vector<bool> set;
    int expected;
    std::vector<bool> setAfter;
};

TEST(Event, WaitAnyTakesLowestSetIndex)
{
    const WaitAnyCase cases[] = {
        {"none set", {false, true, false}, {false, false, false}, kWaitTimeout, {false, false, false}},
        {"only the last", {false, false, false}, {false, false, true}, 2, {false, false, false}},
        {"lowest of several automatic", {false, false, false}, {false, true, true}, 1, {false, false, true}},
        {"manual before automatic", {true, false}, {true, true}, 0, {true, true}},
        {"automatic before manual", {false, true}, {true, true}, 0, {false, true}},
        {"manual alone stays set", {false, true}, {false, true}, 1, {false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<Event>> events;
        std::vector<const Event*> pointers;
        for (size_t i = 0; i < c.manual.size(); ++i) {
            events.push_back(std::make_unique<Event>(c.manual[i], c.set[i]));
            pointers.push_back(events.back().get());
        }
        for (uint32_t timeout : {0u, 20u}) {
            if (timeout != 0) { // again from the same starting states, now waiting
                for (size_t i = 0; i < events.size(); ++i) {
                    if (c.set[i])
                        events[i]->Set();
                    else
                        events[i]->Reset();
                }
            }
            EXPECT_EQ(WaitAny(pointers.data(), pointers.size(), timeout), c.expected) << "timeout " << timeout;
            for (size_t i = 0; i < events.size(); ++i)
                EXPECT_EQ(events[i]->IsSet(), c.setAfter[i]) << "event " << i << " timeout " << timeout;
        }
    }
}

TEST(Event, WaitAnyTimesOutAndHandlesNoEvents)
{
    Event a, b(true);
    const auto start = SteadyClock::now();
    EXPECT_EQ(WaitAny({&a, &b}, 25), kWaitTimeout);
    EXPECT_GE(SteadyClock::now() - start, 25ms);
    EXPECT_EQ(WaitAny(nullptr, 0, 25), kWaitTimeout);
}

TEST(Event, WaitAnyWakesOnTheEventThatIsSet)
{
    for (int target = 0; target < 3; ++target) {
        SCOPED_TRACE(target);
        Event events[3];
        std::atomic<int> result{-2};
        std::thread waiter([&] { result = WaitAny({&events[0], &events[1], &events[2]}, kLongMs); });
        events[target].Set();
        waiter.join();
        EXPECT_EQ(result, target);
        EXPECT_FALSE(events[target].IsSet()); // automatic: taken by the wait
    }
}

// A manual event set once releases every thread waiting on it, whatever else
// each of them waits on.
TEST(Event, ManualEventReleasesEveryWaitAny)
{
    Event shutdown(true);
    Event own[3];
    std::atomic<int> released{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 3; ++i) {
        waiters.emplace_back([&, i] {
            const int index = i == 0 ? WaitAny({&shutdown, &own[i]}, kLongMs) : WaitAny({&own[i], &shutdown}, kLongMs);
            if (index == (i == 0 ? 0 : 1))
                ++released;
        });
    }
    shutdown.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(released, 3);
    EXPECT_TRUE(shutdown.IsSet());
}

// The blocking-receive pattern of a device: wait for data or cancel, with a
// time-out; cancel must end the wait promptly even while data keeps coming.
TEST(Event, WorkerWaitingOnDataAndCancelIsCancelledPromptly)
{
    Event data(false);
    Event cancel(true);
    std::atomic<int> received{0};
    std::atomic<int> outcome{-2};
    std::thread worker([&] {
        for (;;) {
            const int index = WaitAny({&cancel, &data}, kLongMs);
            if (index == 1) {
                ++received;
                continue;
            }
            outcome = index;
            return;
        }
    });
    for (int i = 0; i < 5; ++i) {
        data.Set();
        ASSERT_TRUE(WaitUntil([&] { return received == i + 1; }));
    }
    const auto start = SteadyClock::now();
    data.Set();
    cancel.Set();
    worker.join();
    EXPECT_LT(SteadyClock::now() - start, std::chrono::milliseconds(kLongMs / 2));
    EXPECT_EQ(outcome, 0);
}

// Setters and several WaitAny threads sharing events; checks that nothing
// hangs and no wake-up is lost (run under ThreadSanitizer as well).
TEST(Event, ConcurrentSetAndWaitAnyOnSharedEvents)
{
    Event shared[3];
    Event stop(true);
    std::atomic<int> taken{0};
    std::vector<std::thread> waiters;
    for (int i = 0; i < 4; ++i) {
        waiters.emplace_back([&] {
            for (;;) {
                const int index = WaitAny({&stop, &shared[0], &shared[1], &shared[2]}, kLongMs);
                if (index <= 0)
                    return;
                ++taken;
            }
        });
    }
    constexpr int kRounds = 300;
    for (int i = 0; i < kRounds; ++i) {
        shared[i % 3].Set();
        // Only one Set at a time is outstanding, so every one must be taken.
        ASSERT_TRUE(WaitUntil([&] { return taken == i + 1; })) << "round " << i;
    }
    stop.Set();
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(taken, kRounds);
}

// A thread woken by an automatic event may take a lower-indexed one instead;
// the event it left set must still reach a thread waiting only on it.
TEST(Event, SetReachesAnotherWaiterWhenTheWokenOneTakesALowerEvent)
{
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        Event low, high;
        std::atomic<int> first{-2};
        std::atomic<bool> second{false};
        std::thread a([&] { first = WaitAny({&low, &high}, kLongMs); });
        std::this_thread::sleep_for(2ms); // lets a block first, so that it is woken first
        std::thread b([&] { second = high.Wait(kLongMs); });
        std::this_thread::sleep_for(2ms);
        high.Set();
        low.Set();
        a.join();
        if (first == 1)
            high.Set(); // a took high before low was set; give b its own
        const auto start = SteadyClock::now();
        b.join();
        EXPECT_TRUE(second);
        EXPECT_LT(SteadyClock::now() - start, 2s);
    }
}

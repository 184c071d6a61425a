#include "platform/core/TimerThread.h"

#include "platform/core/Event.h"

#include "testing/WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>

using namespace platform;
using namespace std::chrono_literals;

namespace {

using SteadyClock = std::chrono::steady_clock;
constexpr uint32_t kLongMs = 10000; // bound for waits that must end much sooner

using testing_support::WaitUntil;

// Timers fire in order of their due times on one thread, so once a one-shot
// marker added now with delayMs has fired, every timer due before it has had
// its chance to run.
bool PassTime(TimerThread& timers, uint32_t delayMs)
{
    Event fired(true);
    if (timers.Add(delayMs, [&] { fired.Set(); }, true) == 0)
        return false;
    return fired.Wait(kLongMs);
}

} // namespace

TEST(TimerThread, PeriodicTimerKeepsItsPeriod)
{
    TimerThread timers;
    std::atomic<int> count{0};
    const auto start = SteadyClock::now();
    const TimerId id = timers.Add(10, [&] { ++count; });
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitUntil([&] { return count >= 10; }));
    ASSERT_TRUE(timers.Remove(id));
    const auto elapsed = SteadyClock::now() - start;
    const int fired = count;
    // Never faster than the period; slower only under load, which the wait above bounds.
    EXPECT_GE(elapsed, 10 * 10ms);
    EXPECT_LE(fired, elapsed / 10ms + 1);
    EXPECT_TRUE(PassTime(timers, 50));
    EXPECT_EQ(count, fired);
}

TEST(TimerThread, OneShotFiresOnce)
{
    TimerThread timers;
    std::atomic<int> count{0};
    const TimerId id = timers.Add(5, [&] { ++count; }, true);
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(WaitUntil([&] { return count == 1; }));
    // Ten periods later it has still fired once.
    ASSERT_TRUE(PassTime(timers, 50));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timers.Remove(id)); // already gone
}

TEST(TimerThread, FiresInOrderOfDueTime)
{
    TimerThread timers;
    std::mutex mutex;
    std::vector<int> order;
    Event done(true);
    auto record = [&](int n) {
        std::lock_guard lock(mutex);
        order.push_back(n);
        if (order.size() == 3)
            done.Set();
    };
    ASSERT_NE(timers.Add(60, [&] { record(3); }, true), 0u);
    ASSERT_NE(timers.Add(20, [&] { record(1); }, true), 0u);
    ASSERT_NE(timers.Add(40, [&] { record(2); }, true), 0u);
    ASSERT_TRUE(done.Wait(kLongMs));
    std::lock_guard lock(mutex);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

TEST(TimerThread, RefusesBadArgumentsAndNeverGivesIdZero)
{
    TimerThread timers;
    EXPECT_EQ(timers.Add(0, [] {}), 0u);
    EXPECT_EQ(timers.Add(10, nullptr), 0u);
    EXPECT_FALSE(timers.Remove(0));
    EXPECT_FALSE(timers.Remove(12345));
    std::set<TimerId> ids;
    for (int i = 0; i < 1000; ++i) {
        const TimerId id = timers.Add(100000, [] {});
        ASSERT_NE(id, 0u);
        EXPECT_TRUE(ids.insert(id).second);
        // A removed id is not handed out again straight away.
        ASSERT_TRUE(timers.Remove(id));
    }
}

// The channel object's case: its destructor removes the timer while the timer
// thread may be calling into it; after Remove the object is freed.
TEST(TimerThread, RemoveWaitsForARunningCallback)
{
    TimerThread timers;
    struct Target {
        std::atomic<bool> inside{false};
        std::atomic<int> calls{0};
    };
    for (bool oneShot : {false, true}) {
        SCOPED_TRACE(oneShot ? "one-shot" : "periodic");
        auto target = std::make_unique<Target>();
        Event entered(true);
        Target* raw = target.get();
        const TimerId id = timers.Add(
            1,
            [raw, &entered] {
                raw->inside = true;
                entered.Set();
                std::this_thread::sleep_for(30ms); // a slow callback: Remove arrives meanwhile
                ++raw->calls;
                raw->inside = false;
            },
            oneShot);
        ASSERT_NE(id, 0u);
        ASSERT_TRUE(entered.Wait(kLongMs));
        timers.Remove(id);
        EXPECT_FALSE(target->inside);
        const int calls = target->calls;
        EXPECT_GE(calls, 1);
        target.reset(); // a late callback would now touch freed memory
        ASSERT_TRUE(PassTime(timers, 30));
    }
}

// Many timers added and removed from several threads while they fire, each
// removal followed at once by freeing what the callback uses.
TEST(TimerThread, RemoveFromOtherThreadsUnderLoad)
{
    TimerThread timers;
    std::atomic<int> total{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                auto counter = std::make_unique<std::atomic<int>>(0);
                auto* raw = counter.get();
                const TimerId id = timers.Add(1, [raw, &total] {
                    ++*raw;
                    ++total;
                });
                ASSERT_NE(id, 0u);
                WaitUntil([&] { return raw->load() >= 2; }, 2000);
                ASSERT_TRUE(timers.Remove(id));
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_GT(total, 0);
    const int after = total;
    ASSERT_TRUE(PassTime(timers, 20));
    EXPECT_EQ(total, after);
}

TEST(TimerThread, RemoveFromInsideItsOwnCallback)
{
    TimerThread timers;
    std::atomic<int> count{0};
    std::atomic<TimerId> self{0};
    std::atomic<int> removed{-1};
    Event ready(true);
    const TimerId id = timers.Add(1, [&] {
        ready.Wait(kLongMs); // the id is known only once Add has returned
        ++count;
        removed = timers.Remove(self) ? 1 : 0;
    });
    ASSERT_NE(id, 0u);
    self = id;
    ready.Set();
    ASSERT_TRUE(WaitUntil([&] { return removed != -1; }));
    ASSERT_TRUE(PassTime(timers, 30));
    EXPECT_EQ(count, 1);
    EXPECT_EQ(removed, 1);
}

TEST(TimerThread, CallbackMayAddAndRemoveOtherTimers)
{
    TimerThread timers;
    std::atomic<int> victimCalls{0};
    const TimerId victim = timers.Add(100000, [&] { ++victimCalls; });
    Event chained(true);
    std::atomic<int> removed{-1};
    ASSERT_NE(timers.Add(
                  1,
                  [&] {
                      removed = timers.Remove(victim) ? 1 : 0;
                      timers.Add(1, [&] { chained.Set(); }, true);
                  },
                  true),
              0u);
    ASSERT_TRUE(chained.Wait(kLongMs));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(victimCalls, 0);
}

TEST(TimerThread, DestructorStopsTheTimers)
{
    auto count = std::make_shared<std::atomic<int>>(0);
    {
        TimerThread timers;
        ASSERT_NE(timers.Add(1, [count] { ++*count; }), 0u);
        ASSERT_TRUE(WaitUntil([&] { return *count >= 3; }));
    }
    const int after = *count;
    // The callback and its captures are gone with the timer thread.
    EXPECT_EQ(count.use_count(), 1);
    EXPECT_EQ(*count, after);
}

TEST(TimerThread, SharedInstanceServesTimers)
{
    TimerThread& shared = TimerThread::Shared();
    EXPECT_EQ(&shared, &TimerThread::Shared());
    Event fired(true);
    const TimerId id = shared.Add(5, [&] { fired.Set(); }, true);
    ASSERT_NE(id, 0u);
    EXPECT_TRUE(fired.Wait(kLongMs));
    // A periodic timer left running is stopped at exit, not called into freed objects.
    static std::atomic<int> leftRunning{0};
    EXPECT_NE(shared.Add(1, [] { ++leftRunning; }), 0u);
}

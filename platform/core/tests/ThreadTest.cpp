/*
 * Checks the Thread wrapper: starting a body, joining with a timeout in milliseconds, the exit
 * code, name, priority and destruction. A body's return value becomes the exit code, read after
 * Join has succeeded. Bodies capture the test's locals by reference, so those locals have to
 * outlive the thread. Where a test needs the body to be still running, an Event holds it back
 * until the test sets it.
 */
#include "platform/core/Thread.h"

#include "platform/core/Event.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <stdexcept>

using namespace platform;
using namespace std::chrono_literals;

namespace {
constexpr uint32_t kLongMs = 10000; // bound for waits that must end much sooner
}

TEST(Thread, JoinReturnsTheExitCode)
{
    Thread thread;
    EXPECT_TRUE(thread.Join(0)); // never started: nothing to wait for
    ASSERT_TRUE(thread.Start([] { return 42u; }));
    ASSERT_TRUE(thread.Join(kLongMs));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 42u);
    // Joining again is harmless.
    EXPECT_TRUE(thread.Join(0));
    EXPECT_EQ(thread.ExitCode(), 42u);
}

TEST(Thread, JoinTimesOutWhileTheBodyRuns)
{
    Event release(true);
    Thread thread;
    // Returns 7 when released and 0 when its own wait runs out, so the last check tells the two
    // apart.
    ASSERT_TRUE(thread.Start([&] { return release.Wait(kLongMs) ? 7u : 0u; }));
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(thread.Join(30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 30ms);
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_EQ(thread.ExitCode(), 0u); // no result yet
    // A second Start is refused while it runs.
    EXPECT_FALSE(thread.Start([] { return 1u; }));
    // Lets the body return; without it the next Join would last as long as the body's own wait.
    release.Set();
    ASSERT_TRUE(thread.Join(kLongMs));
    EXPECT_EQ(thread.ExitCode(), 7u);
}

TEST(Thread, StartsAgainAfterTheBodyEnded)
{
    Thread thread;
    for (uint32_t run = 1; run <= 3; ++run) {
        // The codes are 10, 20 and 30, so a result left over from the run before would be noticed.
        ASSERT_TRUE(thread.Start([run] { return run * 10; }));
        ASSERT_TRUE(thread.Join(kLongMs));
        EXPECT_EQ(thread.ExitCode(), run * 10);
    }
}

TEST(Thread, IsCurrentOnlyOnItsOwnThread)
{
    Thread thread;
    EXPECT_FALSE(thread.IsCurrent());
    // -1 stands for "the body never got here", which neither 0 nor 1 could show.
    std::atomic<int> inside{-1};
    std::atomic<int> selfJoin{-1};
    ASSERT_TRUE(thread.Start([&] {
        inside = thread.IsCurrent() ? 1 : 0;
        // Joining itself must not hang or throw.
        selfJoin = thread.Join(kLongMs) ? 1 : 0;
        return 0u;
    }));
    ASSERT_TRUE(thread.Join(kLongMs));
    EXPECT_EQ(inside, 1);
    // A thread joining itself gets false, the same answer as a timeout.
    EXPECT_EQ(selfJoin, 0);
    EXPECT_FALSE(thread.IsCurrent());
}

TEST(Thread, NameAndPriorityAreBestEffort)
{
    struct Case {
        ThreadPriority priority;
        std::string name;
        std::string expected;
    };
    const Case cases[] = {
        {ThreadPriority::Normal, "worker", "worker"},
        {ThreadPriority::AboveNormal, "SendRecvThread-01", "SendRecvThread-"}, // kernel keeps 15 bytes
        {ThreadPriority::Highest, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Thread thread;
        // Lets the empty-name case prove that the body ran and read some name, whatever that name
        // is.
        std::string seen = "unset";
        ASSERT_TRUE(thread.Start(
            [&] {
                char buffer[32] = {};
                // Read from inside the body, because the name belongs to the running thread.
                pthread_getname_np(pthread_self(), buffer, sizeof buffer);
                seen = buffer;
                return 0u;
            },
            c.priority, c.name));
        ASSERT_TRUE(thread.Join(kLongMs));
        if (!c.expected.empty())
            EXPECT_EQ(seen, c.expected);
        else
            EXPECT_NE(seen, "unset");
    }
}

// On Linux the nice value belongs to the single thread, so each side asks for its own thread id.
TEST(Thread, BelowNormalRaisesTheThreadsNiceValue)
{
    Thread thread;
    int before = 0;
    int seen = 0;
    ASSERT_TRUE(thread.Start(
        [&] {
            seen = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
            return 0u;
        },
        ThreadPriority::BelowNormal, "transfer"));
    // The new thread starts from its creator's nice value, which makes this thread's value the
    // base to compare with.
    before = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    ASSERT_TRUE(thread.Join(kLongMs));
    // 19 is the highest nice value: from 0 the thread goes to 2, from 18 only to 19.
    EXPECT_EQ(seen, std::min(before + 2, 19));
}

TEST(Thread, EscapingExceptionEndsTheThreadWithFailureCode)
{
    Thread thread;
    // The return type is spelled out because a lambda that only throws would otherwise return
    // void.
    ASSERT_TRUE(thread.Start([]() -> uint32_t { throw std::runtime_error("body failed"); }));
    ASSERT_TRUE(thread.Join(kLongMs));
    EXPECT_EQ(thread.ExitCode(), 0xFFFFFFFFu);
}

TEST(Thread, DestructorWaitsForTheBody)
{
    Event release(true);
    std::atomic<bool> finished{false};
    {
        // Declared in an inner scope so that its destructor runs before finished is checked; there
        // is no Join here.
        Thread thread;
        ASSERT_TRUE(thread.Start([&] {
            release.Wait(kLongMs);
            finished = true;
            return 0u;
        }));
        release.Set();
    }
    EXPECT_TRUE(finished);
}

TEST(Thread, RefusesAnEmptyBody)
{
    Thread thread;
    EXPECT_FALSE(thread.Start(nullptr));
    EXPECT_FALSE(thread.IsRunning());
}

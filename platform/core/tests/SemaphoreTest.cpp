/*
 * Checks that a named semaphore admits one holder at a time, between objects, between threads
 * sharing an object, and after a holding process has died. Names carry the process id, and the
 * tests that create a lock file unlink it at the end.
 */
#include "platform/core/Semaphore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace platform;

namespace {

// A name of its own per test run, so parallel test processes do not meet.
std::string UniqueName(const char* what)
{
    return std::string("kx-test-") + what + "-" + std::to_string(::getpid());
}

} // namespace

TEST(Semaphore, OneHolderAtATimeAcrossObjects)
{
    const std::string name = UniqueName("holders");
    NamedSemaphore a, b;
    ASSERT_TRUE(a.Open(name));
    ASSERT_TRUE(b.Open(name));
    EXPECT_EQ(a.LockPath(), b.LockPath());

    ASSERT_TRUE(a.Wait(1000));
    EXPECT_FALSE(b.Wait(30));
    // b timed out and holds nothing: its release must not free a's count.
    EXPECT_FALSE(b.Release());
    NamedSemaphore c;
    ASSERT_TRUE(c.Open(name));
    EXPECT_FALSE(c.Wait(30));

    EXPECT_TRUE(a.Release());
    EXPECT_FALSE(a.Release()); // nothing left to give back
    EXPECT_TRUE(b.Wait(1000));
    EXPECT_TRUE(b.Release());
    ::unlink(a.LockPath().c_str());
}

TEST(Semaphore, ThreadsOfOneObjectExcludeEachOther)
{
    const std::string name = UniqueName("threads");
    NamedSemaphore sem;
    ASSERT_TRUE(sem.Open(name));
    int inside = 0; // guarded by the semaphore only: a race shows under ThreadSanitizer
    std::atomic<int> overlaps{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 50; ++i) {
                ASSERT_TRUE(sem.Wait(10000));
                // Any value but 1 means another thread was inside at the same moment.
                if (++inside != 1)
                    ++overlaps;
                --inside;
                sem.Release();
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(overlaps.load(), 0);
    ::unlink(sem.LockPath().c_str());
}

TEST(Semaphore, AProcessThatDiesHoldingItReleasesIt)
{
    const std::string name = UniqueName("crash");
    // The child must leave through _exit on both paths; returning would run the rest of the test
    // program a second time.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        NamedSemaphore held;
        // _exit runs no destructors, so held cannot give its count back itself. Exit status 0
        // tells the parent that the semaphore really was held.
        if (held.Open(name) && held.Wait(1000))
            ::_exit(0); // dies without releasing
        ::_exit(1);
    }
    int status = 0;
    // Reaping the child first makes sure it is dead before the Wait below is tried.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    NamedSemaphore sem;
    ASSERT_TRUE(sem.Open(name));
    EXPECT_TRUE(sem.Wait(1000));
    sem.Release();
    ::unlink(sem.LockPath().c_str());
}

TEST(Semaphore, RefusesBadNamesAndWorksOnlyWhenOpen)
{
    NamedSemaphore sem;
    std::string error;
    // None of these is a plain file name: empty, holding a slash, or one of the folder names "."
    // and "..".
    for (const char* bad : {"", "../escape", "a/b", ".", ".."}) {
        EXPECT_FALSE(sem.Open(bad, &error)) << bad;
        EXPECT_FALSE(error.empty());
    }
    EXPECT_FALSE(sem.IsOpen());
    EXPECT_FALSE(sem.Wait(0));
    EXPECT_FALSE(sem.Release());
}

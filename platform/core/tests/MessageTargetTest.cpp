/*
 * Checks the queue through which threads hand over numbered messages with two parameters. Post
 * appends, Pop takes the oldest or returns nothing, and WaitFor takes the oldest match within a
 * limit in milliseconds, leaving the others in place. The first tests fix order and selection on
 * one thread; the last two post from other threads to check waking and that nothing is lost.
 */
#include "platform/core/MessageTarget.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

using namespace platform;
using namespace std::chrono_literals;

namespace {
constexpr uint32_t kLongMs = 10000; // bound for waits that must end much sooner
constexpr uint32_t kNotice = WM_USER + 100;
constexpr uint32_t kOther = WM_USER + 101;
} // namespace

TEST(QueueTarget, PopGivesMessagesInPostingOrder)
{
    QueueTarget queue;
    EXPECT_FALSE(queue.Pop().has_value());
    EXPECT_TRUE(queue.Post(kNotice, 1, -1));
    EXPECT_TRUE(queue.Post(kOther, 2, 0x7FFFFFFF));
    EXPECT_EQ(queue.Count(), 2u);
    auto first = queue.Pop();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->msg, kNotice);
    EXPECT_EQ(first->wParam, 1u);
    EXPECT_EQ(first->lParam, -1);
    EXPECT_EQ(queue.Pop()->lParam, 0x7FFFFFFF);
    EXPECT_EQ(queue.Count(), 0u);
    queue.Post(kNotice, 0, 0);
    queue.Clear();
    EXPECT_FALSE(queue.Pop().has_value());
}

TEST(QueueTarget, WaitForLeavesOtherMessagesQueuedInOrder)
{
    QueueTarget queue;
    queue.Post(kOther, 1, 10);
    queue.Post(kNotice, 5, 11);
    queue.Post(kOther, 2, 12);
    queue.Post(kNotice, 7, 13);
    queue.Post(kNotice, 5, 14);

    // With three arguments the middle one is the wParam to match; with two, any wParam will do.
    // This call passes over 10, 11 and 12 to take 13, and the next takes 11, so 10, 12 and 14
    // remain. A limit of 0 looks only at what is already queued.
    auto byCode = queue.WaitFor(kNotice, 7, 0);
    ASSERT_TRUE(byCode);
    EXPECT_EQ(byCode->lParam, 13);
    auto byNumber = queue.WaitFor(kNotice, 0u);
    ASSERT_TRUE(byNumber);
    EXPECT_EQ(byNumber->lParam, 11); // the oldest of that number
    EXPECT_FALSE(queue.WaitFor(kNotice, 7, 0));

    std::vector<intptr_t> rest;
    while (auto m = queue.Pop())
        rest.push_back(m->lParam);
    EXPECT_EQ(rest, (std::vector<intptr_t>{10, 12, 14}));
}

TEST(QueueTarget, WaitForTimesOutWhenOnlyOtherMessagesCome)
{
    QueueTarget queue;
    queue.Post(kOther, 0, 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(queue.WaitFor(kNotice, 30));
    // The number matches here but wParam is 0, not 9, so this wait also runs its full 30 ms; both
    // together give the 60 ms checked below.
    EXPECT_FALSE(queue.WaitFor(kOther, 9, 30));
    EXPECT_GE(std::chrono::steady_clock::now() - start, 60ms);
    EXPECT_EQ(queue.Count(), 1u);
}

TEST(QueueTarget, WaitForWakesOnAPostFromAnotherThread)
{
    QueueTarget queue;
    std::thread poster([&] {
        queue.Post(kOther, 0, 1);
        queue.Post(kNotice, 3, 2);
    });
    auto m = queue.WaitFor(kNotice, 3, kLongMs);
    // Joined before the assertion, since leaving the test with a joinable thread would terminate
    // the process.
    poster.join();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lParam, 2);
}

// Devices post from their own threads at once: nothing may be lost, and the
// notices of one poster keep their order.
TEST(QueueTarget, ConcurrentPostersLoseNothingAndKeepTheirOrder)
{
    QueueTarget queue;
    constexpr int kPosters = 4;
    constexpr int kEach = 2000;
    std::vector<std::thread> posters;
    for (int p = 0; p < kPosters; ++p) {
        posters.emplace_back([&queue, p] {
            for (int i = 0; i < kEach; ++i)
                queue.Post(kNotice, static_cast<uintptr_t>(p), i);
        });
    }
    // Holds the lParam expected next from each poster. Posters may interleave freely, but each
    // one's values must run from 0 to 1999 without a gap, 8000 messages in all.
    std::vector<intptr_t> next(kPosters, 0);
    int received = 0;
    while (received < kPosters * kEach) {
        auto m = queue.WaitFor(kNotice, kLongMs);
        ASSERT_TRUE(m) << "after " << received << " messages";
        ASSERT_LT(m->wParam, static_cast<uintptr_t>(kPosters));
        ASSERT_EQ(m->lParam, next[m->wParam]) << "poster " << m->wParam;
        ++next[m->wParam];
        ++received;
    }
    for (auto& t : posters)
        t.join();
    EXPECT_EQ(queue.Count(), 0u);
}

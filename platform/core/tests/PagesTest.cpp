#include "platform/core/Pages.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

struct Record {
    int32_t valid = 0;
    double value = 1.5;
    int64_t at = -1;
};

// Buffers below and above the size whose pages are made present at once,
// both ways: every byte reads zero and takes a write.
TEST(Pages, BuffersAreZeroAndWritableThroughout)
{
    for (const size_t bytes : {size_t(3), size_t(4096), size_t(300000), platform::PageBuffer::kPresentLimit + 4096}) {
        for (const bool present : {true, false}) {
            platform::PageBuffer b(bytes, present);
            ASSERT_NE(b.Data(), nullptr) << bytes;
            ASSERT_EQ(b.Size(), bytes);
            auto* p = static_cast<uint8_t*>(b.Data());
            // Every page of a buffer that is not present, its first and last bytes.
            for (size_t i = 0; i < bytes; i += bytes > 1000000 ? 4096 : 1)
                ASSERT_EQ(p[i], 0) << bytes << " at " << i;
            ASSERT_EQ(p[bytes - 1], 0);
            b.MakePresent(bytes / 3, bytes / 3 + 10);
            b.MakePresent(bytes - 1, 100); // past the end: clipped
            p[0] = 7;
            p[bytes - 1] = 9;
            EXPECT_EQ(p[0], 7);
            EXPECT_EQ(p[bytes - 1], 9);
        }
    }
}

// Buffers for copies, small and large: at least the size asked and
// writable throughout; a large one on a large page's boundary and whole
// large pages of it; a move hands it over whole.
TEST(Pages, BuffersForCopiesHoldTheSizeAskedAndMove)
{
    constexpr size_t kLarge = size_t(2) << 20;
    for (const size_t bytes : {size_t(1), size_t(4096), kLarge / 4 - 1, kLarge / 4, (size_t(1) << 20) + 3 * 4096,
                               kLarge, 5 * kLarge + 1}) {
        SCOPED_TRACE(bytes);
        platform::CopyBuffer b(bytes);
        ASSERT_NE(b.Data(), nullptr);
        ASSERT_GE(b.Size(), bytes);
        ASSERT_LT(b.Size(), bytes + kLarge);
        if (b.Size() >= bytes + 64) {
            EXPECT_GE(bytes, kLarge / 4);
            EXPECT_EQ(b.Size() % kLarge, 0u);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(b.Data()) % kLarge, 0u);
        }
        std::memset(b.Data(), 0x5A, b.Size());
        b.Data()[0] = 7;
        const platform::CopyBuffer moved = std::move(b);
        EXPECT_EQ(b.Data(), nullptr);
        EXPECT_EQ(b.Size(), 0u);
        EXPECT_EQ(moved.Data()[0], 7);
        EXPECT_EQ(moved.Data()[moved.Size() - 1], 0x5A);
    }
    EXPECT_EQ(platform::CopyBuffer(0).Data(), nullptr);
    EXPECT_THROW(platform::CopyBuffer(SIZE_MAX - 10), std::bad_alloc);
}

TEST(Pages, ArraysHoldTheirTypesInitialValues)
{
    platform::PageArray<Record> records(1000);
    ASSERT_TRUE(records);
    EXPECT_EQ(records.size(), 1000u);
    for (const Record& r : records) {
        ASSERT_EQ(r.valid, 0);
        ASSERT_EQ(r.value, 1.5);
        ASSERT_EQ(r.at, -1);
    }
    platform::PageArray<int16_t> samples(70000, false);
    samples.MakePresent(65000, 10000); // runs past the end
    samples[69999] = -5;
    EXPECT_EQ(samples[0], 0);
    EXPECT_EQ(samples[69999], -5);
}

TEST(Pages, MovingHandsTheMemoryOverAndEmptyArraysHoldNothing)
{
    platform::PageArray<double> a(10);
    a[3] = 2.5;
    platform::PageArray<double> b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(a.size(), 0u);
    ASSERT_TRUE(b);
    EXPECT_EQ(b[3], 2.5);
    platform::PageArray<double> c(5);
    c = std::move(b);
    EXPECT_EQ(c.size(), 10u);
    EXPECT_EQ(c[3], 2.5);
    c.reset();
    EXPECT_FALSE(c);
    platform::PageArray<double> none(0);
    EXPECT_FALSE(none);
    EXPECT_EQ(none.size(), 0u);
}

TEST(Pages, MemoryThatCannotBeHadThrows)
{
    EXPECT_THROW(platform::PageBuffer(size_t(1) << 62), std::bad_alloc);
}

} // namespace

namespace {
// Initial values whose bytes are all zero, and one that only looks like zero.
struct ZeroRecord {
    int32_t valid = 0;
    int64_t at = 0;
    double value = 0.0;
};
struct NegativeZero {
    double value = -0.0;
};
} // namespace

// The pages start zero: an array of a type whose initial value is all zero
// bytes holds it without being written; any other is constructed.
TEST(Pages, ArraysOfZeroInitialValuesAndOfOthersHoldThem)
{
    const platform::PageArray<ZeroRecord> zeros(5000);
    for (const ZeroRecord& r : zeros) {
        ASSERT_EQ(r.valid, 0);
        ASSERT_EQ(r.at, 0);
        ASSERT_EQ(r.value, 0.0);
    }
    const platform::PageArray<NegativeZero> negative(5000);
    for (const NegativeZero& r : negative)
        ASSERT_TRUE(std::signbit(r.value));
}

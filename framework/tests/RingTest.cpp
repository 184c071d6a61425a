/*
 * Drives the byte ring and the two record rings, in memory and in a file, through tables of
 * scripted calls and then with a writer and a reader on separate threads. Table rows carry the
 * calls together with the expected return values, contents and counts, and a runner replays them
 * against a new ring. The record rings are reached through one small interface, so the same rows
 * and the same threaded run serve both. The threaded runs number or pattern their data by
 * position, which lets the reader detect loss, repetition and reordering without sharing anything
 * but the ring and a flag.
 */
#include "framework/RingBuff.h"
#include "framework/RingFile.h"
#include "framework/RingRecBuff.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
// Upper bound on the thread loops: a ring that stops making progress ends in a failed expectation
// instead of a test run that hangs.
constexpr auto kDeadline = std::chrono::seconds(60);

// ---------------------------------------------------------------- byte ring

// One step of a script run against a byte ring. Ops: 'W' Write(data),
// 'R' Read(n), 'P' PeekData(n), 'B' ReadByte. After each step the held and
// free counts are checked.
struct ByteStep {
    char op;
    std::string data; // written, or expected out
    int n;            // read length
    // The value the call itself must return: bytes moved, which may be fewer than asked for.
    int result;
    // What Peek() must report after the step. Poke() must then report the capacity less this
    // number, so the two counts are checked as a pair.
    int held;
};

struct ByteCase {
    const char* name;
    int capacity;
    std::vector<ByteStep> steps;
};

// One ring lives through all the steps of a case, so each step starts from the positions and
// contents the previous ones left. A failure early in a script usually makes the later steps fail
// as well; look at the lowest step number first.
void RunByteCase(const ByteCase& c)
{
    SCOPED_TRACE(c.name);
    CRingBuff ring(c.capacity);
    // Taken from the ring and not from the case, so the free count is measured against the size
    // the ring itself claims.
    const int capacity = ring.GetSize();
    int i = 0;
    for (const ByteStep& s : c.steps) {
        SCOPED_TRACE("step " + std::to_string(i++));
        // At least one byte long even when n is 0, because 'B' stores its byte in out[0]. The 0x7f
        // filling makes untouched output recognisable.
        std::string out(size_t(std::max(s.n, 1)), '\x7f');
        int r = 0;
        switch (s.op) {
        case 'W':
            r = ring.Write(s.data.data(), int(s.data.size()));
            break;
        case 'R':
            r = ring.Read(out.data(), s.n);
            break;
        case 'P':
            r = ring.PeekData(out.data(), s.n);
            break;
        case 'B': {
            // Starts at 0x7f so that a ReadByte on an empty ring can be shown to leave its
            // argument alone: those rows expect the result 0 and the data "\x7f".
            unsigned char b = 0x7f;
            r = ring.ReadByte(b);
            out[0] = char(b);
            break;
        }
        }
        EXPECT_EQ(r, s.result);
        if (s.op != 'W') {
            // Compares as many bytes as the row lists. A row with empty data checks the return
            // value and the counts alone.
            EXPECT_EQ(out.substr(0, s.data.size()), s.data);
        }
        EXPECT_EQ(ring.Peek(), s.held);
        EXPECT_EQ(ring.Poke(), capacity - s.held);
    }
}

TEST(RingBuff, Scripts)
{
    // In the third case the capacity is 8: writing 6 and reading 4 leaves 2 bytes at positions 4
    // and 5. The next 5 bytes go to positions 6, 7, 0, 1 and 2, giving 7 held and 1 free, and the
    // peek of 7 must join both parts in order. The case after it does the same one byte at a time.
    const ByteCase cases[] = {
        {"full ring takes only the free space and never overwrites", 8,
         {{'W', "abcdef", 0, 6, 6}, {'W', "ghijk", 0, 2, 8}, {'W', "x", 0, 0, 8}, {'R', "abcdefgh", 10, 8, 0}}},
        {"reading more than held returns what is held", 8,
         {{'W', "xyz", 0, 3, 3}, {'R', "xyz", 10, 3, 0}, {'B', "\x7f", 0, 0, 0}, {'R', "", 4, 0, 0}}},
        {"write and read across the end keep the order", 8,
         {{'W', "abcdef", 0, 6, 6},
          {'R', "abcd", 4, 4, 2},
          {'W', "ghijk", 0, 5, 7},   // crosses the end of the storage
          {'P', "efghijk", 7, 7, 7}, // peeking consumes nothing
          {'R', "efghij", 6, 6, 1},  // crosses the end too
          {'B', "k", 0, 1, 0},
          {'W', "12345678", 0, 8, 8},
          {'R', "12345678", 8, 8, 0}}},
        {"byte reads wrap at the end", 3,
         {{'W', "ab", 0, 2, 2}, {'B', "a", 0, 1, 1}, {'B', "b", 0, 1, 0}, {'W', "cde", 0, 3, 3},
          {'B', "c", 0, 1, 2}, {'R', "de", 5, 2, 0}}},
        {"a write exactly to the end wraps the position to 0", 4,
         {{'W', "abcd", 0, 4, 4}, {'R', "ab", 2, 2, 2}, {'W', "ef", 0, 2, 4}, {'R', "cdef", 4, 4, 0}}},
        {"no storage", 0, {{'W', "abc", 0, 0, 0}, {'R', "", 3, 0, 0}, {'P', "", 3, 0, 0}, {'B', "\x7f", 0, 0, 0}}},
    };
    for (const ByteCase& c : cases)
        RunByteCase(c);
}

TEST(RingBuff, CreateCloseAndBadArguments)
{
    // Built without a size, the ring has no storage and must still answer each query with 0.
    CRingBuff ring;
    EXPECT_EQ(ring.GetSize(), 0);
    EXPECT_EQ(ring.Peek(), 0);
    EXPECT_EQ(ring.Poke(), 0);
    // Create answers 0 for zero and negative sizes and leaves the ring without storage.
    EXPECT_EQ(ring.Create(0), 0);
    EXPECT_EQ(ring.Create(-5), 0);
    EXPECT_EQ(ring.GetSize(), 0);
    ASSERT_EQ(ring.Create(16), 1);
    EXPECT_EQ(ring.GetSize(), 16);
    ASSERT_EQ(ring.Write("hello", 5), 5);
    char out[8];
    // Negative lengths and null buffers are answered with 0 and must not move either position; the
    // count of 5 checked after them proves that "hello" is still held.
    EXPECT_EQ(ring.Write("x", -1), 0);
    EXPECT_EQ(ring.Write(nullptr, 3), 0);
    EXPECT_EQ(ring.Read(out, -1), 0);
    EXPECT_EQ(ring.Read(nullptr, 3), 0);
    EXPECT_EQ(ring.PeekData(nullptr, 3), 0);
    EXPECT_EQ(ring.Peek(), 5);
    // Create discards what is held.
    ASSERT_EQ(ring.Create(4), 1);
    EXPECT_EQ(ring.Peek(), 0);
    EXPECT_EQ(ring.Poke(), 4);
    // After Close the object stays usable: it behaves like a ring that was never created, so the
    // write returns 0.
    ring.Close();
    EXPECT_EQ(ring.GetSize(), 0);
    EXPECT_EQ(ring.Write("a", 1), 0);
}

// A producer and a consumer on their own threads: every byte arrives, once,
// in order, whatever the chunk sizes.
TEST(RingBuff, ConcurrentProducerAndConsumerLoseNothing)
{
    constexpr int64_t kTotal = 2000000;
    // Smaller than two of the largest writes (600 bytes each), so writes are often cut short, and
    // the chunks meet the end of the storage at changing offsets.
    CRingBuff ring(997);
    // The expected byte follows from its position alone, so both threads can compute it
    // independently. The shifted term keeps the pattern from repeating every 256 bytes: position 0
    // gives 0 and position 256 gives 7936 + 1, which is 1 after masking. A slip by 256 bytes is
    // therefore noticed.
    auto byteAt = [](int64_t i) { return char((i * 31 + (i >> 8)) & 0xff); };
    const auto deadline = Clock::now() + kDeadline;
    std::atomic<bool> timedOut{false};

    std::thread producer([&] {
        std::mt19937 rng(1);
        std::vector<char> chunk(600);
        int64_t sent = 0;
        while (sent < kTotal) {
            // The consumer stops at the same deadline. Without this check the producer would spin
            // on a full ring and the join below would never return.
            if (Clock::now() > deadline) {
                timedOut = true;
                return;
            }
            // Never 0, because the loop runs only while bytes remain, so a result of 0 below means
            // that the ring was full.
            const int want = int(std::min<int64_t>(1 + rng() % 600, kTotal - sent));
            for (int i = 0; i < want; ++i)
                chunk[size_t(i)] = byteAt(sent + i);
            const int n = ring.Write(chunk.data(), want);
            // A fatal assertion returns from the lambda only: the producer ends, and the consumer
            // goes on until its deadline before the test reports.
            ASSERT_GE(n, 0);
            ASSERT_LE(n, want);
            // Only the accepted bytes count as sent. After a short write the next chunk is
            // generated again from the first byte that was refused.
            sent += n;
            if (n == 0)
                std::this_thread::yield();
        }
    });

    std::mt19937 rng(2);
    std::vector<char> buf(700);
    int64_t received = 0;
    int64_t mismatches = 0;
    while (received < kTotal && Clock::now() < deadline) {
        int n;
        // About one read in eight takes a single byte, so that both read paths are mixed on the
        // same read position.
        if (rng() % 8 == 0) {
            unsigned char b;
            n = ring.ReadByte(b);
            buf[0] = char(b);
        } else {
            n = ring.Read(buf.data(), int(1 + rng() % 700));
        }
        // Mismatches are counted and checked once at the end, which avoids a failure message for
        // each wrong byte. The position uses received before it is advanced.
        for (int i = 0; i < n; ++i)
            mismatches += buf[size_t(i)] != byteAt(received + i);
        received += n;
        if (n == 0)
            std::this_thread::yield();
    }
    // Joined before the flag and the totals are checked; a std::thread destroyed while still
    // joinable would end the process.
    producer.join();
    EXPECT_FALSE(timedOut);
    EXPECT_EQ(received, kTotal);
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(ring.Peek(), 0);
}

// ------------------------------------------------------------- record rings

constexpr int kRecLen = 5; // odd on purpose: slot x length must be exact

// Record i is kRecLen bytes, all of value i (mod 256).
std::vector<unsigned char> Records(int first, int count)
{
    // Records(3, 2) gives ten bytes, five of value 3 followed by five of value 4.
    std::vector<unsigned char> v;
    for (int i = first; i < first + count; ++i)
        v.insert(v.end(), kRecLen, static_cast<unsigned char>(i));
    return v;
}

// The record ids in out, or -1 for a record whose bytes disagree.
std::vector<int> Ids(const std::vector<unsigned char>& out, int count)
{
    // The count must not exceed the records that fit in out, since the bytes are read without a
    // bounds check.
    std::vector<int> ids;
    for (int r = 0; r < count; ++r) {
        const unsigned char* p = out.data() + size_t(r) * kRecLen;
        int id = p[0];
        for (int k = 1; k < kRecLen; ++k)
            if (p[k] != p[0])
                id = -1;
        ids.push_back(id);
    }
    return ids;
}

// The memory ring and the file ring behind one face, so that one table
// checks both.
struct RecRing {
    virtual ~RecRing() = default;
    virtual int Write(const unsigned char* recs, int n) = 0;
    virtual int Read(int start, unsigned char* out, int n) = 0;
    virtual int Count() = 0;
    // Empty when the ring does not expose an index; the runner then skips that check.
    virtual std::optional<int> WriteIndex() = 0;
    virtual bool Clear(int keep) = 0; // false: not offered
};

struct MemRing : RecRing {
    // Expects success for a ring size of 0 too, as Create accepts that as an empty ring.
    explicit MemRing(int ringSize) { EXPECT_EQ(ring.Create(kRecLen, ringSize), 1); }
    int Write(const unsigned char* recs, int n) override { return ring.Write(recs, n); }
    int Read(int start, unsigned char* out, int n) override { return ring.Read(start, out, n); }
    int Count() override { return ring.GetRecCount(); }
    std::optional<int> WriteIndex() override { return ring.GetWriteIndex(); }
    bool Clear(int keep) override
    {
        ring.Clear(keep);
        return true;
    }
    CRingRecBuff ring;
};

struct FileRing : RecRing {
    // The ring works on char buffers, hence the casts in Write and Read. Opening must succeed for
    // the table's size of 0 as well.
    FileRing(const std::string& path, int ringSize) { EXPECT_NE(ring.Open(path.c_str(), kRecLen, ringSize), 0); }
    int Write(const unsigned char* recs, int n) override
    {
        return ring.Write(reinterpret_cast<const char*>(recs), n);
    }
    int Read(int start, unsigned char* out, int n) override
    {
        return ring.Read(start, reinterpret_cast<char*>(out), n);
    }
    int Count() override { return ring.GetRecCount(); }
    std::optional<int> WriteIndex() override { return std::nullopt; }
    bool Clear(int) override { return false; }
    CRingFile ring;
};

// Gives each test a folder of its own, so file names may repeat between tests and runs may
// overlap.
class RingFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        m_dir = fs::temp_directory_path() / ("kx-ring-" + std::to_string(rd()) + std::to_string(rd()));
        fs::create_directories(m_dir);
    }
    void TearDown() override
    {
        // The error code overload does not throw, so a folder that cannot be removed does not fail
        // the test. Rings declared in the test body are already destroyed at this point.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
    }
    std::string PathOf(const std::string& name) const { return (m_dir / name).string(); }

    fs::path m_dir;
};

struct RecCase {
    const char* name;
    int ringSize;
    std::vector<int> batches; // records per Write call, numbered on from 1
    // Empty means that Clear is not called, which differs from 0, a call that empties the ring.
    std::optional<int> clearKeep;
    int start;
    int n;
    std::vector<int> ids; // what Read(start, out, n) returns, oldest first
    int count;
    // The slot the next record goes to. Checked only where the ring reports it.
    int writeIndex;
};

// Six records in four slots leave 5, 6, 3, 4 in slots 0 to 3 and the index at 6 mod 4 = 2, which
// is also the oldest slot. A start of 1 counts from that oldest record, so reading begins with 4
// and yields 4, 5, 6. In the batch of ten the same arithmetic gives 10 mod 4 = 2, with 7 to 10
// kept.
const RecCase kRecCases[] = {
    {"six single writes into four slots", 4, {1, 1, 1, 1, 1, 1}, {}, 0, 4, {3, 4, 5, 6}, 4, 2},
    {"full ring from its second oldest", 4, {1, 1, 1, 1, 1, 1}, {}, 1, 10, {4, 5, 6}, 4, 2},
    {"full ring read across the end", 4, {1, 1, 1, 1, 1, 1}, {}, 1, 2, {4, 5}, 4, 2},
    {"full ring, last record only", 4, {1, 1, 1, 1, 1, 1}, {}, 3, 1, {6}, 4, 2},
    {"ring not yet full", 4, {3}, {}, 1, 5, {2, 3}, 3, 3},
    {"start at the count reads nothing", 4, {3}, {}, 3, 5, {}, 3, 3},
    {"start beyond the count reads nothing", 4, {3}, {}, 4, 1, {}, 3, 3},
    {"negative start reads nothing", 4, {3}, {}, -1, 2, {}, 3, 3},
    {"n below one reads nothing", 4, {3}, {}, 0, 0, {}, 3, 3},
    {"one write larger than the ring", 4, {10}, {}, 0, 4, {7, 8, 9, 10}, 4, 2},
    {"batch across the end", 5, {3, 4}, {}, 0, 5, {3, 4, 5, 6, 7}, 5, 2},
    {"exactly full wraps the index to 0", 4, {4}, {}, 0, 4, {1, 2, 3, 4}, 4, 0},
    {"clear(2) keeps a count of 2", 4, {1, 1, 1, 1}, 2, 0, 4, {1, 2}, 2, 0},
    {"clear(0) empties", 4, {1, 1, 1, 1, 1}, 0, 0, 4, {}, 0, 0},
    {"ring of size 0 takes nothing", 0, {1, 2}, {}, 0, 4, {}, 0, 0},
};

// The order is fixed: all writes, the optional Clear, the counts, then a single Read. The ring has
// to be new, because numbering starts at 1 and the expected counts assume that nothing was held
// before.
void RunRecCase(RecRing& ring, const RecCase& c)
{
    int next = 1;
    for (int batch : c.batches) {
        const auto recs = Records(next, batch);
        // A batch larger than the ring still reports its full size, although only its newest
        // records survive; a ring of size 0 reports 0.
        EXPECT_EQ(ring.Write(recs.data(), batch), c.ringSize > 0 ? batch : 0);
        next += batch;
    }
    if (c.clearKeep && !ring.Clear(*c.clearKeep))
        return; // the file ring has no Clear
    EXPECT_EQ(ring.Count(), c.count);
    if (auto wi = ring.WriteIndex()) {
        EXPECT_EQ(*wi, c.writeIndex);
    }
    // One record longer than the read may fill, so that there is a byte to inspect after the last
    // returned one. 0xEE is 238, far above the highest record number in the table, and cannot be
    // mistaken for a record.
    std::vector<unsigned char> out(size_t(std::max(c.n, 1) + 1) * kRecLen, 0xEE);
    const int r = ring.Read(c.start, out.data(), c.n);
    EXPECT_EQ(r, int(c.ids.size()));
    // A negative result is treated as no records here, so an error shows up as a failed comparison
    // and not as a huge size.
    EXPECT_EQ(Ids(out, std::max(r, 0)), c.ids);
    // Nothing is written past what Read returned.
    EXPECT_EQ(out[size_t(std::max(r, 0)) * kRecLen], 0xEE);
}

TEST(RingRecBuff, Table)
{
    for (const RecCase& c : kRecCases) {
        SCOPED_TRACE(c.name);
        MemRing ring(c.ringSize);
        RunRecCase(ring, c);
    }
}

TEST_F(RingFileTest, Table)
{
    for (const RecCase& c : kRecCases) {
        SCOPED_TRACE(c.name);
        // The rows share one file name. Opening empties the file, so records from the previous row
        // cannot leak into this one.
        FileRing ring(PathOf("ring.bin"), c.ringSize);
        RunRecCase(ring, c);
    }
}

TEST(RingRecBuff, CreateDestroyAndBufferPointer)
{
    CRingRecBuff ring;
    EXPECT_EQ(ring.GetRingSize(), 0);
    // Before Create there are no slots, and a write is answered with 0.
    EXPECT_EQ(ring.Write(Records(1, 1).data(), 1), 0);
    EXPECT_EQ(ring.Create(-5, 4), 0); // negative sizes are refused, not allocated
    EXPECT_EQ(ring.Create(-5, -4), 0);
    EXPECT_EQ(ring.GetRingSize(), 0);
    EXPECT_EQ(ring.Create(0, 4), 1); // a size of 0 is an empty ring
    EXPECT_EQ(ring.GetRingSize(), 0);
    EXPECT_EQ(ring.GetRecLen(), 0);

    ASSERT_EQ(ring.Create(kRecLen, 4), 1);
    EXPECT_EQ(ring.GetRecLen(), kRecLen);
    EXPECT_EQ(ring.GetRingSize(), 4);
    const auto recs = Records(1, 6);
    ASSERT_EQ(ring.Write(recs.data(), 6), 6);
    // A null source and a count of 0 must leave the slots as they are, which the slot check below
    // confirms.
    EXPECT_EQ(ring.Write(nullptr, 2), 0);
    EXPECT_EQ(ring.Write(recs.data(), 0), 0);
    // Slots as the pre-trigger writer walks them: 5, 6, 3, 4.
    const int want[] = {5, 6, 3, 4};
    // Looks at the last byte of each slot: it holds the right number only if slots start exactly
    // kRecLen bytes apart, without padding.
    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ(ring.GetBufferPtr(slot)[kRecLen - 1], want[slot]) << slot;

    // Create discards what is held.
    ASSERT_EQ(ring.Create(kRecLen, 3), 1);
    EXPECT_EQ(ring.GetRecCount(), 0);
    EXPECT_EQ(ring.GetWriteIndex(), 0);
    ring.Destroy();
    EXPECT_EQ(ring.GetRingSize(), 0);
    EXPECT_EQ(ring.GetRecLen(), 0);
    unsigned char out[kRecLen];
    // Reading after Destroy returns 0 and does not touch the released storage.
    EXPECT_EQ(ring.Read(0, out, 1), 0);
}

// The product of the two sizes is 2^62 - 2^32 + 1. It fits in 64 bits, but cut to 32 bits it would
// be 1, and an allocation of that size would succeed. The refusal therefore depends on the size
// being computed in full width.
TEST(RingRecBuff, HugeRequestsFailCleanly)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    // The sanitizers' allocators stop the process instead of returning null.
    GTEST_SKIP() << "allocation failure is not observable under a sanitizer";
#endif
    CRingRecBuff ring;
    // 2^31-1 x 2^31-1 bytes cannot be had: refused, ring left empty.
    EXPECT_EQ(ring.Create(0x7fffffff, 0x7fffffff), 0);
    EXPECT_EQ(ring.GetRingSize(), 0);
    EXPECT_EQ(ring.GetRecLen(), 0);
}

TEST_F(RingFileTest, KeepsRecordKAtOffsetKTimesLength)
{
    // The file is given text first, so that the size of 0 after opening shows that old content was
    // removed and not merely that the file was new.
    const std::string p = PathOf("slots.bin");
    {
        std::FILE* f = std::fopen(p.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old content that must go", f);
        std::fclose(f);
    }
    CRingFile ring;
    ASSERT_NE(ring.Open(p.c_str(), kRecLen, 3), 0);
    EXPECT_EQ(ring.GetRecLen(), kRecLen);
    EXPECT_EQ(ring.GetRingSize(), 3);
    EXPECT_EQ(fs::file_size(p), 0u); // emptied when opened
    const auto recs = Records(1, 4);
    ASSERT_EQ(ring.Write(reinterpret_cast<const char*>(recs.data()), 4), 4);
    // Slots: 4, 2, 3.
    CFileEx f;
    // A second handle reads the file while the ring is still open, so the written records must
    // have reached the file by the time Write returns. Record 4 has replaced record 1 at offset 0.
    ASSERT_EQ(f.Open(p.c_str(), 0), 1);
    std::vector<unsigned char> raw(3 * kRecLen);
    ASSERT_EQ(f.Read(raw.data(), int64_t(raw.size())), int64_t(raw.size()));
    EXPECT_EQ(Ids(raw, 3), (std::vector<int>{4, 2, 3}));

    ring.Close();
    EXPECT_EQ(ring.GetRingSize(), 0);
    EXPECT_EQ(ring.GetRecCount(), 0);
    // The closed ring refuses records with 0, as it would before it was opened.
    EXPECT_EQ(ring.Write(reinterpret_cast<const char*>(recs.data()), 1), 0);
}

TEST_F(RingFileTest, Errors)
{
    CRingFile ring;
    // A folder that does not exist: stays closed.
    EXPECT_EQ(ring.Open(PathOf("no/such/dir/ring.bin").c_str(), kRecLen, 4), 0);
    // A failed Open must not leave the requested size behind.
    EXPECT_EQ(ring.GetRingSize(), 0);
    // Negative sizes are refused before any file is made.
    EXPECT_EQ(ring.Open(PathOf("neg.bin").c_str(), -1, 4), 0);
    EXPECT_EQ(ring.Open(PathOf("neg.bin").c_str(), kRecLen, -4), 0);
    EXPECT_FALSE(fs::exists(PathOf("neg.bin")));

    // A record file cut short under the ring: the read reports -1.
    const std::string p = PathOf("cut.bin");
    ASSERT_NE(ring.Open(p.c_str(), kRecLen, 4), 0);
    const auto recs = Records(1, 3);
    ASSERT_EQ(ring.Write(reinterpret_cast<const char*>(recs.data()), 3), 3);
    CFileEx cutter;
    ASSERT_EQ(cutter.Open(p.c_str(), 0x1001), 1); // empties it
    cutter.Close();
    std::vector<unsigned char> out(4 * kRecLen);
    // The ring still counts three records, so it goes to the file and finds nothing there. -1
    // separates this failure from 0, which stands for nothing to read.
    EXPECT_EQ(ring.Read(0, reinterpret_cast<char*>(out.data()), 3), -1);
    EXPECT_EQ(ring.Read(0, nullptr, 3), 0);
}

// A producer appends numbered records while a consumer keeps reading the whole
// ring: each snapshot holds whole records, consecutive and oldest first, and
// never goes back in time; at the end the ring holds the newest records.
void RunConcurrentRecords(RecRing& ring, int ringSize, int total)
{
    // The total must be at least the ring size, because the final checks expect a full ring.
    constexpr int kLen = kRecLen;
    const auto deadline = Clock::now() + kDeadline;
    // Set when the producer loop ends for whatever reason, and it is what lets the reader stop
    // before its deadline.
    std::atomic<bool> done{false};
    // Record i carries i in every byte group: little-endian id in bytes 0-3,
    // its low byte again in byte 4.
    auto make = [](int id, unsigned char* p) {
        // Id 199999 is 0x30D3F and is stored as 3F 0D 03 00 3F. The repeated last byte exposes a
        // record assembled from two different writes.
        p[0] = uint8_t(id);
        p[1] = uint8_t(id >> 8);
        p[2] = uint8_t(id >> 16);
        p[3] = uint8_t(id >> 24);
        p[4] = uint8_t(id);
    };
    std::thread producer([&] {
        std::mt19937 rng(3);
        std::vector<unsigned char> batch(size_t(7) * kLen);
        int next = 0;
        while (next < total && Clock::now() < deadline) {
            const int n = std::min(int(1 + rng() % 7), total - next);
            for (int i = 0; i < n; ++i)
                make(next + i, batch.data() + size_t(i) * kLen);
            if (ring.Write(batch.data(), n) != n) {
                // Recorded without returning, because the lambda must still reach the line that
                // sets done; otherwise the reader would run until the deadline.
                ADD_FAILURE() << "write of " << n << " records at " << next;
                break;
            }
            next += n;
        }
        done = true;
    });

    std::vector<unsigned char> out(size_t(ringSize) * kLen);
    int lastNewest = -1;
    int64_t badSnapshots = 0;
    int64_t snapshots = 0;
    while (!done.load() && Clock::now() < deadline) {
        // Reads while the producer may be overwriting the oldest slots, so the ring itself must
        // keep a snapshot consistent.
        const int n = ring.Read(0, out.data(), ringSize);
        if (n <= 0)
            continue;
        ++snapshots;
        int prev = -1;
        bool ok = true;
        for (int r = 0; r < n; ++r) {
            const unsigned char* p = out.data() + size_t(r) * kLen;
            // The bytes are widened to unsigned before shifting; a promoted int could be shifted
            // into its sign bit.
            const int id = int(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
            ok = ok && p[4] == uint8_t(id) && (prev < 0 || id == prev + 1);
            prev = id;
        }
        // Equality is allowed, since two reads may happen with no write in between.
        ok = ok && prev >= lastNewest;
        badSnapshots += !ok;
        lastNewest = std::max(lastNewest, prev);
    }
    producer.join();
    EXPECT_EQ(badSnapshots, 0) << "of " << snapshots;
    // With the producer joined the contents are final. For 200000 records in 61 slots the oldest
    // is 199939, whose low byte is 3, and the following records count up from there. Only the low
    // byte is compared.
    ASSERT_EQ(ring.Count(), ringSize);
    ASSERT_EQ(ring.Read(0, out.data(), ringSize), ringSize);
    for (int r = 0; r < ringSize; ++r)
        EXPECT_EQ(out[size_t(r) * kLen], uint8_t(total - ringSize + r)) << r;
}

TEST(RingRecBuff, ConcurrentWriterAndReaderSeeOrderedWholeRecords)
{
    // The 200000 records go round the 61 slots more than 3000 times, in batches of one to seven
    // that often straddle the end.
    MemRing ring(61);
    RunConcurrentRecords(ring, 61, 200000);
}

TEST_F(RingFileTest, ConcurrentWriterAndReader)
{
    FileRing ring(PathOf("conc.bin"), 37);
    RunConcurrentRecords(ring, 37, 20000);
}

} // namespace

// Throughput of the framework's rings against a plain std::deque<uint8_t>
// doing the same job, in the same run. Ends with the ratio ring : deque.

#include "framework/RingBuff.h"
#include "framework/RingRecBuff.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

namespace {

// The ring and the deque share this limit, so both have the same room. A third of it, 65536 / 3 =
// 21845 bytes, is queued before timing starts.
constexpr int kByteRingSize = 1 << 16;
constexpr int kRecLen = 600; // one line of 300 16-bit channels
constexpr int kRecRingSize = 1024;

// Byte ring: write one chunk, read it back (the connection layer's pattern,
// with the ring kept partly filled so that copies wrap).
void BM_RingBuff_WriteRead(benchmark::State& state)
{
    const int chunk = int(state.range(0));
    CRingBuff ring(kByteRingSize);
    std::vector<char> in(static_cast<size_t>(chunk), 'x');
    std::vector<char> out(static_cast<size_t>(chunk));
    std::vector<char> prefill(kByteRingSize / 3, 'p');
    // The prefill stays queued: each pass adds a chunk and takes one out, so the amount held does
    // not change while the positions move on. At 4096 bytes a chunk, 16 passes move 65536 bytes,
    // one ring's worth.
    ring.Write(prefill.data(), int(prefill.size()));
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.Write(in.data(), chunk));
        benchmark::DoNotOptimize(ring.Read(out.data(), chunk));
        // Forces pending writes out to memory, so the compiler cannot drop the copy into out,
        // which nothing reads afterwards.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * chunk);
}

void BM_Deque_WriteRead(benchmark::State& state)
{
    const int chunk = int(state.range(0));
    std::deque<uint8_t> q(kByteRingSize / 3, 'p');
    std::vector<uint8_t> in(static_cast<size_t>(chunk), 'x');
    std::vector<uint8_t> out(static_cast<size_t>(chunk));
    for (auto _ : state) {
        // Stands in for the ring's limit. With the registered chunks it always holds: at most
        // 21845 + 4096 = 25941, well below 65536.
        if (q.size() + size_t(chunk) <= kByteRingSize)
            q.insert(q.end(), in.begin(), in.end());
        const size_t n = std::min(q.size(), size_t(chunk));
        std::copy_n(q.begin(), n, out.begin());
        // Taking n bytes off the front brings the queue back to 21845, so each pass starts from
        // the same fill.
        q.erase(q.begin(), q.begin() + std::ptrdiff_t(n));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * chunk);
}

// Record ring: a full pre-trigger ring taking batches of lines and dropping
// the oldest.
void BM_RingRecBuff_Write(benchmark::State& state)
{
    const int batch = int(state.range(0));
    CRingRecBuff ring;
    ring.Create(kRecLen, kRecRingSize);
    std::vector<unsigned char> lines(size_t(batch) * kRecLen, 0x5a);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ring.Write(lines.data(), batch));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * batch * kRecLen);
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
}

void BM_DequeRecords_Write(benchmark::State& state)
{
    const int batch = int(state.range(0));
    // 600 * 1024 = 614400, the record ring's size in bytes, because the deque knows no records.
    const size_t capacity = size_t(kRecLen) * kRecRingSize;
    std::deque<uint8_t> q;
    std::vector<uint8_t> lines(size_t(batch) * kRecLen, 0x5a);
    for (auto _ : state) {
        // The batch goes in before the oldest bytes go out, so the deque briefly exceeds capacity:
        // with 64 lines it reaches 614400 + 38400, then 38400 are erased. It starts empty, so the
        // first 16 such batches only fill it.
        q.insert(q.end(), lines.begin(), lines.end());
        if (q.size() > capacity)
            q.erase(q.begin(), q.begin() + std::ptrdiff_t(q.size() - capacity));
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * batch * kRecLen);
    state.SetItemsProcessed(int64_t(state.iterations()) * batch);
}

BENCHMARK(BM_RingBuff_WriteRead)->Arg(64)->Arg(4096);
BENCHMARK(BM_Deque_WriteRead)->Arg(64)->Arg(4096);
BENCHMARK(BM_RingRecBuff_Write)->Arg(1)->Arg(64);
BENCHMARK(BM_DequeRecords_Write)->Arg(1)->Arg(64);

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // Each name is the function's name, a slash and the Arg value, as the library builds it; a
    // changed Arg above must be changed here too.
    RatioReporter reporter("ring time / deque time (below 1: the ring is faster)",
                           {{"BM_RingBuff_WriteRead/64", "BM_Deque_WriteRead/64", {}},
                            {"BM_RingBuff_WriteRead/4096", "BM_Deque_WriteRead/4096", {}},
                            {"BM_RingRecBuff_Write/1", "BM_DequeRecords_Write/1", {}},
                            {"BM_RingRecBuff_Write/64", "BM_DequeRecords_Write/64", {}}});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}

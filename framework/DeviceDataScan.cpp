#include "framework/DeviceDataScan.h"

#include <algorithm>
#include <chrono>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Any layout, one sample at a time.
template <typename T>
void ScanSamples(const T* lines, int64_t count, int stride, int slots, int runLines, T* high, int16_t* highAt, T* low,
                 int16_t* lowAt)
{
    for (int64_t first = 0, out = 0; first < count; first += runLines, out += slots) {
        const int n = int(std::min<int64_t>(runLines, count - first));
        const T* line = lines + first * stride;
        for (int s = 0; s < slots; ++s) {
            high[out + s] = low[out + s] = line[s];
            highAt[out + s] = lowAt[out + s] = 0;
        }
        for (int i = 1; i < n; ++i) {
            const T* v = line + int64_t(i) * stride;
            for (int s = 0; s < slots; ++s) {
                const T x = v[s];
                if (x > high[out + s])
                    high[out + s] = x, highAt[out + s] = int16_t(i);
                if (x < low[out + s])
                    low[out + s] = x, lowAt[out + s] = int16_t(i);
            }
        }
    }
}

#if defined(__x86_64__)

// Lines are taken eight at a time: the group's largest and smallest sample
// of each slot cost a max and a min a line, and only the group, not the
// line, is remembered for an extreme (a strictly larger group extreme
// replaces it, so the first group holding the run's extreme is kept). The
// line inside that group is found afterwards among its eight lines.
constexpr int kGroup = 8;

// The first line of group g (of groupLines lines) of a run of n lines (from
// `line`, `stride` apart) whose slot s holds value.
inline int16_t FirstLineHolding(const int16_t* line, int stride, int n, int g, int s, int16_t value,
                                int groupLines = kGroup)
{
    // Every line of the group is compared (no early exit: where the value
    // lies is random, and a branch on it would be mispredicted half the time).
    const int first = g * groupLines, lines = std::min(n - first, groupLines);
    const int16_t* p = line + int64_t(first) * stride + s;
    unsigned holding = 0;
    for (int i = 0; i < lines; ++i)
        holding |= unsigned(p[int64_t(i) * stride] == value) << i;
    return int16_t(first + (holding ? __builtin_ctz(holding) : 0));
}

// Group extremes and positions for `lanes` slots, stored as the scan's
// output; the lines of the run follow `line`.
inline void Settle(const int16_t* line, int stride, int n, int lanes, const int16_t* hi, const int16_t* hiGroup,
                   const int16_t* lo, const int16_t* loGroup, int16_t* high, int16_t* highAt, int16_t* low,
                   int16_t* lowAt)
{
    for (int k = 0; k < lanes; ++k) {
        high[k] = hi[k];
        low[k] = lo[k];
        highAt[k] = FirstLineHolding(line, stride, n, hiGroup[k], k, hi[k]);
        lowAt[k] = FirstLineHolding(line, stride, n, loGroup[k], k, lo[k]);
    }
}

#define KX_AVX2 __attribute__((target("avx2"), always_inline)) inline
KX_AVX2 __m256i Load16(const int16_t* p) { return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)); }
// The extremes of lines [from, n) (at least one), `stride` apart.
KX_AVX2 void LinesExtremes(const int16_t* line, int from, int n, int stride, __m256i& gh, __m256i& gl)
{
    gh = gl = Load16(line + int64_t(from) * stride);
    for (int i = from + 1; i < n; ++i) {
        const __m256i x = Load16(line + int64_t(i) * stride);
        gh = _mm256_max_epi16(gh, x);
        gl = _mm256_min_epi16(gl, x);
    }
}
// A group's extremes into the run's: a strictly better one takes its mark
// (where the group holds it).
KX_AVX2 void TakeGroup16(__m256i gh, __m256i gl, __m256i hiMark, __m256i loMark, __m256i& hi, __m256i& hiAt,
                         __m256i& lo, __m256i& loAt)
{
    hiAt = _mm256_blendv_epi8(hiAt, hiMark, _mm256_cmpgt_epi16(gh, hi));
    loAt = _mm256_blendv_epi8(loAt, loMark, _mm256_cmpgt_epi16(lo, gl));
    hi = _mm256_max_epi16(hi, gh);
    lo = _mm256_min_epi16(lo, gl);
}
#undef KX_AVX2

// Sixteen slots from `line` on, down the n lines of a run (where the
// processor has AVX2; elsewhere the samples are compared one at a time). Lanes past the
// last slot read the next line's samples (or the padding after the last
// line) and are not stored; lines past the run's end repeat its last line,
// which changes no extreme.
__attribute__((target("avx2"))) void Lanes16(const int16_t* line, int n, int stride, int lanes, int16_t* high,
                                             int16_t* highAt, int16_t* low, int16_t* lowAt)
{
    __m256i hi = Load16(line), lo = hi, hiGroup = _mm256_setzero_si256(), loGroup = hiGroup, group = hiGroup;
    const __m256i one = _mm256_set1_epi16(1);
    for (int g = 0; g * kGroup < n; ++g, group = _mm256_add_epi16(group, one)) {
        const int base = g * kGroup;
        __m256i gh, gl;
        if (base + kGroup <= n) {
            const int16_t* p = line + int64_t(base) * stride;
            const __m256i x0 = Load16(p), x1 = Load16(p + stride), x2 = Load16(p + 2 * stride);
            const __m256i x3 = Load16(p + 3 * stride), x4 = Load16(p + 4 * stride), x5 = Load16(p + 5 * stride);
            const __m256i x6 = Load16(p + 6 * stride), x7 = Load16(p + 7 * stride);
            gh = _mm256_max_epi16(_mm256_max_epi16(_mm256_max_epi16(x0, x1), _mm256_max_epi16(x2, x3)),
                                  _mm256_max_epi16(_mm256_max_epi16(x4, x5), _mm256_max_epi16(x6, x7)));
            gl = _mm256_min_epi16(_mm256_min_epi16(_mm256_min_epi16(x0, x1), _mm256_min_epi16(x2, x3)),
                                  _mm256_min_epi16(_mm256_min_epi16(x4, x5), _mm256_min_epi16(x6, x7)));
        } else {
            LinesExtremes(line, base, n, stride, gh, gl);
        }
        TakeGroup16(gh, gl, group, group, hi, hiGroup, lo, loGroup);
    }
    alignas(32) int16_t h[16], hg[16], l[16], lg[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(hg), hiGroup);
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(lg), loGroup);
    Settle(line, stride, n, lanes, h, hg, l, lg, high, highAt, low, lowAt);
}

// Lanes16 for short runs. Finding an extreme's first line among the eight
// of its group, slot by slot after the run, costs about as much as the scan
// of a few hundred lines: here each group also tells which of its pairs of
// lines first reaches its extremes (the pairs' extremes are at hand on the
// way to the group's), so that one line, not eight, is looked at afterwards.
// Worth its few more instructions a group only while runs are short.
constexpr int kPairTrackedLines = 800;

// The first line of the first pair of a group (from line `first`) whose
// extreme (a, b, c: of its first three pairs) is the group's: 6 minus the
// largest of 6, 4, 2 whose pair holds it, past the group's first line.
__attribute__((target("avx2"), always_inline)) inline __m256i FirstPair(__m256i first, __m256i a, __m256i b,
                                                                       __m256i c, __m256i extreme)
{
    const __m256i six = _mm256_set1_epi16(6);
    const __m256i largest = _mm256_max_epi16(
        _mm256_and_si256(_mm256_cmpeq_epi16(a, extreme), six),
        _mm256_max_epi16(_mm256_and_si256(_mm256_cmpeq_epi16(b, extreme), _mm256_set1_epi16(4)),
                         _mm256_and_si256(_mm256_cmpeq_epi16(c, extreme), _mm256_set1_epi16(2))));
    return _mm256_sub_epi16(_mm256_add_epi16(first, six), largest);
}

__attribute__((target("avx2"))) void PairTrackedLanes16(const int16_t* line, int n, int stride, int lanes,
                                                        int16_t* high, int16_t* highAt, int16_t* low, int16_t* lowAt)
{
    // hiAt and loAt: the first line of the pair that first reached each
    // extreme, or of the last, shorter group (searched whole afterwards).
    __m256i hi = Load16(line), lo = hi, hiAt = _mm256_setzero_si256(), loAt = hiAt, first = hiAt;
    const __m256i eight = _mm256_set1_epi16(kGroup);
    const int whole = n / kGroup;
    for (int g = 0; g < whole; ++g, first = _mm256_add_epi16(first, eight)) {
        const int16_t* p = line + int64_t(g) * kGroup * stride;
        const __m256i x0 = Load16(p), x1 = Load16(p + stride), x2 = Load16(p + 2 * stride);
        const __m256i x3 = Load16(p + 3 * stride), x4 = Load16(p + 4 * stride), x5 = Load16(p + 5 * stride);
        const __m256i x6 = Load16(p + 6 * stride), x7 = Load16(p + 7 * stride);
        const __m256i h01 = _mm256_max_epi16(x0, x1), h23 = _mm256_max_epi16(x2, x3);
        const __m256i h45 = _mm256_max_epi16(x4, x5), h67 = _mm256_max_epi16(x6, x7);
        const __m256i l01 = _mm256_min_epi16(x0, x1), l23 = _mm256_min_epi16(x2, x3);
        const __m256i l45 = _mm256_min_epi16(x4, x5), l67 = _mm256_min_epi16(x6, x7);
        const __m256i gh = _mm256_max_epi16(_mm256_max_epi16(h01, h23), _mm256_max_epi16(h45, h67));
        const __m256i gl = _mm256_min_epi16(_mm256_min_epi16(l01, l23), _mm256_min_epi16(l45, l67));
        TakeGroup16(gh, gl, FirstPair(first, h01, h23, h45, gh), FirstPair(first, l01, l23, l45, gl), hi, hiAt, lo,
                    loAt);
    }
    const int tail = whole * kGroup; // the last, shorter group's first line (n when none)
    if (tail < n) {
        __m256i gh, gl;
        LinesExtremes(line, tail, n, stride, gh, gl);
        TakeGroup16(gh, gl, first, first, hi, hiAt, lo, loAt);
    }
    alignas(32) int16_t h[16], ha[16], l[16], la[16];
    _mm256_store_si256(reinterpret_cast<__m256i*>(h), hi);
    _mm256_store_si256(reinterpret_cast<__m256i*>(ha), hiAt);
    _mm256_store_si256(reinterpret_cast<__m256i*>(l), lo);
    _mm256_store_si256(reinterpret_cast<__m256i*>(la), loAt);
    auto lineOf = [&](int at, int s, int16_t value) {
        if (at >= tail)
            return FirstLineHolding(line, stride, n, tail / kGroup, s, value);
        return int16_t(at + (line[int64_t(at) * stride + s] != value));
    };
    for (int k = 0; k < lanes; ++k) {
        high[k] = h[k];
        low[k] = l[k];
        highAt[k] = lineOf(ha[k], k, h[k]);
        lowAt[k] = lineOf(la[k], k, l[k]);
    }
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

// Lines of sixteen 16-bit samples (the common recording of 16 channels): a
// 64-byte register holds two lines, so that one max and one min serve both.
// Lane k of the lower half holds slot k of the even line of a pair, lane
// 16 + k the same slot of the odd line (from a first slot past 0 too: lanes
// past the run's slots then hold later samples and are not stored). Groups
// are of eight lines, four registers; where both halves reach a slot's
// extreme, the earlier of their groups holds its first line, found by
// comparing the group's registers whole.
constexpr int kPairGroup = 8;

#define KX_AVX512 __attribute__((target("avx512f,avx512bw,bmi2"), always_inline)) inline
KX_AVX512 __m512i LoadPair(const int16_t* p) { return _mm512_loadu_si512(static_cast<const void*>(p)); }
// One line in both halves.
KX_AVX512 __m512i LoadTwice(const int16_t* p)
{
    // (The masked form: its unmasked sibling trips a compiler warning.)
    return _mm512_mask_broadcast_i64x4(_mm512_setzero_si512(), 0xFF, Load16(p));
}
// A group's extremes into the run's: a strictly better one takes the group.
KX_AVX512 void TakeGroup(__m512i gh, __m512i gl, __m512i group, __m512i& hi, __m512i& hiGroup, __m512i& lo,
                         __m512i& loGroup)
{
    hiGroup = _mm512_mask_mov_epi16(hiGroup, _mm512_cmpgt_epi16_mask(gh, hi), group);
    loGroup = _mm512_mask_mov_epi16(loGroup, _mm512_cmpgt_epi16_mask(lo, gl), group);
    hi = _mm512_max_epi16(hi, gh);
    lo = _mm512_min_epi16(lo, gl);
}
// The first line of group g (of kPairGroup lines) of a run of n lines of
// sixteen samples whose slot s holds value: the group's lines compared
// whole, a register of two lines at a time (masked: no line past the run is
// read), and slot s's bits of the compares picked out.
KX_AVX512 int16_t FirstLineHolding16(const int16_t* line, int n, int g, int s, int16_t value)
{
    static_assert(kPairGroup == 8, "a group is four registers of two lines");
    const int first = g * kPairGroup, lines = std::min(n - first, kPairGroup);
    const int16_t* p = line + int64_t(first) * 16;
    const __m512i v = _mm512_set1_epi16(value);
    uint64_t near = 0, far = 0; // lines 0 to 3, 4 to 7 of the group: bit 16 i + slot
    for (int r = 0; r < 4; ++r) {
        const int inRegister = std::clamp(lines - 2 * r, 0, 2) * 16;
        if (inRegister == 0)
            break;
        const __mmask32 valid = inRegister == 32 ? ~__mmask32(0) : (__mmask32(1) << inRegister) - 1;
        const uint64_t equal = _mm512_mask_cmpeq_epi16_mask(valid, _mm512_maskz_loadu_epi16(valid, p + 32 * r), v);
        (r < 2 ? near : far) |= equal << (32 * (r % 2));
    }
    const uint64_t column = uint64_t(0x0001000100010001) << s;
    const unsigned holding = unsigned(_pext_u64(near, column) | (_pext_u64(far, column) << 4));
    return int16_t(first + (holding ? __builtin_ctz(holding) : 0));
}
#undef KX_AVX512

__attribute__((target("avx512f,avx512bw,bmi2"))) void PairLanes16(const int16_t* line, int n, int lanes, int16_t* high,
                                                             int16_t* highAt, int16_t* low, int16_t* lowAt)
{
    constexpr int stride = 16;
    // The run's first line in both halves: group 0 holds it.
    __m512i hi = LoadTwice(line), lo = hi, hiGroup = _mm512_setzero_si512(), loGroup = hiGroup, group = hiGroup;
    const __m512i one = _mm512_set1_epi16(1);
    const int whole = n / kPairGroup;
    for (int g = 0; g < whole; ++g, group = _mm512_add_epi16(group, one)) {
        const int16_t* p = line + int64_t(g) * kPairGroup * stride;
        const __m512i x0 = LoadPair(p), x1 = LoadPair(p + 32), x2 = LoadPair(p + 64), x3 = LoadPair(p + 96);
        TakeGroup(_mm512_max_epi16(_mm512_max_epi16(x0, x1), _mm512_max_epi16(x2, x3)),
                  _mm512_min_epi16(_mm512_min_epi16(x0, x1), _mm512_min_epi16(x2, x3)),
                  group, hi, hiGroup, lo, loGroup);
    }
    if (const int base = whole * kPairGroup; base < n) {
        // The last, shorter group: its whole pairs, and its last line in
        // both halves (once more where it ends a pair: that changes nothing).
        __m512i gh = LoadTwice(line + int64_t(n - 1) * stride), gl = gh;
        for (int i = base; i + 1 < n; i += 2) {
            const __m512i x = LoadPair(line + int64_t(i) * stride);
            gh = _mm512_max_epi16(gh, x);
            gl = _mm512_min_epi16(gl, x);
        }
        TakeGroup(gh, gl, group, hi, hiGroup, lo, loGroup);
    }
    alignas(64) int16_t h[32], hg[32], l[32], lg[32];
    _mm512_store_si512(h, hi);
    _mm512_store_si512(hg, hiGroup);
    _mm512_store_si512(l, lo);
    _mm512_store_si512(lg, loGroup);
    for (int k = 0; k < lanes; ++k) {
        const int16_t top = std::max(h[k], h[k + 16]), bottom = std::min(l[k], l[k + 16]);
        const int topGroup = h[k] != top ? hg[k + 16] : h[k + 16] != top ? hg[k] : std::min(hg[k], hg[k + 16]);
        const int bottomGroup = l[k] != bottom ? lg[k + 16] : l[k + 16] != bottom ? lg[k] : std::min(lg[k], lg[k + 16]);
        high[k] = top;
        low[k] = bottom;
        highAt[k] = FirstLineHolding16(line, n, topGroup, k, top);
        lowAt[k] = FirstLineHolding16(line, n, bottomGroup, k, bottom);
    }
}

bool HasAvx512()
{
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("bmi2");
    return has;
}

// Two lines to a 64-byte register should scan faster than sixteen slots to
// a 32-byte one; where the processor splits 512-bit operations in halves,
// and on some that do not, they measured slower. Which of the two is timed
// once, on a run that stays in the processor's cache: the fastest of several
// tries of each, taking turns, so that a busy machine slowing a try does not
// decide it. Both find the same, so the choice changes only the speed.
bool PairsPay()
{
    static const bool pay = [] {
        if (!HasAvx512())
            return false;
        constexpr int kLines = 4096, kRun = 512, kTries = 9;
        std::vector<int16_t> lines(size_t(kLines) * 16 + 64);
        uint32_t x = 12345;
        for (int16_t& v : lines)
            v = int16_t((x = x * 1664525u + 1013904223u) >> 16);
        std::vector<int16_t> out(size_t(4) * 16);
        auto seconds = [&](bool pairs) {
            const auto t0 = std::chrono::steady_clock::now();
            for (int first = 0; first < kLines; first += kRun) {
                const int16_t* line = lines.data() + size_t(first) * 16;
                if (pairs)
                    PairLanes16(line, kRun, 16, &out[0], &out[16], &out[32], &out[48]);
                else
                    Lanes16(line, kRun, 16, 16, &out[0], &out[16], &out[32], &out[48]);
            }
            return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        };
        double pairs = 1e9, lanes = 1e9;
        for (int i = 0; i < kTries; ++i) {
            pairs = std::min(pairs, seconds(true));
            lanes = std::min(lanes, seconds(false));
        }
        return pairs < lanes;
    }();
    return pay;
}

#endif

} // namespace

bool ScanPathAvailable(ScanPath path)
{
#if defined(__x86_64__)
    if (path == ScanPath::kAvx512)
        return HasAvx512();
    if (path == ScanPath::kAvx2)
        return HasAvx2();
#else
    if (path == ScanPath::kAvx512 || path == ScanPath::kAvx2)
        return false;
#endif
    return true;
}

void ScanRunExtremes(ScanPath path, const int16_t* lines, int64_t count, int stride, int slots, int runLines,
                     int16_t* high, int16_t* highAt, int16_t* low, int16_t* lowAt)
{
#if defined(__x86_64__)
    if (path == ScanPath::kBest)
        path = PairsPay() ? ScanPath::kAvx512 : ScanPath::kAvx2;
    if (path == ScanPath::kAvx512 && stride == 16 && HasAvx512()) {
        for (int64_t first = 0, out = 0; first < count; first += runLines, out += slots)
            PairLanes16(lines + first * stride, int(std::min<int64_t>(runLines, count - first)), slots, high + out,
                        highAt + out, low + out, lowAt + out);
        return;
    }
    if (path != ScanPath::kPlain && HasAvx2()) {
        for (int64_t first = 0, out = 0; first < count; first += runLines, out += slots) {
            const int n = int(std::min<int64_t>(runLines, count - first));
            const int16_t* line = lines + first * stride;
            for (int s = 0; s < slots; s += 16)
                (n <= kPairTrackedLines ? PairTrackedLanes16 : Lanes16)(line + s, n, stride, std::min(16, slots - s),
                                                                       high + out + s, highAt + out + s,
                                                                       low + out + s, lowAt + out + s);
        }
        return;
    }
#endif
    ScanSamples(lines, count, stride, slots, runLines, high, highAt, low, lowAt);
}

void ScanRunExtremes(const int16_t* lines, int64_t count, int stride, int slots, int runLines, int16_t* high,
                     int16_t* highAt, int16_t* low, int16_t* lowAt)
{
    ScanRunExtremes(ScanPath::kBest, lines, count, stride, slots, runLines, high, highAt, low, lowAt);
}

void ScanRunExtremes(const uint8_t* lines, int64_t count, int stride, int slots, int runLines, uint8_t* high,
                     int16_t* highAt, uint8_t* low, int16_t* lowAt)
{
    ScanSamples(lines, count, stride, slots, runLines, high, highAt, low, lowAt);
}

#include "Fft.h"

#include "Wave.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 6.28318530717958;

// Sine table of n + n/4 entries (sin(2 pi i / n)), built by recurrence so that
// one table serves both the sine and, a quarter further on, the cosine.
void MakeSineTable(int n, std::vector<double>& table)
{
    int n2 = n / 2, n4 = n / 4, n8 = n / 8;
    table.assign(size_t(n + n4), 0.0);
    double t = std::sin(kPi / n);
    double dc = 2 * t * t;
    double ds = std::sqrt(dc * (2 - dc));
    t = 2 * dc;
    double c = table[n4] = 1;
    double s = table[0] = 0;
    for (int i = 1; i < n8; ++i) {
        c -= dc;
        dc += t * c;
        s += ds;
        ds -= t * s;
        table[i] = s;
        table[n4 - i] = c;
    }
    if (n8 != 0)
        table[n8] = std::sqrt(0.5);
    for (int i = 0; i < n4; ++i)
        table[n2 - i] = table[i];
    for (int i = 0; i < n2 + n4; ++i)
        table[i + n2] = -table[i];
}

// ---- the transform ----
//
// Radix 4, decimation in time, on the split arrays. The first pass takes
// its input in bit-reversed order straight from the caller's arrays (so no
// separate reordering pass is made) and writes a scratch pair; the middle
// passes work in place there, the early ones block by block so that a
// block stays in the first-level cache through them; the last pass (radix 4,
// or radix 2 when log2 n is odd) writes the caller's arrays back, scaled.
// The inverse is the forward transform of the swapped arrays, unscaled.

// What one size needs, kept per thread: the analysis device and a display
// may transform on different threads at once.
struct FftPlan {
    int n = 0;
    int log2n = 0;
    std::vector<int> reversed;        // bit reversal of the first pass's n/4 groups
    std::vector<double> twiddles;     // per pass: 6 runs of k (cos w, sin w, cos w^2, sin w^2, cos w^3, sin w^3)
    std::vector<size_t> passTwiddles; // offset of each pass's runs, by log4 of its span
    std::vector<double> lastCos, lastSin; // the radix-2 last pass's w = e^(-2 pi i j / n), j < n/2
    std::vector<double> scratchRe, scratchIm;
};

constexpr int kBlockPoints = 2048; // a block's real and imaginary parts fill 32 KB

void MakePlan(int n, FftPlan& plan)
{
    plan.n = n;
    plan.log2n = 0;
    while ((1 << plan.log2n) < n)
        ++plan.log2n;
    std::vector<double> sine;
    MakeSineTable(n, sine);
    const int n4 = n / 4;
    // Group q of the first pass reads points q, q + n/2, q + n/4, q + 3n/4
    // and writes points 4m..4m+3, m the bit reversal of q over log2(n) - 2 bits.
    const int bits = plan.log2n - 2;
    plan.reversed.assign(size_t(n4), 0);
    for (int q = 0; q < n4; ++q) {
        int m = 0;
        for (int b = 0; b < bits; ++b)
            m |= ((q >> b) & 1) << (bits - 1 - b);
        plan.reversed[size_t(q)] = m;
    }
    // Radix-4 passes of span k = 4, 16, ... : w = e^(-2 pi i j / 4k), j < k;
    // as entries of the sine table (which holds sin 2 pi m / n).
    plan.twiddles.clear();
    plan.passTwiddles.assign(size_t(plan.log2n / 2 + 1), 0);
    for (int k = 4, p = 1; 4 * k <= n; k *= 4, ++p) {
        plan.passTwiddles[size_t(p)] = plan.twiddles.size();
        const int step = n / (4 * k);
        for (int power = 1; power <= 3; ++power) {
            for (int j = 0; j < k; ++j)
                plan.twiddles.push_back(sine[size_t(power * j * step + n4)]);
            for (int j = 0; j < k; ++j)
                plan.twiddles.push_back(sine[size_t(power * j * step)]);
        }
    }
    plan.lastCos.clear();
    plan.lastSin.clear();
    if (plan.log2n % 2 == 1)
        for (int j = 0; j < n / 2; ++j) {
            plan.lastCos.push_back(sine[size_t(j + n4)]);
            plan.lastSin.push_back(sine[size_t(j)]);
        }
    plan.scratchRe.assign(size_t(n), 0.0);
    plan.scratchIm.assign(size_t(n), 0.0);
}

// The arithmetic of the passes, on one double or on a register of them.
struct Scalar {
    using T = double;
    static constexpr int kWidth = 1;
    using Narrower = Scalar; // what takes the columns left over at this width
    using First = Scalar;    // of the first pass
    static T Load(const double* p) { return *p; }
    static void Store(double* p, T v) { *p = v; }
    static T Set(double v) { return v; }
    static T MulAdd(T a, T b, T c) { return a * b + c; }
    static T MulSub(T a, T b, T c) { return a * b - c; }
};

#if defined(__x86_64__)
#if defined(__clang__)
// The four-double helpers are inlined into functions compiled for AVX2 and
// never cross a call boundary, so the ABI note does not apply.
#pragma clang diagnostic ignored "-Wpsabi"
#endif
// Four doubles: one register where the passes are compiled for AVX2 (see
// LaterPassesAvx2), the compiler's own operators on them.
typedef double Four __attribute__((vector_size(32)));
struct Avx2 {
    using T = Four;
    static constexpr int kWidth = 4;
    using Narrower = Scalar;
    using First = Avx2; // of the first pass
    __attribute__((always_inline)) static T Load(const double* p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    __attribute__((always_inline)) static void Store(double* p, T v) { std::memcpy(p, &v, sizeof v); }
    __attribute__((always_inline)) static T Set(double v) { return T{v, v, v, v}; }
    __attribute__((always_inline)) static T MulAdd(T a, T b, T c) { return a * b + c; }
    __attribute__((always_inline)) static T MulSub(T a, T b, T c) { return a * b - c; }
    // Lanes of x (0..3) and y (4..7) picked into one register; both
    // compilers' spellings of the same instruction selection.
    template <int A, int B, int C, int D>
    __attribute__((always_inline)) static T Shuffle(T x, T y)
    {
#if defined(__clang__)
        return __builtin_shufflevector(x, y, A, B, C, D);
#else
        typedef long long Mask __attribute__((vector_size(32)));
        return __builtin_shuffle(x, y, Mask{A, B, C, D});
#endif
    }
    // Lane g of a0 .. a3 to to[g][0 .. 3]: a transpose of four registers.
    __attribute__((always_inline)) static void StoreColumns(double* const* to, T a0, T a1, T a2, T a3)
    {
        const T t0 = Shuffle<0, 4, 2, 6>(a0, a1), t1 = Shuffle<1, 5, 3, 7>(a0, a1);
        const T t2 = Shuffle<0, 4, 2, 6>(a2, a3), t3 = Shuffle<1, 5, 3, 7>(a2, a3);
        Store(to[0], Shuffle<0, 1, 4, 5>(t0, t2));
        Store(to[1], Shuffle<0, 1, 4, 5>(t1, t3));
        Store(to[2], Shuffle<2, 3, 6, 7>(t0, t2));
        Store(to[3], Shuffle<2, 3, 6, 7>(t1, t3));
    }
};

// Eight doubles, where the later passes are compiled for AVX-512 (see
// PassesAvx512); the first pass and the span of four take four at a time.
typedef double Eight __attribute__((vector_size(64)));
struct Avx512 {
    using T = Eight;
    static constexpr int kWidth = 8;
    using Narrower = Avx2;
    using First = Avx2;
    __attribute__((always_inline)) static T Load(const double* p)
    {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
    __attribute__((always_inline)) static void Store(double* p, T v) { std::memcpy(p, &v, sizeof v); }
    __attribute__((always_inline)) static T Set(double v) { return T{v, v, v, v, v, v, v, v}; }
    __attribute__((always_inline)) static T MulAdd(T a, T b, T c) { return a * b + c; }
    __attribute__((always_inline)) static T MulSub(T a, T b, T c) { return a * b - c; }
};
#endif

#define KX_PASS __attribute__((always_inline)) inline

// (ur + i ui) (c - i s): the product with w = e^(-i theta), c = cos, s = sin.
template <class V>
KX_PASS void Twiddle(typename V::T& re, typename V::T& im, typename V::T c, typename V::T s)
{
    const typename V::T r = V::MulAdd(re, c, im * s);
    im = V::MulSub(im, c, re * s);
    re = r;
}

// One radix-4 butterfly column: points j of the quarters a, b, c, d of a
// group of 4k, read from (ar, ai) and written to (br, bi) (the same arrays
// for a pass in place), times scale when Scaled.
template <class V, bool Scaled>
KX_PASS void Butterfly4(const double* ar, const double* ai, double* br, double* bi, size_t j, size_t k,
                        const double* tw, typename V::T scale)
{
    using T = typename V::T;
    const T aR = V::Load(ar + j), aI = V::Load(ai + j);
    T bR = V::Load(ar + j + k), bI = V::Load(ai + j + k);
    T cR = V::Load(ar + j + 2 * k), cI = V::Load(ai + j + 2 * k);
    T dR = V::Load(ar + j + 3 * k), dI = V::Load(ai + j + 3 * k);
    Twiddle<V>(bR, bI, V::Load(tw + 2 * k + j), V::Load(tw + 3 * k + j)); // w^2
    Twiddle<V>(cR, cI, V::Load(tw + j), V::Load(tw + k + j));             // w
    Twiddle<V>(dR, dI, V::Load(tw + 4 * k + j), V::Load(tw + 5 * k + j)); // w^3
    const T s0R = aR + bR, s0I = aI + bI, d0R = aR - bR, d0I = aI - bI;
    const T s1R = cR + dR, s1I = cI + dI, d1R = cR - dR, d1I = cI - dI;
    if constexpr (Scaled) {
        V::Store(br + j, (s0R + s1R) * scale), V::Store(bi + j, (s0I + s1I) * scale);
        V::Store(br + j + k, (d0R + d1I) * scale), V::Store(bi + j + k, (d0I - d1R) * scale);
        V::Store(br + j + 2 * k, (s0R - s1R) * scale), V::Store(bi + j + 2 * k, (s0I - s1I) * scale);
        V::Store(br + j + 3 * k, (d0R - d1I) * scale), V::Store(bi + j + 3 * k, (d0I + d1R) * scale);
    } else {
        V::Store(br + j, s0R + s1R), V::Store(bi + j, s0I + s1I);
        V::Store(br + j + k, d0R + d1I), V::Store(bi + j + k, d0I - d1R);
        V::Store(br + j + 2 * k, s0R - s1R), V::Store(bi + j + 2 * k, s0I - s1I);
        V::Store(br + j + 3 * k, d0R - d1I), V::Store(bi + j + 3 * k, d0I + d1R);
    }
}

// Columns j .. k - 1 of one group, V's width at a time, the rest narrower.
template <class V, bool Scaled>
KX_PASS void Columns4(const double* ar, const double* ai, double* br, double* bi, size_t j, size_t k,
                      const double* tw, double scale)
{
    const typename V::T s = V::Set(scale);
    for (; j + V::kWidth <= k; j += V::kWidth)
        Butterfly4<V, Scaled>(ar, ai, br, bi, j, k, tw, s);
    if constexpr (V::kWidth > 1)
        Columns4<typename V::Narrower, Scaled>(ar, ai, br, bi, j, k, tw, scale);
}

// A radix-4 pass of span k over groups [first, end) of points.
template <class V, bool Scaled>
KX_PASS void Radix4(const double* ar, const double* ai, double* br, double* bi, size_t first, size_t end, size_t k,
                    const double* tw, double scale)
{
    for (size_t g = first; g < end; g += 4 * k)
        Columns4<V, Scaled>(ar + g, ai + g, br + g, bi + g, 0, k, tw, scale);
}

// One column of the radix-2 last pass (span n/2), times scale.
template <class V>
KX_PASS void Butterfly2(const double* ar, const double* ai, double* br, double* bi, size_t j, size_t k,
                        const double* cw, const double* sw, typename V::T scale)
{
    using T = typename V::T;
    const T aR = V::Load(ar + j), aI = V::Load(ai + j);
    T bR = V::Load(ar + j + k), bI = V::Load(ai + j + k);
    Twiddle<V>(bR, bI, V::Load(cw + j), V::Load(sw + j));
    V::Store(br + j, (aR + bR) * scale), V::Store(bi + j, (aI + bI) * scale);
    V::Store(br + j + k, (aR - bR) * scale), V::Store(bi + j + k, (aI - bI) * scale);
}

template <class V>
KX_PASS void Radix2From(const double* ar, const double* ai, double* br, double* bi, size_t j, size_t k,
                        const double* cw, const double* sw, double scale)
{
    for (; j + V::kWidth <= k; j += V::kWidth)
        Butterfly2<V>(ar, ai, br, bi, j, k, cw, sw, V::Set(scale));
    if constexpr (V::kWidth > 1)
        Radix2From<typename V::Narrower>(ar, ai, br, bi, j, k, cw, sw, scale);
}

template <class V>
KX_PASS void Radix2(const double* ar, const double* ai, double* br, double* bi, size_t k, const double* cw,
                    const double* sw, double scale)
{
    Radix2From<V>(ar, ai, br, bi, 0, k, cw, sw, scale);
}

// All passes but the first, from the scratch arrays to the caller's.
template <class V>
KX_PASS void LaterPasses(const FftPlan& plan, double* x, double* y, double scale)
{
    const size_t n = size_t(plan.n);
    double* sr = const_cast<double*>(plan.scratchRe.data());
    double* si = const_cast<double*>(plan.scratchIm.data());
    const bool radix2Last = plan.log2n % 2 == 1;
    // Spans of the middle passes (in place); the last radix-4 pass, when it
    // ends the transform, writes the caller's arrays.
    const size_t lastSpan = radix2Last ? 0 : n / 4;
    size_t k = 4;
    int p = 1;
    const size_t block = std::min<size_t>(n, kBlockPoints);
    for (; 4 * k <= block && k != lastSpan; k *= 4, ++p) {
    }
    const size_t blockedEnd = k; // spans below it are done block by block
    for (size_t b = 0; b < n; b += block) {
        int bp = 1;
        for (size_t kk = 4; kk < blockedEnd; kk *= 4, ++bp)
            Radix4<V, false>(sr, si, sr, si, b, b + block, kk, plan.twiddles.data() + plan.passTwiddles[size_t(bp)],
                             1.0);
    }
    for (; 4 * k <= n; k *= 4, ++p) {
        const double* tw = plan.twiddles.data() + plan.passTwiddles[size_t(p)];
        if (k == lastSpan && scale != 1.0)
            Radix4<V, true>(sr, si, x, y, 0, n, k, tw, scale);
        else if (k == lastSpan)
            Radix4<V, false>(sr, si, x, y, 0, n, k, tw, scale);
        else
            Radix4<V, false>(sr, si, sr, si, 0, n, k, tw, 1.0);
    }
    if (radix2Last)
        Radix2<V>(sr, si, x, y, n / 2, plan.lastCos.data(), plan.lastSin.data(), scale);
}

// Where the first pass finds point q of its input: two separate arrays of
// real and imaginary parts, or one array of (re, im) pairs, as the real
// transform hands its samples over (even ones as real parts, odd ones as
// imaginary parts) without copying them apart first.
struct SplitInput {
    const double* x;
    const double* y;
    double Re(int q) const { return x[q]; }
    double Im(int q) const { return y[q]; }
    // Points q .. q + 3 to the lanes of two registers, in the lanes' order
    // (Lanes: the point of each lane, less q).
    static constexpr int kLanes[4] = {0, 1, 2, 3};
    template <class V>
    KX_PASS void Load4(int q, typename V::T& re, typename V::T& im) const
    {
        re = V::Load(x + q);
        im = V::Load(y + q);
    }
};

struct PairInput {
    const double* z;
    double Re(int q) const { return z[2 * q]; }
    double Im(int q) const { return z[2 * q + 1]; }
    // Two registers of pairs (q, q+1), (q+2, q+3) unpacked lane by lane
    // hold q, q+2, q+1, q+3: the stores follow the lanes instead of a
    // further shuffle putting them in order.
    static constexpr int kLanes[4] = {0, 2, 1, 3};
    template <class V>
    KX_PASS void Load4(int q, typename V::T& re, typename V::T& im) const
    {
        const typename V::T a = V::Load(z + 2 * q), b = V::Load(z + 2 * q + 4);
        re = V::template Shuffle<0, 4, 2, 6>(a, b);
        im = V::template Shuffle<1, 5, 3, 7>(a, b);
    }
};

// One group of the first pass: points q, q + n/2, q + n/4, q + 3n/4 (the
// bit-reversed order's 4m .. 4m + 3) through a radix-4 butterfly without
// twiddles, to four points at (r, i).
template <class In>
KX_PASS void FirstGroup(const In& in, double* r, double* i, int n, int q)
{
    const int n2 = n / 2, n4 = n / 4;
    const double aR = in.Re(q), aI = in.Im(q), bR = in.Re(q + n2), bI = in.Im(q + n2);
    const double cR = in.Re(q + n4), cI = in.Im(q + n4), dR = in.Re(q + n2 + n4), dI = in.Im(q + n2 + n4);
    const double s0R = aR + bR, s0I = aI + bI, d0R = aR - bR, d0I = aI - bI;
    const double s1R = cR + dR, s1I = cI + dI, d1R = cR - dR, d1I = cI - dI;
    r[0] = s0R + s1R, i[0] = s0I + s1I;
    r[1] = d0R + d1I, i[1] = d0I - d1R;
    r[2] = s0R - s1R, i[2] = s0I - s1I;
    r[3] = d0R - d1I, i[3] = d0I + d1R;
}

// Groups q .. q + 3 at once, group g's four points to (r[g], i[g]).
template <class V, class In>
KX_PASS void FirstGroups(const In& in, double* const* r, double* const* i, int n, int q)
{
    if constexpr (V::kWidth == 1) {
        for (int g = 0; g < 4; ++g)
            FirstGroup(in, r[g], i[g], n, q + g);
    } else {
        using T = typename V::T;
        const int n2 = n / 2, n4 = n / 4;
        T aR, aI, bR, bI, cR, cI, dR, dI;
        in.template Load4<V>(q, aR, aI);
        in.template Load4<V>(q + n2, bR, bI);
        in.template Load4<V>(q + n4, cR, cI);
        in.template Load4<V>(q + n2 + n4, dR, dI);
        const T s0R = aR + bR, s0I = aI + bI, d0R = aR - bR, d0I = aI - bI;
        const T s1R = cR + dR, s1I = cI + dI, d1R = cR - dR, d1I = cI - dI;
        constexpr const int* lanes = In::kLanes;
        double* const rl[4] = {r[lanes[0]], r[lanes[1]], r[lanes[2]], r[lanes[3]]};
        double* const il[4] = {i[lanes[0]], i[lanes[1]], i[lanes[2]], i[lanes[3]]};
        V::StoreColumns(rl, s0R + s1R, d0R + d1I, s0R - s1R, d0R - d1I);
        V::StoreColumns(il, s0I + s1I, d0I - d1R, s0I - s1I, d0I + d1R);
    }
}

// The first pass. Group q goes to group m, q's bits reversed. A small
// transform stays in the first-level cache; a larger one is taken in tiles
// of 64 groups (q's three lowest and three highest bits free): a tile reads
// its input a cache line at a time, and gathers its output in a small buffer
// then written in runs of eight groups. (Strides of a power of two apart
// would otherwise keep evicting one another's lines.)
template <class V, class In>
KX_PASS void FirstPass(const FftPlan& plan, const In& in)
{
    const int n = plan.n, bits = plan.log2n - 2;
    double* sr = const_cast<double*>(plan.scratchRe.data());
    double* si = const_cast<double*>(plan.scratchIm.data());
    const int* reversed = plan.reversed.data();
    if (n < 4) {
        return;
    } else if (n < 16 || n <= kBlockPoints) {
        int q = 0;
        for (; n >= 16 && q + 4 <= n / 4; q += 4) {
            double* r[4] = {sr + 4 * reversed[q], sr + 4 * reversed[q + 1], sr + 4 * reversed[q + 2],
                            sr + 4 * reversed[q + 3]};
            double* i[4] = {si + 4 * reversed[q], si + 4 * reversed[q + 1], si + 4 * reversed[q + 2],
                            si + 4 * reversed[q + 3]};
            FirstGroups<V>(in, r, i, n, q);
        }
        for (; q < n / 4; ++q)
            FirstGroup(in, sr + 4 * reversed[q], si + 4 * reversed[q], n, q);
        return;
    }
    static constexpr int kReversed3[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    const int high = bits - 3;
    alignas(64) double re[8 * 32], im[8 * 32]; // per low bits: eight groups in their order
    for (int middle = 0; middle < (1 << (bits - 6)); ++middle) {
        for (int top = 0; top < 8; ++top) {
            const int at = 4 * kReversed3[top];
            for (int low = 0; low < 8; low += 4) {
                double* r[4] = {re + 32 * low + at, re + 32 * (low + 1) + at, re + 32 * (low + 2) + at,
                                re + 32 * (low + 3) + at};
                double* i[4] = {im + 32 * low + at, im + 32 * (low + 1) + at, im + 32 * (low + 2) + at,
                                im + 32 * (low + 3) + at};
                FirstGroups<V>(in, r, i, n, (top << high) | (middle << 3) | low);
            }
        }
        // The middle bits reversed: where the tile's groups go, less their
        // own low and high bits.
        const int to = reversed[middle << 3] >> 3 << 3;
        for (int low = 0; low < 8; ++low) {
            const size_t at = 4 * size_t(to | (kReversed3[low] << high));
            std::memcpy(sr + at, re + 32 * low, 32 * sizeof(double));
            std::memcpy(si + at, im + 32 * low, 32 * sizeof(double));
        }
    }
}

// The input read by the first pass, the output (x, y) written by the last.
template <class V, class In>
KX_PASS void Passes(const FftPlan& plan, const In& in, double* x, double* y, double scale)
{
    FirstPass<typename V::First>(plan, in);
    LaterPasses<V>(plan, x, y, scale);
}

#if defined(__x86_64__)
__attribute__((target("avx2,fma"))) void PassesAvx2(const FftPlan& plan, const SplitInput& in, double* x, double* y,
                                                    double scale)
{
    Passes<Avx2>(plan, in, x, y, scale);
}

__attribute__((target("avx2,fma"))) void PassesAvx2(const FftPlan& plan, const PairInput& in, double* x, double* y,
                                                    double scale)
{
    Passes<Avx2>(plan, in, x, y, scale);
}

#define KX_AVX512 __attribute__((target("avx512f,avx512dq,avx2,fma")))
KX_AVX512 void PassesAvx512(const FftPlan& plan, const SplitInput& in, double* x, double* y, double scale)
{
    Passes<Avx512>(plan, in, x, y, scale);
}

KX_AVX512 void PassesAvx512(const FftPlan& plan, const PairInput& in, double* x, double* y, double scale)
{
    Passes<Avx512>(plan, in, x, y, scale);
}
#undef KX_AVX512

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}

bool HasAvx512()
{
    static const bool has = HasAvx2() && __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
    return has;
}
#endif

#undef KX_PASS

std::atomic<FftPath> g_fftPath{FftPath::kBest};

// The plan of n points of this thread (the analysis device and a display
// may transform on different threads at once).
const FftPlan& PlanOf(int n)
{
    thread_local FftPlan plan;
    if (plan.n != n)
        MakePlan(n, plan);
    return plan;
}

template <class In>
void Transform(int n, const In& in, double* x, double* y, double scale)
{
    const FftPlan& plan = PlanOf(n);
#if defined(__x86_64__)
    const FftPath path = g_fftPath.load(std::memory_order_relaxed);
    if ((path == FftPath::kBest || path == FftPath::kAvx512) && HasAvx512())
        return PassesAvx512(plan, in, x, y, scale);
    if (path != FftPath::kPlain && HasAvx2())
        return PassesAvx2(plan, in, x, y, scale);
#endif
    Passes<Scalar>(plan, in, x, y, scale);
}

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

} // namespace

bool FftPathAvailable(FftPath path)
{
    switch (path) {
#if defined(__x86_64__)
    case FftPath::kAvx512: return HasAvx512();
    case FftPath::kAvx2: return HasAvx2();
#else
    case FftPath::kAvx512:
    case FftPath::kAvx2: return false;
#endif
    default: return true;
    }
}

void SetFftPath(FftPath path)
{
    g_fftPath = FftPathAvailable(path) ? path : FftPath::kBest;
}

std::vector<double> FftSineTable(int n)
{
    std::vector<double> table;
    if (IsPowerOfTwo(n) && n >= 4 && n <= kMaxFftSize)
        MakeSineTable(n, table);
    return table;
}

int FloorPowerOfTwo(int n)
{
    if (n < 1)
        return 0;
    int p = 1;
    while (p <= n / 2)
        p *= 2;
    return p;
}

int FFT(int n, double* x, double* y)
{
    bool inverse = n < 0;
    if (inverse)
        n = -n;
    if (!IsPowerOfTwo(n) || n > kMaxFftSize || !x || !y)
        return -1;
    // The inverse transform is the forward one of the swapped parts, unscaled.
    if (inverse)
        std::swap(x, y);
    const double scale = inverse ? 1.0 : 1.0 / n; // a power of two: exact
    if (n >= 8) {
        Transform(n, SplitInput{x, y}, x, y, scale);
        return 0;
    }
    // Two or four points: the transform written out.
    if (n == 2) {
        const double x0 = x[0], y0 = y[0];
        x[0] = (x0 + x[1]) * scale, y[0] = (y0 + y[1]) * scale;
        x[1] = (x0 - x[1]) * scale, y[1] = (y0 - y[1]) * scale;
    } else if (n == 4) {
        const double s0R = x[0] + x[2], s0I = y[0] + y[2], d0R = x[0] - x[2], d0I = y[0] - y[2];
        const double s1R = x[1] + x[3], s1I = y[1] + y[3], d1R = x[1] - x[3], d1I = y[1] - y[3];
        x[0] = (s0R + s1R) * scale, y[0] = (s0I + s1I) * scale;
        x[1] = (d0R + d1I) * scale, y[1] = (d0I - d1R) * scale;
        x[2] = (s0R - s1R) * scale, y[2] = (s0I - s1I) * scale;
        x[3] = (d0R - d1I) * scale, y[3] = (d0I + d1R) * scale;
    }
    return 0;
}

namespace {

// The power of bin k and of its partner h - k of a real transform of n = 2h
// points, from Z = the transform of the n/2 points (even samples, odd
// samples) with w = e^(-2 pi i k / n) = c - i s. With A = Z[k], B = Z[h-k]:
// X[k] = E + w O, X[h-k] = conj E - conj w conj O, E = (A + conj B) / 2,
// O = (A - conj B) / 2i; here unhalved, the quarter and the transform's
// 1/h joined into one scale (a power of two: exact).
template <class V>
__attribute__((always_inline)) inline void SplitPair(typename V::T ar, typename V::T ai, typename V::T br,
                                                     typename V::T bi, typename V::T c, typename V::T s,
                                                     typename V::T scale, typename V::T& pk, typename V::T& ph)
{
    using T = typename V::T;
    const T er = ar + br, ei = ai - bi, dr = ar - br, di = ai + bi;
    const T p = V::MulSub(c, di, s * dr); // c di - s dr
    const T q = V::MulAdd(c, dr, s * di); // c dr + s di
    const T xr = er + p, xi = ei - q, yr = er - p, yi = ei + q;
    pk = V::MulAdd(xr, xr, xi * xi) * scale;
    ph = V::MulAdd(yr, yr, yi * yi) * scale;
}

// Bins k .. end - 1 with their partners; V's width at a time from k on.
template <class V>
__attribute__((always_inline)) inline int SplitBins(int k, int end, int n, const double* zr, const double* zi,
                                                    const double* sine, double scale, double* power)
{
    const int h = n / 2, n4 = n / 4;
    const typename V::T sc = V::Set(scale);
    for (; k + V::kWidth <= end; k += V::kWidth) {
        typename V::T pk, ph;
        const int b = h - k - (V::kWidth - 1); // the partners' lowest index
        SplitPair<V>(V::Load(zr + k), V::Load(zi + k), V::Reverse(V::Load(zr + b)), V::Reverse(V::Load(zi + b)),
                     V::Load(sine + k + n4), V::Load(sine + k), sc, pk, ph);
        // Bin k and its mirror n - k; the partner h - k and its mirror h + k.
        V::Store(power + k, pk);
        V::Store(power + n - k - (V::kWidth - 1), V::Reverse(pk));
        V::Store(power + b, V::Reverse(ph));
        V::Store(power + h + k, ph);
    }
    return k;
}

struct ScalarSplit : Scalar {
    static T Reverse(T v) { return v; }
};

#if defined(__x86_64__)
struct Avx2Split : Avx2 {
    __attribute__((always_inline)) static T Reverse(T v) { return Shuffle<3, 2, 1, 0>(v, v); }
};

__attribute__((target("avx2,fma"))) int SplitBinsAvx2(int k, int end, int n, const double* zr, const double* zi,
                                                      const double* sine, double scale, double* power)
{
    return SplitBins<Avx2Split>(k, end, n, zr, zi, sine, scale, power);
}
#endif

} // namespace

int RealFFTPower(int n, const double* x, double* power)
{
    if (!IsPowerOfTwo(n) || n < 4 || n > kMaxFftSize || !x || !power)
        return -1;
    // Even samples as real parts, odd ones as imaginary parts: one transform
    // of n/2 points gives both halves' transforms, which the twiddles of n
    // points join into the transform of n points. The transform reads the
    // samples as pairs where they lie and is left unscaled: the scale comes
    // with the squares.
    struct Scratch {
        int n = 0;
        std::vector<double> sine;
        std::vector<double> re, im;
    };
    thread_local Scratch scratch;
    const int h = n / 2;
    if (scratch.n != n) {
        MakeSineTable(n, scratch.sine);
        scratch.re.resize(size_t(h));
        scratch.im.resize(size_t(h));
        scratch.n = n;
    }
    double* zr = scratch.re.data();
    double* zi = scratch.im.data();
    if (h >= 8) {
        Transform(h, PairInput{x}, zr, zi, 1.0);
    } else {
        for (int m = 0; m < h; ++m) {
            zr[m] = x[2 * m];
            zi[m] = x[2 * m + 1];
        }
        FFT(-h, zi, zr); // the inverse of the swapped parts: the forward transform, unscaled
    }
    const double scale = 1.0 / (16.0 * double(h) * double(h));
    const double* sine = scratch.sine.data();
    // Bin 0 with its partner h, and bin h/2, its own partner, alone.
    double p0 = 0, ph = 0;
    SplitPair<ScalarSplit>(zr[0], zi[0], zr[0], zi[0], 1.0, 0.0, scale, p0, ph);
    power[0] = p0;
    power[h] = ph;
    if (h >= 2) {
        const int m = h / 2;
        double pm = 0, unused = 0;
        SplitPair<ScalarSplit>(zr[m], zi[m], zr[m], zi[m], sine[m + n / 4], sine[m], scale, pm, unused);
        power[m] = pm;
        power[n - m] = pm;
    }
    int k = 1;
#if defined(__x86_64__)
    if (g_fftPath.load(std::memory_order_relaxed) != FftPath::kPlain && HasAvx2())
        k = SplitBinsAvx2(k, h / 2, n, zr, zi, sine, scale, power);
#endif
    SplitBins<ScalarSplit>(k, h / 2, n, zr, zi, sine, scale, power);
    return 0;
}

int WaveFFT(CWave* wave)
{
    if (!wave)
        return -1;
    int n = FloorPowerOfTwo(wave->GetRawDataSize());
    if (n > kMaxFftSize)
        n = kMaxFftSize;
    if (n == 0)
        return -1;
    std::vector<double> re(static_cast<size_t>(n)), im(static_cast<size_t>(n), 0.0);
    for (int i = 0; i < n; ++i)
        re[i] = wave->GetYReal(i);
    FFT(n, re.data(), im.data());
    wave->SetRawDataSize(n);
    wave->SetDataType(DATA_TYPE_COMPLEX);
    wave->SetDataKindX(DATA_KIND_FREQUENCY);
    for (int i = 0; i < n; ++i) {
        wave->SetYReal(i, re[i]);
        wave->SetYImaginary(i, im[i]);
    }
    return 0;
}

namespace {

void ApplyWindow(CWave* wave, double (*weight)(int, int))
{
    if (!wave)
        return;
    int n = wave->GetRawDataSize();
    bool complex = wave->GetDataType() == DATA_TYPE_COMPLEX || wave->GetDataType() == DATA_TYPE_XCOMPLEX;
    for (int i = 0; i < n; ++i) {
        double w = weight(i, n);
        wave->SetYReal(i, wave->GetYReal(i) * w);
        if (complex)
            wave->SetYImaginary(i, wave->GetYImaginary(i) * w);
    }
}

} // namespace

double HanningWeight(int i, int n) { return 0.5 - 0.5 * std::cos(kTwoPi * i / n); }

double HammingWeight(int i, int n) { return 0.54 - 0.46 * std::cos(kTwoPi * i / n); }

void HanningWindow(CWave* wave) { ApplyWindow(wave, HanningWeight); }

void HammingWindow(CWave* wave) { ApplyWindow(wave, HammingWeight); }

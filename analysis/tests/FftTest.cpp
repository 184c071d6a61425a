/*
 * Checks the in-place FFT, the power spectrum of real values, the sine table, the wave transform
 * and the window functions against slower computations or closed forms. A direct sum covers the
 * small sizes, a plain radix-2 transform the sizes up to 65536, and a long double recursion the
 * real power. Throughout, the forward transform is divided by n and the inverse is not. The chosen
 * transform path is shared state: OnEveryPath switches it, runs a check on each available path and
 * then sets the best one again.
 */
#include "analysis/Fft.h"
#include "analysis/Wave.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <complex>
#include <functional>
#include <utility>
#include <random>
#include <thread>
#include <vector>

namespace {

// The seed fixes the sequence, so a failure can be repeated. Callers give the real and imaginary
// parts different seeds to keep the two from being equal.
std::vector<double> RandomValues(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    std::vector<double> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// Direct transform with the same scaling as the forward FFT (divided by n),
// twiddles from the closed form and sums in long double.
void NaiveDft(const std::vector<double>& xr, const std::vector<double>& xi, std::vector<double>& outR,
              std::vector<double>& outI)
{
    size_t n = xr.size();
    std::vector<long double> c(n), s(n);
    // Tabulates the n different twiddles once; the double loop below then only looks them up.
    for (size_t m = 0; m < n; ++m) {
        long double a = -2.0L * 3.141592653589793238462643383279L * (long double)m / (long double)n;
        c[m] = std::cos(a);
        s[m] = std::sin(a);
    }
    outR.assign(n, 0.0);
    outI.assign(n, 0.0);
    for (size_t k = 0; k < n; ++k) {
        long double re = 0, im = 0;
        for (size_t t = 0; t < n; ++t) {
            // Twiddles repeat every n steps, so the product is reduced to a table index: with n =
            // 8, k = 3 and t = 5, 15 becomes 7.
            size_t m = k * t % n;
            re += xr[t] * c[m] - xi[t] * s[m];
            im += xr[t] * s[m] + xi[t] * c[m];
        }
        outR[k] = double(re / (long double)n);
        outI[k] = double(im / (long double)n);
    }
}

// The transform as the analysis first computed it: the sine table's
// cosine a quarter on, the input reordered by bit reversal, then radix-2
// butterflies span by span (a negative n: the inverse), the forward one
// divided by n. A reference for the sizes a direct transform is too slow for.
void ReferenceFft(int n, std::vector<double>& x, std::vector<double>& y)
{
    // The sign must be read before abs removes it.
    const bool inverse = n < 0;
    n = std::abs(n);
    const std::vector<double> sine = FftSineTable(n);
    // j runs through the bit-reversed counterpart of i. Swapping only when i < j exchanges each
    // pair once: for n = 8, index 1 swaps with 4, and at i = 4 nothing happens, which would
    // otherwise undo it.
    for (int i = 0, j = 0; i < n; ++i) {
        if (i < j) {
            std::swap(x[size_t(i)], x[size_t(j)]);
            std::swap(y[size_t(i)], y[size_t(j)]);
        }
        // Adds one to j from the top bit downwards, carrying to the right. For n = 8, j = 4 clears
        // the 4 and sets the 2, giving 2. After the last index every bit is cleared and k reaches
        // 0, which the k >= 1 test catches.
        int k = n / 2;
        while (k >= 1 && k <= j) {
            j -= k;
            k /= 2;
        }
        j += k;
    }
    // k is half the span of a butterfly and d the stride through the sine table. For n = 8 and k =
    // 2, d is 2, so j = 1 reads sine[2] = 1 and, a quarter on, cosine sine[4] = 0: an angle of 90
    // degrees.
    for (int k = 1; k < n; k *= 2) {
        const int d = n / (2 * k);
        for (int j = 0; j < k; ++j) {
            const double c = sine[size_t(j * d + n / 4)], s = (inverse ? -1.0 : 1.0) * sine[size_t(j * d)];
            for (int i = j; i < n; i += 2 * k) {
                // dx and dy are the upper value times c - is, both computed before x or y is
                // changed.
                const double dx = s * y[size_t(i + k)] + c * x[size_t(i + k)];
                const double dy = c * y[size_t(i + k)] - s * x[size_t(i + k)];
                // The upper element is written first, since it needs the lower one's old value.
                x[size_t(i + k)] = x[size_t(i)] - dx, x[size_t(i)] += dx;
                y[size_t(i + k)] = y[size_t(i)] - dy, y[size_t(i)] += dy;
            }
        }
    }
    if (!inverse)
        for (int i = 0; i < n; ++i)
            x[size_t(i)] /= n, y[size_t(i)] /= n;
}

// Gives the error bounds their scale: rounding errors spread over all bins in proportion to the
// largest, so small bins cannot be held to their own size.
double LargestMagnitude(const std::vector<double>& re, const std::vector<double>& im)
{
    double m = 0.0;
    for (size_t i = 0; i < re.size(); ++i)
        m = std::max(m, std::hypot(re[i], im[i]));
    return m;
}

// Starting from 1.0 keeps the tolerance at 1e-12 or more even for tiny or empty data. Values near
// 10 raise it to about 1e-11.
double Bound(const std::vector<double>& a, const std::vector<double>& b)
{
    double m = 1.0;
    for (double v : a)
        m = std::max(m, std::fabs(v));
    for (double v : b)
        m = std::max(m, std::fabs(v));
    return 1e-12 * m;
}

// Runs check once on each way of transforming the processor has.
void OnEveryPath(const std::function<void()>& check)
{
    const std::pair<FftPath, const char*> paths[] = {
        {FftPath::kAvx512, "AVX-512"}, {FftPath::kAvx2, "AVX2"}, {FftPath::kPlain, "one at a time"}};
    for (const auto& [path, name] : paths) {
        // Paths this processor lacks are skipped without a failure, so a pass covers only those it
        // has.
        if (!FftPathAvailable(path))
            continue;
        SCOPED_TRACE(name);
        SetFftPath(path);
        // An ASSERT that fails inside check leaves only that function. The loop goes on to the
        // next path, and the best path is still set at the end.
        check();
    }
    SetFftPath(FftPath::kBest);
}

} // namespace

TEST(Fft, ForwardThenInverseReturnsTheInput)
{
    for (int n = 2; n <= 65536; n *= 2) {
        SCOPED_TRACE(n);
        auto re = RandomValues(n, 1), im = RandomValues(n, 2);
        const double bound = Bound(re, im);
        // FFT overwrites its arguments, so the round trip works on copies and the input stays for
        // comparison.
        auto r2 = re, i2 = im;
        ASSERT_EQ(FFT(n, r2.data(), i2.data()), 0);
        ASSERT_EQ(FFT(-n, r2.data(), i2.data()), 0);
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(r2[i], re[i], bound) << i;
            ASSERT_NEAR(i2[i], im[i], bound) << i;
        }
    }
}

TEST(Fft, MatchesTheDirectTransform)
{
    // The direct sum costs n squared steps, about 16.8 million at 4096, which is why the larger
    // sizes are left to the reference transform.
    for (int n = 2; n <= 4096; n *= 2) {
        SCOPED_TRACE(n);
        auto re = RandomValues(n, 3), im = RandomValues(n, 4);
        const double bound = Bound(re, im);
        std::vector<double> wantR, wantI;
        NaiveDft(re, im, wantR, wantI);
        ASSERT_EQ(FFT(n, re.data(), im.data()), 0);
        for (int k = 0; k < n; ++k) {
            ASSERT_NEAR(re[k], wantR[k], bound) << "bin " << k;
            ASSERT_NEAR(im[k], wantI[k], bound) << "bin " << k;
        }
    }
}

TEST(Fft, MatchesTheReferenceTransformToATrillionthOfTheLargestBin)
{
    // Every size, forward and inverse, on noise and on a tone with a small
    // offset (whose spectrum is one large bin over small ones).
    OnEveryPath([] {
        // Sizes begin at 4 because the reference reads its cosine n / 4 entries on. At n = 2 that
        // offset is 0 and it would read the sine instead.
        for (int n = 4; n <= 65536; n *= 2) {
            for (int input = 0; input < 2; ++input) {
                for (const int sign : {1, -1}) {
                    SCOPED_TRACE(testing::Message()
                                 << n << (input ? " tone" : " noise") << (sign < 0 ? " inverse" : ""));
                    std::vector<double> re = RandomValues(n, unsigned(n + input));
                    std::vector<double> im = RandomValues(n, unsigned(2 * n));
                    // Replaces the noise in both parts. From n = 16 on, the tone puts 2.5 into
                    // bins 7 and n - 7, while the offset leaves 0.001 in bin 0.
                    if (input == 1)
                        for (int i = 0; i < n; ++i)
                            re[size_t(i)] = 0.001 + 5.0 * std::cos(2.0 * M_PI * 7.0 * i / n), im[size_t(i)] = 0.0;
                    std::vector<double> wantR = re, wantI = im;
                    ReferenceFft(sign * n, wantR, wantI);
                    ASSERT_EQ(FFT(sign * n, re.data(), im.data()), 0);
                    const double bound = 1e-12 * LargestMagnitude(wantR, wantI);
                    for (int k = 0; k < n; ++k) {
                        ASSERT_NEAR(re[size_t(k)], wantR[size_t(k)], bound) << "bin " << k;
                        ASSERT_NEAR(im[size_t(k)], wantI[size_t(k)], bound) << "bin " << k;
                    }
                }
            }
        }
    });
}

TEST(Fft, InverseMatchesTheDirectTransformUnscaled)
{
    // The inverse is the conjugate transform without the division by n.
    const int n = 512;
    auto re = RandomValues(n, 5), im = RandomValues(n, 6);
    // Conjugating the input, transforming forward and conjugating the result gives the inverse.
    // Hence the negated imaginary parts here and below, and the factor n that undoes the division
    // in NaiveDft.
    std::vector<double> negIm(im.size());
    for (size_t i = 0; i < im.size(); ++i)
        negIm[i] = -im[i];
    std::vector<double> wantR, wantI;
    NaiveDft(re, negIm, wantR, wantI);
    ASSERT_EQ(FFT(-n, re.data(), im.data()), 0);
    // Without the division a bin can grow to about n times the input's size of 10, so the
    // tolerance grows with it: 5.12e-9 for n = 512.
    const double bound = 1e-12 * 10.0 * n;
    for (int k = 0; k < n; ++k) {
        ASSERT_NEAR(re[k], wantR[k] * n, bound) << k;
        ASSERT_NEAR(im[k], -wantI[k] * n, bound) << k;
    }
}

TEST(Fft, SineTableFollowsTheClosedForm)
{
    for (int n = 4; n <= 65536; n *= 2) {
        SCOPED_TRACE(n);
        std::vector<double> table = FftSineTable(n);
        // The extra quarter lets a cosine be read as the sine n / 4 entries later without
        // wrapping; n = 8 gives 10 entries.
        ASSERT_EQ(table.size(), size_t(n + n / 4));
        for (int i = 0; i < n + n / 4; ++i)
            ASSERT_NEAR(table[size_t(i)], std::sin(2.0 * M_PI * i / n), 1e-14) << i;
    }
    // A size that is not a power of two, or is above 65536, yields an empty table.
    EXPECT_TRUE(FftSineTable(3).empty());
    EXPECT_TRUE(FftSineTable(131072).empty());
}

TEST(Fft, RealPowerMatchesTheComplexTransform)
{
    for (int n = 4; n <= 65536; n *= 2) {
        SCOPED_TRACE(n);
        auto x = RandomValues(n, 8);
        // No power is negative, so a bin left unwritten stands out. All n bins are expected, not
        // just the first half.
        std::vector<double> power(size_t(n), -1.0);
        ASSERT_EQ(RealFFTPower(n, x.data(), power.data()), 0);
        std::vector<double> re = x, im(size_t(n), 0.0);
        ASSERT_EQ(FFT(n, re.data(), im.data()), 0);
        for (int k = 0; k < n; ++k)
            ASSERT_NEAR(power[size_t(k)], re[k] * re[k] + im[k] * im[k], 1e-12 * 100.0) << k;
    }
    std::vector<double> x(8), p(8);
    // Size 2 is refused here although FFT accepts it; 6 is refused as it is not a power of two.
    EXPECT_EQ(RealFFTPower(2, x.data(), p.data()), -1);
    EXPECT_EQ(RealFFTPower(6, x.data(), p.data()), -1);
}

// The transform of real values in long double, radix 2 by recursion with
// closed-form twiddles: exact to far below what a double can show.
void LongDoubleTransform(std::vector<std::complex<long double>>& a)
{
    // The size must be a power of two of at least 1: halving drops a value at an odd size, and an
    // empty vector would never reach the end of the recursion. The result is not divided by n.
    const size_t n = a.size();
    if (n == 1)
        return;
    std::vector<std::complex<long double>> even(n / 2), odd(n / 2);
    for (size_t i = 0; i < n / 2; ++i)
        even[i] = a[2 * i], odd[i] = a[2 * i + 1];
    LongDoubleTransform(even);
    LongDoubleTransform(odd);
    const long double pi = 3.141592653589793238462643383279L;
    for (size_t k = 0; k < n / 2; ++k) {
        const std::complex<long double> t = std::polar(1.0L, -2.0L * pi * (long double)k / (long double)n) * odd[k];
        a[k] = even[k] + t;
        a[k + n / 2] = even[k] - t;
    }
}

TEST(Fft, RealPowerIsWithinAMillionthOfAMillionthOfTheLargestBin)
{
    // Random values; a large offset under a small tone (the offset's bin
    // dwarfs the rest); a lone impulse; a tone exactly on a bin.
    auto offsetTone = [](int n) {
        std::vector<double> v(static_cast<size_t>(n));
        // The offset alone gives bin 0 a power of about a million, against which the tone's is
        // vanishingly small.
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = 1000.0 + 1e-3 * std::sin(0.37 * i);
        return v;
    };
    auto impulse = [](int n) {
        std::vector<double> v(static_cast<size_t>(n), 0.0);
        // A lone impulse has the same power in every bin, (5 / n) squared; for n = 4 that is
        // 1.5625.
        v[size_t(n / 3)] = 5.0;
        return v;
    };
    auto onBin = [](int n) {
        std::vector<double> v(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            v[size_t(i)] = std::cos(2.0 * M_PI * 3.0 * i / n);
        return v;
    };
    OnEveryPath([&] {
        for (int n = 4; n <= 65536; n *= 2) {
            const std::vector<std::vector<double>> inputs = {RandomValues(n, 31), offsetTone(n), impulse(n), onBin(n)};
            for (size_t which = 0; which < inputs.size(); ++which) {
                SCOPED_TRACE("n = " + std::to_string(n) + ", input " + std::to_string(which));
                const std::vector<double>& x = inputs[which];
                std::vector<std::complex<long double>> a(x.begin(), x.end());
                LongDoubleTransform(a);
                std::vector<long double> want(static_cast<size_t>(n));
                long double largest = 0;
                for (int k = 0; k < n; ++k) {
                    // norm is already the squared magnitude, so the missing division by n has to
                    // be made up as n squared.
                    want[size_t(k)] = std::norm(a[size_t(k)]) / ((long double)n * (long double)n);
                    largest = std::max(largest, want[size_t(k)]);
                }
                std::vector<double> power(size_t(n), -1.0);
                ASSERT_EQ(RealFFTPower(n, x.data(), power.data()), 0);
                // The error is measured in long double against the largest power, as rounding the
                // expected value to double first would add an error of its own.
                for (int k = 0; k < n; ++k)
                    ASSERT_LE(std::fabs((long double)power[size_t(k)] - want[size_t(k)]), 1e-12L * largest)
                        << "bin " << k;
            }
        }
    });
}

TEST(Fft, RefusesSizesItCannotTransform)
{
    // The buffers hold the largest size tried, so even a transform that wrongly accepted it would
    // stay within them.
    std::vector<double> x(131072), y(131072);
    for (int n : {0, 3, 12, 1000, 131072})
        EXPECT_EQ(FFT(n, x.data(), y.data()), -1) << n;
}

TEST(Fft, TablesArePerThread)
{
    // Two threads alternating sizes must not see each other's tables.
    auto run = [](int n, bool& ok) {
        ok = true;
        for (int round = 0; round < 50 && ok; ++round) {
            std::vector<double> re(static_cast<size_t>(n), 0.0), im(static_cast<size_t>(n), 0.0);
            for (int i = 0; i < n; ++i)
                re[i] = std::cos(2 * M_PI * 3 * i / n);
            FFT(n, re.data(), im.data());
            ok = std::fabs(re[3] - 0.5) < 1e-9 && std::fabs(re[n - 3] - 0.5) < 1e-9;
        }
    };
    bool ok1 = false, ok2 = false;
    // std::thread copies its arguments, so the flags go in through std::ref. They may be read only
    // after both joins.
    std::thread a(run, 256, std::ref(ok1)), b(run, 512, std::ref(ok2));
    a.join();
    b.join();
    EXPECT_TRUE(ok1);
    EXPECT_TRUE(ok2);
}

TEST(Fft, WaveBecomesAComplexSpectrumOfThePowerOfTwoPart)
{
    CWave wave(100); // 64 points are transformed
    wave.SetSamplingFrequency(64.0);
    // The tone makes four whole cycles in the 64 points kept, so it falls exactly on bins 4 and 60
    // with 0.5 each, and the offset 2.0 goes to bin 0. Points 64 to 99 are dropped.
    for (int i = 0; i < 100; ++i)
        wave.SetYReal(i, 2.0 + std::cos(2 * M_PI * 4 * i / 64.0));
    ASSERT_EQ(WaveFFT(&wave), 0);
    EXPECT_EQ(wave.GetRawDataSize(), 64);
    EXPECT_EQ(wave.GetDataType(), DATA_TYPE_COMPLEX);
    EXPECT_EQ(wave.GetDataKindX(), DATA_KIND_FREQUENCY);
    EXPECT_NEAR(wave.GetYReal(0), 2.0, 1e-9);
    EXPECT_NEAR(wave.GetYReal(4), 0.5, 1e-9);
    EXPECT_NEAR(wave.GetYReal(60), 0.5, 1e-9);
    EXPECT_NEAR(std::abs(wave.GetYComplexData(5)), 0.0, 1e-9);
    // Bins are the sampling frequency over the transformed length apart, 64 / 64 = 1, so bin 4
    // lies at 4.0.
    EXPECT_DOUBLE_EQ(wave.GetX(4), 4.0);
}

TEST(Fft, WindowsFollowTheClosedForms)
{
    struct Case {
        void (*apply)(CWave*);
        double (*weight)(int, int);
        double a0, a1;
    } cases[] = {
        {HanningWindow, HanningWeight, 0.5, 0.5},
        {HammingWindow, HammingWeight, 0.54, 0.46},
    };
    for (const auto& c : cases) {
        // 1000 is among the lengths because the windows, unlike the transform, are not bound to
        // powers of two.
        for (int n : {8, 1000, 1024}) {
            SCOPED_TRACE(n);
            CWave wave(n);
            for (int i = 0; i < n; ++i)
                wave.SetYReal(i, 2.0 - 0.001 * i);
            c.apply(&wave);
            for (int i = 0; i < n; ++i) {
                // The cosine is divided by n and not n - 1, so the window starts at its lowest
                // value but does not return to it: Hanning with n = 8 gives 0 at i = 0 and about
                // 0.146 at i = 7.
                const double w = c.a0 - c.a1 * std::cos(2.0 * M_PI * i / n);
                ASSERT_NEAR(c.weight(i, n), w, 1e-13) << i;
                ASSERT_NEAR(wave.GetYReal(i), (2.0 - 0.001 * i) * w, 1e-13) << i;
            }
        }
    }
}

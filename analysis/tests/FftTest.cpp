#include "analysis/Fft.h"
#include "analysis/Wave.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

std::vector<double> RandomValues(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-10.0, 10.0);
    std::vector<double> v(static_cast<size_t>(n));
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// Direct transform with the same scaling as the forward FFT (divided by n).
void NaiveDft(const std::vector<double>& xr, const std::vector<double>& xi, std::vector<double>& outR,
              std::vector<double>& outI)
{
    size_t n = xr.size();
    outR.assign(n, 0.0);
    outI.assign(n, 0.0);
    for (size_t k = 0; k < n; ++k) {
        std::complex<double> sum;
        for (size_t t = 0; t < n; ++t)
            sum += std::complex<double>(xr[t], xi[t]) * std::polar(1.0, -2.0 * M_PI * double(k * t % n) / double(n));
        outR[k] = sum.real() / double(n);
        outI[k] = sum.imag() / double(n);
    }
}

} // namespace

TEST(Fft, ForwardThenInverseReturnsTheInput)
{
    for (int n : {2, 4, 8, 16, 1024, 65536}) {
        SCOPED_TRACE(n);
        auto re = RandomValues(n, 1), im = RandomValues(n, 2);
        auto r2 = re, i2 = im;
        ASSERT_EQ(FFT(n, r2.data(), i2.data()), 0);
        ASSERT_EQ(FFT(-n, r2.data(), i2.data()), 0);
        for (int i = 0; i < n; ++i) {
            ASSERT_NEAR(r2[i], re[i], 1e-9);
            ASSERT_NEAR(i2[i], im[i], 1e-9);
        }
    }
}

TEST(Fft, MatchesTheDirectTransform)
{
    for (int n : {2, 4, 8, 32, 128}) {
        SCOPED_TRACE(n);
        auto re = RandomValues(n, 3), im = RandomValues(n, 4);
        std::vector<double> wantR, wantI;
        NaiveDft(re, im, wantR, wantI);
        ASSERT_EQ(FFT(n, re.data(), im.data()), 0);
        for (int k = 0; k < n; ++k) {
            EXPECT_NEAR(re[k], wantR[k], 1e-9) << "bin " << k;
            EXPECT_NEAR(im[k], wantI[k], 1e-9) << "bin " << k;
        }
    }
}

TEST(Fft, RefusesSizesItCannotTransform)
{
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
    EXPECT_DOUBLE_EQ(wave.GetX(4), 4.0);
}

TEST(Fft, Windows)
{
    struct Case {
        void (*apply)(CWave*);
        double atZero, atQuarter, atHalf;
    } cases[] = {
        {HanningWindow, 0.0, 0.5, 1.0},
        {HammingWindow, 0.08, 0.54, 1.0},
    };
    for (const auto& c : cases) {
        CWave wave(8);
        for (int i = 0; i < 8; ++i)
            wave.SetYReal(i, 1.0);
        c.apply(&wave);
        EXPECT_NEAR(wave.GetYReal(0), c.atZero, 1e-12);
        EXPECT_NEAR(wave.GetYReal(2), c.atQuarter, 1e-12);
        EXPECT_NEAR(wave.GetYReal(4), c.atHalf, 1e-12);
        EXPECT_NEAR(wave.GetYReal(6), c.atQuarter, 1e-12);
    }
}

/*
 * Checks a spectrum computation in three ways: against a slow direct transform written out here,
 * against sines whose answer follows from arithmetic, and against fixed expectations for short or
 * refused input. A typical test makes a list of samples, wraps it in a wave or a counting input,
 * passes a channel record through Init, calls DoProcess with frames of a samples, b further frames
 * and a step given as a fraction of the frame, then reads the result wave. Init comes before each
 * DoProcess that is expected to succeed. Seeds are fixed, so a run repeats its inputs.
 */
#include "analysis/AnalysisSpectrum.h"
#include "analysis/SpectrumInput.h"
#include "analysis/Wave.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/File.h"

#include <cmath>
#include <complex>
#include <random>
#include <thread>
#include <vector>

namespace {

// Tests that leave out the last two arguments compare with a reference that clears no bins, so
// these defaults must keep the cutoff off.
ANA_CHANNEL_INF ChannelInf(int type, int window, int cutoff = 0, double cutoffHz = 0.0)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(type);
    inf.SetWindow(window);
    inf.SetDcCutoff(cutoff);
    inf.SetDcCutoffFrequency(cutoffHz);
    return inf;
}

// The wave is marked available and given the unit V, which ResultWaveDescribesTheSpectrum expects
// to find again on the result. An empty list gives a wave of no points, as the short input test
// needs.
CWave TimeWave(const std::vector<double>& values, double fs)
{
    CWave wave(int(values.size()));
    wave.SetSamplingFrequency(fs);
    wave.SetAvailable(1);
    wave.SetUnit("V");
    for (size_t i = 0; i < values.size(); ++i)
        wave.SetYReal(int(i), values[i]);
    return wave;
}

// Equal seeds give equal samples, so a failing case can be repeated. The values carry both signs
// and fill all bins, not just a few.
std::vector<double> Random(int n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::uniform_real_distribution<double> dist(-5.0, 5.0);
    std::vector<double> v(size_t(n), 0.0);
    for (auto& x : v)
        x = dist(gen);
    return v;
}

// The spectrum as the computation is described, term by term: frames of a
// samples centred in L points (zeros around and past the input), the
// window's closed form over all L points, a direct DFT divided by L, every
// bin but 0 doubled, the squared magnitude scaled to the type, the mean of
// the b + 1 frames.
std::vector<double> Reference(const std::vector<double>& x, double fs, int a, int b, double step, int type, int window,
                              double cutoffHz = -1.0)
{
    // L becomes the smallest power of two that holds a samples: 50 gives 64, 64 stays 64 and 1000
    // gives 1024.
    int L = 1;
    while (L < a)
        L *= 2;
    // For a = 50 the pad is 7, so data fills points 7 to 56 and zeros fill 0 to 6 and 57 to 63.
    const int pad = (L - a) / 2;
    std::vector<double> sum(size_t(L), 0.0);
    for (int i = 0; i <= b; ++i) {
        // Frames advance by a fraction of L, not of a. With a = 50 and step 0.75, frame 2 starts
        // at 96 rather than 75.
        const long start = long(step * i * L);
        std::vector<double> frame(size_t(L), 0.0);
        for (int k = 0; k < a; ++k) {
            // The pad counts in the input index too. For a = 50, frame 0 takes x[7] to x[56], and
            // x[0] to x[6] are not used. Reading from start + k instead would shift the data under
            // the window and change the result.
            long at = start + pad + k;
            frame[size_t(pad + k)] = at < long(x.size()) ? x[size_t(at)] : 0.0;
        }
        // The window spans the padding as well and divides by L, not L - 1. With a = 50 and window
        // 2, the first data point sits at 7 of 64 and already has a weight of about 0.11; the
        // weight reaches 1 at point 32.
        for (int k = 0; k < L; ++k) {
            double w = 1.0;
            if (window == 2)
                w = 0.5 - 0.5 * std::cos(2 * M_PI * k / L);
            if (window == 3)
                w = 0.54 - 0.46 * std::cos(2 * M_PI * k / L);
            frame[size_t(k)] *= w;
        }
        for (int k = 0; k < L; ++k) {
            std::complex<long double> acc;
            // The exponential repeats after L steps, so k * t is reduced modulo L to keep the
            // angle within one turn and its rounding error small. For k = t = 63 and L = 64, 3969
            // becomes 1.
            for (int t = 0; t < L; ++t)
                acc += (long double)frame[size_t(t)] *
                       std::polar(1.0L, -2.0L * (long double)M_PI * (long double)((long)k * t % L) / L);
            std::complex<double> X(double(acc.real() / L), double(acc.imag() / L));
            // A real sine splits evenly between bins k and L - k, so doubling gives each of them
            // the full amplitude. Bin 0 has no partner. The middle bin L / 2 is doubled like the
            // rest.
            if (k != 0)
                X *= 2.0;
            // Bins above L / 2 mirror the lower ones: bin 63 of 64 has the frequency of bin 1, so
            // the cutoff clears both together. A bin exactly at the cutoff is kept.
            const int bin = k <= L / 2 ? k : L - k;
            if (cutoffHz >= 0 && bin * fs / L < cutoffHz)
                X = 0.0;
            double p = std::norm(X);
            // For a sine of amplitude 3 and bins 2 Hz apart, types 1 to 4 give 9, 3, about 2.12
            // and 4.5.
            double v = type == 1 ? p : type == 2 ? std::sqrt(p) : type == 3 ? std::sqrt(p) / std::sqrt(2.0) : p / (fs / L);
            sum[size_t(k)] += v;
        }
    }
    // b counts the frames after the first, so b = 0 still means one frame and a divisor of 1.
    for (auto& v : sum)
        v /= b + 1;
    return sum;
}

// An input that refuses any fetch outside its run and counts what it gave.
class CheckedInput : public CSpectrumInput {
public:
    CheckedInput(std::vector<double> values, double fs) : m_values(std::move(values)), m_fs(fs) {}
    int64_t GetLength() const override { return int64_t(m_values.size()); }
    double GetSamplingFrequency() const override { return m_fs; }
    int GetAvailable() const override { return 1; }
    int GetDeviceNumber() const override { return 0; }
    int GetChannelNumber() const override { return 1; }
    std::string GetUnit() const override { return "m/s2"; }
    bool Fetch(int64_t first, int count, double* out) override
    {
        // The flag records the bad request separately from the return value, so the test sees it
        // even if the caller carries on after a failed fetch.
        if (first < 0 || count < 0 || first + count > GetLength()) {
            outside = true;
            return false;
        }
        for (int k = 0; k < count; ++k)
            out[k] = m_values[size_t(first + k)];
        // Shows whether any single request was larger than a, for example a whole padded frame of
        // 64 where only 50 samples belong to it.
        largestFetch = std::max(largestFetch, count);
        return true;
    }
    // Stays set once raised, so a new object is needed for each check.
    bool outside = false;
    int largestFetch = 0;

private:
    std::vector<double> m_values;
    double m_fs;
};

} // namespace

// Runs 96 combinations: a = 64 fills its frame exactly, while a = 50 also exercises the padding
// within the same 64 points.
TEST(AnalysisSpectrum, EveryTypeWindowAndOverlapMatchesTheReference)
{
    const double fs = 800.0;
    for (int a : {64, 50}) {
        const int L = 64, b = 3;
        for (int type = 1; type <= 4; ++type)
            for (int window = 1; window <= 3; ++window)
                for (int stepPercent : {100, 75, 50, 25}) {
                    SCOPED_TRACE(testing::Message() << "a " << a << " type " << type << " window " << window
                                                    << " step " << stepPercent);
                    const double step = stepPercent / 100.0;
                    // Just enough input for b steps, so the average is not cut down. For a = 50
                    // and step 0.75 this is 50 + 112 = 162 samples; frame 3 starts at 144 and
                    // takes zeros beyond the end.
                    const int length = a + int(step * a * b);
                    auto x = Random(length, unsigned(type * 100 + window * 10 + stepPercent));
                    CWave in = TimeWave(x, fs);
                    ANA_CHANNEL_INF inf = ChannelInf(type, window);
                    CAnalysisSpectrum spectrum;
                    spectrum.Init(nullptr, inf);
                    spectrum.SetAnalysisChannel(3);
                    ASSERT_EQ(spectrum.DoProcess(&in, nullptr, a, b, step, nullptr), 0);
                    auto want = Reference(x, fs, a, b, step, type, window);
                    CWave* out = spectrum.GetWaveData();
                    ASSERT_EQ(out->GetRawDataSize(), L);
                    // The tolerance is absolute for values up to 1 and relative above that, since
                    // power values can be much larger than 1.
                    for (int k = 0; k < L; ++k)
                        ASSERT_NEAR(out->GetYReal(k), want[size_t(k)], 1e-11 * std::max(1.0, std::fabs(want[size_t(k)])))
                            << "bin " << k;
                    EXPECT_EQ(spectrum.GetAnalysisFrameSize(), L);
                    EXPECT_EQ(spectrum.GetAnalysisDataSize(), a);
                    // The overlap is reported as the step in percent: a step of 0.25 reads 25, not
                    // 75.
                    EXPECT_EQ(spectrum.GetAnalysisOverlap(), stepPercent);
                    EXPECT_EQ(spectrum.GetAnalysisAverageCount(), b);
                    // Counts in padded frames, so both values of a give the same figure: 64 * 0.75
                    // * 3 = 144.
                    EXPECT_EQ(spectrum.GetAnalysisTotalSize(), int(L * step * b));
                }
    }
}

// The sine makes exactly 37 cycles in the frame, so with the rectangular window its energy stays
// in bin 37 and its mirror, and the expected heights follow from the amplitude alone.
TEST(AnalysisSpectrum, BinCentredSineCalibratesEachType)
{
    // With fs = 2048 the bins lie 2 Hz apart, which puts bin 37 at 74 Hz.
    const int L = 1024, k0 = 37;
    const double fs = 2048.0, A = 3.0;
    std::vector<double> x(static_cast<size_t>(L));
    for (int i = 0; i < L; ++i)
        x[size_t(i)] = A * std::sin(2 * M_PI * k0 * i / L);
    struct Case {
        int type, window;
        double want;
    } cases[] = {
        {ANA_LINEAR_SPECTRUM, WINDOW_RECTANGULAR, A},
        {ANA_RMS_SPECTRUM, WINDOW_RECTANGULAR, A / std::sqrt(2.0)},
        {ANA_AUTO_POWER_SPECTRUM, WINDOW_RECTANGULAR, A * A},
        {ANA_POWER_SPECTRUM_DENSITY, WINDOW_RECTANGULAR, A * A / (fs / L)},
        // The Hanning window's coherent gain of one half is not compensated.
        {ANA_LINEAR_SPECTRUM, WINDOW_HANNING, A / 2},
        {ANA_LINEAR_SPECTRUM, WINDOW_HAMMING, A * 0.54},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " window " << c.window);
        CWave in = TimeWave(x, fs);
        ANA_CHANNEL_INF inf = ChannelInf(c.type, c.window);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        ASSERT_EQ(spectrum.DoProcess(&in, nullptr, L, 0, 1.0, nullptr), 0);
        CWave* out = spectrum.GetWaveData();
        EXPECT_NEAR(out->GetYReal(k0), c.want, 1e-9 * c.want);
        EXPECT_NEAR(out->GetX(k0), k0 * fs / L, 1e-9);
        // The mirrored bin 987 has the same height in theory; the peak must be reported at the
        // lower one.
        EXPECT_EQ(out->GetMaxValuePointY(), k0);
        if (c.window == WINDOW_RECTANGULAR) {
            EXPECT_NEAR(out->GetYReal(k0 + 5), 0.0, 1e-9);
        }
    }
}

// Checks the labels and sizes the result carries besides its values. The channel number comes from
// SetAnalysisChannel and the comment from the channel record, while the unit comes from the input
// wave.
TEST(AnalysisSpectrum, ResultWaveDescribesTheSpectrum)
{
    auto x = Random(1000, 7);
    CWave in = TimeWave(x, 1000.0);
    ANA_CHANNEL_INF inf = ChannelInf(2, 2);
    inf.SetComment("vibration");
    CAnalysisSpectrum spectrum;
    spectrum.Init(nullptr, inf);
    spectrum.SetAnalysisChannel(2);
    ASSERT_EQ(spectrum.DoProcess(&in, nullptr, 1000, 0, 1.0, nullptr), 0);
    CWave* out = spectrum.GetWaveData();
    EXPECT_EQ(out->GetRawDataSize(), 1024); // a = 1000: 12 zeros before the data
    // The result keeps all 1024 bins but offers 400 for viewing, and the axis maximum follows the
    // viewed part: 1000 / 1024 * 400 = 390.625 Hz.
    EXPECT_EQ(out->GetViewDataSize(), 400);
    EXPECT_EQ(out->GetDataType(), DATA_TYPE_REAL);
    EXPECT_EQ(out->GetDataKindX(), DATA_KIND_FREQUENCY);
    EXPECT_DOUBLE_EQ(out->GetMaxValueX(), 1000.0 / 1024 * 400);
    EXPECT_EQ(out->GetAvailable(), 1);
    EXPECT_EQ(out->GetUnit(), "V");
    EXPECT_EQ(out->GetChannelNumber(), 2);
    EXPECT_EQ(out->GetComment(), "vibration");
    auto want = Reference(x, 1000.0, 1000, 0, 1.0, 2, 2);
    // A stride of 17 keeps the check short yet still reaches bins beyond the viewed 400 and in the
    // mirrored half.
    for (int k = 0; k < 1024; k += 17)
        ASSERT_NEAR(out->GetYReal(k), want[size_t(k)], 1e-11);
}

// The factor is the same in each of the three frames, so it survives the averaging and can be
// checked on the final means.
TEST(AnalysisSpectrum, RmsIsLinearOverTheSquareRootOfTwo)
{
    auto x = Random(512, 9);
    CWave in = TimeWave(x, 500.0);
    ANA_CHANNEL_INF linearInf = ChannelInf(2, 3), rmsInf = ChannelInf(3, 3);
    CAnalysisSpectrum linear, rms;
    linear.Init(nullptr, linearInf);
    rms.Init(nullptr, rmsInf);
    ASSERT_EQ(linear.DoProcess(&in, nullptr, 128, 2, 0.5, nullptr), 0);
    ASSERT_EQ(rms.DoProcess(&in, nullptr, 128, 2, 0.5, nullptr), 0);
    for (int k = 0; k < 128; ++k)
        ASSERT_NEAR(rms.GetWaveData()->GetYReal(k), linear.GetWaveData()->GetYReal(k) / std::sqrt(2.0), 1e-13);
}

// Bins are 1 Hz apart here. The constant 5.0 and the 2 Hz sine lie below the 10 Hz cutoff and must
// vanish, while the 100 Hz sine keeps its amplitude of 1.
TEST(AnalysisSpectrum, DcCutoffClearsTheBinsBelowIt)
{
    const double fs = 1024.0;
    std::vector<double> x(1024);
    for (int i = 0; i < 1024; ++i)
        x[size_t(i)] = 5.0 + std::sin(2 * M_PI * 2 * i / 1024.0) + std::sin(2 * M_PI * 100 * i / 1024.0);
    CWave in = TimeWave(x, fs);
    ANA_CHANNEL_INF inf = ChannelInf(2, 1, 1, 10.0);
    CAnalysisSpectrum spectrum;
    spectrum.Init(nullptr, inf);
    ASSERT_EQ(spectrum.DoProcess(&in, nullptr, 1024, 0, 1.0, nullptr), 0);
    CWave* out = spectrum.GetWaveData();
    auto want = Reference(x, fs, 1024, 0, 1.0, 2, 1, 10.0);
    // Compared exactly, because a cleared bin is set to zero and not merely made small.
    EXPECT_EQ(out->GetYReal(0), 0.0);
    EXPECT_EQ(out->GetYReal(2), 0.0);
    EXPECT_NEAR(out->GetYReal(100), 1.0, 1e-9);
    for (int k = 0; k < 400; ++k)
        ASSERT_NEAR(out->GetYReal(k), want[size_t(k)], 1e-11) << k;
}

// The reported average is the number of frames after the first that the input has room for, at
// most b. With 160 samples, 96 remain after the first frame of 64, enough for one step of 64. With
// 112 samples, 48 remain, enough for three steps of 16.
TEST(AnalysisSpectrum, ShortInputReducesTheAverageOrGivesNoResult)
{
    struct Case {
        int length, a, b;
        double step;
        int result, frame, average;
    } cases[] = {
        {64 + 64 + 32, 64, 4, 1.0, 0, 64, 1},   // room for one more frame only
        {64 + 3 * 16, 64, 8, 0.25, 0, 64, 3},   // overlapping frames
        {40, 64, 2, 1.0, 1, 40, 0},             // less than a frame: its length, no result
        {0, 64, 2, 1.0, 1, -1, -1},             // nothing at all
        {200, 64, 2, 0.25, 0, 64, 2},           // enough for every frame
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        CWave in = TimeWave(Random(c.length, 3), 100.0);
        ANA_CHANNEL_INF inf = ChannelInf(2, 2);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        EXPECT_EQ(spectrum.DoProcess(&in, nullptr, c.a, c.b, c.step, nullptr), c.result);
        EXPECT_EQ(spectrum.GetAnalysisFrameSize(), c.frame);
        EXPECT_EQ(spectrum.GetAnalysisAverageCount(), c.average);
        // A run without a result must leave the wave marked as not available, so a reader can tell
        // it from a valid spectrum.
        EXPECT_EQ(spectrum.GetWaveData()->GetAvailable(), c.result == 0 ? 1 : 0);
    }
}

TEST(AnalysisSpectrum, FramesNeverReadPastTheInput)
{
    // A frame of 50 samples is 64 points; frames advance by step x 64 while
    // the input holds 50 + step x 50 x b samples, so the last frames reach
    // past it and read zeros there.
    for (double step : {1.0, 0.75, 0.5, 0.25}) {
        SCOPED_TRACE(step);
        const int a = 50, b = 6;
        // At step 1.0 this gives 350 samples, while frame 6 starts at 6 * 64 = 384 and so consists
        // of zeros only.
        auto x = Random(a + int(step * a * b), 11);
        CheckedInput in(x, 640.0);
        ANA_CHANNEL_INF inf = ChannelInf(1, 2);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        ASSERT_EQ(spectrum.DoProcess(&in, a, b, step, nullptr), 0);
        EXPECT_FALSE(in.outside);
        EXPECT_LE(in.largestFetch, a);
        // The zero-filled frames still count, so the average stays at b and the mean divides by b
        // + 1.
        EXPECT_EQ(spectrum.GetAnalysisAverageCount(), b);
        auto want = Reference(x, 640.0, a, b, step, 1, 2);
        for (int k = 0; k < 64; ++k)
            ASSERT_NEAR(spectrum.GetWaveData()->GetYReal(k), want[size_t(k)], 1e-11 * std::max(1.0, want[size_t(k)]));
    }
}

TEST(AnalysisSpectrum, RefusesWhatItCannotTransform)
{
    struct Case {
        int a, b;
        double step, fs;
    } cases[] = {
        {1, 0, 1.0, 100.0},      // no frame
        {65537, 0, 1.0, 100.0},  // beyond the largest transform
        {64, 0, 0.0, 100.0},     // frames would not advance
        {64, 0, 1.5, 100.0},     // a step beyond the frame
        {64, -1, 1.0, 100.0},    // negative average
        {64, 0, 1.0, 0.0},       // no sampling frequency
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.step << " " << c.fs);
        // 70000 samples are more than any frame asked for here, so a refusal cannot come from
        // input that is too short.
        CWave in = TimeWave(Random(70000, 1), c.fs);
        ANA_CHANNEL_INF inf = ChannelInf(2, 2);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        EXPECT_EQ(spectrum.DoProcess(&in, nullptr, c.a, c.b, c.step, nullptr), 1);
        EXPECT_EQ(spectrum.GetWaveData()->GetAvailable(), 0);
    }
    // A null input must give the same result code of 1, even on an object that never went through
    // Init.
    CAnalysisSpectrum spectrum;
    EXPECT_EQ(spectrum.DoProcess(static_cast<CWave*>(nullptr), nullptr, 64, 0, 1.0, nullptr), 1);
}

// Init corrects the caller's own record in place. Unknown types and windows fall back to linear
// and Hanning, a negative or NaN display limit becomes 0, and a negative cutoff frequency becomes
// 0.1.
TEST(AnalysisSpectrum, InitBringsTheRecordIntoRange)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(7);
    inf.SetWindow(0);
    inf.SetDispMax(-3.0);
    inf.SetDispMin(std::nan(""));
    inf.SetDcCutoffFrequency(-1.0);
    CAnalysisSpectrum spectrum;
    spectrum.Init(nullptr, inf);
    EXPECT_EQ(inf.GetType(), ANA_LINEAR_SPECTRUM);
    EXPECT_EQ(inf.GetWindow(), WINDOW_HANNING);
    EXPECT_EQ(inf.GetDispMax(), 0.0);
    EXPECT_EQ(inf.GetDispMin(), 0.0);
    EXPECT_EQ(inf.GetDcCutoffFrequency(), 0.1);
    // The object must hold the corrected values, not those passed in.
    EXPECT_EQ(*spectrum.GetChannelInfo(), inf);
}

TEST(AnalysisSpectrum, UseCountAndNames)
{
    CAnalysisSpectrum spectrum;
    EXPECT_EQ(spectrum.IsUsed(), 0);
    spectrum.SetOnChannel();
    spectrum.SetOnChannel();
    // Two uses and one release leave the channel in use, so uses are counted rather than switched
    // on and off.
    spectrum.DisuseChannel();
    EXPECT_EQ(spectrum.IsUsed(), 1);
    spectrum.DisuseChannel();
    // One release more than there were uses must still read 0.
    spectrum.DisuseChannel();
    EXPECT_EQ(spectrum.IsUsed(), 0);
    EXPECT_STREQ(CAnalysisSpectrum::GetFftTypeName(4), "PowerSpectrumDensity");
    // A type outside 1 to 4 gives an empty name, not a null pointer.
    EXPECT_STREQ(CAnalysisSpectrum::GetFftTypeName(5), "");
    EXPECT_STREQ(CAnalysisSpectrum::GetWindowTypeName(1), "Recrangular");
    ANA_CHANNEL_INF inf = ChannelInf(1, 1);
    spectrum.Init(nullptr, inf);
    std::string title;
    spectrum.GetFuncTitle(title);
    EXPECT_EQ(title, "Power Spectrum");
}

// Guards against state shared between objects. Both jobs are first computed on one thread; then
// two threads repeat them at once with different transform lengths, so shared tables or buffers
// would show up as changed values.
TEST(AnalysisSpectrum, ChannelsOnDifferentThreadsAgreeWithOneThread)
{
    struct Job {
        int a;
        std::vector<double> x;
        std::vector<double> want;
        bool ok = true;
    };
    std::vector<Job> jobs(2);
    jobs[0].a = 256;
    jobs[1].a = 2048;
    for (auto& job : jobs) {
        job.x = Random(job.a * 3, unsigned(job.a));
        CWave in = TimeWave(job.x, 1000.0);
        ANA_CHANNEL_INF inf = ChannelInf(1, 2);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        // Four half steps after the first frame need a + 2 * a samples, which is the 3 * a
        // generated above.
        ASSERT_EQ(spectrum.DoProcess(&in, nullptr, job.a, 4, 0.5, nullptr), 0);
        for (int k = 0; k < job.a; ++k)
            job.want.push_back(spectrum.GetWaveData()->GetYReal(k));
    }
    auto run = [](Job* job) {
        CWave in = TimeWave(job->x, 1000.0);
        ANA_CHANNEL_INF inf = ChannelInf(1, 2);
        CAnalysisSpectrum spectrum;
        spectrum.Init(nullptr, inf);
        for (int round = 0; round < 20 && job->ok; ++round) {
            job->ok = spectrum.DoProcess(&in, nullptr, job->a, 4, 0.5, nullptr) == 0;
            // Exact equality is intended: the same code on the same input must give the same bits.
            // The loop stops at the first difference.
            for (int k = 0; k < job->a && job->ok; ++k)
                job->ok = spectrum.GetWaveData()->GetYReal(k) == job->want[size_t(k)];
        }
    };
    // Each thread writes only to its own job, and the vector is not resized while the pointers are
    // in use. The results are read after both joins.
    std::thread t1(run, &jobs[0]), t2(run, &jobs[1]);
    t1.join();
    t2.join();
    EXPECT_TRUE(jobs[0].ok);
    EXPECT_TRUE(jobs[1].ok);
}

TEST(AnalysisSpectrum, DebugFilesShowFramesAndResult)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / "kx_spectrum_debug";
    // A run that stopped at an ASSERT skips the removal at the end, so old files are cleared here
    // first.
    fs::remove_all(dir);
    fs::create_directories(dir);
    CWave in = TimeWave({1.0, 2.0, 3.0, 4.0, 5.0, 6.0, 7.0, 8.0}, 8.0);
    in.SetDeviceNumber(0);
    in.SetChannelNumber(5);
    ANA_CHANNEL_INF inf = ChannelInf(2, 1);
    inf.SetChannel(5);
    CAnalysisSpectrum spectrum;
    spectrum.Init(nullptr, inf);
    spectrum.SetAnalysisChannel(1);
    // The names of the debug files are built from this one: the part before the extension is the
    // prefix, followed by direction, analysis channel and, for input frames, the frame number from
    // 1.
    const std::string name = (dir / "Run_.csv").string();
    ASSERT_EQ(spectrum.DoProcess(&in, nullptr, 4, 1, 1.0, name.c_str()), 0);
    std::string frame2, out;
    ASSERT_TRUE(platform::ReadWholeFile((dir / "Run_In_CH_1DataAv_2.csv").string(), frame2));
    // Frame 2 starts at sample 4 and so holds 5 to 8. The rectangular window has weight 1
    // throughout and leaves them unchanged.
    EXPECT_EQ(frame2, "DeviceNumber,0\nChannelNumber,5\n"
                      "SpectrumType,2,(Ex: AutoPowerSpectrum=1 LinearSpectrum=2 RMSSpectrum=3 PowerSpectrumDensity=4)\n"
                      "WindowType,1,(Ex: Recrangular=1 Hanning=2 Hamming=3)\n"
                      "AnalysisChannel,5\nAverageCount,2\nData num,4\n"
                      "Point,YReal\n0,5.000000\n1,6.000000\n2,7.000000\n3,8.000000\n");
    ASSERT_TRUE(platform::ReadWholeFile((dir / "Run_Out_CH_1_Data.csv").string(), out));
    // Only the header is compared. Here AnalysisChannel is 1 and AverageCount is b, whereas the
    // input file above shows channel 5 and the number of the frame.
    EXPECT_EQ(out.substr(0, out.find("Point")), "DeviceNumber,0\nChannelNumber,5\n"
                                                "SpectrumType,2,(Ex: AutoPowerSpectrum=1 LinearSpectrum=2 RMSSpectrum=3 PowerSpectrumDensity=4)\n"
                                                "WindowType,1,(Ex: Recrangular=1 Hanning=2 Hamming=3)\n"
                                                "AnalysisChannel,1\nAverageCount,1\nData num,4\n");
    fs::remove_all(dir);
}

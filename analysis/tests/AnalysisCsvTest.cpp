/*
 * Checks the text that CAnalysisDevice exports as CSV, down to the single character. The fixture
 * runs a small analysis of a fake two-channel device, and the tests then export it with different
 * axes, ranges, separators and channel lists and read the file back. Further tests change the
 * device or the channels after that first run, or provoke failures and check that existing files
 * survive them.
 */
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSpectrum.h"
#include "analysis/Wave.h"
#include "platform/core/File.h"
#include "testing/fakes/FakeSpectrumDevice.h"

#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <memory>
#include <string>

namespace {

namespace fs = std::filesystem;

// Channel 1 a constant, channel 2 an impulse at the start of every frame of
// 8: their spectra are exact binary fractions (0.75 and 0; 0.25 and 0.5), so
// the text is the same on every machine.
double Sample(int ch, int64_t i) { return ch == 1 ? 0.75 : (i % 8 == 0 ? 2.0 : 0.0); }

// One analysis with two spectra of 8 points, exported to a folder of its own. At 1000 us per
// sample the points lie 125 Hz apart, and the view holds the first 3 of them. The impulse of 2
// spread over 8 samples gives 0.25 at 0 Hz and 0.5 above.
class AnalysisCsv : public testing::Test {
protected:
    void SetUp() override
    {
        // The seed and the test name keep tests that run side by side out of each other's folder.
        m_dir = fs::temp_directory_path() /
                ("kx_analysis_csv_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run may have left; the last check of FailuresLeaveNoPartialFile
        // counts the files here.
        fs::remove_all(m_dir);
        fs::create_directories(m_dir);
        m_device = new FakeSpectrumDevice(2, 64, Sample);
        m_device->SetName("Logger A");
        m_device->SetSamplingInterval(1000, 1000);
        DEVICE_TIME start;
        start.year = 2024;
        start.month = 3;
        start.day = 5;
        start.hour = 14;
        start.minute = 7;
        start.second = 9;
        m_device->SetRecStartTime(start);
        ANA_INF inf = ANA_INF::MakeDefault();
        inf.SetFrameSize(8);
        inf.SetAverageCount(1);
        // In this mode the input begins at the position itself, so DoProcess(0) starts on an
        // impulse.
        inf.SetPositionMode(2);
        m_analysis.Init(nullptr, 0, &inf, CAnalysisDevice::kOnLineRecorded);
        m_analysis.AddDevice(m_device);
        for (int ch = 1; ch <= 2; ++ch) {
            ANA_CHANNEL_INF c;
            c.SetType(ANA_LINEAR_SPECTRUM);
            c.SetWindow(WINDOW_RECTANGULAR);
            c.SetChannel(ch);
            m_analysis.AddChannel(&c);
        }
        ASSERT_EQ(m_analysis.DoProcess(0), 0);
    }
    void TearDown() override
    {
        // The analysis is a member and outlives this function, so Init makes it give back its
        // readers before the device is destroyed.
        m_analysis.Init(nullptr, 0, nullptr, 2);
        m_device->Destroy();
        fs::remove_all(m_dir);
    }
    std::string Path(const char* name) const { return (m_dir / name).string(); }
    // The channels' spectra, all rows, to path.
    int Out(const std::string& path, int count, const int* channels, int xMode = 1, int header = 1)
    {
        return m_analysis.DoAnalysisCsvFileOut("", path.c_str(), count, channels, xMode, 0, 0, 0, 0, header);
    }
    static std::string Read(const std::string& path)
    {
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a string.
        std::string text;
        EXPECT_TRUE(platform::ReadWholeFile(path, text));
        return text;
    }

    fs::path m_dir;
    FakeSpectrumDevice* m_device = nullptr;
    CAnalysisDevice m_analysis;
    // Numbers of analysis channels, counted from 1. Passing m_channels + 1 with a count of 1
    // exports channel 2 alone.
    const int m_channels[2] = {1, 2};
};

// The header from the sampling line to the column titles. It is the same for frequency and point
// rows; only the Fmax line before it and the unit line after it differ.
const char* const kHeaderTail =
    "Sampling,1000us\n"
    "FFT data length,8\n"
    "Average count,1\n"
    "Overlap,0%\n"
    "\n"
    "AS1:\n"
    "Logger A,CH01,(TYPE101),Range 10V,\n"
    "Function type,LinearSpectrum\n"
    "Window type,Recrangular\n"
    "\n"
    "AS2:\n"
    "Logger A,CH02,(TYPE102),Range 10V,\n"
    "Function type,LinearSpectrum\n"
    "Window type,Recrangular\n"
    "\n"
    "X axis,AS1:,AS2:\n"
    "Frequency,Lin-Amp,Lin-Amp\n";

} // namespace

// Fmax is the view size times the spacing, 3 x 125 = 375 Hz, while the last row is point 2 at 250
// Hz. An amplitude of zero is written in exponent form, a frequency of zero is not.
TEST_F(AnalysisCsv, FrequencyRowsWithHeader)
{
    const std::string path = Path("spectrum.csv");
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("Test run", path.c_str(), 2, m_channels, 1, 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(Read(path), std::string("FileName,Test run\n"
                                      "Date,2024/3/5\n"
                                      "Time,14:7:9\n"
                                      "Fmax,375.000000Hz\n") +
                              kHeaderTail +
                              "Hz,V,V\n"
                              "0.000000,0.750000,0.250000\n"
                              "125.000000,0.000000e+00,0.500000\n"
                              "250.000000,0.000000e+00,0.500000\n");
}

TEST_F(AnalysisCsv, PointRowsWithTabsAndARange)
{
    const std::string path = Path("points.csv");
    // After the channel list come point numbers as X axis, a range in use, its ends 1 and 5, tabs
    // as separator and a header.
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 2, m_channels, 0, 1, 1, 5, 1, 1), 0);
    // The separator also replaces the commas inside header lines, so the expected text can be
    // converted as a whole.
    std::string tail = kHeaderTail;
    for (auto& c : tail)
        if (c == ',')
            c = '\t';
    // Point numbers with a range count to the raw size, past the view.
    EXPECT_EQ(Read(path), std::string("FileName\t\n"
                                      "Date\t2024/3/5\n"
                                      "Time\t14:7:9\n"
                                      "Fmax\t3Point\n") +
                              tail +
                              "Point\tV\tV\n"
                              "1\t0.000000e+00\t0.500000\n"
                              "2\t0.000000e+00\t0.500000\n"
                              "3\t0.000000e+00\t0.500000\n"
                              "4\t0.000000e+00\t0.500000\n"
                              "5\t0.000000e+00\t0.500000\n");
}

TEST_F(AnalysisCsv, RangesGivenAsTexts)
{
    const std::string path = Path("range.csv");
    // With a "." the range is frequencies, widened by 0.0001 each side.
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels + 1, 1, 1, "125.0", "250.0", 0, 0), 0);
    // Both ends of the range are included.
    EXPECT_EQ(Read(path), "125.000000,0.500000\n250.000000,0.500000\n");
    // Without one, whole numbers: here point numbers.
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels, 0, 1, " 0", "1 ", 0, 0), 0);
    // Blanks around the numbers are accepted.
    EXPECT_EQ(Read(path), "0,0.750000\n1,0.000000e+00\n");
    // A text that is no number is refused, and so is 1.5 with a null end.
    EXPECT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels, 0, 1, "x", "1", 0, 0),
              CAnalysisDevice::kCsvBadRange);
    EXPECT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels, 0, 1, "1.5", nullptr, 0, 0),
              CAnalysisDevice::kCsvBadRange);
    // Without a range the texts are not looked at; rows are the view.
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 2, m_channels, 0, 0, "x", "", 0, 0), 0);
    EXPECT_EQ(Read(path), "0,0.750000,0.250000\n1,0.000000e+00,0.500000\n2,0.000000e+00,0.500000\n");
}

// A German locale prints 0.75 with a decimal comma, which would split one value into two columns.
TEST_F(AnalysisCsv, NumbersUseAPointWhateverTheLocale)
{
    const char* old = std::setlocale(LC_ALL, nullptr);
    // Copied because a later setlocale call may overwrite the text that the pointer refers to.
    const std::string saved = old ? old : "C";
    if (!std::setlocale(LC_ALL, "de_DE.utf8"))
        GTEST_SKIP() << "no German locale";
    const std::string path = Path("locale.csv");
    const int result = m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 2, m_channels, 1, 1, 100.0, 200.0, 0, 1);
    // Restored before the first assertion: a failing ASSERT leaves the test at once and would pass
    // the German locale on to later tests.
    std::setlocale(LC_ALL, saved.c_str());
    ASSERT_EQ(result, 0);
    const std::string text = Read(path);
    // Fmax stays that of the whole view although the range 100 to 200 leaves only the row at 125
    // Hz.
    EXPECT_NE(text.find("\nFmax,375.000000Hz\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nHz,V,V\n125.000000,0.000000e+00,0.500000\n"), std::string::npos) << text;
}

TEST_F(AnalysisCsv, SamplingIntervalIsRounded)
{
    // 1 / (f x 1e-6) with f = 1 / 7e-6 lands just below 7 (as for about one
    // interval in five).
    m_device->SetSamplingInterval(7, 7);
    // SetUp has already run the analysis at 1000 us, so it runs again to take in the new interval.
    ASSERT_EQ(m_analysis.DoProcess(0), 0);
    const std::string path = Path("interval.csv");
    ASSERT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels, 1, 0, 0, 0, 0, 1), 0);
    // Cutting off the fraction instead of rounding would print 6us.
    EXPECT_NE(Read(path).find("\nSampling,7us\n"), std::string::npos);
}

// Only channels 1 and 2 exist. A missing first channel and a missing later one have different
// codes, and neither failure may touch an earlier export or create a new file.
TEST_F(AnalysisCsv, FailuresLeaveNoPartialFile)
{
    const std::string path = Path("keep.csv");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "earlier export\n"));
    const int missingLater[] = {1, 9};
    EXPECT_EQ(Out(path, 2, missingLater), CAnalysisDevice::kCsvChannelMissing);
    EXPECT_EQ(Read(path), "earlier export\n");
    const int missingFirst[] = {3, 1};
    EXPECT_EQ(Out(path, 2, missingFirst), CAnalysisDevice::kCsvFirstChannelMissing);
    EXPECT_EQ(Read(path), "earlier export\n");
    const std::string fresh = Path("fresh.csv");
    EXPECT_EQ(Out(fresh, 2, missingLater), CAnalysisDevice::kCsvChannelMissing);
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(m_analysis.DoAnalysisCsvFileOut("", Path("no/such/folder.csv").c_str(), 2, m_channels, 1, 0, 0, 0, 0,
                                              1),
              CAnalysisDevice::kCsvCannotWrite);
    EXPECT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 0, m_channels, 1, 0, 0, 0, 0, 1),
              CAnalysisDevice::kCsvNoChannel);
    // Only keep.csv is left, so no temporary file stays behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(m_dir), fs::directory_iterator()), 1);
}

TEST_F(AnalysisCsv, HeaderChannelListEndsAtAChannelWithoutARecord)
{
    CAnalysisSpectrum* first = m_analysis.GetChannel(1);
    ASSERT_NE(first, nullptr);
    // Channel 7 does not exist. The blocks with device, function and window stop there, so channel
    // 2 gets none, but the column lines still name the three channels and leave the unit of 7
    // empty.
    const int listed[] = {1, 7, 2};
    std::string out;
    EXPECT_EQ(first->WriteCsvFileIsHeder(out, "t", ";", 3, listed, 0, m_analysis.GetWaveData(1), 1, 0), 0);
    const std::string tail = out.substr(out.find("\nAS1:"));
    EXPECT_EQ(tail, "\nAS1:\n"
                    "Logger A;CH01;(TYPE101);Range 10V;\n"
                    "Function type;LinearSpectrum\n"
                    "Window type;Recrangular\n"
                    "\n"
                    "X axis;AS1:;AS7:;AS2:\n"
                    "Frequency;Lin-Amp;Lin-Amp;Lin-Amp\n"
                    "Hz;V;;V\n");
    // Start values that the call cannot return here, so the checks show that both were written.
    double x = -1, y = -1;
    EXPECT_EQ(first->GetCsvFileIsWaveData(1, &x, &y), 0);
    EXPECT_EQ(x, 125.0);
    EXPECT_EQ(y, 0.0);
}

TEST_F(AnalysisCsv, FirstChannelWithoutASpectrumIsRefused)
{
    const std::string path = Path("keep.csv");
    ASSERT_TRUE(platform::WriteFileAtomic(path, "earlier export\n"));
    // A channel added after the run has never had a spectrum.
    ANA_CHANNEL_INF fresh;
    // Becomes channel 3, after the two from SetUp.
    fresh.SetType(ANA_LINEAR_SPECTRUM);
    fresh.SetChannel(2);
    ASSERT_EQ(m_analysis.AddChannel(&fresh), 0);
    const int freshFirst[] = {3, 1};
    EXPECT_EQ(Out(path, 2, freshFirst), CAnalysisDevice::kCsvNoSpectrum);
    EXPECT_EQ(Read(path), "earlier export\n");
    const std::string other = Path("other.csv");
    // Refused without a header as well, so the check does not depend on writing one.
    EXPECT_EQ(Out(other, 2, freshFirst, 0, 0), CAnalysisDevice::kCsvNoSpectrum);
    EXPECT_FALSE(fs::exists(other));

    // Listed later, it leaves its fields empty.
    const int freshLater[] = {1, 3};
    ASSERT_EQ(Out(path, 2, freshLater, 1, 0), 0);
    // The separator stays, which keeps the number of columns the same in each row.
    EXPECT_EQ(Read(path), "0.000000,0.750000,\n"
                          "125.000000,0.000000e+00,\n"
                          "250.000000,0.000000e+00,\n");

    // A run that gives no spectrum (4 samples left for a frame of 8) leaves
    // the earlier result stale: it is not written either.
    ASSERT_EQ(m_analysis.DoProcess(60), 0);
    ASSERT_EQ(m_analysis.GetWaveData(1)->GetAvailable(), 0);
    EXPECT_EQ(Out(path, 2, m_channels), CAnalysisDevice::kCsvNoSpectrum);
    EXPECT_EQ(m_analysis.DoAnalysisCsvFileOut("", path.c_str(), 1, m_channels + 1, 0, 1, 0, 2, 0, 1),
              CAnalysisDevice::kCsvNoSpectrum);
    // The file still begins with the first row of the export above. An export with a header would
    // begin with FileName.
    EXPECT_EQ(Read(path).substr(0, 8), "0.000000");
}

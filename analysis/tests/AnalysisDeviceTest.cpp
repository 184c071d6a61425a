/*
 * Tests how CAnalysisDevice turns a position in a recording into spectra. A test fills a settings
 * record with Inf, adds channels with Channel, calls DoProcess and reads the result back by
 * analysis channel number. The fake device computes its samples from channel and index, so
 * lengths, failures and intervals can be chosen freely. Other tests cover the limits of the
 * settings, the channel and device lists, and the notices posted to the owner.
 */
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSpectrum.h"
#include "analysis/Wave.h"
#include "framework/dialogs/SettingWnd.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/ScriptedUi.h"
#include "testing/fakes/FakeSpectrumDevice.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

namespace {

// Depends only on channel and index, so a test can rebuild the input of any position. Channels
// differ in frequency and offset, so a mix-up changes the spectrum.
double Sample(int ch, int64_t i) { return std::sin(0.01 * double(i) * ch) + 0.25 * ch; }

// The step is a percentage of the frame: 50 with a frame of 1024 moves on by 512 samples.
ANA_INF Inf(int frame, int average, int step, int positionMode)
{
    ANA_INF inf = ANA_INF::MakeDefault();
    inf.SetFrameSize(frame);
    inf.SetAverageCount(average);
    inf.SetFrameStep(step);
    inf.SetPositionMode(positionMode);
    return inf;
}

// Devices are counted from 0, their channels from 1.
ANA_CHANNEL_INF Channel(int device, int ch, int type = ANA_LINEAR_SPECTRUM, int window = WINDOW_HANNING)
{
    ANA_CHANNEL_INF inf;
    inf.SetType(type);
    inf.SetWindow(window);
    inf.SetDeviceIndex(device);
    inf.SetChannel(ch);
    return inf;
}

// A device with an analysis that reads from it. Init has to come before Add, and the device is
// attached after the settings because Init drops the devices it holds.
struct Fixture {
    explicit Fixture(int64_t samples, int channels = 3) : device(new FakeSpectrumDevice(channels, samples, Sample)) {}
    ~Fixture()
    {
        // The analysis holds readers of the device, so it has to go first.
        analysis.reset();
        device->Destroy();
    }
    void Init(const ANA_INF& inf, int onLine = CAnalysisDevice::kOnLineRecorded)
    {
        analysis->Init(&owner, kMessage, &inf, onLine);
        analysis->AddDevice(device);
    }
    // Taken by value so that a temporary can be passed and its address handed on. A failing ASSERT
    // leaves only this function, and the test goes on.
    void Add(ANA_CHANNEL_INF inf) { ASSERT_EQ(analysis->AddChannel(&inf), 0); }

    static constexpr uint32_t kMessage = platform::WM_USER + 103;
    // Collects the posted notices until a test pops them.
    platform::QueueTarget owner;
    FakeSpectrumDevice* device;
    std::unique_ptr<CAnalysisDevice> analysis = std::make_unique<CAnalysisDevice>();
};

} // namespace

TEST(AnalysisDevice, InitTakesTheRecordOrTheDefaults)
{
    CAnalysisDevice device;
    EXPECT_EQ(device.Init(nullptr, 0, nullptr, 2), 0);
    ANA_INF inf = device.GetInfo();
    EXPECT_EQ(inf.GetAverageCount(), 0);
    EXPECT_EQ(inf.GetFrameStep(), 100);
    EXPECT_EQ(inf.GetFrameSize(), 1024);
    EXPECT_EQ(inf.GetPositionMode(), 0);

    ANA_INF given = Inf(4096, 8, 50, 2);
    // A value without an effect on the analysis, set to show that the record is kept as a whole.
    given.SetReserved0(77);
    given.SetThumbnail(1);
    EXPECT_EQ(device.Init(nullptr, 0, &given, 2), 0);
    EXPECT_EQ(device.GetInfo(), given);
    EXPECT_EQ(device.GetAnalysisDispThumbNail(), 1);
    EXPECT_EQ(device.GetAnalysisPosstionIndex(), 2);
    EXPECT_EQ(device.GetOnLineMode(), 2);
}

// A value out of range makes Init return -1 and is replaced by its default, while the other two
// values are kept: frame 65537 becomes 1024, average 16385 becomes 0 and step 101 becomes 100.
TEST(AnalysisDevice, InitRefusesValuesOutOfRange)
{
    struct Case {
        int frame, average, step;
        int wantFrame, wantAverage, wantStep;
    } cases[] = {
        {1, 4, 50, 1024, 4, 50},
        {65537, 4, 50, 1024, 4, 50},
        {-5, 4, 50, 1024, 4, 50},
        {512, -1, 50, 512, 0, 50},
        {512, 16385, 50, 512, 0, 50},
        {512, 4, 0, 512, 4, 100},
        {512, 4, 101, 512, 4, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.average << " " << c.step);
        CAnalysisDevice device;
        ANA_INF inf = Inf(c.frame, c.average, c.step, 0);
        EXPECT_EQ(device.Init(nullptr, 0, &inf, 2), -1);
        EXPECT_EQ(device.GetInfo().GetFrameSize(), c.wantFrame);
        EXPECT_EQ(device.GetInfo().GetAverageCount(), c.wantAverage);
        EXPECT_EQ(device.GetInfo().GetFrameStep(), c.wantStep);
    }
    // The limits themselves are taken.
    for (auto inf : {Inf(2, 0, 1, 0), Inf(65536, 16384, 100, 0), Inf(65535, 0, 25, 1), Inf(0, 0, 100, 0)}) {
        CAnalysisDevice device;
        EXPECT_EQ(device.Init(nullptr, 0, &inf, 2), 0);
        EXPECT_EQ(device.GetInfo(), inf);
    }
}

TEST(AnalysisDevice, RecordChangedAfterInitIsNotProcessed)
{
    Fixture f(10000);
    f.Init(Inf(256, 0, 100, 0));
    f.Add(Channel(0, 1));
    // GetInfo2 gives access to the analysis's own record, so this change goes past the checks in
    // Init. DoProcess has to find it itself.
    f.analysis->GetInfo2()->SetFrameStep(0);
    EXPECT_EQ(f.analysis->DoProcess(5000), -1);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
}

TEST(AnalysisDevice, FrameSizeZeroProcessesTheDefault)
{
    Fixture f(10000);
    f.Init(Inf(0, 0, 100, 0));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(5000), 0);
    // Init had kept the 0; the run writes the size it used back into the record.
    EXPECT_EQ(f.analysis->GetInfo().GetFrameSize(), 1024);
    EXPECT_EQ(f.analysis->GetAnalysisFrameSize(1), 1024);
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), 5000 - 1024 + 1);
}

// In mode 0 the first frame ends at the position, in mode 1 it is centred on it and in mode 2 it
// begins there. Two averages at a step of 50 % need 1024 + 2 x 512 = 2048 samples, so the newest
// data start at 100000 - 2048 = 97952.
TEST(AnalysisDevice, PositionsInEachMode)
{
    const int64_t count = 100000;
    struct Case {
        int positionMode;
        int64_t pos;
        int64_t wantStart;
        int wantReadMode;
    } cases[] = {
        {0, 50000, 50000 - 1024 + 1, 0},
        {1, 50000, 50000 - 512, 0},
        {2, 50000, 50000, 0},
        {0, CAnalysisDevice::kFromStartPosition, 0, 1},
        {2, CAnalysisDevice::kNewestPosition, count - (1024 + 2 * 512), 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.positionMode << " " << c.pos);
        Fixture f(count);
        f.Init(Inf(1024, 2, 50, c.positionMode));
        f.Add(Channel(0, 2));
        ASSERT_EQ(f.analysis->DoProcess(c.pos), 0);
        EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), c.wantStart);
        EXPECT_EQ(f.analysis->GetAnalysisEndPoint(1), c.wantStart + 2048 - 1);
        EXPECT_EQ(f.analysis->GetAnalysisThumbNailPoint(1, 1), c.wantStart);
        // Point 3 is the position as requested, even when it is one of the special constants.
        EXPECT_EQ(f.analysis->GetAnalysisThumbNailPoint(1, 3), c.pos);
        EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 1);
        EXPECT_EQ(f.analysis->GetAnalysisVisble(), 0);
    }
}

TEST(AnalysisDevice, LastPositionRepeatsThePreviousOne)
{
    Fixture f(100000);
    f.Init(Inf(1024, 0, 100, 2));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(3000), 0);
    ASSERT_EQ(f.analysis->DoProcess(CAnalysisDevice::kLastPosition), 0);
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), 3000);
    EXPECT_EQ(f.analysis->GetAnalysisDCursorPoint(1), 3000);
}

// The frame would have to start at 100 - 1024 + 1 = -923, so only the 101 samples from 0 to 100
// exist. This is not an error: DoProcess returns 0, the wave is marked unavailable, and the frame
// size reports what was there while the data size reports what was wanted.
TEST(AnalysisDevice, TooFewSamplesBeforeThePosition)
{
    Fixture f(100000);
    f.Init(Inf(1024, 3, 100, 0));
    f.Add(Channel(0, 1));
    f.Add(Channel(0, 2));
    ASSERT_EQ(f.analysis->DoProcess(100), 0);
    for (int n = 1; n <= 2; ++n) {
        EXPECT_EQ(f.analysis->GetWaveData(n)->GetAvailable(), 0);
        EXPECT_EQ(f.analysis->GetAnalysisFrameSize(n), 101);
        EXPECT_EQ(f.analysis->GetAnalysisDataSize(n), 1024);
        EXPECT_EQ(f.analysis->GetAnalysisOverlap(n), 100);
        EXPECT_EQ(f.analysis->GetAnalysisAverageCount(n), 3);
    }
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), -1);
    EXPECT_EQ(f.analysis->GetAnalysisEndPoint(1), -1);
    // Positions far outside any recording give no spectrum either way.
    for (int64_t pos : {INT64_MIN + 1, int64_t(-5), INT64_MAX}) {
        ASSERT_EQ(f.analysis->DoProcess(pos), 0);
        EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
    }
}

// A computed start must not be taken for one of the special positions, or the analysis would
// silently show other data.
TEST(AnalysisDevice, StartComputedBeforeTheFirstSampleIsNotTheNewestData)
{
    // Starts of exactly -2 and -1 (the numbers of the newest and the
    // from-the-start positions) are two and one samples too early.
    struct Case {
        int frame, positionMode;
        int64_t pos;
        int wantFrameSize;
    } cases[] = {
        {100, 0, 97, 98}, {100, 0, 98, 99}, {100, 1, 48, 98}, {128, 1, 63, 127},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frame << " " << c.positionMode << " " << c.pos);
        Fixture f(100000);
        f.Init(Inf(c.frame, 0, 100, c.positionMode));
        f.Add(Channel(0, 1));
        ASSERT_EQ(f.analysis->DoProcess(c.pos), 0);
        EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
        EXPECT_EQ(f.analysis->GetAnalysisFrameSize(1), c.wantFrameSize);
        EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), -1);
        EXPECT_EQ(f.analysis->GetAnalysisVisble(), 1);
    }
}

// The input would need 1024 + 2 x 1024 = 3072 samples from 4000 on. The start is known, but the
// end lies beyond the recording and is reported as -1.
TEST(AnalysisDevice, EndPointIsUnknownWhenTheReadWasShort)
{
    Fixture f(5000);
    f.Init(Inf(1024, 2, 100, 2));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(4000), 0);
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), 4000);
    EXPECT_EQ(f.analysis->GetAnalysisEndPoint(1), -1);
    // The 1000 samples left make no frame of 1024.
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
    EXPECT_EQ(f.analysis->GetAnalysisFrameSize(1), 1000);
}

// Runs the same settings twice, once through the device and once on a wave filled by hand, and
// expects equal results. This covers the path from position and interval to the input of the
// transform.
TEST(AnalysisDevice, SpectrumEqualsThatOfTheSamplesAsAWave)
{
    Fixture f(20000);
    f.device->SetSamplingInterval(500, 250);
    f.device->SetUnit("mm");
    f.Init(Inf(512, 3, 75, 2));
    f.Add(Channel(0, 3, ANA_RMS_SPECTRUM, WINDOW_HAMMING));
    ASSERT_EQ(f.analysis->DoProcess(1234), 0);

    // 512 + 0.75 x 512 x 3 = 1664 samples, the first frame and three steps.
    const int length = 512 + int(0.75 * 512 * 3);
    CWave in(length);
    // An interval of 500 us gives 2000 Hz.
    in.SetSamplingFrequency(2000.0);
    in.SetAvailable(1);
    for (int i = 0; i < length; ++i)
        in.SetYReal(i, Sample(3, 1234 + i));
    ANA_CHANNEL_INF inf = Channel(0, 3, ANA_RMS_SPECTRUM, WINDOW_HAMMING);
    CAnalysisSpectrum reference;
    reference.Init(nullptr, inf);
    ASSERT_EQ(reference.DoProcess(&in, nullptr, 512, 3, 0.75, nullptr), 0);

    CWave* got = f.analysis->GetWaveData(1);
    CWave* want = reference.GetWaveData();
    ASSERT_EQ(got->GetRawDataSize(), want->GetRawDataSize());
    EXPECT_DOUBLE_EQ(got->GetSamplingFrequency(), 2000.0);
    EXPECT_EQ(got->GetUnit(), "mm");
    // The number in the analysis, not channel 3 of the device.
    EXPECT_EQ(got->GetChannelNumber(), 1);
    EXPECT_EQ(f.analysis->GetWaveSpectrumUint(1), "mm");
    // The view holds 200 of the 512 points, so the highest frequency belongs to point 199: 199 x
    // 3.90625 = 777.34375 Hz.
    EXPECT_EQ(f.analysis->GetWaveViewSize(1), 200);
    EXPECT_DOUBLE_EQ(f.analysis->GetWaveDeltaValueX(1), 2000.0 / 512);
    EXPECT_DOUBLE_EQ(f.analysis->GetWaveMaxFrequency(1, 1), 2000.0 / 512 * 199);
    // Compared without a tolerance, since both sides go through the same calculation on the same
    // samples.
    for (int k = 0; k < want->GetRawDataSize(); ++k)
        ASSERT_EQ(got->GetYReal(k), want->GetYReal(k)) << k;
}

// The device has two intervals. Positions from the start use the second, 250 us or 4000 Hz, and
// ordinary positions the first, 1000 us or 1000 Hz.
TEST(AnalysisDevice, FromTheStartTakesTheSamplingTime)
{
    Fixture f(20000);
    f.device->SetSamplingInterval(1000, 250);
    f.Init(Inf(256, 0, 100, 0));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(CAnalysisDevice::kFromStartPosition), 0);
    EXPECT_DOUBLE_EQ(f.analysis->GetWaveData(1)->GetSamplingFrequency(), 4000.0);
    ASSERT_EQ(f.analysis->DoProcess(5000), 0);
    EXPECT_DOUBLE_EQ(f.analysis->GetWaveData(1)->GetSamplingFrequency(), 1000.0);
}

// Live mode sets the record's 4096, 8 and 50 aside and takes the newest 1024 samples, from 98976
// on.
TEST(AnalysisDevice, OnLineModeUsesOneFrameOf1024)
{
    Fixture f(100000);
    f.Init(Inf(4096, 8, 50, 0), CAnalysisDevice::kOnLineLive);
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(CAnalysisDevice::kNewestPosition), 0);
    EXPECT_EQ(f.analysis->GetAnalysisFrameSize(1), 1024);
    EXPECT_EQ(f.analysis->GetAnalysisAverageCount(1), 0);
    EXPECT_EQ(f.analysis->GetAnalysisOverlap(1), 100);
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(1), 100000 - 1024);
}

// Device -1 and channel 0 ask for a choice. It falls on device 0 and, as channel 1 is disabled, on
// channel 2, and the run stores both in the channel's record.
TEST(AnalysisDevice, ChannelDefaultsTakeTheFirstDeviceAndEnabledChannel)
{
    Fixture f(10000);
    f.device->SetEnabled(1, false);
    f.Init(Inf(256, 0, 100, 2));
    f.Add(Channel(-1, 0));
    ASSERT_EQ(f.analysis->DoProcess(0), 0);
    EXPECT_EQ(f.analysis->GetChannelInfo(1)->GetDeviceIndex(), 0);
    EXPECT_EQ(f.analysis->GetChannelNumber(1), 2);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 1);
}

// The usable channel comes last, to show that the two before it do not end the run.
TEST(AnalysisDevice, ChannelsWithoutDataAreUnavailable)
{
    Fixture f(10000);
    f.device->SetEnabled(3, false);
    f.Init(Inf(256, 0, 100, 2));
    f.Add(Channel(0, 3)); // disabled
    f.Add(Channel(5, 1)); // no such device
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(0), 0);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
    EXPECT_EQ(f.analysis->GetWaveData(2)->GetAvailable(), 0);
    EXPECT_EQ(f.analysis->GetWaveData(3)->GetAvailable(), 1);
    EXPECT_EQ(f.analysis->GetAnalysisFrameSize(1), -1);
}

TEST(AnalysisDevice, DeviceWithoutSamplesIsSkippedNotTheEnd)
{
    Fixture f(0);
    auto* second = new FakeSpectrumDevice(2, 10000, Sample);
    f.Init(Inf(256, 0, 100, 2));
    f.analysis->AddDevice(second);
    f.Add(Channel(0, 1));
    f.Add(Channel(1, 2));
    ASSERT_EQ(f.analysis->DoProcess(100), 0);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
    EXPECT_EQ(f.analysis->GetWaveData(2)->GetAvailable(), 1);
    EXPECT_EQ(f.analysis->GetAnalysisStartPoint(2), 100);
    // The fixture destroys only its own device. The second one is destroyed here, so the analysis
    // has to give back its readers first.
    f.analysis.reset();
    EXPECT_EQ(second->LiveReaders(), 0u);
    second->Destroy();
}

// An interval of 0 has no sampling frequency. Both intervals are 0, so both kinds of position are
// tried.
TEST(AnalysisDevice, ZeroSamplingIntervalIsRefused)
{
    Fixture f(10000);
    f.device->SetSamplingInterval(0, 0);
    f.Init(Inf(256, 0, 100, 2));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(100), 0);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
    ASSERT_EQ(f.analysis->DoProcess(CAnalysisDevice::kFromStartPosition), 0);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
}

TEST(AnalysisDevice, FailedReadGivesNoSpectrum)
{
    Fixture f(10000);
    f.Init(Inf(256, 4, 100, 2));
    f.Add(Channel(0, 1));
    // The input runs from sample 100 to 100 + 256 + 4 x 256 - 1 = 1379, so the failure comes after
    // whole frames have been read. No average of those frames may be shown.
    f.device->FailReadAt(800);
    ASSERT_EQ(f.analysis->DoProcess(100), 0);
    EXPECT_EQ(f.analysis->GetWaveData(1)->GetAvailable(), 0);
}

TEST(AnalysisDevice, LongAveragesAreReadInPieces)
{
    // 2000 frames of 1024: the input is read as it is transformed, never
    // held or read whole.
    Fixture f(3000000);
    f.Init(Inf(1024, 2000, 100, 2));
    f.Add(Channel(0, 1));
    ASSERT_EQ(f.analysis->DoProcess(0), 0);
    EXPECT_EQ(f.analysis->GetAnalysisAverageCount(1), 2000);
    EXPECT_EQ(f.analysis->GetAnalysisEndPoint(1), 1024 + 1024 * 2000 - 1);
    // The input has 2049024 samples, while a single read may take at most 65536.
    EXPECT_LE(f.device->LargestRead(), 65536);
}

TEST(AnalysisDevice, DeletingAChannelRenumbersTheLaterOnes)
{
    Fixture f(10000);
    f.Init(Inf(256, 0, 100, 2));
    for (int ch = 1; ch <= 3; ++ch)
        f.Add(Channel(0, ch));
    // The item data belong to the channel and have to move with it from number 3 to 2.
    f.analysis->SetItemData(3, 33);
    f.analysis->DeleteChannel(2);
    ASSERT_EQ(f.analysis->GetChannelCount(), 2);
    EXPECT_EQ(f.analysis->GetChannelNumber(2), 3);
    EXPECT_EQ(f.analysis->GetItemData(2), 33u);
    // The number stored in the wave has to follow as well.
    EXPECT_EQ(f.analysis->GetWaveData(2)->GetChannelNumber(), 2);
    // An unknown number changes nothing.
    f.analysis->DeleteChannel(7);
    EXPECT_EQ(f.analysis->GetChannelCount(), 2);
}

// Numbers start at 1, so with one channel 0, 2 and -1 are outside. Pointers come back null,
// numbers as -1, item data as ~0UL and texts empty.
TEST(AnalysisDevice, InvalidChannelNumbersGiveNeutralResults)
{
    Fixture f(10000);
    f.Init(Inf(256, 0, 100, 2));
    f.Add(Channel(0, 1));
    for (int n : {0, 2, -1}) {
        EXPECT_EQ(f.analysis->GetChannelInfo(n), nullptr);
        EXPECT_EQ(f.analysis->GetWaveData(n), nullptr);
        EXPECT_EQ(f.analysis->GetItemData(n), ~0UL);
        EXPECT_EQ(f.analysis->SetItemData(n, 5), ~0UL);
        EXPECT_EQ(f.analysis->GetAnalysisFrameSize(n), -1);
        EXPECT_EQ(f.analysis->GetChannelNumber(n), -1);
        EXPECT_EQ(f.analysis->GetWaveViewSize(n), -1);
        EXPECT_EQ(f.analysis->GetWaveMaxFrequency(n, 0), -1.0);
        EXPECT_EQ(f.analysis->GetWaveSpectrumUint(n), "");
        EXPECT_EQ(f.analysis->QueryDeleteChannel(n), 0);
    }
    f.analysis->SetOnChannel(1);
    // A channel set with SetOnChannel is reported until ResetOnChannel.
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 1);
    f.analysis->ResetOnChannel();
    EXPECT_EQ(f.analysis->QueryDeleteChannel(1), 0);
}

TEST(AnalysisDevice, SettingsNoticesAndAddingByCallback)
{
    // Each shown setting runs its dialog, which the user closes at once.
    platform::ScriptedUi ui([](const std::string& text) { ADD_FAILURE() << text; });
    ui.Install();
    // One for each successful ShowSetting below: channel 1 twice, then -1 and channel 2. The call
    // for channel 9 fails and opens none.
    for (int i = 0; i < 4; ++i)
        ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); });
    Fixture f(10000);
    f.Init(Inf(256, 0, 100, 2));
    f.Add(Channel(0, 1));
    EXPECT_EQ(f.analysis->ShowSetting(1, nullptr), 1);
    // A shown setting is announced with wParam 1 and the channel as lParam.
    auto m = f.owner.Pop();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->msg, Fixture::kMessage);
    EXPECT_EQ(m->wParam, 1u);
    EXPECT_EQ(m->lParam, 1);
    EXPECT_EQ(f.analysis->GetSettingChannel(), 1);
    // The channel's dialog has closed again: it can be shown once more.
    EXPECT_EQ(f.analysis->ShowSetting(1, nullptr), 1);
    // Drops the notice of the second showing, so that the next Pop gives that of the call with -1.
    f.owner.Clear();
    EXPECT_EQ(f.analysis->ShowSetting(9, nullptr), 0);
    CSize size;
    EXPECT_EQ(f.analysis->GetSettingSize(size), 0);
    EXPECT_EQ(f.analysis->HideSetting(), 1);
    EXPECT_EQ(f.analysis->GetSettingChannel(), -1);
    EXPECT_EQ(f.analysis->ShowSetting(-1, nullptr), 1);
    m = f.owner.Pop();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->lParam, -1);

    // The callbacks are static and receive the analysis as their last argument. An added channel
    // is announced with wParam 2 and its type.
    EXPECT_EQ(CAnalysisDevice::CallBackFunc(CAnalysisDevice::kNoticeChannelAdded, ANA_RMS_SPECTRUM, f.analysis.get()),
              0);
    ASSERT_EQ(f.analysis->GetChannelCount(), 2);
    EXPECT_EQ(f.analysis->GetChannelInfo(2)->GetType(), ANA_RMS_SPECTRUM);
    EXPECT_EQ(f.analysis->GetChannelInfo(2)->GetColour(), 255u);
    m = f.owner.Pop();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, 2u);
    EXPECT_EQ(m->lParam, ANA_RMS_SPECTRUM);

    // A channel's change is announced with the setting channel.
    f.analysis->ShowSetting(2, nullptr);
    // Removes the notice of the showing itself, leaving only the change to be checked.
    f.owner.Clear();
    CAnalysisDevice::ChannelCallBackFunc(0, CAnalysisDevice::kNoticeChanged, 0, f.analysis.get());
    m = f.owner.Pop();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->wParam, 4u);
    EXPECT_EQ(m->lParam, 2);
    // With -1 as first argument nothing is posted.
    CAnalysisDevice::ChannelCallBackFunc(-1, CAnalysisDevice::kNoticeChanged, 0, f.analysis.get());
    EXPECT_FALSE(f.owner.Pop());
}

TEST(AnalysisDevice, NamesAndDeviceList)
{
    Fixture f(10000);
    f.device->SetName("Logger A");
    f.Init(Inf(256, 0, 100, 2));
    EXPECT_EQ(f.analysis->GetDeviceName(), "Analysis");
    EXPECT_EQ(f.analysis->GetWindowName(WINDOW_HAMMING), "Hamming");
    EXPECT_EQ(f.analysis->GetWindowName(4), "");
    EXPECT_EQ(f.analysis->GetDeviceListName(0), "Logger A");
    EXPECT_EQ(f.analysis->GetDeviceListName(1), "");
    // The name is made from the number alone: the device has only 3 channels.
    EXPECT_EQ(f.analysis->GetChannelListName(7), "CH07");
    // Adding the device opened one reader, which DeleteDevice has to give back.
    EXPECT_EQ(f.device->LiveReaders(), 1u);
    f.analysis->DeleteDevice(3);
    EXPECT_EQ(f.analysis->GetDeviceCount(), 1);
    f.analysis->DeleteDevice(0);
    EXPECT_EQ(f.analysis->GetDeviceCount(), 0);
    EXPECT_EQ(f.device->LiveReaders(), 0u);
    // Init gives every reader back too.
    f.analysis->AddDevice(f.device);
    // A null device is ignored and does not count.
    f.analysis->AddDevice(nullptr);
    EXPECT_EQ(f.analysis->GetDeviceCount(), 1);
    f.analysis->Init(nullptr, 0, nullptr, 2);
    EXPECT_EQ(f.device->LiveReaders(), 0u);
}

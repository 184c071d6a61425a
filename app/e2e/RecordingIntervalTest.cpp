// The pace of a PC recording when the instrument scans at another interval
// than the recording asks, on the simulated instrument of each family: the
// instrument is set to scan at the recording's interval for the run (its own
// individual interval back after it); an interval it cannot scan at gives
// way to the nearest it can, and the user is told. Either way every
// sample's time is the instrument's own, and the file's period and
// measuring time agree with the samples.

#include "RecordingRoad.h"

#include "TW2200/Dev2200.h"
#include "TW8400/DataList.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "app/acquisition/RecordingSettings.h"
#include "framework/MeasureFile.h"
#include "platform/core/Profile.h"

#include <algorithm>
#include <memory>
#include <tuple>

namespace {

constexpr int kScanMs = 100; // what the instrument scans at by itself

struct Sample {
    int64_t ticks = 0; // since the first day, in the family's ticks
    int16_t first = 0; // channel 1's raw value
};

class RecordingInterval : public RecordingRoad, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
protected:
    bool Tw2200() const { return std::get<0>(GetParam()); }
    // The recording asks for an interval the instrument can scan at (the
    // new project's 500 ms), or for one it cannot (1.005 s: 1 s is nearest).
    bool Scannable() const { return std::get<1>(GetParam()); }
    int AskedMs() const { return Scannable() ? 500 : 1005; }
    int PeriodMs() const { return Scannable() ? 500 : 1000; }
    std::string Name(const std::string& what) const
    {
        return what + (Tw2200() ? "_tw2200" : "_tw8400") + (Scannable() ? "_set" : "_nearest");
    }
    // The samples of device 0 of the file with their times, as the family's
    // own library reads them.
    std::vector<Sample> SavedSamples(CMeasureFile& file, int64_t& ticksPerSecond)
    {
        std::unique_ptr<CDevTW2200, void (*)(CDevTW2200*)> reader(
            Tw2200() ? static_cast<CDevTW2200*>(new CDev2200()) : new CDevTW2200(),
            [](CDevTW2200* d) { d->Destroy(); });
        std::vector<Sample> out;
        if (reader->Open(file, 0, nullptr, 0, kScanMs * 1000, 0, 0) != 1) {
            ADD_FAILURE() << "the recording's device cannot be read";
            return out;
        }
        ticksPerSecond = Tw2200() ? 10 : 100;
        const int64_t perDay = ticksPerSecond * 86400;
        CDataList list;
        reader->GetReaderFile()->ReadData(&list);
        for (int64_t i = 0; i < list.GetCount(); ++i) {
            UNEVEN_DATA0 s;
            list.GetData(i, s);
            out.push_back({int64_t(s.day) * perDay + s.time, s.values[0]});
        }
        return out;
    }
};

TEST_P(RecordingInterval, EverySampleIsTimedByTheInstrumentAndTheFileAgrees)
{
    InProcessInstrument instrument(Tw2200() ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400());
    ASSERT_TRUE(instrument.Start(1, kScanMs, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", Tw2200() ? 0x400 : 0x40, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", Tw2200() ? 400 : 401, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    CMeasureDoc* doc = Project();
    ASSERT_NE(doc, nullptr);
    EnableChannels(2);
    auto* device = dynamic_cast<CDevTW2200*>(doc->Device(0));
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(doc->Recording()->IntervalUs(), 500000u) << "a new project's interval";
    ASSERT_EQ(device->GetScanIntervalCheck(), 1) << "the instrument's individual scan interval";
    const int32_t individual = Tw2200() ? device->GetScanIntervalTenths() : device->GetScanInterval100();
    ASSERT_EQ(individual, Tw2200() ? 1 : 10) << "0.1 s, as the instrument scans";

    if (!Scannable())
        ui.ExpectMessage("Instrument No1 cannot scan every 1.005 s.\nThe recording takes a sample every 1 s",
                         platform::IDOK);
    instrument.sim.ClearReceived();
    const std::string smf = RecordOneRun(3'000'000, AskedMs(), folder.Path("runs"), Name("paced"));
    ASSERT_FALSE(smf.empty());
    EXPECT_EQ(ui.Remaining(), 0u);
    Shot(MainWindow(), Name("recorded"));

    const int periodMs = PeriodMs();
    EXPECT_EQ(doc->Recording()->IntervalUs(), uint32_t(periodMs) * 1000) << "the recording's interval as recorded";
    const std::vector<std::string> sent = instrument.sim.Received();
    const std::string ssi = Scannable() ? "SSI 0, 0.500000" : "SSI 0, 1.000000";
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const std::string& l) { return l.rfind(ssi, 0) == 0; }))
        << "the instrument set to the recording's interval";
    EXPECT_EQ(device->GetScanIntervalCheck(), 1) << "the individual interval is back after the run";
    EXPECT_EQ(Tw2200() ? device->GetScanIntervalTenths() : device->GetScanInterval100(), individual);

    CMeasureFile file;
    ASSERT_EQ(file.Open(smf.c_str()), 1) << file.GetErrorText();
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    ASSERT_EQ(file.GetConfig(meas, trig, alrm), 1);
    EXPECT_EQ(meas.GetPeriodMicroseconds(), uint32_t(periodMs) * 1000);
    int64_t ticksPerSecond = 0;
    const std::vector<Sample> samples = SavedSamples(file, ticksPerSecond);
    ASSERT_GE(samples.size(), 3u);
    // 3 s at the period: its samples, the first taken as the run began.
    EXPECT_EQ(int64_t(samples.size()), 3000 / periodMs + 1);
    const int64_t step = periodMs * ticksPerSecond / 1000;
    for (size_t k = 1; k < samples.size(); ++k) {
        EXPECT_EQ(samples[k].ticks - samples[0].ticks, int64_t(k) * step) << "sample " << k;
        EXPECT_EQ(samples[k].first - samples[0].first, int64_t(k)) << "sample " << k << ": one scan each";
    }
    // The measuring time is the samples' span: as many periods as samples.
    int64_t us = 0;
    const int64_t unit[6] = {86400000000LL, 3600000000LL, 60000000LL, 1000000LL, 1000LL, 1LL};
    for (int i = 0; i < 6; ++i)
        us += int64_t(meas.GetMeasTimeField(i)) * unit[i];
    EXPECT_EQ(us, int64_t(samples.size()) * periodMs * 1000);
}

INSTANTIATE_TEST_SUITE_P(Families, RecordingInterval,
                         ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "TW2200" : "TW8400") +
                                    (std::get<1>(info.param) ? "AtTheRecordingsInterval" : "AtTheNearestItScans");
                         });

} // namespace

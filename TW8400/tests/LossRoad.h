#pragma once
// A PC recording from the simulated instrument of either family over TCP,
// for the tests of what a run did not record and why: channel 1 of each
// unit measures a ramp of one step a scan (unit u from 1000 x (u - 1)), so
// a sample's value is the scan it holds. The instrument scans on its own
// clock (wall time) unless a test moves it by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

namespace tw8400test {

class LossRoad {
public:
    static constexpr uint32_t kMsg = 0x0400 + 100;

    // dev: a device of the family of the dialect, not opened yet; reached
    // over TCP, or over a serial line where front says so.
    LossRoad(const kxsim::SimDialect& dialect, CDevTW2200* dev, int units = 1, Front front = Front::Tcp)
        : sim(dialect), m_units(units), m_frontKind(front)
    {
        ini.Write("FILE", "WORK_DIR", ini.Dir().string());
        m_tw2200 = dialect.FirstUnit() == 0;
        for (int u = 1; u <= units; ++u) {
            const int unit = m_tw2200 ? 0 : u;
            if (!m_tw2200)
                sim.SetUnit(unit, 1, "TW-V10", "1.00");
            else
                sim.SetSetting("SCA", {0}, TwoVoltInputs());
            sim.SetSignal(FirstChannel(u), kxsim::SimSignal::Ramp(1000 * (u - 1), 1));
        }
        device.reset(dev);
    }
    ~LossRoad()
    {
        if (device)
            device->Close();
    }
    LossRoad(const LossRoad&) = delete;
    LossRoad& operator=(const LossRoad&) = delete;

    static int FirstChannel(int unit) { return (unit - 1) * 10 + 1; }
    int Units() const { return m_units; }
    // The number the instrument knows unit u (from 1) by: a TW2200's one
    // unit is its main body, 0.
    int WireUnit(int u) const { return m_tw2200 ? 0 : u; }
    // The data read of unit u, as the instrument receives it ("RRB 2").
    std::string ReadOf(int u) const { return "RRB " + std::to_string(WireUnit(u)); }
    int IntervalMs() const { return m_intervalMs; }
    const CInstrumentModel& Model() const
    {
        return m_tw2200 ? CInstrumentModel::TW2200() : CInstrumentModel::TW8400();
    }
    // The counter's ticks a scan at intervalMs.
    int64_t Step() const { return m_intervalMs * Model().ticksPerSecond / 1000; }

    // Opens the device (the INI as the test has written it so far).
    void Open()
    {
        if (m_frontKind == Front::Tcp) {
            OpenOnLan(*device, lan, ini, owner, kMsg);
        } else {
            tConnectInf inf;
            std::string error;
            ASSERT_TRUE(m_front.Start(m_frontKind, sim, ini, inf, error)) << error;
            ASSERT_EQ(device->Open(inf, 0, &owner, kMsg), 1);
            ASSERT_TRUE(owner.WaitFor(kMsg, 1, 20000).has_value());
            ASSERT_TRUE(WaitUntil([&] { return !device->IsDeviceBusy(); }));
        }
        for (int u = 1; u <= m_units; ++u)
            device->SetAmpEnable(FirstChannel(u), 1);
    }
    // A PC recording every intervalMs, gone with its first scan; on the
    // instrument's own clock unless byHand.
    void Record(int intervalMs, bool byHand = false, bool waitFirstScan = true)
    {
        m_intervalMs = intervalMs;
        sim.Clock().SetWallTime(!byHand);
        if (m_tw2200)
            device->SetScanInterval(intervalMs / 100);
        else
            device->SetScanInterval_TW8(intervalMs / 10);
        ASSERT_EQ(device->SetRecordMode(2), 1);
        ASSERT_EQ(device->SetSamplingRate(uint32_t(intervalMs) * 1000u), 1);
        owner.Clear();
        ASSERT_EQ(device->MeasureStart((ini.Dir() / "rec").string().c_str(), 0), 1);
        // The go once the first scan waits for it, as the window gives it.
        if (waitFirstScan) {
            ASSERT_TRUE(WaitForNotice(owner, kMsg, 20).has_value()) << "no first scan";
        } else {
            ASSERT_TRUE(WaitUntil([&] { return device->IsReceiving(); }));
        }
        ASSERT_EQ(device->MeasureGo(), 1);
        takenAtGo = sim.ScansTaken();
    }
    // Sleeps until phase (0..1) of an interval after a scan of the count
    // that began at originUs.
    void SleepToPhase(int64_t originUs, double phase)
    {
        const int64_t interval = sim.ScanIntervalUs();
        const int64_t now = sim.Clock().NowUs();
        const int64_t next = originUs + ((now - originUs) / interval + 1) * interval + int64_t(phase * interval);
        std::this_thread::sleep_for(std::chrono::microseconds(next - now));
    }
    void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // Waits until the recording holds n samples.
    void WaitSamples(int64_t n)
    {
        ASSERT_TRUE(WaitUntil([&] { return device->GetSampleCount() >= n; }))
            << device->GetSampleCount() << " of " << n;
    }
    // Stops the recording as the user does; the scans the instrument had
    // taken by then.
    int64_t Stop()
    {
        const int64_t taken = sim.ScansTaken();
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_EQ(device->MeasureStop(), 1);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1) * testing_support::kSlowdown)
            << "the stop took too long";
        EXPECT_TRUE(WaitUntil([&] { return !device->IsDeviceBusy() && !device->IsRecording(); }));
        return taken;
    }
    // How the run ended (8, or the error of -8) and the errors the window
    // was told meanwhile, each with the ms after the start it came.
    struct Told {
        int error = 0;
        int64_t ms = 0;
    };
    struct Ending {
        std::optional<int> code; // 0 for 8
        std::vector<Told> told;
    };
    Ending Notices(int timeoutMs = 5000)
    {
        Ending e;
        while (auto m = owner.WaitFor(kMsg, uint32_t(timeoutMs))) {
            const int32_t code = int32_t(m->wParam);
            const int error = int((m->lParam >> 16) & 0xFFFF);
            if (m->wParam == CDevTW2200::kNoticeStatusText)
                e.told.push_back({error, 0});
            if (code == 8 || code == -8) {
                e.code = code == 8 ? 0 : error;
                break;
            }
        }
        return e;
    }
    // The samples recorded: the scan of each (channel 1's ramp) and its
    // time; values[u - 1] is unit u's channel.
    std::vector<RecordedSample> Rows() const
    {
        std::vector<int> channels;
        for (int u = 1; u <= m_units; ++u)
            channels.push_back(FirstChannel(u));
        return ReadRecordedSamples(device->GetTempFile(), Model(), channels);
    }
    // The instrument stops scanning (its clock stands) and the PC reads
    // what it still holds: then a stop leaves nothing in it.
    void CatchUp()
    {
        sim.Clock().SetWallTime(false);
        ASSERT_TRUE(WaitUntil(
            [&] {
                for (int u = 1; u <= m_units; ++u)
                    if (sim.ScansHeld(WireUnit(u)) > 0)
                        return false;
                return true;
            },
            60000))
            << "the PC does not read what the instrument holds";
    }
    // Every sample holds one scan of every unit, at its scan's time: the
    // first sample's time plus its scan's intervals after the first's.
    // The scans between samples (none in order: false).
    static void ExpectOneScanAtItsTime(const std::vector<RecordedSample>& rows, int64_t step, size_t from = 0,
                                       size_t to = SIZE_MAX)
    {
        to = std::min(to, rows.size());
        for (size_t i = from; i < to; ++i) {
            for (size_t u = 1; u < rows[i].values.size(); ++u)
                ASSERT_EQ(rows[i].values[u], rows[i].values[0] + 1000 * int(u)) << "sample " << i << " mixes scans";
            ASSERT_EQ(rows[i].ticks - rows[from].ticks, (rows[i].values[0] - rows[from].values[0]) * step)
                << "sample " << i << " of scan " << rows[i].values[0] << " is not at its time (first: scan "
                << rows[from].values[0] << ")";
            if (i > from) {
                ASSERT_GT(rows[i].values[0], rows[i - 1].values[0]) << "sample " << i;
            }
        }
    }
    // The scans missing between recorded samples, by their values (one
    // count of scans throughout).
    static int64_t ValueGaps(const std::vector<RecordedSample>& rows)
    {
        int64_t gaps = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            gaps += rows[i].values[0] - rows[i - 1].values[0] - 1;
        return gaps;
    }
    // The intervals left empty between recorded samples, by their times.
    int64_t TimeGaps(const std::vector<RecordedSample>& rows) const
    {
        int64_t gaps = 0;
        for (size_t i = 1; i < rows.size(); ++i)
            gaps += (rows[i].ticks - rows[i - 1].ticks) / Step() - 1;
        return gaps;
    }
    CDevice::ScanLosses Losses() const { return device->GetScanLosses(); }
    std::string ErrorText(int code) const
    {
        std::string text;
        device->GetLastErrorStr(code, text);
        return text;
    }

    // The scans the instrument had taken at the go.
    int64_t takenAtGo = 0;
    // The scans the instrument's count had taken when it restarted (-1: it
    // did not).
    int64_t takenAtRestart = -1;
    TempIniFolder ini;
    kxsim::SimInstrument sim;
    kxsim::SimTcpServer lan{sim};
    platform::QueueTarget owner;
    std::unique_ptr<CDevTW2200, DeviceDeleter> device;

private:
    int m_units = 1;
    Front m_frontKind = Front::Tcp;
    SimFront m_front; // the serial line, where the road has one
    bool m_tw2200 = false;
    int m_intervalMs = 100;
};

} // namespace tw8400test

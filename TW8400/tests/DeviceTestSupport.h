#pragma once
// What the device tests share: the device released through Destroy, the two
// fronts of the simulated instrument and a look at what it received.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "TW8400/DevTW2200.h"
#include "TW8400/FileTW2200.h"
#include "framework/MeasureFile.h"
#include "framework/RecordSettings.h"
#include "platform/core/MessageTarget.h"
#include "TW8400/tests/DriverTestSupport.h"
#include "testing/WaitUntil.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimSerial.h"
#include "testing/sim/SimTcpServer.h"

namespace tw8400test {

using testing_support::WaitUntil;

struct DeviceDeleter {
    void operator()(CDevTW2200* d) const { d->Destroy(); }
};

enum class Front { Tcp, Pty };

// The simulated instrument served over one front, and the connection record
// that opens a device on it: the INI points TCP_PORT, or COM7, at the front.
struct SimFront {
    std::unique_ptr<kxsim::SimTcpServer> lan;
    std::unique_ptr<kxsim::SimSerial> serial;

    bool Start(Front front, kxsim::SimInstrument& sim, TempIniFolder& ini, tConnectInf& inf, std::string& error)
    {
        if (front == Front::Tcp) {
            lan = std::make_unique<kxsim::SimTcpServer>(sim);
            if (!lan->Start(&error))
                return false;
            ini.Write("TW8400", "TCP_PORT", std::to_string(lan->Port()));
            inf.SetKind(tConnectInf::kLan);
            inf.SetText("127.0.0.1");
        } else {
            serial = std::make_unique<kxsim::SimSerial>(sim);
            if (!serial->Start(&error))
                return false;
            ini.Write("SERIAL_PORTS", "COM7", serial->SlavePath());
            inf.SetKind(tConnectInf::kSerial);
            inf.SetText("COM7");
            inf.SetI32(28, 115200); // baud rate of the serial record
        }
        return true;
    }
};

// Waits for the device notice of this code (wParam read as a signed 32-bit
// code, however the poster widened it); notices of other codes on the way
// are dropped.
inline std::optional<platform::Message> WaitForNotice(platform::QueueTarget& owner, uint32_t msg, int32_t code,
                                                      int timeoutMs = 20000)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        auto m = owner.WaitFor(msg, uint32_t(std::max<int64_t>(left.count(), 0)));
        if (!m || int32_t(m->wParam) == code)
            return m;
    }
}

// A trigger that starts when the channel's raw value rises through raw and
// stops stopCount samples later. The framework checks the converted value,
// so the level goes through the channel's coefficients.
inline tDevTriggerInf RisingLevelTrigger(CDevice& dev, int channel, double raw, int stopCount)
{
    tDevTriggerInf t;
    t.SetStartMode(tDevTriggerInf::kStartLevel);
    t.SetStartDevice(0);
    t.SetStartChannel(channel);
    t.SetStartRisingOn(1);
    // The physical value of the raw count, as the channel converts its counts.
    const double level = dev.GetAmpPtr(channel)->Calc(int32_t(std::lround(raw)));
    t.SetStartRisingLevel(level - 1e-9 * std::max(1.0, std::abs(level)));
    t.SetStopMode(tDevTriggerInf::kStopLineCount);
    t.SetStopDevice(0);
    t.SetStopLineCount(stopCount);
    return t;
}

// A PC recording with this trigger whose scans reach the PC late: the PC's
// clock runs behindMs ahead of the instrument's, which then takes its scans
// at once. The trigger must fire and its stop end the run as asked (notice
// 8, not -8 with an error), nothing told as lost.
inline void RecordToTheTriggersStopWhileBehind(CDevTW2200& dev, platform::QueueTarget& owner, uint32_t msg,
                                               kxsim::SimInstrument& sim, const std::string& record,
                                               tDevTriggerInf trigger, int behindMs, int scans)
{
    ASSERT_EQ(dev.SetTriggerInf(trigger), 0);
    owner.Clear();
    ASSERT_EQ(dev.MeasureStart(record.c_str(), 0), 1);
    ASSERT_TRUE(WaitUntil([&] { return dev.IsReceiving(); }));
    std::this_thread::sleep_for(std::chrono::milliseconds(behindMs));
    sim.Clock().Advance(int64_t(scans) * sim.ScanIntervalUs());
    ASSERT_TRUE(WaitForNotice(owner, msg, 24).has_value()) << "the start trigger did not fire";
    std::optional<platform::Message> end;
    while ((end = owner.WaitFor(msg, 20000)) && int32_t(end->wParam) != 8 && int32_t(end->wParam) != -8) {
    }
    ASSERT_TRUE(end.has_value()) << "the stop count did not end the run";
    EXPECT_EQ(int32_t(end->wParam), 8) << "the run ended with error " << dev.GetLastError();
    ASSERT_TRUE(WaitUntil([&] { return !dev.IsDeviceBusy() && !dev.IsReceiving(); }));
    EXPECT_EQ(dev.GetLostScanCount(), 0);
    ASSERT_EQ(dev.MeasureStop(), 1);
}

// Saves one device into a measurement file (all of it, or a range): empty
// on success, else why it failed.
inline std::string SaveDevice(const std::string& path, CDevice& dev, const _DEVICE_REC_RANGE* range = nullptr)
{
    CMeasureFile out;
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CDevice* devices[1] = {&dev};
    if (out.Save2(path.c_str(), meas, trig, alrm, 1, devices, range) == 1)
        return {};
    const std::string why = out.GetErrorText();
    return why.empty() ? "the save failed" : why;
}

// Opens the device on the simulated instrument's TCP front (started here,
// the INI's TCP_PORT pointed at it) and waits for the end of its initial
// read.
inline void OpenOnLan(CDevTW2200& dev, kxsim::SimTcpServer& lan, const TempIniFolder& ini,
                      platform::QueueTarget& owner, uint32_t msg)
{
    std::string error;
    // A second device opens on the instrument the first one left.
    if (lan.Port() == 0) {
        ASSERT_TRUE(lan.Start(&error)) << error;
    }
    ini.Write("TW8400", "TCP_PORT", std::to_string(lan.Port()));
    tConnectInf inf;
    inf.SetKind(tConnectInf::kLan);
    inf.SetText("127.0.0.1");
    ASSERT_EQ(dev.Open(inf, 0, &owner, msg), 1);
    ASSERT_TRUE(owner.WaitFor(msg, 1, 20000).has_value());
    ASSERT_TRUE(WaitUntil([&] { return !dev.IsDeviceBusy(); }));
}

// The settings a device of the model leaves beside a record file it wrote:
// the file's own records, the given channels (input on, named "<name> <n>")
// and the program's sampling period; false when they cannot be written.
inline bool WriteSettingsBeside(const std::string& record, const CInstrumentModel& model,
                                const std::vector<int>& channels, const std::string& name, uint32_t generalUs)
{
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    {
        CFileTW2200 file(nullptr, &common, &ext, model);
        if (file.Open(record.c_str(), 1, 2) != 0 || file.ReadHeader(true) != 0)
            return false;
    }
    CRecordSettings settings;
    settings.common = common;
    settings.setup.assign(ext.data(), ext.data() + model.deviceExtSize);
    settings.channelSlots = model.channelSlots;
    for (int ch : channels) {
        CRecordSettings::Channel c;
        c.number = ch;
        c.inf.SetAmpType(1);
        c.inf.SetInput(1);
        c.inf.SetComment(name + " " + std::to_string(ch));
        settings.channels.push_back(c);
    }
    settings.generalSampleTime = generalUs;
    return settings.Write(CRecordSettings::PathFor(record));
}

// One sample of a record file: its time in the model's ticks since the
// first day and the values of the channels asked for, in that order.
struct RecordedSample {
    int64_t ticks = 0;
    std::vector<int16_t> values;
};

// The samples of a record file the device wrote; channels it does not hold fail the test.
inline std::vector<RecordedSample> ReadRecordedSamples(const std::string& path, const CInstrumentModel& model,
                                                       const std::vector<int>& channels)
{
    std::vector<RecordedSample> rows;
    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CFileTW2200 file(nullptr, &common, &ext, model);
    EXPECT_EQ(file.Open(path.c_str(), 1, 2), 0);
    EXPECT_EQ(file.ReadHeader(true), 0);
    std::vector<int> columns;
    for (int ch : channels) {
        int column = -1;
        for (int c = 0; c < file.GetChannelPerRecode(); ++c)
            if (file.GetChannelNumber(c) == ch)
                column = c;
        EXPECT_GE(column, 0) << "channel " << ch << " is not in the record";
        if (column < 0)
            return rows;
        columns.push_back(column);
    }
    CDataList list;
    file.ReadData(&list);
    for (int64_t i = 0; i < list.GetCount(); ++i) {
        UNEVEN_DATA0 s;
        list.GetData(i, s);
        RecordedSample row{int64_t(s.day) * model.TicksPerDay() + s.time, {}};
        for (int column : columns)
            row.values.push_back(s.values[column]);
        rows.push_back(std::move(row));
    }
    return rows;
}

// The input settings (SCA) of a unit whose ten channels measure voltage on the 2 V range.
inline std::vector<std::string> TwoVoltInputs()
{
    std::vector<std::string> inputs;
    for (int ch = 0; ch < 10; ++ch) {
        inputs.push_back("1");
        inputs.push_back("2");
    }
    return inputs;
}

// True when the instrument received exactly this command line.
inline bool Saw(const kxsim::SimInstrument& sim, const std::string& line)
{
    for (const std::string& l : sim.Received())
        if (l.substr(0, l.find('\r')) == line)
            return true;
    return false;
}

// The lines the instrument received, in order, without their CR.
inline std::vector<std::string> ReceivedLines(const kxsim::SimInstrument& sim)
{
    std::vector<std::string> out;
    for (const std::string& line : sim.Received())
        out.push_back(line.substr(0, line.find('\r')));
    return out;
}

// The lines the instrument received but the live-value reads that a shown
// channel window makes on its own timer (the logging-status question "ILS",
// the read "RRB", and the TW2200 family's "EME 1" that has an instrument
// with no new value measure for them): what an action sent.
inline std::vector<std::string> SentSettings(const kxsim::SimInstrument& sim)
{
    std::vector<std::string> out;
    for (std::string& line : ReceivedLines(sim))
        if (line.rfind("RRB", 0) != 0 && line.rfind("ILS", 0) != 0 && line != "EME 1")
            out.push_back(std::move(line));
    return out;
}

// A TW8400 device opened on the simulated instrument over TCP, its initial
// read done and the instrument's log of received lines cleared. The units
// the instrument has (place, type, name) are the fixture's to say.
class SimDeviceTest : public ::testing::Test {
protected:
    struct Unit {
        int place;
        int type;
        const char* name;
    };
    explicit SimDeviceTest(std::vector<Unit> units) : m_units(std::move(units)) {}
    void SetUp() override
    {
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
        for (const Unit& u : m_units)
            m_sim.SetUnit(u.place, u.type, u.name, "1.00");
        std::string error;
        ASSERT_TRUE(m_lan.Start(&error)) << error;
        m_ini.Write("TW8400", "TCP_PORT", std::to_string(m_lan.Port()));
        tConnectInf inf;
        inf.SetKind(tConnectInf::kLan);
        inf.SetText("127.0.0.1");
        m_dev.reset(new CDevTW2200());
        ASSERT_EQ(m_dev->Open(inf, 0, &m_owner, CDevice::kNoticeMessage), 1) << m_dev->GetLastError();
        const auto done = m_owner.WaitFor(CDevice::kNoticeMessage, 1, 30000);
        ASSERT_TRUE(done.has_value()) << "the initial read did not finish";
        m_owner.Clear();
        m_sim.ClearReceived();
    }
    void TearDown() override
    {
        if (m_dev)
            m_dev->Close();
    }
    CDevTW2200& Dev() { return *m_dev; }

    std::vector<Unit> m_units;
    TempIniFolder m_ini;
    kxsim::SimInstrument m_sim;
    kxsim::SimTcpServer m_lan{m_sim};
    platform::QueueTarget m_owner;
    std::unique_ptr<CDevTW2200, DeviceDeleter> m_dev;
};

} // namespace tw8400test

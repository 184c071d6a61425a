// Instrument-wide settings of the device against the simulated instrument:
// the commands each setting sends and their order (from the instrument's
// received-command log), the result codes of refused and lost commands, and
// that a failing sequence stops and leaves the device's state as it was.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TW8400/tests/DeviceTestSupport.h"
#include "DriverTestSupport.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DriverTW2200.h"
#include "platform/core/MessageTarget.h"
#include "testing/sim/SimInstrument.h"
#include "testing/sim/SimTcpServer.h"

using namespace tw8400test;

namespace {

// The mnemonics the instrument received, in order.
std::vector<std::string> Mnemonics(const kxsim::SimInstrument& sim)
{
    std::vector<std::string> out;
    // A command's mnemonic is its first three characters, so arguments and the CR drop out here. A
    // test that compares mnemonics checks which commands went out and in what order, and has to
    // look at whole lines to notice a wrong argument.
    for (const std::string& line : sim.Received())
        out.push_back(line.substr(0, 3));
    return out;
}

std::vector<std::string> Lines(const kxsim::SimInstrument& sim) { return ReceivedLines(sim); }

// A voltage unit and a pulse unit.
class DeviceSettings : public SimDeviceTest {
protected:
    // Each entry is place, type and name. The base keeps the list and SetUp plugs the units in
    // before it opens the device, so the initial read already finds them. With ten channels a
    // unit, place 1 carries channels 1 to 10 and place 2 channels 11 to 20.
    DeviceSettings() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 4, "TW-P10"}}) {}
};

TEST_F(DeviceSettings, ScanSettingsGoOutInTheirOrderOnce)
{
    struct Case {
        int recordMode;
        int scanMode;
        std::vector<std::string> expected;
    };
    // In record mode 1 the scan mode picks what follows SSM: the interval for 0, three SMS lines
    // for 1. Record mode 2 overrides it: the last row asks for scan mode 1 and still expects the
    // interval, with SSM carrying 0.
    const Case cases[] = {
        {1, 0, {"SSM", "SSI"}},
        {1, 1, {"SSM", "SMS", "SMS", "SMS"}},
        {2, 1, {"SSM", "SSI"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "record mode " << c.recordMode << ", scan mode " << c.scanMode);
        ASSERT_EQ(Dev().SetRecordMode(c.recordMode), 1);
        Dev().SetScanMode(c.scanMode);
        // The interval counts hundredths of a second: 50 is 0.5 s, which the SSI line below has to
        // show.
        Dev().SetScanInterval_TW8(50);
        // Marks the settings as not yet sent. Without it a row whose values match what the device
        // already holds could send nothing, and the comparison would fail for the wrong reason.
        Dev().ClearDeviceAlreadySet();
        m_sim.ClearReceived();
        EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
        EXPECT_EQ(Mnemonics(m_sim), c.expected);
        const std::vector<std::string> lines = Lines(m_sim);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0], c.recordMode == 2 ? "SSM 0" : "SSM " + std::to_string(c.scanMode));
        if (c.expected.back() == "SSI") {
            // Ten characters reach just past "0.5", so the check does not depend on how many
            // decimals the driver prints after it.
            EXPECT_EQ(lines.back().substr(0, 10), "SSI 0, 0.5");
        }
        // Nothing changed: the second call sends nothing.
        m_sim.ClearReceived();
        EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
        EXPECT_TRUE(m_sim.Received().empty());
    }
}

TEST_F(DeviceSettings, RefusedScanSettingIsReportedAndTheNextStillGoes)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().SetScanMode(0);
    Dev().ClearDeviceAlreadySet();
    // The fault hits one SSM and is then used up, which is why the second DoSettingDevice below is
    // accepted without anything being reset on the instrument.
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SSM"});
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_REFUSED);
    // A refusal does not end this sequence: SSI follows the refused SSM, and the call still
    // reports the refusal. A lost connection is treated differently, see
    // LostTransportStopsTheScanSettings.
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SSM", "SSI"}));
    // The user is told through the owner (the worker shows no message box).
    const auto shown = m_owner.WaitFor(1525, 0);
    ASSERT_TRUE(shown.has_value());
    EXPECT_EQ(shown->lParam, 4002);
    // Not everything was taken: the next call sends again.
    EXPECT_EQ(Dev().GetDeviceAlreadySet(), 0);
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SSM", "SSI"}));
}

// A scan interval set once the device settings were sent goes to the
// instrument with the next sending of them.
TEST_F(DeviceSettings, ANewScanIntervalIsSentAgain)
{
    ASSERT_EQ(Dev().SetRecordMode(2), 1);
    Dev().ClearDeviceAlreadySet();
    // This send has to succeed first. It leaves the settings marked as sent, so the 0 checked
    // after the new interval can be put down to SetScanInterval_TW8 and not to the
    // ClearDeviceAlreadySet above.
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    Dev().SetScanInterval_TW8(50);
    EXPECT_EQ(Dev().GetDeviceAlreadySet(), 0);
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_ACCEPTED);
    // 50 hundredths of a second are 50 * 10000 = 500000 microseconds.
    EXPECT_EQ(m_sim.ScanIntervalUs(), 500000);
    // One mark covers both settings, so SSM goes out again although the interval alone changed.
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SSM", "SSI"}));
}

TEST_F(DeviceSettings, LostTransportStopsTheScanSettings)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    Dev().SetScanMode(0);
    Dev().ClearDeviceAlreadySet();
    m_sim.InjectFault({kxsim::SimFaultKind::DropConnection, 0, "SSM"});
    EXPECT_EQ(Dev().DoSettingDevice(), CDriverTW2200::RESULT_TRANSPORT);
    // The instrument logged SSM before the connection went, and SSI was not tried after it.
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SSM"}));
    EXPECT_EQ(Dev().GetLastError(), 5);
    EXPECT_EQ(Dev().GetDeviceAlreadySet(), 0);
    // The code is widened through intptr_t to keep its sign. Going through a 32-bit unsigned type
    // would give a different 64-bit wParam for -7, and the wait would not match.
    const auto notice = m_owner.WaitFor(CDevice::kNoticeMessage, uintptr_t(intptr_t(-7)), 0);
    ASSERT_TRUE(notice.has_value());
    // The notice carries the error number of GetLastError in the high word: 5 << 16 is 327680. The
    // low word is 0 here.
    EXPECT_EQ(notice->lParam, (5 << 16) | 0);
}

TEST_F(DeviceSettings, RecordIntervalsByKind)
{
    // A reference to the device's own settings: what is written through s is what the next
    // SetIntervalInf_TW8400 sends.
    TW8400_DEVICE_SETTINGS& s = Dev().Settings();
    Dev().SetScanMode(0);
    Dev().SetScanInterval_TW8(100);
    s.interval = TW2DRV_INF_RECORD_INTERVAL();
    s.interval.interval[0] = 200;
    s.interval.count[0] = 3;
    s.interval.interval[1] = 500;
    s.interval.count[1] = 2;

    // Starts the driver's setting cache afresh, so what was exchanged before this point has no say
    // in which commands the test sees.
    m_dev->GetDriver()->InitSettingCache();
    s.intervalKind = 1;
    ASSERT_EQ(Dev().SetIntervalInf_TW8400(), 1);
    std::vector<std::string> lines = Lines(m_sim);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SIG 1");
    // The line holds five groups of seconds, count and enable. Kind 1 sends the first entry alone:
    // 200 becomes 2.00 with count 3, while the second entry, though filled in above, goes out as
    // zeros.
    EXPECT_EQ(lines[1], "SII 2.00, 3, 1, 0.00, 0, 0, 0.00, 0, 0, 0.00, 0, 0, 0.00, 0, 0");

    m_sim.ClearReceived();
    s.intervalKind = 2;
    ASSERT_EQ(Dev().SetIntervalInf_TW8400(), 1);
    lines = Lines(m_sim);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], "SIG 2");
    EXPECT_EQ(lines[1], "SII 2.00, 3, 1, 5.00, 2, 1, 0.00, 0, 0, 0.00, 0, 0, 0.00, 0, 0");
    // The test did not set this flag. The call derives it for an entry in use and stores it in the
    // settings as well as putting it on the line.
    EXPECT_EQ(s.interval.enable[1], 1);

    m_sim.ClearReceived();
    // A forced step level replaces the interval list: SIS takes the place of SII after the kind.
    s.forceStepLevel = 1;
    s.stepLevel.channel = 4;
    ASSERT_EQ(Dev().SetIntervalInf_TW8400(), 1);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SIG", "SIS"}));

    // Multi-scan sends the kind only.
    m_sim.ClearReceived();
    // Taken back first, so that the missing second command is due to the scan mode and not to the
    // step level.
    s.forceStepLevel = 0;
    Dev().SetScanMode(1);
    ASSERT_EQ(Dev().SetIntervalInf_TW8400(), 1);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SIG"}));
}

TEST_F(DeviceSettings, RefusedIntervalKindStopsAndKeepsTheIntervals)
{
    TW8400_DEVICE_SETTINGS& s = Dev().Settings();
    Dev().SetScanMode(0);
    s.intervalKind = 2;
    s.interval.interval[0] = 700;
    m_dev->GetDriver()->InitSettingCache();
    // A copy, not a reference: s.interval is the live record, and a reference would compare it
    // with itself.
    const TW2DRV_INF_RECORD_INTERVAL before = s.interval;
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SIG"});
    EXPECT_EQ(Dev().SetIntervalInf_TW8400(), 0);
    // The call returns a plain 0 for failure; LastSettingResult tells that it was a refusal and
    // not a lost transport.
    EXPECT_EQ(Dev().LastSettingResult(), CDriverTW2200::RESULT_REFUSED);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SIG"}));
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(s.interval.interval[i], before.interval[i]);
}

TEST_F(DeviceSettings, ReadIntervalsAreClampedAndCleared)
{
    m_sim.SetSetting("SIG", {}, {"2"});
    // Five groups of seconds, count and enable again. The first is too long, the second has a
    // count and an enable flag but no interval, the third is ordinary and the last two are empty.
    m_sim.SetSetting("SII", {}, {"50000.00", "1", "1", "0.00", "4", "1", "3.00", "2", "1", "0.00", "0", "0", "0.00",
                                 "0", "0"});
    Dev().SetScanMode(0);
    ASSERT_TRUE(Dev().GetIntervalInf_TW8400());
    const TW8400_DEVICE_SETTINGS& s = Dev().Settings();
    EXPECT_EQ(s.intervalKind, 2);
    // 50000.00 s would be 5000000 hundredths; the value is held at 4320000, which is 43200 s or
    // twelve hours.
    EXPECT_EQ(s.interval.interval[0], 4320000);
    EXPECT_EQ(s.interval.interval[1], 0);
    EXPECT_EQ(s.interval.count[1], 0) << "an unused entry keeps no count";
    EXPECT_EQ(s.interval.interval[2], 300);
    EXPECT_EQ(s.interval.count[2], 2);
}

TEST_F(DeviceSettings, TriggerSettingsGoOutInTheirOrder)
{
    m_dev->GetDriver()->InitSettingCache();
    Dev().SetScanMode(0);
    Dev().Settings().intervalKind = 1;
    Dev().SetTriggerState(2);
    ASSERT_EQ(Dev().SetTriggerInf_TW(0), 1);
    EXPECT_EQ(Dev().GetTriggerState(), 3);
    // The record intervals lead the trigger sequence, so SetTriggerInf_TW also sends what
    // SetIntervalInf_TW8400 sends.
    std::vector<std::string> expected = {"SIG", "SII", "SSG", "SST", "SEG", "SET", "SPG"};
    // One usable sampling unit (unit 1) and one pulse unit (unit 2).
    for (int unit = 1; unit <= 2; ++unit) {
        // All four commands of a channel go out before the next channel, and the three unit
        // commands follow the tenth. That makes 10 * 4 + 3 = 43 commands a unit, and 7 + 86 + 2 =
        // 95 in the whole sequence.
        for (int ch = 0; ch < 10; ++ch)
            for (const char* m : {"SAC", "SSA", "SEA", "SPA"})
                expected.push_back(m);
        for (const char* m : {"SSL", "SEL", "SPL"})
            expected.push_back(m);
    }
    expected.push_back("SAP");
    expected.push_back("SAM");
    EXPECT_EQ(Mnemonics(m_sim), expected);
}

TEST_F(DeviceSettings, FailingTriggerCommandStopsTheSequenceAndKeepsTheState)
{
    m_dev->GetDriver()->InitSettingCache();
    Dev().SetScanMode(0);
    Dev().SetTriggerState(2);
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 2, "SEG"});
    EXPECT_EQ(Dev().SetTriggerInf_TW(0), 0);
    // The state moves to 3 when the whole sequence is accepted, as in the test above. Here it
    // stays 2 even though the commands ahead of SEG were taken.
    EXPECT_EQ(Dev().GetTriggerState(), 2);
    EXPECT_EQ(Dev().LastSettingResult(), CDriverTW2200::RESULT_REFUSED);
    const std::vector<std::string> sent = Mnemonics(m_sim);
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), "SEG") << "nothing follows the refused command";
}

TEST_F(DeviceSettings, TriggerReadOnceAndAFailedReadChangesNothing)
{
    // The instrument holds start condition bytes 1..4.
    m_sim.SetSetting("SSG", {}, {"1", "1", "2", "3", "4"});
    TW8400_DEVICE_SETTINGS& s = Dev().Settings();
    // Trigger times the instrument can answer with.
    ASSERT_EQ(m_dev->GetDriver()->SetStartTriggerTime(s.startTime), 1);
    ASSERT_EQ(m_dev->GetDriver()->SetEndTriggerTime(s.endTime), 1);
    Dev().SetTriggerState(0);
    // 9 differs from all the bytes the instrument holds, so a byte taken over by a failed read
    // would show.
    for (uint8_t& b : s.startCond)
        b = 9;
    // IET is the fifth question. The start conditions were answered by then, so the read must hold
    // its answers back until all of them are in.
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 1, "IET"});
    EXPECT_EQ(Dev().GetTriggerInf_TW(0), 0);
    // Shows that the failure came from the injected fault: an earlier failure would also return 0,
    // but would leave the fault waiting.
    EXPECT_EQ(m_sim.PendingFaults(), 0u) << "the read did not get as far as IET";
    EXPECT_EQ(Dev().GetTriggerState(), 0);
    EXPECT_EQ(s.startCond[0], 9) << "a failed read took part of the answers";

    m_sim.ClearReceived();
    ASSERT_EQ(Dev().GetTriggerInf_TW(0), 1);
    EXPECT_EQ(Dev().GetTriggerState(), 1);
    EXPECT_EQ(s.startCond[0], 1);
    // The answer has five fields and the condition bytes begin at the second, so startCond[3]
    // takes the fifth one, 4.
    EXPECT_EQ(s.startCond[3], 4);
    const std::vector<std::string> sent = Mnemonics(m_sim);
    // Guards the iterator range and the index from the end used below, which would run outside a
    // shorter list.
    ASSERT_GE(sent.size(), 5u);
    EXPECT_EQ((std::vector<std::string>(sent.begin(), sent.begin() + 5)),
              (std::vector<std::string>{"ISG", "IEG", "IPG", "IST", "IET"}));
    EXPECT_EQ(sent[sent.size() - 2], "IAP");
    EXPECT_EQ(sent.back(), "IAM");
    // Read already: nothing more is asked until the state is reset.
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().GetTriggerInf_TW(0), 1);
    EXPECT_TRUE(m_sim.Received().empty());
}

TEST_F(DeviceSettings, PreTriggerSettersRefuseOutOfRangeValues)
{
    ASSERT_EQ(Dev().SetPreTriggerLevel(40), 1);
    // These setters return 1 for a change and 0 otherwise, so a 0 alone does not tell an unchanged
    // value from a refused one; the getter does.
    EXPECT_EQ(Dev().SetPreTriggerLevel(40), 0) << "unchanged";
    EXPECT_EQ(Dev().SetPreTriggerLevel(101), 0);
    EXPECT_EQ(Dev().SetPreTriggerLevel(-1), 0);
    EXPECT_EQ(Dev().GetPreTriggerLevel(), 40);
    ASSERT_EQ(Dev().SetPreTriggerLevelTrigger(2), 1);
    EXPECT_EQ(Dev().SetPreTriggerLevelTrigger(3), 0);
    EXPECT_EQ(Dev().GetPreTriggerLevelTrigger(), 2);
    ASSERT_EQ(Dev().SetPreTriggerAlarm(5), 1);
    // The alarm setting is a switch: any nonzero value such as 5 is held as 1.
    EXPECT_EQ(Dev().GetPreTriggerAlarm(), 1);
    ASSERT_TRUE(Dev().DoSettingPreTrigger());
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SPG 1, 2, 0, 1, 40"}));
}

TEST_F(DeviceSettings, InternalRecordingAndStatus)
{
    m_dev->GetDriver()->InitSettingCache();
    // The rest of the fixed-size field is zero, which ends the name after REC01.
    uint8_t name[DEVICE_EXT_TW2200::kBodyFileNameSize] = {'R', 'E', 'C', '0', '1'};
    Dev().GetExt().SetBytes(DEVICE_EXT_TW2200::kBodyFileName, name, sizeof name);
    Dev().GetExt().SetI32(DEVICE_EXT_TW2200::kRepeatCount, 3);
    ASSERT_TRUE(Dev().DoSettingInternalRecordProc());
    const std::vector<std::string> lines = Lines(m_sim);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].substr(0, 4), "SRD ");
    EXPECT_EQ(lines[0], "SRD 1, REC01, 0, 3, 0, 1");
    // The count and the name are changed in the device alone, so the checks below pass only if the
    // values really come back from the instrument.
    Dev().GetExt().SetI32(DEVICE_EXT_TW2200::kRepeatCount, 1);
    name[0] = 'X';
    Dev().GetExt().SetBytes(DEVICE_EXT_TW2200::kBodyFileName, name, sizeof name);
    ASSERT_TRUE(Dev().DoGettingInternalRecordProc());
    EXPECT_EQ(Dev().GetBodyFileName(), "REC01");
    EXPECT_EQ(Dev().GetExt().I32(DEVICE_EXT_TW2200::kRepeatCount), 3);

    m_sim.SetSetting("ILS", {}, {"2", "0", "0"});
    EXPECT_EQ(Dev().DoGettingDeviceStatusEx(), 1);
    m_sim.SetSetting("ILS", {}, {"82", "0", "0"});
    EXPECT_EQ(Dev().DoGettingDeviceStatusEx(), 4);
}

// What the instrument says of its memory recording is taken where it names
// a storage and a write mode the device knows; a code outside them, or an
// empty file name, leaves what the device holds.
TEST_F(DeviceSettings, InternalRecordingAnswersOutsideTheirCodesKeepTheHeldValues)
{
    struct Case {
        std::vector<std::string> answer;
        int storage, writeMode;
        const char* name;
    };
    // The rows run in order on one device, and the refused values rest on the row before: 7 and -3
    // leave the 2 and 1 taken from the "X" row. Fields are judged one by one, so the name "Y" of
    // that same answer is still taken.
    const Case cases[] = {
        {{"2", "CARD7", "1", "4", "0", "1"}, 2, 1, "CARD7"},
        {{"1", "MAIN", "0", "1", "0", "1"}, 1, 0, "MAIN"},
        {{"0", "", "0", "1", "0", "1"}, 1, 0, "MAIN"},
        {{"2", "X", "1", "1", "0", "1"}, 2, 1, "X"},
        {{"7", "Y", "-3", "1", "0", "1"}, 2, 1, "Y"},
        {{"-1", "Z", "2", "1", "0", "1"}, 2, 1, "Z"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer[0] << ", " << c.answer[1] << ", " << c.answer[2]);
        m_sim.SetSetting("SRD", {}, c.answer);
        ASSERT_TRUE(Dev().DoGettingInternalRecordProc());
        EXPECT_EQ(Dev().GetOutDevice(), c.storage);
        EXPECT_EQ(Dev().GetAddMode(), c.writeMode);
        EXPECT_EQ(Dev().GetBodyFileName(), c.name);
    }
}

// A new instrument records into its main unit: so does the device after
// connecting to one.
TEST_F(DeviceSettings, AfterConnectingTheMemoryRecordingGoesToTheMainUnit)
{
    // Nothing is sent or set in this test: these are the values that opening the device in SetUp
    // left.
    EXPECT_EQ(Dev().GetOutDevice(), 1);
    EXPECT_EQ(Dev().GetAddMode(), 0);
    EXPECT_EQ(Dev().GetBodyFileName(), "TW8DATA");
}

TEST_F(DeviceSettings, ReadScanIntervalTakesTheExtensionFloor)
{
    // Units 7 and above make extension modules: 0.05 s reads as 0.1 s.
    m_sim.SetUnit(7, 1, "TW-V10", "1.00");
    // The fixture's initial read was done before unit 7 was plugged in, so the unit table has to
    // be read again for the device to see an extension module.
    Dev().GetScannerInfo().ReadFromDevice(*m_dev->GetDriver());
    ASSERT_TRUE(Dev().IsExtendModule());
    m_sim.SetSetting("SSI", {}, {"0", "0.05"});
    ASSERT_TRUE(Dev().DoGettingDevice());
    // 0.05 s would be 5 hundredths; the floor raises it to 10.
    EXPECT_EQ(Dev().GetScanInterval100(), 10);
}

TEST_F(DeviceSettings, SettingsRecordSendsWhatChangedThenTheTriggers)
{
    ASSERT_EQ(Dev().SetRecordMode(1), 1);
    std::vector<uint8_t> rec(size_t(Dev().GetDevSetupInfSize()));
    ASSERT_EQ(Dev().GetDevSetupInf(rec.data()), 1024);
    EXPECT_EQ(Dev().SetDevSetupInf(rec.data(), 256, 0), 0) << "a short record";
    // The same record: nothing to send.
    m_sim.ClearReceived();
    Dev().SetTriggerState(0);
    ASSERT_EQ(Dev().SetDevSetupInf2(rec.data(), 1024, 0), 1);
    EXPECT_TRUE(m_sim.Received().empty());
    // With no difference in the record the trigger sequence is skipped too, so the state keeps its
    // 0.
    EXPECT_EQ(Dev().GetTriggerState(), 0);

    DEVICE_EXT_TW2200 changed;
    std::memcpy(changed.data(), rec.data(), rec.size());
    changed.SetI32(DEVICE_EXT_TW2200::kScanInterval8400, 200);
    changed.SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, 2);
    m_dev->GetDriver()->InitSettingCache();
    ASSERT_EQ(Dev().SetDevSetupInf(changed.data(), 1024, 0), 1);
    EXPECT_EQ(Dev().GetScanInterval100(), 200);
    // The record asks for 2 and the device raises it to 5 instead of refusing the record.
    EXPECT_EQ(Dev().GetMemoryFileSize(), 5) << "the memory file size has a floor";
    EXPECT_EQ(Dev().GetTriggerState(), 3);
    const std::vector<std::string> sent = Mnemonics(m_sim);
    ASSERT_GE(sent.size(), 4u);
    EXPECT_EQ((std::vector<std::string>(sent.begin(), sent.begin() + 4)),
              (std::vector<std::string>{"SSM", "SSI", "SRD", "SPI"}));
    EXPECT_EQ(Lines(m_sim)[1].substr(0, 10), "SSI 0, 2.0");
    // SAM closes the trigger sequence, so the triggers went out after the changed settings and to
    // their end.
    EXPECT_EQ(sent.back(), "SAM");
}

TEST_F(DeviceSettings, PulseUnitsAndScanGroups)
{
    ASSERT_EQ(Dev().SetPulsePeriodValue(2, 7), 1);
    EXPECT_EQ(Dev().SetPulsePeriodValue(2, 7), 0) << "unchanged";
    EXPECT_EQ(Dev().SetPulsePeriodValue(31, 7), 0);
    // A unit number past 30 is refused by the setter and reads as 1.
    EXPECT_EQ(Dev().GetPulsePeriodValue(31), 1);
    ASSERT_EQ(Dev().DoSettingPulsePeriod(), 1);
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SPI 2, 7"})) << "only the pulse unit";

    m_sim.ClearReceived();
    EXPECT_EQ(Dev().DoSettingCountClear(2, 1), 1);
    EXPECT_EQ(Dev().DoSettingCountClear(2, 1), 1);
    EXPECT_EQ(Dev().DoSettingCountClear(40, 1), 1);
    // Three calls return 1 but one line goes out: the repeat changes nothing, and unit 40 does not
    // exist.
    EXPECT_EQ(Lines(m_sim), (std::vector<std::string>{"SPI 2, 1"})) << "a count clear is sent once a change";

    m_sim.ClearReceived();
    ASSERT_EQ(Dev().DoSettingScanGroup(), 1);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SGS", "SGS"}));
    m_sim.InjectFault({kxsim::SimFaultKind::ErrorAnswer, 3, "SGS"});
    m_sim.ClearReceived();
    EXPECT_EQ(Dev().DoSettingScanGroup(), 0);
    EXPECT_EQ(Mnemonics(m_sim), (std::vector<std::string>{"SGS"})) << "the first failure stops";
}

TEST(DeviceUnits, ChannelsAndUnitsOfTheTW8400)
{
    CDevTW2200 dev;
    struct Row {
        int channel, unit, inUnit;
    };
    // Ten channels make a unit: channel 11 gives (11 - 1) / 10 + 1 = 2 and (11 - 1) % 10 + 1 = 1.
    // Two rows leave that rule: channel 0 reads as the tenth of unit 1, and 301, past the 30
    // units, gives unit 10 where the rule would give 31.
    for (const Row& r : {Row{1, 1, 1}, Row{10, 1, 10}, Row{11, 2, 1}, Row{0, 1, 10}, Row{300, 30, 10}, Row{301, 10, 1}})
    {
        EXPECT_EQ(dev.GetScannerNo(r.channel), r.unit) << r.channel;
        EXPECT_EQ(dev.GetChannelNo(r.channel), r.inUnit) << r.channel;
    }
    EXPECT_EQ(dev.Get1stChOnUnit(1), 1);
    EXPECT_EQ(dev.Get1stChOnUnit(3), 21);
    EXPECT_EQ(dev.GetScannerNum(), 30);
    EXPECT_EQ(dev.GetExtendDispItemNum(), 6);
    tExtDispItemInf item;
    dev.GetExtendDispItem(4, item);
    EXPECT_EQ(item.I32(0), -104);
    EXPECT_EQ(item.I32(4), 60);
    char label[16] = {};
    // One byte less than the buffer is read into zeroed memory, so the label stays terminated
    // whatever its length.
    item.GetBytes(8, label, sizeof label - 1);
    EXPECT_STREQ(label, "Amplifier");
    dev.GetExtendDispItem(5, item);
    EXPECT_EQ(item.I32(0), -3);
    EXPECT_EQ(item.I32(4), 0);
    // Step levels outside 1..15 read as 0.
    EXPECT_EQ(dev.GetStepLevelEnable(0), 0);
    EXPECT_EQ(dev.GetStepLevelStoredCount(16), 0);
    EXPECT_EQ(dev.GetStepLevelChannel(), 1);
}

} // namespace

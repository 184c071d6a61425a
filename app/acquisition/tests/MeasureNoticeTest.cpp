// What the acquisition frame does with the notices of its devices, and the
// measurement status window.

#include "AcquisitionFixture.h"

#include "app/acquisition/AcquisitionStrings.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "platform/core/Paths.h"

#include <set>

namespace {

using Notices = AcquisitionTest;

TEST_F(Notices, TheTableOfDeviceNotices)
{
    host.configure = [](RunDevice& d) { d.recordable = 3; };
    NewProject();
    SetUpRuns(1, 0);
    RunDevice& dev = Dev(0);
    GLBL_SYSDATA& sys = SysData();

    struct Case {
        int32_t code;
        int32_t value;
        std::string message; // the message line afterwards ("" unchanged)
    } const cases[] = {
        {15, 0, ""},          // set up below: phase bits
        {8, 0, "Device 1: Normal End"},
        {9, 0, "Device 1: Cancel"},
        {16384, 5, "Device 1: (5)error 5"},
        {7, 0, ""},
        {10, 0, ""},
    };
    for (const Case& c : cases) {
        sys.SetLastErrorText("before", kMessageNoticeBack);
        doc->SetRunMode(0, RUNSTATE_PC_RECORD);
        if (c.code == 15) {
            // Phase 3 of 5 of the initialisation, in bits 24-31 and 16-23.
            dev.Owner()->Post(CDevice::kNoticeMessage, 15, intptr_t((3 << 24) | (5 << 16) | 0));
            Pump();
            EXPECT_EQ(Message(), "Device 1: Init 3/5");
            EXPECT_EQ(sys.GetMessageBack(), kMessageSetupBack2);
            continue;
        }
        dev.Notify(uint32_t(c.code), c.value);
        Pump();
        EXPECT_EQ(Message(), c.message.empty() ? "before" : c.message) << "code " << c.code;
        if (c.code == 8 || c.code == 9) {
            EXPECT_EQ(doc->RunMode(0), 0) << "code " << c.code;
        }
    }

    // 1525: a message box of the device's worker, shown for it.
    ui.ExpectMessage("Device 1: (4002)", platform::IDOK);
    dev.Owner()->Post(CDevice::kNoticeMessage, 1525, 4002);
    Pump();

    // 18: an error that stops the run (and is still saved).
    frame->OnRunStart();
    ASSERT_EQ(sys.m_nRunState, RUNSTATE_PC_RECORD);
    ui.ExpectMessage("Device 1: error 4", platform::IDOK);
    dev.Notify(18, 4);
    Pump();
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_PC_RECORD_END);
    EXPECT_EQ(CMeasureFrame::s_bAbort, 0);
    EXPECT_EQ(sys.GetMessageBack(), kMessageErrorBack);
    dev.Produce(3);
    Tick();
    EXPECT_EQ(dev.saves.size(), 1u);

    // 20: go only once every recordable device waits.
    dev.waiting = false;
    dev.Notify(20);
    Pump();
    EXPECT_EQ(dev.goes, 0);
    dev.waiting = true;
    dev.Notify(20);
    Pump();
    EXPECT_EQ(dev.goes, 1);

    // 25: the instrument began recording by itself.
    dev.Notify(25);
    Pump();
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_DEV_RECORD_REQUEST);
    EXPECT_EQ(doc->RunMode(0), RUNSTATE_DEV_RECORD);
    EXPECT_EQ(Message(), "Device 1: DEV_START");
    Tick();
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_DEV_RECORD);
    EXPECT_EQ(Rec().Target(), 1);
    frame->OnRunStop();
    Tick();
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_IDLE);
}

TEST_F(Notices, ASettingTheInstrumentRefusedIsToldAndTheDeviceStays)
{
    NewProject();
    SetUpRuns(1, 0);
    ui.ExpectMessage("Device 1: (5)error 5", platform::IDOK);
    Dev(0).Notify(uint32_t(-5), 5);
    Pump();
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_EQ(doc->DeviceCount(), 1) << "the device and its settings stay in the project";
    EXPECT_EQ(Message(), "Device 1: (5)error 5");
    EXPECT_EQ(SysData().GetMessageBack(), kMessageErrorBack);
    // While monitoring, the monitor goes on.
    frame->OnMonitorStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);
    ui.ExpectMessage("Device 1: (5)error 5", platform::IDOK);
    Dev(0).Notify(uint32_t(-5), 5);
    Pump();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);
    EXPECT_EQ(doc->DeviceCount(), 1);
}

TEST_F(Notices, ErrorsOutsideARecordingRemoveTheDevice)
{
    NewProject();
    SetUpRuns(1, 0);
    frame->OnMonitorStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_MONITOR);

    // -7 and other negative codes while monitoring: the monitor ends and
    // the device goes.
    ui.ExpectMessage("Device 1: (26)error 26", platform::IDOK);
    Dev(0).Notify(uint32_t(-7), 26);
    Pump();
    EXPECT_EQ(doc->DeviceCount(), 0);
    EXPECT_EQ(Message(), "Device 1: (26)error 26");
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(CMeasureFrame::s_bAbort, 0);
    EXPECT_EQ(ui.Remaining(), 0u);
}

// A recording that a device ends with an error (its instrument silent
// beyond the bound, a file it could not write) loses nothing: the run is
// saved as any run, the device stays, a series ends, and the user learns
// the error and where the recording is; the message line keeps the error.
TEST_F(Notices, ARecordingEndedByAnErrorIsSavedAndTheDeviceStays)
{
    NewProject();
    SetUpRuns(3, 0);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    dev.Produce(25);
    Tick();
    dev.recording = false;
    dev.lostScans = 4;
    dev.Notify(uint32_t(-8), 30);
    Pump();
    EXPECT_EQ(doc->DeviceCount(), 1) << "the device stays in the project";
    EXPECT_EQ(CMeasureFrame::s_bAbort, 0);
    EXPECT_EQ(SysData().m_nRepeatLeft, 0) << "the series ends";
    EXPECT_EQ(Message(), "Device 1: (30)error 30");
    ui.ExpectMessage("Device 1: (30)error 30", platform::IDOK);
    Tick();
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    ASSERT_EQ(dev.saves.size(), 1u) << "saved as any run";
    // The first run of a series of three.
    EXPECT_TRUE(platform::FileExists(TodayFolder() + "/Project001.smf"));
    EXPECT_TRUE(platform::FileExists(TodayFolder() + "/Project001.sdf"));
    ASSERT_FALSE(ui.Asked().empty());
    const std::string box = ui.Asked().back();
    EXPECT_NE(box.find("4 scans were lost"), std::string::npos) << box;
    EXPECT_NE(box.find(TodayFolder() + "/Project001.smf"), std::string::npos) << box;
    EXPECT_EQ(Message(), "Device 1: (30)error 30");
    EXPECT_EQ(SysData().GetMessageBack(), kMessageErrorBack);
    EXPECT_EQ(ui.Remaining(), 0u);

    // Any other negative code ending a recording is kept as well; a run
    // that recorded nothing says so.
    ui.ExpectMessage("File already exists", platform::IDYES);
    frame->OnRunStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    dev.recording = false;
    dev.lostScans = 0;
    dev.Notify(uint32_t(-7), 26);
    Pump();
    ui.ExpectMessage("Device 1: (26)error 26", platform::IDOK);
    Tick();
    Tick();
    EXPECT_EQ(doc->DeviceCount(), 1);
    EXPECT_EQ(dev.saves.size(), 1u) << "nothing to save";
    EXPECT_NE(ui.Asked().back().find("Nothing was recorded before the error."), std::string::npos)
        << ui.Asked().back();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(ui.Remaining(), 0u);
}

// A run whose instrument lost scans ends as asked: it is saved as any run,
// the device stays, and the user learns how many scans went and where.
TEST_F(Notices, LostScansAreReportedAndTheRunIsSavedAsAnyOther)
{
    NewProject();
    SetUpRuns(1, 0);
    RunDevice& dev = Dev(0);
    frame->OnRunStart();
    ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    dev.Produce(25);
    Tick();
    dev.recording = false;
    dev.lostScans = 7;
    dev.Notify(uint32_t(-8), 31);
    Pump();
    EXPECT_EQ(doc->DeviceCount(), 1) << "the device stays in the project";
    EXPECT_EQ(CMeasureFrame::s_bAbort, 0);
    EXPECT_EQ(doc->RunMode(0), 0) << "its run has ended";
    ui.ExpectMessage("Device 1: 7 scans were lost while recording", platform::IDOK);
    Tick();
    Tick();
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    ASSERT_EQ(dev.saves.size(), 1u) << "saved as any run";
    EXPECT_TRUE(platform::FileExists(TodayFolder() + "/Project.smf"));
    EXPECT_TRUE(platform::FileExists(TodayFolder() + "/Project.sdf"));
    EXPECT_EQ(Message(), "Measure End: device 1 lost 7 scans");
    EXPECT_EQ(SysData().GetMessageBack(), kMessageErrorBack);
    EXPECT_EQ(ui.Remaining(), 0u);

    // The next run that loses nothing ends as usual.
    ui.ExpectMessage("File already exists", platform::IDYES);
    frame->OnRunStart();
    dev.Produce(5);
    dev.recording = false;
    dev.lostScans = 0;
    dev.Notify(8);
    Pump();
    Tick();
    Tick();
    EXPECT_EQ(dev.saves.size(), 2u);
    EXPECT_EQ(Message(), "Measure End");

    // Scans the instrument flagged invalid are named apart from lost ones.
    for (const int64_t lost : {int64_t(2), int64_t(0)}) {
        SCOPED_TRACE(lost);
        ui.ExpectMessage("File already exists", platform::IDYES);
        frame->OnRunStart();
        dev.Produce(5);
        dev.recording = false;
        dev.lostScans = lost;
        dev.flaggedScans = 3;
        dev.Notify(uint32_t(-8), 31);
        Pump();
        ui.ExpectMessage("Device 1: 3 scans were flagged invalid by the instrument", platform::IDOK);
        Tick();
        Tick();
        const std::string box = ui.Asked().back();
        EXPECT_EQ(box.find("2 scans were lost") != std::string::npos, lost > 0) << box;
        EXPECT_EQ(box.find("Some scans were lost"), std::string::npos) << box;
        EXPECT_EQ(ui.Remaining(), 0u);
    }
}

TEST_F(Notices, ANoticeForASlotThatNoLongerHoldsItsDeviceIsDropped)
{
    int made = 0;
    host.configure = [&made](RunDevice&) { ++made; };
    NewProject();
    SelectAndAddDevice();
    SelectAndAddDevice();
    Pump();
    ASSERT_EQ(doc->DeviceCount(), 3);
    RunDevice& second = Dev(1);
    RunDevice& third = Dev(2);
    for (RunDevice* d : {&second, &third})
        d->Notify(1);
    Pump();
    MeasureSlot* thirdState = doc->Slot(2);

    // The third device posts while it is still in slot 2; the second goes,
    // and the third moves to slot 1 with everything it keeps.
    doc->SetRunMode(2, RUNSTATE_PC_RECORD);
    third.Notify(8);
    doc->RemoveDevice(1);
    EXPECT_EQ(doc->Slot(1), thirdState) << "read buffers, run mode and tables moved with it";
    EXPECT_EQ(doc->RunMode(1), RUNSTATE_PC_RECORD);
    EXPECT_EQ(third.GetIndex(), 1);
    EXPECT_EQ(doc->DeviceNode(1)->Record().I32(CTreeRecord::kDeviceNumber), 1);
    SysData().SetLastErrorText("before", kMessageNoticeBack);
    Pump();
    EXPECT_EQ(doc->RunMode(1), RUNSTATE_PC_RECORD) << "the notice named slot 2: dropped";
    EXPECT_EQ(Message(), "before");

    // Posted after the move, it names the slot the device holds now.
    third.Notify(8);
    Pump();
    EXPECT_EQ(doc->RunMode(1), 0);
    EXPECT_EQ(Message(), "Device 2: Normal End");
}

TEST_F(Notices, TheStatusWindowShowsEachDeviceAndCyclesItsCaption)
{
    struct Line {
        int status;
        int detail;
        const char* text;
    } const lines[] = {
        {0, 0, "No3 : On stop"},           {1, 0, "No3 :"},
        {2, 0, "No3 : Recording"},         {3, 7, "No3 : Recording : 7th"},
        {4, 0, "No3 : Trigger waiting"},   {5, 2, "No3 : Trigger waiting : 2th"},
        {6, 0, "No3 : No answer from the instrument"}, {9, 0, "No3 :"},
    };
    for (const Line& l : lines)
        EXPECT_EQ(CMeasureStsDlg::LineText(3, l.status, l.detail), l.text);

    NewProject();
    SelectAndAddDevice();
    SelectAndAddDevice();
    Pump();
    SetUpRuns(2, 0);
    frame->OnRunStart();
    EXPECT_EQ(frame->StatusDialog(), nullptr) << "made by the first tick that needs it";
    Tick();
    CMeasureStsDlg* dlg = frame->StatusDialog();
    ASSERT_NE(dlg, nullptr);
    EXPECT_TRUE(dlg->IsShown());
    EXPECT_EQ(dlg->StatusText(), "No1 : Recording : 1th\r\nNo2 : Recording : 1th\r\nNo3 : Recording : 1th");
    // A device whose instrument does not answer says so while the run goes on.
    Dev(1).measureStatus = CDevice::kMeasureStatusNoAnswer;
    Tick();
    EXPECT_EQ(dlg->StatusText(),
              "No1 : Recording : 1th\r\nNo2 : No answer from the instrument\r\nNo3 : Recording : 1th");
    Dev(1).measureStatus = 0;
    Tick();
    EXPECT_EQ(dlg->StatusText(), "No1 : Recording : 1th\r\nNo2 : Recording : 1th\r\nNo3 : Recording : 1th");
    // The whole text before the asterisks, then one more asterisk a tick,
    // 0 to 7 of them.
    std::set<std::string> titles;
    for (int i = 0; i < 9; ++i) {
        titles.insert(dlg->Title());
        Tick();
    }
    std::set<std::string> expected;
    for (int n = 0; n < 8; ++n)
        expected.insert("Recording to PC " + std::string(size_t(n), '*'));
    EXPECT_EQ(titles, expected);

    frame->OnRunStop();
    for (int i = 0; i < 3; ++i)
        Dev(i).recording = false;
    Tick(2);
    EXPECT_FALSE(dlg->IsShown()) << "hidden once nothing records";
}

TEST_F(Notices, TheStatusCaptionKeepsItsTextAndCountsAsterisksWhateverTheLanguage)
{
    const struct {
        const char* text;
        uint32_t tick;
        const char* caption;
    } cases[] = {
        {"Recording to device ********", 0, "Recording to device "},
        {"Recording to device ********", 3, "Recording to device ***"},
        {"Recording to device ********", 15, "Recording to device *******"},
        {"Recording to PC ********", 8, "Recording to PC "},
        // A UTF-8 text is never cut inside a character.
        {"\xE8\xA8\x98\xE9\x8C\xB2\xE4\xB8\xAD ********", 2, "\xE8\xA8\x98\xE9\x8C\xB2\xE4\xB8\xAD **"},
        {"No asterisks", 5, "No asterisks"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMeasureFrame::StatusCaption(c.text, c.tick), c.caption) << c.text << " at " << c.tick;
}

} // namespace

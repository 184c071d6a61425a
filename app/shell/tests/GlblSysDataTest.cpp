#include "app/shell/GlblSysData.h"

#include "FakeStatDialog.h"
#include "ShellTestFolder.h"
#include "platform/core/Profile.h"
#include "platform/ui/ScriptedUi.h"
#include "testing/fakes/FakeDevice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

struct IniCase {
    const char* section;
    const char* key;
    int32_t GLBL_SYSDATA::*member;
    int32_t def;
};

const IniCase kIniKeys[] = {
    {"DISPLAY", "ARROW_SIZE", &GLBL_SYSDATA::m_nArrowSize, 2},
    {"DISPLAY", "AUTO_MAKESHEET_NUM", &GLBL_SYSDATA::m_nAutoMakeSheetNum, 8},
    {"FILE", "SAVE_DEVSET_PC", &GLBL_SYSDATA::m_nSaveDevSetPC, 1},
    {"PRINT", "PRINT_OUTLINE_ONOFF", &GLBL_SYSDATA::m_bPrintOutline, 0},
    {"PRINT", "PRINT_AUTO_ONOFF", &GLBL_SYSDATA::m_bPrintAuto, 0},
    {"PRINT", "PRINT_HEADER_ONOFF", &GLBL_SYSDATA::m_bPrintHeader, 1},
    {"PRINT", "PRINT_THUMBNAIL_ONOFF", &GLBL_SYSDATA::m_bPrintThumbnail, 1},
    {"TRIGGER", "MAX_PRITRIGGER_COUNT", &GLBL_SYSDATA::m_nMaxPriTriggerCount, 5000},
    {"TRIGGER", "MAX_PRITRIGGER_MBYTE", &GLBL_SYSDATA::m_nMaxPriTriggerMByte, 48},
};

TEST(GlblSysData, DefaultsWithoutIniFile)
{
    ShellTestFolder folder;
    GLBL_SYSDATA sys;
    sys.m_nRunState = RUNSTATE_MONITOR;
    sys.m_bDesignMode = 1;
    sys.m_nDecimalPoint = 0;
    sys.LoadSystemSettings();
    for (const IniCase& c : kIniKeys)
        EXPECT_EQ(sys.*c.member, c.def) << c.key;
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(sys.m_bDesignMode, 0);
    EXPECT_EQ(sys.m_nDecimalPoint, 2);
    EXPECT_EQ(sys.m_nTargetChannel, 0);
    EXPECT_EQ(sys.m_bMapSheetAvailable, 0);
    EXPECT_EQ(sys.m_rcDefault[GLBL_SYSDATA::RC_AUTO_YT], (platform::Rect{20, 100, 840, 980}));
    EXPECT_EQ(sys.m_rcDefault[GLBL_SYSDATA::RC_XY], (platform::Rect{460, 460, 900, 900}));
    EXPECT_EQ(sys.m_rcDefault[GLBL_SYSDATA::RC_COMMENT], (platform::Rect{200, 200, 400, 240}));
    EXPECT_EQ(sys.m_rcDefault[GLBL_SYSDATA::RC_FFT], (platform::Rect{40, 120, 400, 520}));
    sys.LoadSystemSettings(1);
    EXPECT_EQ(sys.m_bMapSheetAvailable, 1);
}

TEST(GlblSysData, ReadsWhatTheEnvironmentDialogStored)
{
    ShellTestFolder folder;
    const int32_t stored[] = {5, 3, 0, 1, 1, 0, 0, 20000, 100};
    for (size_t i = 0; i < std::size(kIniKeys); ++i)
        ASSERT_TRUE(platform::ProfileWriteInt(kIniKeys[i].section, kIniKeys[i].key, stored[i], folder.Ini()));
    GLBL_SYSDATA sys;
    sys.LoadSystemSettings();
    for (size_t i = 0; i < std::size(kIniKeys); ++i)
        EXPECT_EQ(sys.*kIniKeys[i].member, stored[i]) << kIniKeys[i].key;
}

TEST(GlblSysData, AbsurdIniValuesFallBackToDefaults)
{
    ShellTestFolder folder;
    const struct {
        const char* section;
        const char* key;
        const char* text;
        int32_t GLBL_SYSDATA::*member;
        int32_t expected;
    } cases[] = {
        {"DISPLAY", "ARROW_SIZE", "-3", &GLBL_SYSDATA::m_nArrowSize, 2},
        {"DISPLAY", "ARROW_SIZE", "99999", &GLBL_SYSDATA::m_nArrowSize, 2},
        {"DISPLAY", "AUTO_MAKESHEET_NUM", "2147483647", &GLBL_SYSDATA::m_nAutoMakeSheetNum, 8},
        {"DISPLAY", "AUTO_MAKESHEET_NUM", "0", &GLBL_SYSDATA::m_nAutoMakeSheetNum, 0},
        {"TRIGGER", "MAX_PRITRIGGER_COUNT", "-1", &GLBL_SYSDATA::m_nMaxPriTriggerCount, 5000},
        {"TRIGGER", "MAX_PRITRIGGER_COUNT", "99999999999", &GLBL_SYSDATA::m_nMaxPriTriggerCount, 5000},
        {"TRIGGER", "MAX_PRITRIGGER_MBYTE", "1000000", &GLBL_SYSDATA::m_nMaxPriTriggerMByte, 48},
        {"PRINT", "PRINT_AUTO_ONOFF", "7", &GLBL_SYSDATA::m_bPrintAuto, 1},
        {"FILE", "SAVE_DEVSET_PC", "abc", &GLBL_SYSDATA::m_nSaveDevSetPC, 0},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(platform::ProfileWriteString(c.section, c.key, std::string_view(c.text), folder.Ini()));
        GLBL_SYSDATA sys;
        sys.LoadSystemSettings();
        EXPECT_EQ(sys.*c.member, c.expected) << c.key << "=" << c.text;
    }
}

class MonitorDevice : public FakeDevice {
public:
    int MonitorStop() override
    {
        ++stops;
        return 1;
    }
    int stops = 0;
};

class FakeRunDocument : public RunDocument {
public:
    int GetRunSlotCount() const override { return 3; }
    int GetDeviceWaitState(int slot) const override { return wait[slot]; }
    void SetDeviceWaitState(int slot, int state) override { wait[slot] = state; }
    CDevice* GetRunDevice(int slot) const override { return devices[slot]; }
    int wait[3] = {1, 0, 1};
    CDevice* devices[3] = {};
};

TEST(GlblSysData, RefuseWhileRecordingByRunState)
{
    const struct {
        int state;
        int refused;
        int stateAfter;
        int stopsExpected; // MonitorStop on the waiting slot 0
    } cases[] = {
        {RUNSTATE_IDLE, 0, RUNSTATE_IDLE, 0},
        {RUNSTATE_MONITOR, 0, RUNSTATE_IDLE, 1},
        {RUNSTATE_DEV_RECORD, 0, RUNSTATE_DEV_RECORD, 0},
        {RUNSTATE_DEV_RECORD_END, 0, RUNSTATE_DEV_RECORD_END, 0},
        {RUNSTATE_PC_RECORD, 1, RUNSTATE_PC_RECORD, 0},
        {RUNSTATE_PC_RECORD_END, 1, RUNSTATE_PC_RECORD_END, 0},
        {RUNSTATE_DEV_RECORD_REQUEST, 0, RUNSTATE_DEV_RECORD_REQUEST, 0},
        {42, 0, 42, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.state);
        platform::ScriptedUi ui([](const std::string& s) { ADD_FAILURE() << s; });
        ui.Install();
        if (c.refused)
            ui.ExpectMessage("Stop recording", platform::IDOK, platform::MB_OK);
        MonitorDevice waiting, idle;
        FakeRunDocument doc;
        doc.devices[0] = &waiting;
        doc.devices[1] = &idle; // not waiting: left alone
        // Slot 2 waits but has no device: only its wait state is cleared.
        GLBL_SYSDATA sys;
        sys.m_pRunDoc = &doc;
        sys.m_nRunState = c.state;
        EXPECT_EQ(sys.RefuseWhileRecording(), c.refused);
        EXPECT_EQ(sys.m_nRunState, c.stateAfter);
        EXPECT_EQ(waiting.stops, c.stopsExpected);
        EXPECT_EQ(idle.stops, 0);
        if (c.state == RUNSTATE_MONITOR) {
            EXPECT_EQ(doc.wait[0], 0);
            EXPECT_EQ(doc.wait[2], 0);
        } else {
            EXPECT_EQ(doc.wait[0], 1);
        }
        EXPECT_EQ(ui.Remaining(), 0u);
    }
}

TEST(GlblSysData, MonitoringWithoutRunDocumentJustStops)
{
    GLBL_SYSDATA sys;
    sys.m_nRunState = RUNSTATE_MONITOR;
    EXPECT_EQ(sys.RefuseWhileRecording(), 0);
    EXPECT_EQ(sys.m_nRunState, RUNSTATE_IDLE);
}

TEST(GlblSysData, ClockTextsChangeOncePerSecond)
{
    GLBL_SYSDATA sys;
    SysTime t;
    t.year = 2024;
    t.month = 3;
    t.day = 7;
    t.hour = 9;
    t.minute = 5;
    t.second = 4;
    EXPECT_EQ(sys.UpdateClockTexts(t), 1);
    EXPECT_EQ(sys.m_strNowText, "2024/03/07-09:05:04");
    EXPECT_EQ(sys.m_strNowFileSuffix, "_20240307-090504");
    EXPECT_EQ(sys.m_strToday, "20240307");
    SysTime same = t;
    same.minute = 6; // only the second is compared
    EXPECT_EQ(sys.UpdateClockTexts(same), 0);
    EXPECT_EQ(sys.m_strNowText, "2024/03/07-09:05:04");
    t.second = 5;
    EXPECT_EQ(sys.UpdateClockTexts(t), 1);
    EXPECT_EQ(sys.m_strNowText, "2024/03/07-09:05:05");
}

TEST(GlblSysData, ClockFromTheSystem)
{
    GLBL_SYSDATA sys;
    sys.m_stNow.second = -1;
    EXPECT_EQ(sys.UpdateClockTexts(), 1);
    EXPECT_EQ(sys.m_strNowText.size(), 19u);
    EXPECT_EQ(sys.m_strToday.size(), 8u);
}

TEST(GlblSysData, MessageSetFromAnotherThreadIsTakenOnce)
{
    GLBL_SYSDATA sys;
    std::string text;
    COLORREF back = 0;
    EXPECT_FALSE(sys.TakeMessage(text, back));
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 1000; ++i)
            sys.SetLastErrorText(i % 2 ? "Device Open Error" : "Monitor Start",
                                 i % 2 ? kMessageErrorBack : kMessageNoticeBack);
        done = true;
    });
    while (!done.load()) {
        // Text and colour always travel together.
        if (sys.TakeMessage(text, back)) {
            EXPECT_EQ(back, text == "Monitor Start" ? kMessageNoticeBack : kMessageErrorBack);
        }
    }
    worker.join();
    EXPECT_EQ(sys.GetMessageText(), "Device Open Error");
    EXPECT_EQ(sys.GetMessageBack(), kMessageErrorBack);
    sys.SetLastErrorText("", kMessageNoticeBack);
    ASSERT_TRUE(sys.TakeMessage(text, back));
    EXPECT_EQ(text, "");
    EXPECT_EQ(back, kMessageNoticeBack);
    EXPECT_FALSE(sys.TakeMessage(text, back));
}

TEST(GlblSysData, FontListKeepsAtMost256)
{
    GLBL_SYSDATA sys;
    std::vector<ScreenFont> faces(300);
    for (size_t i = 0; i < faces.size(); ++i)
        faces[i].faceName = "Face" + std::to_string(i);
    sys.EnumScreenFonts(faces);
    EXPECT_EQ(sys.m_nFontCount, 256);
    EXPECT_EQ(sys.m_aFontList.back().faceName, "Face255");
    sys.EnumScreenFonts({});
    EXPECT_EQ(sys.m_nFontCount, 0);
}

FakeStatDialog* g_lastStatDialog = nullptr;

std::unique_ptr<IntervalStatDialog> MakeFakeStatDialog()
{
    auto dialog = std::make_unique<FakeStatDialog>();
    g_lastStatDialog = dialog.get();
    return dialog;
}

TEST(GlblSysData, IntervalStatisticsRequestCycle)
{
    GLBL_SYSDATA sys;
    auto* sheet = reinterpret_cast<CTreeData*>(0x1000);
    auto* other = reinterpret_cast<CTreeData*>(0x2000);
    EXPECT_EQ(sys.GetIntervalStatState(sheet), 0);
    sys.ShowIntervalStatDialog(sheet, 0); // nothing to hide yet
    EXPECT_EQ(sys.m_nIntervalStatShow, 0);

    sys.SetIntervalStatFactory(MakeFakeStatDialog);
    sys.ShowIntervalStatDialog(sheet, 1);
    ASSERT_NE(g_lastStatDialog, nullptr);
    EXPECT_EQ(sys.GetIntervalStatState(sheet), 2);
    EXPECT_EQ(sys.GetIntervalStatState(other), 1);

    uint32_t mask = 99;
    int requested = 99;
    EXPECT_EQ(sys.TakeIntervalStatRequest(other, mask, requested), 1);
    EXPECT_EQ(mask, 0u);
    EXPECT_EQ(requested, 0);

    g_lastStatDialog->calcState = 1;
    EXPECT_EQ(sys.TakeIntervalStatRequest(sheet, mask, requested), 2);
    EXPECT_EQ(mask, 0x21u);
    EXPECT_EQ(requested, 1);
    EXPECT_EQ(g_lastStatDialog->calcState, 2);
    EXPECT_EQ(sys.EndIntervalStatRequest(sheet), 2);
    EXPECT_EQ(g_lastStatDialog->calcState, 3);

    sys.ShowIntervalStatDialog(nullptr, 0);
    EXPECT_EQ(sys.GetIntervalStatState(sheet), 0);
    g_lastStatDialog = nullptr;
}

} // namespace

// The alarm pages in the program a user starts, with the simulated
// instrument: an alarm added on the group's page and given an upper level
// inside the channel's signal and the alarm file as its output on its own
// page is watched by the run that records: it fires on the sheet, in its tree
// icon and in the alarm file, and the page holds its channel and output while
// the run lasts.

#include "SettingsRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/draw/AlarmCheck.h"
#include "app/settings/DlgAlarm.h"
#include "app/settings/DlgAlarmDat.h"
#include "app/settings/tests/PageInput.h"
#include "app/shell/ValueTexts.h"
#include "platform/core/File.h"

#include <cmath>
#include <cstdio>
#include <filesystem>

namespace {

using namespace pagetest;
namespace AF = AlarmField;

struct AlarmPagesRoad : SettingsRoad {
};

TEST_F(AlarmPagesRoad, AnAlarmAddedOnItsPageIsWatchedByTheRunAndFixedWhileItRecords)
{
    ASSERT_NO_FATAL_FAILURE(Open(2));
    std::string alarmFile;
    MakeAlarmFilePath(alarmFile);
    std::error_code ec;
    std::filesystem::remove(alarmFile, ec);

    CTreeData* group = doc->Root()->FindNthChildOfKind(TreeKind::kAlarmGroup, 0);
    ASSERT_NE(group, nullptr);
    auto* groupPage = OpenPage<CDlgAlarm>(group);
    ASSERT_NE(groupPage, nullptr);
    Shot(MainWindow(), "page-alarm-group");
    Click(*groupPage, CDlgAlarm::IDC_ADD);
    ASSERT_TRUE(WaitFor([&] { return group->FirstChild() != nullptr; }));
    CTreeData* alarm = group->FirstChild();
    auto* page = OpenPage<CDlgAlarmDat>(alarm);
    ASSERT_NE(page, nullptr);
    // A level the first channel's ramp passes a few scans after the
    // instrument starts: every value the run records lies above it.
    CDevice* device = doc->Device(0);
    ASSERT_NE(device, nullptr);
    const double level = device->Calc(1, int32_t(RampStart(1) + 2));
    const double below = device->Calc(1, int32_t(RampStart(1)));
    ASSERT_LT(below, level) << "the channel's values rise with its raw values";
    char typed[64];
    std::snprintf(typed, sizeof typed, "%.6g", level);
    Type(*page, CDlgAlarmDat::IDC_NAME, "Ramp high");
    Choose(*page, CDlgAlarmDat::IDC_CHANNEL, 0);
    Click(*page, CDlgAlarmDat::IDC_UP);
    Type(*page, CDlgAlarmDat::IDC_UPPER, typed);
    Choose(*page, CDlgAlarmDat::IDC_OUTPUT, 2); // the alarm file
    Settle(100);
    Shot(MainWindow(), "page-alarm");
    const CTreeRecord& r = alarm->Record();
    EXPECT_EQ(r.I32(AF::kUpperMode), 1);
    EXPECT_NEAR(r.F64(AF::kUpper), level, std::abs(level) * 1e-5 + 1e-9);
    EXPECT_EQ(r.I32(AF::kAction), 2);

    SetRuns(1, 3'000'000, 50, folder.Path("alarm"), "Alarm");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
    // The page holds the channel and output while the run records.
    ASSERT_TRUE(WaitFor([&] { return !page->IsEnabled(CDlgAlarmDat::IDC_CHANNEL); }, 5000));
    // The run's alarm check finds the channel the page set, and its values
    // raise the alarm: Upper on, the alarm's icon, the sheet's alarm colour.
    ASSERT_TRUE(WaitFor([&] { return r.U32(AF::kDeviceLink) == 1; }, 20000));
    ASSERT_TRUE(WaitFor([&] { return r.I32(AF::kConditions + 4) != 0; }, 20000)) << "the alarm never fired";
    EXPECT_NE(r.I32(AF::kConditions), 0) << "CUpper holds while the values stay above the level";
    EXPECT_NE(r.Icon(), 23);
    EXPECT_EQ(group->Record().I32(AF::kUpperCount), 1);
    // The sheet blinks in the alarm colour while the alarm holds.
    QImage alarmed;
    ASSERT_TRUE(WaitFor([&] {
        alarmed = doc->View()->Client()->grab().toImage();
        return ColumnsWithColour(alarmed, CSheetDispView::kAlarmBackground,
                                 {0, 0, alarmed.width(), alarmed.height()}) > alarmed.width() / 2;
    }, 10000)) << "the sheet never showed the alarm";
    Shot(doc->View()->Client(), "sheet-alarm");
    Shot(MainWindow(), "page-alarm-recording");
    // The alarm file has the change's line.
    std::string text;
    ASSERT_TRUE(WaitFor([&] { return platform::ReadWholeFile(alarmFile, text) && !text.empty(); }, 5000));
    EXPECT_NE(text.find(" CUpper:ON  Upper:ON  CLower:OFF Lower:OFF\n"), std::string::npos) << text;
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return page->IsEnabled(CDlgAlarmDat::IDC_CHANNEL); }, 5000));
    std::filesystem::remove(alarmFile, ec);
}

} // namespace

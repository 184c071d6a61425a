// The alarm pages in the program a user starts, with the simulated
// instrument: an alarm added on the group's page and given an upper level and
// the alarm file as its output on its own page is watched by the run that
// records, and the page holds its channel and output while the run lasts.

#include "SettingsRoad.h"

#include "app/draw/AlarmCheck.h"
#include "app/settings/DlgAlarm.h"
#include "app/settings/DlgAlarmDat.h"
#include "app/settings/tests/PageInput.h"
#include "app/shell/ValueTexts.h"
#include "platform/core/File.h"

#include <filesystem>

namespace {

using namespace pagetest;
namespace AF = AlarmField;

struct AlarmPagesRoad : SettingsRoad {
};

TEST_F(AlarmPagesRoad, AnAlarmAddedOnItsPageIsWatchedByTheRunAndFixedWhileItRecords)
{
    Open(2);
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
    Type(*page, CDlgAlarmDat::IDC_NAME, "Over zero");
    Choose(*page, CDlgAlarmDat::IDC_CHANNEL, 0);
    Click(*page, CDlgAlarmDat::IDC_UP);
    Type(*page, CDlgAlarmDat::IDC_UPPER, "0");
    Choose(*page, CDlgAlarmDat::IDC_OUTPUT, 2); // the alarm file
    Settle(100);
    Shot(MainWindow(), "page-alarm");
    const CTreeRecord& r = alarm->Record();
    EXPECT_EQ(r.I32(AF::kUpperMode), 1);
    EXPECT_EQ(r.F64(AF::kUpper), 0.0);
    EXPECT_EQ(r.I32(AF::kAction), 2);

    SetRuns(1, 3'000'000, 50, folder.Path("alarm"), "Alarm");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000));
    // The page holds the channel and output while the run records.
    ASSERT_TRUE(WaitFor([&] { return !page->IsEnabled(CDlgAlarmDat::IDC_CHANNEL); }, 5000));
    // The run's alarm check finds the channel the page set.
    ASSERT_TRUE(WaitFor([&] { return r.U32(AF::kDeviceLink) == 1; }, 20000));
    Shot(MainWindow(), "page-alarm-recording");
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000));
    ASSERT_TRUE(WaitFor([&] { return page->IsEnabled(CDlgAlarmDat::IDC_CHANNEL); }, 5000));
    std::filesystem::remove(alarmFile, ec);
}

} // namespace

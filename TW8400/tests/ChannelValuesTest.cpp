// What the device and its channel windows do with values and states on the
// simulated instrument: the last line read goes to the channels (their
// extremes and their alarms), a run that starts takes what an open editor
// of the channel list holds, and which controls each window enables in
// each state.

#include <gtest/gtest.h>

#include <QWidget>

#include <string>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;
using Dlg = CAmpTW2200GeneralDlg;
using List = CDevAmpListDlg;
using T = CAmpTW2200General;

namespace {

// One voltage unit: channel 1 a ramp from 0, channel 2 a constant.
class ChannelValues : public SimDeviceTest {
protected:
    ChannelValues() : SimDeviceTest({{1, 1, "TW-V10"}}) {}
    void SetUp() override
    {
        m_sim.SetSetting("SCA", {1}, TwoVoltInputs());
        m_sim.SetSignal(1, kxsim::SimSignal::Ramp(0, 10));
        m_sim.SetSignal(2, kxsim::SimSignal::Constant(-500));
        m_sim.SetSetting("SSI", {}, {"0", "0.01"});
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    // A PC recording of n scans after the go, each channel of unit 1 on.
    void Record(int scans)
    {
        ASSERT_EQ(Dev().SetRecordMode(2), 1);
        ASSERT_EQ(Dev().SetSamplingRate(10000), 1);
        ASSERT_EQ(Dev().MeasureStart((m_ini.Dir() / "rec").string().c_str(), 0), 1);
        ASSERT_TRUE(WaitUntil([&] { return Dev().IsReceiving(); }));
        // The simulated clock moves only by hand: it must not move before the
        // instrument has started scanning, or the scans fall before its start.
        ASSERT_TRUE(WaitForNotice(m_owner, CDevice::kNoticeMessage, 20).has_value()) << "no first scan";
        ASSERT_EQ(Dev().MeasureGo(), 1);
        m_sim.Clock().Advance(scans * m_sim.ScanIntervalUs());
        ASSERT_TRUE(WaitUntil([&] { return Dev().GetSampleCount() >= scans; }))
            << Dev().GetSampleCount() << " of " << scans;
    }
    void Stop()
    {
        ASSERT_EQ(Dev().MeasureStop(), 1);
        ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy() && !Dev().IsRecording(); }));
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

// A read hands the newest line to the channels: their extremes widen, and
// each value is checked against the channel's alarms.
TEST_F(ChannelValues, TheLastLineReadGoesToTheChannels)
{
    T* ramp = Dev().GetAmp(1);
    ASSERT_EQ(ramp->GetInputType(), T::INPUT_VOLTAGE);
    Record(8);
    std::vector<int16_t> line(size_t(Dev().GetDataChannelCount()) * 8);
    // The third line only: both extremes are its values.
    ASSERT_EQ(Dev().Read(2, 1, line.data(), 0), 1);
    const int16_t third = line[0];
    EXPECT_EQ(Dev().GetMaxVal(1), third);
    EXPECT_EQ(Dev().GetMinVal(1), third);
    EXPECT_EQ(Dev().GetMaxVal(2), -500);
    EXPECT_EQ(Dev().GetMinVal(2), -500);
    // An alarm just above the third value of the ramp.
    const int alarm = Dev().AddAlarmInf(1, 1, ramp->Calc(int32_t(third + 5)), 0, 0.0, 0);
    ASSERT_GT(alarm, 0);
    ASSERT_EQ(Dev().Read(2, 1, line.data(), 0), 1);
    int32_t upper = 0, upperLatched = 0, lower = 0, lowerLatched = 0;
    ASSERT_EQ(Dev().GetAlarmConditin(1, alarm, upper, upperLatched, lower, lowerLatched), 1);
    EXPECT_EQ(upper, 0) << "the third value is below the limit";
    // Lines 0 to 7: the newest, the eighth, above the limit.
    ASSERT_EQ(Dev().Read(0, 8, line.data(), 0), 8);
    const int16_t eighth = line[size_t(Dev().GetDataChannelCount()) * 7];
    EXPECT_EQ(Dev().GetMaxVal(1), eighth);
    EXPECT_EQ(Dev().GetMinVal(1), third) << "only the newest line of a read counts";
    ASSERT_EQ(Dev().GetAlarmConditin(1, alarm, upper, upperLatched, lower, lowerLatched), 1);
    EXPECT_EQ(upper, 1);
    EXPECT_EQ(upperLatched, 1);
    // A channel without an input takes nothing.
    EXPECT_EQ(Dev().GetMaxVal(9), 0);
    Stop();
}

// A run that starts commits what the channel list's open editor holds first.
TEST_F(ChannelValues, ARunTakesTheListsOpenEditorFirst)
{
    ASSERT_EQ(Dev().ShowSetting(-100, nullptr), 1);
    dialogtest::Settle();
    List* list = Dev().GetAmpListDlg(0)->GetCAmpListDlg(0);
    ASSERT_NE(list, nullptr);
    list->OnClickCell(1, List::kColName);
    ASSERT_TRUE(list->IsVisible(List::IDC_EDIT_NAME));
    list->SetText(List::IDC_EDIT_NAME, "feed pump");
    Record(2);
    EXPECT_EQ(Dev().GetAmp(2)->GetChannelComment(), "feed pump");
    EXPECT_FALSE(list->IsVisible(List::IDC_EDIT_NAME));
    Stop();
    Dev().GetAmpListDlg(0)->BaseShowSetting(0);
}

// Which controls of the channel window follow its enable state, by open mode.
TEST_F(ChannelValues, TheChannelWindowEnablesByOpenMode)
{
    EXPECT_EQ(Dev().ShowSetting(3, nullptr), 1);
    dialogtest::Settle();
    Dlg& dlg = *Dev().GetAmp(3)->GetAmpDlg();
    CAmpTW2200DispDataDlg& page = *dlg.GetPage();
    const std::vector<int> channel = {Dlg::IDC_NAME, Dlg::IDC_TYPE, Dlg::IDC_RANGE};
    // Open mode 2 keeps the display's controls at hand.
    const std::vector<int> kept = {Dlg::IDC_DECIMAL, Dlg::IDC_UNDO, Dlg::IDC_APPLY, Dlg::IDC_COLOR};
    const std::vector<int> pageKept = {CAmpDispDataDlg::IDC_USE_CONVERSION, CAmpDispDataDlg::IDC_CONVERSION_TYPE};
    const struct {
        int openMode;
        int enable;
        bool channelOn;
        bool keptOn;
        bool pageKeptOn;
    } rows[] = {
        {1, 1, true, true, true},
        {1, 0, false, false, false},
        {2, 0, false, true, true},
    };
    for (const auto& r : rows) {
        // From all enabled: what open mode 2 keeps, it does not touch.
        Dev().GetAmp(3)->SetOpenMode(1);
        dlg.EnableDialog(1);
        Dev().GetAmp(3)->SetOpenMode(r.openMode);
        dlg.EnableDialog(r.enable);
        for (int id : channel)
            EXPECT_EQ(dlg.IsEnabled(id), r.channelOn) << "mode " << r.openMode << " enable " << r.enable << " " << id;
        for (int id : kept)
            EXPECT_EQ(dlg.IsEnabled(id), r.keptOn) << "mode " << r.openMode << " enable " << r.enable << " " << id;
        for (int id : pageKept)
            EXPECT_EQ(page.IsEnabled(id), r.pageKeptOn) << "mode " << r.openMode << " enable " << r.enable << " " << id;
        EXPECT_FALSE(page.IsEnabled(CAmpDispDataDlg::IDC_UNIT)) << "a voltage channel without scaling";
    }
    Dev().GetAmp(3)->SetOpenMode(1);
}

// Which controls of the channel list follow its enable state, and the
// balance that stays at hand while the instrument monitors.
TEST_F(ChannelValues, TheListEnablesByState)
{
    ASSERT_EQ(Dev().ShowSetting(-100, nullptr), 1);
    dialogtest::Settle();
    List& list = *Dev().GetAmpListDlg(0)->GetCAmpListDlg(0);
    const struct {
        int status;
        int enable;
        bool all;
        bool groups;
        bool balance;
    } rows[] = {
        {0, 1, true, true, true},
        {0, 0, false, false, false},
        {3, 0, false, false, true}, // monitoring: the balance stays usable
    };
    for (const auto& r : rows) {
        Dev().SetDeviceStatus(r.status);
        list.SetEnable(r.enable, 0);
        EXPECT_EQ(list.IsEnabled(List::IDC_ALL), r.all) << r.status << "/" << r.enable;
        EXPECT_EQ(list.IsEnabled(List::IDC_GROUP_SETTINGS), r.groups) << r.status << "/" << r.enable;
        EXPECT_EQ(list.IsEnabled(List::IDC_EXECUTE_FIRST), r.balance) << r.status << "/" << r.enable;
        EXPECT_EQ(list.IsEnabled(List::IDC_EDIT_GAUGE), r.balance) << r.status << "/" << r.enable;
        EXPECT_TRUE(list.IsEnabled(List::IDC_LIST));
        EXPECT_FALSE(list.IsEnabled(List::IDC_BURNOUT) && !r.enable);
    }
    Dev().SetDeviceStatus(0);
    Dev().GetAmpListDlg(0)->BaseShowSetting(0);
}

} // namespace

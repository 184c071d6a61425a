// The instrument's channel list on a device connected to the simulated
// instrument: its case and unit tabs, the rows of a unit, the present
// values read once a second (and "---" when the instrument falls silent),
// the in-place editors and what they send, the "ALL" rule, and the modal
// frame's channel window.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTest>
#include <QTreeWidget>
#include <QWidget>

#include <string>
#include <vector>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "TW8400/tests/DeviceTestSupport.h"
#include "framework/dialogs/tests/DialogTestSupport.h"

using namespace tw8400test;
using List = CDevAmpListDlg;
using Frame = CAmpListDlgBase;
using T = CAmpTW2200General;

namespace {

// Two voltage units (channels 1-20 on the 2 V range) and a strain unit.
class ChannelList : public SimDeviceTest {
protected:
    ChannelList() : SimDeviceTest({{1, 1, "TW-V10"}, {2, 1, "TW-V10"}, {3, 2, "TW-S10"}}) {}
    void SetUp() override
    {
        m_sim.SetSetting("SCA", {1}, TwoVoltInputs());
        m_sim.SetSetting("SCA", {2}, TwoVoltInputs());
        SimDeviceTest::SetUp();
        m_ui = dialogtest::Script();
    }
    void TearDown() override
    {
        if (Frame* frame = Dev().GetAmpListDlg(0))
            frame->BaseShowSetting(0);
        SimDeviceTest::TearDown();
    }
    // The settings view's channel list, shown.
    Frame& ShownFrame()
    {
        EXPECT_EQ(Dev().ShowSetting(-100, nullptr), 1);
        dialogtest::Settle();
        Frame* frame = Dev().GetAmpListDlg(0);
        EXPECT_NE(frame, nullptr);
        return *frame;
    }
    List& ShownList() { return *ShownFrame().GetCAmpListDlg(0); }
    void SelectItem(List& list, int id, int index)
    {
        list.SetCurSel(id, index);
        list.CommitEditor(id);
    }

    std::unique_ptr<platform::ScriptedUi> m_ui;
};

TEST_F(ChannelList, CasesUnitsAndTheRowsOfAUnit)
{
    Frame& frame = ShownFrame();
    dialogtest::Shot(frame.Widget(), "chlist_tw8400");
    ASSERT_EQ(frame.GetCount(Frame::IDC_CASES), 5);
    EXPECT_EQ(frame.GetItemText(Frame::IDC_CASES, 0), "Case0");
    EXPECT_EQ(frame.GetItemText(Frame::IDC_CASES, 4), "Case4");
    AmpListDlgPage* page = frame.GetCasePage(0);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->GetCount(AmpListDlgPage::IDC_TABS), 6);
    EXPECT_EQ(page->GetItemText(AmpListDlgPage::IDC_TABS, 0), "CH1-10");
    EXPECT_EQ(page->GetItemText(AmpListDlgPage::IDC_TABS, 1), "CH11-20");
    EXPECT_EQ(page->GetItemText(AmpListDlgPage::IDC_TABS, 5), "CH51-60");

    List& list = *frame.GetCAmpListDlg(0);
    EXPECT_EQ(list.GetText(List::IDC_MODULE_NAME), "TW-V10");
    EXPECT_EQ(list.GetItemCount(List::IDC_LIST), 10);
    EXPECT_EQ(list.CellText(0, List::kColChannel), "CH1");
    EXPECT_EQ(list.CellText(9, List::kColChannel), "CH10");
    EXPECT_EQ(list.CellText(0, List::kColType), "Voltage");
    EXPECT_EQ(list.CellText(0, List::kColRange), "2V");
    EXPECT_EQ(list.CellText(0, List::kColConversion), "OFF");
    EXPECT_EQ(list.CellText(0, List::kColInputMax), "2.0000");
    EXPECT_EQ(list.CellText(0, List::kColGauge), "---");
    EXPECT_EQ(list.CellText(0, List::kColRjc), "---");
    EXPECT_EQ(list.CellText(0, List::kColUnit), "V");

    // The third unit's strain channels, in case 0's third tab.
    page->OnChangeDlg(2);
    dialogtest::Settle();
    List* strain = frame.GetCAmpListDlg(2);
    ASSERT_NE(strain, nullptr);
    dialogtest::Shot(frame.Widget(), "chlist_tw8400_unit3");
    EXPECT_EQ(strain->CellText(0, List::kColChannel), "CH21");
    EXPECT_TRUE(strain->IsVisible(List::IDC_EXECUTE_ALL)) << "a strain unit balances all its channels";
    // A unit the instrument does not have: its rows show nothing known.
    page->OnChangeDlg(4);
    List* absent = frame.GetCAmpListDlg(4);
    ASSERT_NE(absent, nullptr);
    EXPECT_EQ(absent->GetText(List::IDC_MODULE_NAME), "---");
    EXPECT_EQ(absent->CellText(0, List::kColChannel), "CH41");
    EXPECT_EQ(absent->CellText(0, List::kColRange), "---");
    EXPECT_EQ(absent->CellText(0, List::kColValue), "---");
}

// A frame captioned in Japanese names its cases so.
TEST_F(ChannelList, JapaneseCaptionNamesTheCasesInJapanese)
{
    Frame frame(Frame::kTemplateModeless, nullptr, 0);
    frame.SetTitle(" ケース設定");
    ASSERT_EQ(frame.Create(&Dev(), nullptr, 0, nullptr), 1);
    EXPECT_EQ(frame.GetItemText(Frame::IDC_CASES, 0), "ケース0");
    EXPECT_EQ(frame.GetItemText(Frame::IDC_CASES, 4), "ケース4");
}

// At a scan of 10 ms or faster, channels 6 .. 10 of a unit are not measured.
TEST_F(ChannelList, FastScansShowNothingForChannelsSixToTen)
{
    for (int32_t hundredths : {1, 2}) {
        Dev().SetScanInterval_TW8(hundredths);
        List& list = ShownList();
        list.UpdateDlgData();
        for (int row = 0; row < 10; ++row) {
            const bool unsampled = hundredths == 1 && row >= 5;
            EXPECT_EQ(list.CellText(row, List::kColRange) == "---", unsampled) << hundredths << " row " << row;
            EXPECT_EQ(list.CellText(row, List::kColInputMax) == "---", unsampled) << hundredths << " row " << row;
            if (unsampled) {
                EXPECT_EQ(list.CellText(row, List::kColValue), "---");
            }
        }
    }
}

// The present values come from the instrument once a second; a silent
// instrument leaves the window free and its values unknown.
TEST_F(ChannelList, PresentValuesOnceASecondAndUnknownWhenSilent)
{
    for (int ch = 1; ch <= 10; ++ch)
        m_sim.SetSignal(ch, kxsim::SimSignal::Constant(int16_t(100 * ch)));
    m_sim.Clock().SetWallTime(true);
    List& list = ShownList();
    ASSERT_TRUE(list.IsValueTimerRunning());
    const T* amp = Dev().GetAmp(3);
    char expected[32];
    std::snprintf(expected, sizeof expected, amp->GetSclDispFmt().c_str(), amp->Calc(300));
    ASSERT_TRUE(dialogtest::WaitFor([&] { return list.CellText(2, List::kColValue) == expected; }, 8000));
    EXPECT_TRUE(Saw(m_sim, "RRB 1"));

    // The instrument stops answering: a tick never waits for it.
    m_sim.SetAnswerDelay("RRB", 6000000);
    QElapsedTimer silent;
    silent.start();
    QElapsedTimer longest;
    int64_t worst = 0;
    ASSERT_TRUE(dialogtest::WaitFor(
        [&] {
            longest.start();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            worst = std::max<int64_t>(worst, longest.elapsed());
            return list.CellText(2, List::kColValue) == "---";
        },
        8000));
    // A tick that waited for the instrument would hold the window for the
    // answer's 6 s; a busy machine alone takes half a second now and then.
    EXPECT_LT(worst, 2000) << "the window was held up";
    EXPECT_LT(silent.elapsed(), 6000) << "unknown within a few seconds";
    m_sim.SetAnswerDelay("RRB", 0);
}

// A present value is shown with the decimals its row's "Decimal Point"
// names: "#.##" shows two, not the four of the scaling columns.
TEST_F(ChannelList, PresentValuesHaveTheDecimalsOfTheirChannel)
{
    m_sim.SetSignal(3, kxsim::SimSignal::Constant(int16_t(12345)));
    m_sim.Clock().SetWallTime(true);
    List& list = ShownList();
    T* amp = Dev().GetAmp(3);
    ASSERT_NE(amp, nullptr);
    const struct {
        int decimals;
        const char* column;
        const char* format;
    } cases[] = {{2, "#.##", "%.2f"}, {0, "#", "%.0f"}, {3, "#.###", "%.3f"}, {4, "#.####", "%.4f"}};
    for (const auto& c : cases) {
        amp->SetDecimalPoint(c.decimals);
        list.UpdateDlgData();
        EXPECT_EQ(list.CellText(2, List::kColDecimal), c.column);
        char expected[32];
        std::snprintf(expected, sizeof expected, c.format, amp->Calc(12345));
        EXPECT_TRUE(dialogtest::WaitFor([&] { return list.CellText(2, List::kColValue) == expected; }, 8000))
            << list.CellText(2, List::kColValue) << " for " << expected << " (" << c.column << ")";
    }
}

// An input type chosen in place goes to the instrument for that channel.
TEST_F(ChannelList, AnInputTypeChosenInPlaceIsSent)
{
    List& list = ShownList();
    list.OnClickCell(4, List::kColType);
    ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_TYPE));
    int tc = -1;
    for (int i = 0; i < list.GetCount(List::IDC_EDIT_TYPE); ++i)
        if (list.GetItemText(List::IDC_EDIT_TYPE, i) == "TC")
            tc = i;
    ASSERT_GE(tc, 0);
    m_sim.ClearReceived();
    SelectItem(list, List::IDC_EDIT_TYPE, tc);
    EXPECT_FALSE(list.IsVisible(List::IDC_EDIT_TYPE));
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    EXPECT_EQ(Dev().GetAmp(5)->GetInputType(), T::INPUT_TC);
    const std::vector<std::string> sent = ReceivedLines(m_sim);
    const auto sca = std::find_if(sent.begin(), sent.end(), [](const std::string& l) { return l.rfind("SCA 1,", 0) == 0; });
    ASSERT_NE(sca, sent.end());
    EXPECT_EQ(*sca, "SCA 1, 1, 2, 1, 2, 1, 2, 1, 2, 2, 4, 1, 2, 1, 2, 1, 2, 1, 2, 1, 2")
        << "channel 5 a thermocouple of its default range";
    EXPECT_EQ(list.CellText(4, List::kColType), "TC");

    // Choosing again what the channel has sends nothing.
    list.OnClickCell(4, List::kColType);
    m_sim.ClearReceived();
    SelectItem(list, List::IDC_EDIT_TYPE, tc);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
}

// With "ALL", an edit reaches the channels of the edited channel's type
// that are enabled, and the edited row even when it is not.
TEST_F(ChannelList, AllReachesOnlyEnabledChannelsOfTheSameType)
{
    Dev().GetAmp(3)->SetInputType(T::INPUT_TC);
    Dev().GetAmp(6)->GetAmpInfPtr()->SetInput(0); // switched off
    Dev().GetAmp(1)->GetAmpInfPtr()->SetInput(0); // the edited row, switched off
    List& list = ShownList();
    list.SetCheck(List::IDC_ALL, 1);
    list.OnClickCell(0, List::kColDecimal);
    ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_DECIMAL));
    SelectItem(list, List::IDC_EDIT_DECIMAL, 3);
    ASSERT_TRUE(WaitUntil([&] { return !Dev().IsDeviceBusy(); }));
    for (int ch = 1; ch <= 10; ++ch) {
        const bool reached = ch != 3 && ch != 6;
        EXPECT_EQ(Dev().GetAmp(ch)->GetDecimalPoint() == 3, reached) << "channel " << ch;
    }
}

// Which editor a cell opens, by input type and conversion.
TEST_F(ChannelList, EditorsOfEachType)
{
    List& list = ShownList();
    T* amp = Dev().GetAmp(1);
    const struct {
        int32_t type;
        int conversion;
        std::vector<std::pair<int, int>> editors; // column, editor (0 none)
    } rows[] = {
        {T::INPUT_VOLTAGE, 0,
         {{List::kColName, List::IDC_EDIT_NAME}, {List::kColType, List::IDC_EDIT_TYPE},
          {List::kColRange, List::IDC_EDIT_RANGE}, {List::kColGauge, 0}, {List::kColRjc, 0},
          {List::kColDecimal, List::IDC_EDIT_DECIMAL}, {List::kColConversion, List::IDC_EDIT_CONVERSION},
          {List::kColInputMin, 0}, {List::kColOutputMax, 0}, {List::kColUnit, 0}}},
        {T::INPUT_VOLTAGE, 1,
         {{List::kColInputMin, List::IDC_EDIT_INPUT_MIN}, {List::kColInputMax, List::IDC_EDIT_INPUT_MAX},
          {List::kColOutputMin, List::IDC_EDIT_OUTPUT_MIN}, {List::kColOutputMax, List::IDC_EDIT_OUTPUT_MAX},
          {List::kColUnit, List::IDC_EDIT_UNIT}}},
        {T::INPUT_TC, 0, {{List::kColRjc, List::IDC_EDIT_RJC}, {List::kColUnit, List::IDC_EDIT_UNIT}}},
        {T::INPUT_CONTACT, 1,
         {{List::kColName, List::IDC_EDIT_NAME}, {List::kColRange, List::IDC_EDIT_RANGE},
          {List::kColDecimal, 0}, {List::kColConversion, 0}, {List::kColOutputMin, 0}, {List::kColUnit, 0}}},
        {T::INPUT_NONE, 0, {{List::kColName, 0}, {List::kColRange, 0}, {List::kColType, List::IDC_EDIT_TYPE}}},
    };
    for (const auto& r : rows) {
        amp->SetInputType(r.type);
        amp->SetConversionOn(r.conversion);
        for (auto [column, editor] : r.editors)
            EXPECT_EQ(list.EditorFor(0, column), editor) << "type " << r.type << " column " << column;
    }
    // A DI channel with conversion on opens only the Output-MIN editor of the four.
    Dev().GetAmp(21)->SetInputType(T::INPUT_DI);
    Dev().GetAmp(21)->SetConversionOn(1);
    Frame& frame = *Dev().GetAmpListDlg(0);
    frame.GetCasePage(0)->OnChangeDlg(2);
    List& unit3 = *frame.GetCAmpListDlg(2);
    EXPECT_EQ(unit3.EditorFor(0, List::kColOutputMin), List::IDC_EDIT_OUTPUT_MIN);
    for (int column : {List::kColInputMin, List::kColInputMax, List::kColOutputMax})
        EXPECT_EQ(unit3.EditorFor(0, column), 0) << column;
}

// A scaling value that is no number changes nothing and sends nothing.
TEST_F(ChannelList, AScalingValueThatIsNoNumberIsRefused)
{
    Dev().GetAmp(2)->SetConversionOn(1);
    List& list = ShownList();
    list.OnClickCell(1, List::kColOutputMax);
    ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_OUTPUT_MAX));
    const double before = Dev().GetAmp(2)->GetOutputMax();
    list.SetText(List::IDC_EDIT_OUTPUT_MAX, "12,5x");
    m_sim.ClearReceived();
    m_ui->ExpectMessage("Not a number", platform::IDOK);
    list.CommitEditor(List::IDC_EDIT_OUTPUT_MAX);
    EXPECT_EQ(Dev().GetAmp(2)->GetOutputMax(), before);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// An edit the instrument cannot take now is reported: while it monitors
// nothing changes and nothing is sent.
TEST_F(ChannelList, AnEditWhileTheInstrumentIsBusyIsReported)
{
    List& list = ShownList();
    const std::string before = Dev().GetAmp(3)->GetAmpInfPtr()->GetComment();
    list.OnClickCell(2, List::kColName);
    ASSERT_TRUE(list.IsVisible(List::IDC_EDIT_NAME));
    list.SetText(List::IDC_EDIT_NAME, "pressure");
    Dev().SetDeviceStatus(3);
    m_sim.ClearReceived();
    m_ui->ExpectMessage("recording or busy", platform::IDOK);
    list.CommitEditor(List::IDC_EDIT_NAME);
    Dev().SetDeviceStatus(0);
    EXPECT_EQ(Dev().GetAmp(3)->GetAmpInfPtr()->GetComment(), before);
    EXPECT_EQ(SentSettings(m_sim), std::vector<std::string>{});
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

// "Case setting": the modal frame, its channel window opened on a row.
TEST_F(ChannelList, TheModalFrameOpensAChannelWindow)
{
    m_ui->ExpectDialog(
        [&](platform::Dialog& d) {
            auto& frame = dynamic_cast<Frame&>(d);
            d.Widget()->show();
            dialogtest::Settle();
            dialogtest::Shot(d.Widget(), "chlist_tw8400_modal");
            EXPECT_EQ(frame.Title(), " Case Setting");
            List& list = *frame.GetCAmpListDlg(0);
            m_ui->ExpectDialog(
                [&](platform::Dialog& channel) {
                    auto& dlg = dynamic_cast<CAmpTW2200GeneralDlg&>(channel);
                    channel.Widget()->show();
                    dialogtest::Settle();
                    dialogtest::Shot(channel.Widget(), "chdlg_tw8400_modal");
                    EXPECT_EQ(dlg.GetAmpPtr(), Dev().GetAmp(4));
                    dlg.Fire(CAmpTW2200GeneralDlg::IDC_OK, platform::Notify::Clicked);
                    EXPECT_TRUE(channel.IsEnded());
                },
                "Channel setting - CH4");
            auto* tree = qobject_cast<QTreeWidget*>(list.Control(List::IDC_LIST));
            ASSERT_NE(tree, nullptr);
            // A double click as the mouse makes it: a click, then the second press.
            const QRect cell = tree->visualRect(tree->model()->index(3, List::kColChannel));
            QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
            QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
            frame.Fire(Frame::IDC_OK, platform::Notify::Clicked);
            EXPECT_TRUE(d.IsEnded());
        },
        "Case Setting");
    EXPECT_EQ(Dev().ShowSettingOfDoMode(-100, nullptr, 0), 1);
    EXPECT_EQ(m_ui->Remaining(), 0u);
}

} // namespace

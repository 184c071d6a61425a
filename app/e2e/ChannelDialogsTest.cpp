// The instrument's channel windows in the program a user starts, on the
// simulated instrument of each family: a channel's range and scaling set
// from "Amplifier settings" (the channel list's channel window) reach the
// instrument and the recording; an input type chosen in place in the
// channel list of the project tree reaches the instrument; "System
// settings" shows the instrument and sets its clock.

#include "RecordingRoad.h"

#include "TW2200/Dev2200.h"
#include "TW8400/AmpTW2200General.h"
#include "TW8400/dialogs/AmpListDlgBase.h"
#include "TW8400/dialogs/AmpTW2200DispDataDlg.h"
#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "TW8400/dialogs/DevSysSetDlg.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/TreeData.h"
#include "framework/MeasureFile.h"
#include "framework/dialogs/AmpDispDataDlg.h"
#include "framework/dialogs/ConfirmDlg.h"
#include "framework/dialogs/PhysConvInOutDlg.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimDialect.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <QTreeWidgetItem>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>

namespace {

using Channel = CAmpTW2200GeneralDlg;
using List = CDevAmpListDlg;
using Sys = CDevSysSetDlg;

// The simulated instrument of a family in this process, its channels on
// the 2 V range (set up by the fixture, as kx-sim does), each a ramp of its
// own; the INI points the program at it.
struct FamilyInstrument {
    explicit FamilyInstrument(bool tw2200)
        : tw2200(tw2200), in(tw2200 ? kxsim::SimDialect::Tw2200() : kxsim::SimDialect::Tw8400())
    {
    }
    bool Start(const std::string& ini)
    {
        return in.Start(1, 100, ini) &&
               platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", tw2200 ? 0x400 : 0x40, ini) &&
               platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", tw2200 ? 400 : 401, ini);
    }
    // The lines received that begin with mnemonic.
    std::vector<std::string> Sent(const std::string& mnemonic) const
    {
        std::vector<std::string> out;
        for (const std::string& line : sim.Received())
            if (line.rfind(mnemonic + " ", 0) == 0)
                out.push_back(line.substr(0, line.find('\r')));
        return out;
    }

    bool tw2200;
    InProcessInstrument in;
    kxsim::SimInstrument& sim = in.sim;
};

// A channel's value as its channel shows it: with the decimals of its
// "Decimal Point".
std::string ValueText(const CAmp* amp, int32_t raw)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", amp->GetDecPoint(), amp->Calc(raw));
    return text;
}

// The fields of an instrument command line after its mnemonic.
std::vector<std::string> Fields(const std::string& line)
{
    std::vector<std::string> out;
    size_t at = line.find(' ');
    while (at != std::string::npos) {
        const size_t end = line.find(',', at + 1);
        std::string field = line.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        field.erase(0, field.find_first_not_of(' '));
        out.push_back(field);
        at = end;
    }
    return out;
}

// The first node under node (itself included) whose item index is index.
CTreeData* NodeOfIndex(CTreeData* node, int32_t index)
{
    for (; node; node = node->Next()) {
        if (node->Record().ItemIndex() == index)
            return node;
        if (CTreeData* found = NodeOfIndex(node->FirstChild(), index))
            return found;
    }
    return nullptr;
}

class ChannelDialogs : public RecordingRoad, public ::testing::WithParamInterface<bool> {
protected:
    bool Tw2200() const { return GetParam(); }
    std::string Name(const std::string& what) const { return what + (Tw2200() ? "_tw2200" : "_tw8400"); }

    // The visible widget named id (a control's id), of type W.
    template <class W>
    static W* Shown(int id, QWidget* within = nullptr)
    {
        const QList<QWidget*> all = within ? within->findChildren<QWidget*>() : QApplication::allWidgets();
        for (QWidget* w : all)
            if (w->objectName() == QString::number(id) && w->isVisible())
                if (auto* typed = qobject_cast<W*>(w))
                    return typed;
        return nullptr;
    }
    // Chooses text in a combo with the keyboard, as a user steps through it.
    static bool ChooseWithKeys(QComboBox* combo, const std::string& text)
    {
        const int target = combo->findText(QString::fromStdString(text));
        if (target < 0)
            return false;
        combo->setFocus();
        for (int guard = 0; combo->currentIndex() != target && guard < 40; ++guard)
            QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
        return combo->currentIndex() == target;
    }
    static void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    // In a channel window: the 20 V range, scaling on, two points taking
    // -20 V to 20 V as outMin to outMax.
    static void ScaleThe20VRange(QWidget* window, const char* outMin, const char* outMax)
    {
        auto* range = Shown<QComboBox>(Channel::IDC_RANGE, window);
        ASSERT_NE(range, nullptr);
        ASSERT_TRUE(ChooseWithKeys(range, "20V"));
        auto* use = Shown<QCheckBox>(CAmpDispDataDlg::IDC_USE_CONVERSION, window);
        ASSERT_NE(use, nullptr);
        QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(8, use->height() / 2));
        ASSERT_TRUE(use->isChecked());
        const std::pair<int, const char*> points[] = {{CPhysConvInOutDlg::IDC_IN_MIN, "-20"},
                                                     {CPhysConvInOutDlg::IDC_IN_MAX, "20"},
                                                     {CPhysConvInOutDlg::IDC_OUT_MIN, outMin},
                                                     {CPhysConvInOutDlg::IDC_OUT_MAX, outMax}};
        for (auto [id, text] : points) {
            auto* edit = Shown<QLineEdit>(id, window);
            ASSERT_NE(edit, nullptr) << id;
            Type(edit, text);
        }
    }
    // The device's channel list, opened from its item in the project tree.
    void OpenChannelList(QTreeWidget*& list)
    {
        CMeasureDoc* doc = Project();
        CSettingsPane* pane = doc->Frame()->SettingsPane();
        ASSERT_NE(pane, nullptr);
        CTreeData* listNode = FirstNodeOfKind(doc->DeviceNode(0)->FirstChild(), TreeKind::kDeviceItem);
        ASSERT_NE(listNode, nullptr);
        QTreeWidget* projectTree = pane->Tree();
        QTreeWidgetItem* item = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (item = pane->ItemOf(listNode)) != nullptr; }));
        projectTree->scrollToItem(item);
        QTest::mouseClick(projectTree->viewport(), Qt::LeftButton, {}, projectTree->visualItemRect(item).center());
        ASSERT_TRUE(WaitFor([&] { return (list = Shown<QTreeWidget>(List::IDC_LIST)) != nullptr; }));
    }
    static void ClickCell(QTreeWidget* tree, int row, int column)
    {
        const QRect cell = tree->visualRect(tree->model()->index(row, column));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    }
    static void DoubleClickCell(QTreeWidget* tree, int row, int column)
    {
        // As the mouse makes it: a click, then the second press.
        const QRect cell = tree->visualRect(tree->model()->index(row, column));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, cell.center());
    }
};

// "Amplifier settings" ("Case setting" on a TW8400): the list's channel
// window, opened on a row, sets the channel's range and scaling; the
// instrument takes them, and the recording's channel carries them.
TEST_P(ChannelDialogs, RangeAndScalingFromAmplifierSettingsReachTheRecording)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    CDevice* device = Project()->Device(0);
    ASSERT_NE(device, nullptr);
    EnableChannels(2);
    instrument.sim.ClearReceived();

    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            Shot(d.Widget(), Name("amplifier_settings"));
            auto* tree = Shown<QTreeWidget>(List::IDC_LIST, d.Widget());
            ASSERT_NE(tree, nullptr);
            ui.ExpectDialog(
                [&](platform::Dialog& c) {
                    c.Widget()->show();
                    Settle();
                    QWidget* window = c.Widget();
                    // Scaling: two points, -20 V to 20 V as 0 to 400.
                    ASSERT_NO_FATAL_FAILURE(ScaleThe20VRange(window, "0", "400"));
                    Settle();
                    Shot(window, Name("channel_window_typed"));
                    if (Tw2200()) {
                        // This family's window has no OK: Apply, then Escape closes it.
                        QTest::mouseClick(Shown<QPushButton>(Channel::IDC_APPLY, window), Qt::LeftButton);
                        c.PressEscape();
                    } else {
                        QTest::mouseClick(Shown<QPushButton>(Channel::IDC_OK, window), Qt::LeftButton);
                    }
                    EXPECT_TRUE(c.IsEnded());
                },
                "Channel setting");
            DoubleClickCell(tree, 0, List::kColChannel);
            Settle();
            EXPECT_EQ(tree->topLevelItem(0)->text(List::kColRange).toStdString(), "20V");
            EXPECT_EQ(tree->topLevelItem(0)->text(List::kColConversion).toStdString(), "ON");
            Shot(d.Widget(), Name("amplifier_settings_after"));
            QTest::mouseClick(Shown<QPushButton>(CAmpListDlgBase::IDC_OK, d.Widget()), Qt::LeftButton);
            EXPECT_TRUE(d.IsEnded());
        },
        "Case Setting");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", Tw2200() ? "Amplifier settings(A)" : "Case setting(A)"));
    EXPECT_EQ(ui.Remaining(), 0u);

    // The instrument took channel 1 on its 20 V range, scaled.
    const std::vector<std::string> inputs = instrument.Sent("SCA");
    ASSERT_FALSE(inputs.empty());
    EXPECT_EQ(inputs.back().substr(0, Tw2200() ? 11 : 11), Tw2200() ? "SCA 0, 1, 1" : "SCA 1, 1, 1");
    const std::vector<std::string> scaling = instrument.Sent(Tw2200() ? "SCC" : "SUS");
    ASSERT_FALSE(scaling.empty());
    EXPECT_EQ(scaling.back().substr(0, Tw2200() ? 9 : 12), Tw2200() ? "SCC 1, 1," : "SUS 1, 1, 1,") << scaling.back();

    const std::string smf = RecordOneRun(1000000, 100, workDir + "/runs", "scaled");
    ASSERT_FALSE(smf.empty());
    CMeasureFile file;
    ASSERT_EQ(file.Open(smf.c_str()), 1) << file.GetErrorText();
    AMP_INF inf;
    ASSERT_NE(file.GetAmpInf(0, 0, inf), nullptr);
    EXPECT_EQ(inf.I32(70), 4) << "the 20 V range";
    EXPECT_EQ(inf.GetUserScaleOn(), 1);
    EXPECT_DOUBLE_EQ(inf.GetX2(), -20.0);
    EXPECT_DOUBLE_EQ(inf.GetX1(), 20.0);
    EXPECT_DOUBLE_EQ(inf.GetY2(), 0.0);
    EXPECT_DOUBLE_EQ(inf.GetY1(), 400.0);
    // The recording's values are the scaled ones, as the instrument library reads them back.
    std::unique_ptr<CDevTW2200, void (*)(CDevTW2200*)> reader(
        Tw2200() ? static_cast<CDevTW2200*>(new CDev2200()) : new CDevTW2200(), [](CDevTW2200* d) { d->Destroy(); });
    ASSERT_EQ(reader->Open(file, 0, nullptr, 0, 100000, 0, 0), 1);
    ASSERT_GT(reader->GetSampleCount(), 0);
    std::vector<int16_t> raw(size_t(reader->GetDataChannelCount()));
    ASSERT_EQ(reader->Read(0, 1, raw.data(), 0), 1);
    const auto* channel = dynamic_cast<const CAmpTW2200General*>(reader->GetAmpPtr(1));
    ASSERT_NE(channel, nullptr);
    const double volts = channel->InputValueOf(raw[0]);
    EXPECT_NEAR(reader->Calc(1, raw[0], nullptr), (volts + 20.0) * 10.0, 1e-6) << "raw " << raw[0];
}

// The number a read-out field shows; NaN when it shows none.
double FieldValue(QLineEdit* field)
{
    bool ok = false;
    const double v = field ? field->text().trimmed().toDouble(&ok) : 0.0;
    return ok ? v : std::nan("");
}

// The channel window with scaling on, as the user sets it up: the live
// value is drawn as the output (indicator, held values and output field in
// the output's unit), the input in its own; two points with one input are
// refused with a message and never reach the instrument.
TEST_P(ChannelDialogs, ScalingDrawsTheOutputAndRefusesOneInput)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    instrument.sim.SetSignal(1, kxsim::SimSignal::Constant(5099));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    const std::string scalingCommand = Tw2200() ? "SCC" : "SUS";

    ui.ExpectDialog(
        [&](platform::Dialog& d) {
            d.Widget()->show();
            Settle();
            auto* tree = Shown<QTreeWidget>(List::IDC_LIST, d.Widget());
            ASSERT_NE(tree, nullptr);
            ui.ExpectDialog(
                [&](platform::Dialog& c) {
                    c.Widget()->show();
                    Settle();
                    QWidget* window = c.Widget();
                    CAmpTW2200DispDataDlg* page = dynamic_cast<Channel&>(c).GetPage();
                    ASSERT_NE(page, nullptr);
                    ASSERT_NO_FATAL_FAILURE(ScaleThe20VRange(window, "-1000", "1000"));
                    auto* unit = Shown<QComboBox>(CAmpDispDataDlg::IDC_UNIT, window);
                    ASSERT_NE(unit, nullptr);
                    ASSERT_TRUE(ChooseWithKeys(unit, "Pa"));
                    QTest::mouseClick(Shown<QPushButton>(Channel::IDC_APPLY, window), Qt::LeftButton);
                    ASSERT_FALSE(instrument.Sent(scalingCommand).empty());
                    // The instrument's value as it comes, drawn as the output.
                    auto* input = Shown<QLineEdit>(CAmpDispDataDlg::IDC_INPUT_VALUE, window);
                    auto* output = Shown<QLineEdit>(CAmpDispDataDlg::IDC_OUTPUT_VALUE, window);
                    ASSERT_TRUE(input && output);
                    const CConfirmDlg* indicator = page->GetIndicator();
                    ASSERT_NE(indicator, nullptr);
                    page->OnHoldClear();
                    ASSERT_TRUE(WaitFor([&] {
                        return FieldValue(input) > 1.0 && std::fabs(indicator->GetValue() - FieldValue(output)) < 1e-3;
                    })) << input->text().toStdString() << " / " << output->text().toStdString();
                    Settle(300);
                    Shot(window, Name("channel_scaled_live_value"));
                    const double volts = FieldValue(input);
                    EXPECT_NEAR(FieldValue(output), volts * 50.0, 1e-2) << "-20..20 V as -1000..1000 Pa";
                    EXPECT_NEAR(indicator->GetValue(), volts * 50.0, 1e-2);
                    EXPECT_NEAR(indicator->GetHeldMax(), volts * 50.0, 1e-2);
                    EXPECT_EQ(indicator->GetUnit(), "Pa");
                    EXPECT_DOUBLE_EQ(indicator->GetRangeMax(), 1000.0);
                    auto text = [&](int id) { return page->GetText(id); };
                    EXPECT_EQ(text(CAmpDispDataDlg::IDC_HELD_MAX), output->text().toStdString());
                    EXPECT_EQ(text(CAmpDispDataDlg::IDC_INPUT_UNIT), "[V]");
                    EXPECT_EQ(text(CAmpDispDataDlg::IDC_OUTPUT_UNIT), "[Pa]");
                    EXPECT_EQ(text(CAmpDispDataDlg::IDC_HELD_MAX_UNIT), "[Pa]");

                    // One input for both points: refused, nothing sent, the window open.
                    Type(Shown<QLineEdit>(CPhysConvInOutDlg::IDC_IN_MIN, window), "10");
                    Type(Shown<QLineEdit>(CPhysConvInOutDlg::IDC_IN_MAX, window), "10");
                    instrument.sim.ClearReceived();
                    ui.ExpectMessage("Input-MIN and Input-MAX of the scaling are the same", platform::IDOK);
                    QTest::mouseClick(Shown<QPushButton>(Channel::IDC_APPLY, window), Qt::LeftButton);
                    EXPECT_EQ(ui.Remaining(), 0u) << "the message was shown";
                    Settle(200);
                    EXPECT_TRUE(instrument.Sent(scalingCommand).empty());
                    EXPECT_FALSE(c.IsEnded());
                    Shot(window, Name("channel_one_input_refused"));
                    c.PressEscape();
                    if (!c.IsEnded())
                        QTest::mouseClick(Shown<QPushButton>(Channel::IDC_CANCEL, window), Qt::LeftButton);
                    EXPECT_TRUE(c.IsEnded());
                },
                "Channel setting - CH1");
            DoubleClickCell(tree, 0, List::kColChannel);
            Settle();
            QTest::mouseClick(Shown<QPushButton>(CAmpListDlgBase::IDC_OK, d.Widget()), Qt::LeftButton);
            EXPECT_TRUE(d.IsEnded());
        },
        "Case Setting");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", Tw2200() ? "Amplifier settings(A)" : "Case setting(A)"));
    EXPECT_EQ(ui.Remaining(), 0u);
    // The instrument holds the scaling that was applied, never the refused one.
    const AMP_INF& kept = *dynamic_cast<CAmpTW2200General*>(Project()->Device(0)->GetAmpPtr(1))->GetAmpInfPtr();
    EXPECT_DOUBLE_EQ(kept.GetX2(), -20.0);
    EXPECT_DOUBLE_EQ(kept.GetX1(), 20.0);
}

// The channel list of the project tree: an input type chosen in its cell
// goes to the instrument, and the present values are the instrument's.
TEST_P(ChannelDialogs, AnInputTypeChosenInTheChannelListReachesTheInstrument)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    for (int ch = 1; ch <= 10; ++ch)
        instrument.sim.SetSignal(ch, kxsim::SimSignal::Constant(int16_t(1000 * ch)));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    QTreeWidget* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChannelList(list));
    QWidget* window = list->window();
    // The instrument's values, once a second.
    const std::string third = ValueText(Project()->Device(0)->GetAmpPtr(3), 3000);
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItem(2)->text(List::kColValue).toStdString() == third; }, 10000))
        << list->topLevelItem(2)->text(List::kColValue).toStdString() << " for " << third;
    Shot(window, Name("channel_list"));

    instrument.sim.ClearReceived();
    ClickCell(list, 4, List::kColType);
    QComboBox* types = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (types = Shown<QComboBox>(List::IDC_EDIT_TYPE, window)) != nullptr; }));
    Shot(window, Name("channel_list_editor"));
    ASSERT_TRUE(ChooseWithKeys(types, "TC"));
    ASSERT_TRUE(WaitFor([&] { return list->topLevelItem(4)->text(List::kColType).toStdString() == "TC"; }));
    ASSERT_TRUE(WaitFor([&] { return !instrument.Sent("SCA").empty(); }));
    const std::string sca = instrument.Sent("SCA").back();
    // Channel 5: a thermocouple (kind 2) of its default range.
    const std::string fifth = Tw2200() ? "SCA 0, 1, 2, 1, 2, 1, 2, 1, 2, 2, " : "SCA 1, 1, 2, 1, 2, 1, 2, 1, 2, 2, 4, ";
    EXPECT_EQ(sca.substr(0, fifth.size()), fifth) << sca;
    EXPECT_EQ(Project()->Device(0)->GetAmpType(5), CAmpTW2200General::INPUT_TC);
    Shot(window, Name("channel_list_after"));
}

// The present values of the channel list are the instrument's newest scans:
// the instrument scans ten times a second and hands its scans out oldest
// first, while the list asks once a second.
TEST_P(ChannelDialogs, ThePresentValuesOfTheChannelListAreTheNewestScans)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    QTreeWidget* list = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenChannelList(list));
    // The scan a shown value of channel 3 is, among the instrument's last ones.
    const CAmp* third = Project()->Device(0)->GetAmpPtr(3);
    ASSERT_NE(third, nullptr);
    auto shownScan = [&](int64_t newest) -> int64_t {
        const std::string text = list->topLevelItem(2)->text(List::kColValue).toStdString();
        for (int64_t scan = newest; scan >= 0 && scan > newest - 4096; --scan) {
            if (text == ValueText(third, int32_t(RampStart(3) + scan)))
                return scan;
        }
        return -1;
    };
    // Three seconds (thirty scans) on, the value shown is at most a second's scans old.
    const int64_t opened = instrument.sim.ScansTaken();
    ASSERT_TRUE(WaitFor([&] { return instrument.sim.ScansTaken() >= opened + 30; }, 20000));
    int64_t behind = -1;
    ASSERT_TRUE(WaitFor(
        [&] {
            const int64_t newest = instrument.sim.ScansTaken() - 1;
            const int64_t shown = shownScan(newest);
            behind = shown < 0 ? -1 : newest - shown;
            return shown >= 0 && behind <= 15;
        },
        5000))
        << "the list shows a scan " << behind << " behind the newest";
    Shot(list->window(), Name("channel_list_newest"));
}

// "System settings": the instrument's identity and modules, and its clock set.
// "Case setting" ("Amplifier settings" on a TW2200) on a scaled channel
// whose window is set to "#.##": the instrument is sent that channel's two
// places (as it counts decimals: places + 1), and the list's present value
// shows two decimals, as its "Decimal Point" column says, not four.
TEST_P(ChannelDialogs, CaseSettingShowsAndSendsTheDecimalsTheChannelSays)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    constexpr int32_t kRaw = 12345;
    instrument.sim.SetSignal(1, kxsim::SimSignal::Constant(int16_t(kRaw)));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    CAmp* first = Project()->Device(0)->GetAmpPtr(1);
    ASSERT_NE(first, nullptr);
    const std::string scalingCommand = Tw2200() ? "SCC" : "SUS";
    instrument.sim.ClearReceived();

    std::string decimalShown, valueShown, valueWanted;
    ui.ExpectModalLoop(
        [&](platform::Dialog& d) {
            auto* tree = Shown<QTreeWidget>(List::IDC_LIST, d.Widget());
            ASSERT_NE(tree, nullptr);
            ui.ExpectDialog(
                [&](platform::Dialog& c) {
                    c.Widget()->show();
                    Settle();
                    QWidget* window = c.Widget();
                    ASSERT_NO_FATAL_FAILURE(ScaleThe20VRange(window, "0", "400"));
                    auto* decimals = Shown<QComboBox>(Channel::IDC_DECIMAL, window);
                    ASSERT_NE(decimals, nullptr);
                    ASSERT_TRUE(ChooseWithKeys(decimals, "#.##"));
                    Settle();
                    Shot(window, Name("case_setting_channel_two_places"));
                    if (Tw2200()) {
                        QTest::mouseClick(Shown<QPushButton>(Channel::IDC_APPLY, window), Qt::LeftButton);
                        c.PressEscape();
                    } else {
                        QTest::mouseClick(Shown<QPushButton>(Channel::IDC_OK, window), Qt::LeftButton);
                    }
                    EXPECT_TRUE(c.IsEnded());
                },
                "Channel setting");
            DoubleClickCell(tree, 0, List::kColChannel);
            ASSERT_TRUE(WaitFor([&] { return !instrument.Sent(scalingCommand).empty(); }));
            // The values of the next seconds, with the channel's decimals.
            valueWanted = ValueText(first, kRaw);
            WaitFor(
                [&] {
                    decimalShown = tree->topLevelItem(0)->text(List::kColDecimal).toStdString();
                    valueShown = tree->topLevelItem(0)->text(List::kColValue).toStdString();
                    return decimalShown == "#.##" && valueShown == valueWanted;
                },
                10000);
            Settle(200);
            Shot(d.Widget(), Name("case_setting_two_places"));
            QTest::mouseClick(Shown<QPushButton>(CAmpListDlgBase::IDC_OK, d.Widget()), Qt::LeftButton);
        },
        "Case Setting");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", Tw2200() ? "Amplifier settings(A)" : "Case setting(A)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));

    EXPECT_EQ(first->GetDecPoint(), 2);
    EXPECT_EQ(decimalShown, "#.##");
    EXPECT_EQ(valueWanted.substr(valueWanted.find('.') + 1).size(), 2u) << valueWanted;
    EXPECT_EQ(valueShown, valueWanted) << "the present value with the channel's decimals";
    const std::vector<std::string> sent = instrument.Sent(scalingCommand);
    ASSERT_FALSE(sent.empty());
    const std::vector<std::string> fields = Fields(sent.back());
    ASSERT_GE(fields.size(), 3u) << sent.back();
    EXPECT_EQ(fields[fields.size() - 2], "3") << "two places, as the instrument counts them: " << sent.back();
}

TEST_P(ChannelDialogs, SystemSettingsShowTheInstrumentAndSetItsClock)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "System settings(S)"));
    QLineEdit* type = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (type = Shown<QLineEdit>(Sys::IDC_TYPE)) != nullptr; }));
    QWidget* window = type->window();
    Settle();
    Shot(window, Name("system_settings"));
    EXPECT_EQ(type->text().toStdString(), Tw2200() ? "KV52-121" : "TW8400");
    EXPECT_EQ(Shown<QLineEdit>(Sys::IDC_ROM, window)->text().toStdString(), "1.00");
    EXPECT_EQ(Shown<QLineEdit>(Sys::IDC_PRODUCT, window)->text().toStdString(), Tw2200() ? "0000001" : "0000001");
    if (Tw2200()) {
        EXPECT_EQ(Shown<QLineEdit>(Sys::RowTypeId(1), window), nullptr) << "no module table";
    } else {
        EXPECT_EQ(Shown<QLineEdit>(Sys::RowTypeId(1), window)->text().toStdString(), "TW-V10");
        EXPECT_EQ(Shown<QLineEdit>(Sys::RowTypeId(2), window)->text().toStdString(), "---");
    }
    const char* typed[] = {"2026", "7", "4", "12", "34", "56"};
    for (int i = 0; i < 6; ++i) {
        auto* field = Shown<QLineEdit>(Sys::IDC_YEAR + i, window);
        ASSERT_NE(field, nullptr);
        Type(field, typed[i]);
    }
    instrument.sim.ClearReceived();
    QTest::mouseClick(Shown<QPushButton>(Sys::IDC_SET, window), Qt::LeftButton);
    EXPECT_EQ(instrument.Sent("SDT"),
              std::vector<std::string>{Tw2200() ? "SDT 26, 7, 4, 12, 34, 56" : "SDT 2026, 7, 4, 12, 34, 56, 6"});
    Shot(window, Name("system_settings_set"));
}

// The clock of "System settings" goes on as the instrument's does: Set
// sends the time shown at that moment, not the one read when the window
// opened; a day the month does not have is refused with a message and
// nothing is sent.
TEST_P(ChannelDialogs, TheClockTicksAndSetSendsItAtThatMoment)
{
    FamilyInstrument instrument(Tw2200());
    if (Tw2200())
        instrument.sim.SetSetting("SDT", {}, {"25", "3", "14", "12", "34", "56"});
    else
        instrument.sim.SetSetting("SDT", {}, {"2025", "3", "14", "12", "34", "56", "5"});
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "System settings(S)"));
    QLineEdit* second = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (second = Shown<QLineEdit>(Sys::IDC_SECOND)) != nullptr; }));
    QWidget* window = second->window();
    ASSERT_TRUE(WaitFor([&] { return second->text() == "56"; }, 10000)) << second->text().toStdString();
    Shot(window, Name("system_clock_read"));
    ASSERT_TRUE(WaitFor([&] { return second->text() == "58"; }, 10000))
        << "the clock shown stands at " << second->text().toStdString();
    Shot(window, Name("system_clock_ticking"));
    instrument.sim.ClearReceived();
    QTest::mouseClick(Shown<QPushButton>(Sys::IDC_SET, window), Qt::LeftButton);
    const std::vector<std::string> sent = instrument.Sent("SDT");
    ASSERT_EQ(sent.size(), 1u);
    const std::string at = Tw2200() ? "SDT 25, 3, 14, 12, 34, " : "SDT 2025, 3, 14, 12, 34, ";
    EXPECT_TRUE(sent[0].rfind(at + "58", 0) == 0 || sent[0].rfind(at + "59", 0) == 0)
        << sent[0] << ": the time read when the window opened";

    // 31 February: refused, said, nothing sent, the fields as typed.
    Type(Shown<QLineEdit>(Sys::IDC_MONTH, window), "2");
    Type(Shown<QLineEdit>(Sys::IDC_DAY, window), "31");
    instrument.sim.ClearReceived();
    ui.ExpectMessage("There is no 2025/02/31 in the calendar: the clock was not set.", platform::IDOK);
    QTest::mouseClick(Shown<QPushButton>(Sys::IDC_SET, window), Qt::LeftButton);
    EXPECT_EQ(ui.Remaining(), 0u);
    EXPECT_TRUE(instrument.Sent("SDT").empty());
    EXPECT_EQ(Shown<QLineEdit>(Sys::IDC_DAY, window)->text().toStdString(), "31");
    Shot(window, Name("system_clock_no_such_date"));
}

// A recording opened for analysis: its channel, its channel list and its
// system window show what was recorded; only what the display uses stays
// editable, and the clock is neither read nor offered.
TEST_P(ChannelDialogs, TheAnalysedRecordingShowsItsInstrumentReadOnly)
{
    FamilyInstrument instrument(Tw2200());
    ASSERT_TRUE(instrument.Start(folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EnableChannels(2);
    const std::string smf = RecordOneRun(1000000, 100, workDir + "/runs", "analysed");
    ASSERT_FALSE(smf.empty());
    // Both families' connections open their recordings from File > Open stored data file.
    CAnalyseDoc* doc = OpenStoredData(smf);
    ASSERT_NE(doc, nullptr);
    auto* view = dynamic_cast<CAnalyseDispView*>(doc->FirstView());
    ASSERT_NE(view, nullptr);
    auto* frame = dynamic_cast<CAnalyseFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    CSettingsPane* pane = frame->SettingsPane();
    ASSERT_NE(pane, nullptr);
    QTreeWidget* projectTree = pane->Tree();
    instrument.sim.ClearReceived();
    auto clickNode = [&](int32_t index) {
        CTreeData* node = NodeOfIndex(doc->GetDeviceNode(0), index);
        ASSERT_NE(node, nullptr) << index;
        QTreeWidgetItem* item = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (item = pane->ItemOf(node)) != nullptr; }));
        for (int tries = 0; tries < 5 && !projectTree->viewport()->rect().contains(projectTree->visualItemRect(item)); ++tries) {
            projectTree->scrollToItem(item);
            Settle();
        }
        const QRect r = projectTree->visualItemRect(item);
        QTest::mouseClick(projectTree->viewport(), Qt::LeftButton, {}, r.center());
        Settle();
    };

    CDevice* analysed = doc->GetDeviceNode(0)->FindDevice();
    ASSERT_NE(analysed, nullptr);
    // The channel window: its settings are the recording's, read-only; the
    // decimal point and the line colour still serve the display.
    clickNode(1);
    QComboBox* type = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (type = Shown<QComboBox>(Channel::IDC_TYPE)) != nullptr; }));
    QWidget* window = type->window();
    Settle();
    Shot(window, Name("analysed_channel"));
    EXPECT_EQ(type->currentText().toStdString(), "Voltage");
    EXPECT_EQ(analysed->GetAmpType(1), CAmpTW2200General::INPUT_VOLTAGE) << "showing the channel changed it";
    EXPECT_FALSE(type->isEnabled());
    for (int id : {int(Channel::IDC_RANGE), int(Channel::IDC_NAME), int(Channel::IDC_DECIMAL), int(Channel::IDC_COLOR)})
        ASSERT_NE(Shown<QWidget>(id, window), nullptr) << id;
    EXPECT_FALSE(Shown<QWidget>(Channel::IDC_RANGE, window)->isEnabled());
    EXPECT_FALSE(Shown<QWidget>(Channel::IDC_NAME, window)->isEnabled());
    EXPECT_TRUE(Shown<QWidget>(Channel::IDC_DECIMAL, window)->isEnabled());
    EXPECT_TRUE(Shown<QWidget>(Channel::IDC_COLOR, window)->isEnabled());

    // The channel list: no input type or range editor, the rows as recorded.
    CTreeData* channelNode = NodeOfIndex(doc->GetDeviceNode(0), 1);
    ASSERT_NE(channelNode, nullptr);
    clickNode(channelNode->Parent()->Record().ItemIndex());
    QTreeWidget* list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = Shown<QTreeWidget>(List::IDC_LIST)) != nullptr; }));
    Settle();
    Shot(list->window(), Name("analysed_channel_list"));
    EXPECT_EQ(list->topLevelItem(0)->text(List::kColType).toStdString(), "Voltage");
    ClickCell(list, 0, List::kColType);
    Settle();
    EXPECT_EQ(Shown<QComboBox>(List::IDC_EDIT_TYPE, list->window()), nullptr) << "no input type editor";

    // The system window: what the recording tells of the instrument, no clock.
    clickNode(-3);
    QLineEdit* model = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (model = Shown<QLineEdit>(Sys::IDC_TYPE)) != nullptr; }));
    Settle();
    Shot(model->window(), Name("analysed_system"));
    EXPECT_EQ(model->text().toStdString(), Tw2200() ? "KV52-121" : "TW8400");
    if (!Tw2200()) {
        // The modules the recording's channels were measured on.
        EXPECT_EQ(Shown<QLineEdit>(Sys::RowTypeId(1), model->window())->text().toStdString(), "TW-V10");
        EXPECT_EQ(Shown<QLineEdit>(Sys::RowTypeId(2), model->window())->text().toStdString(), "---");
    }
    QLineEdit* year = Shown<QLineEdit>(Sys::IDC_YEAR, model->window());
    ASSERT_NE(year, nullptr);
    EXPECT_FALSE(year->isEnabled());
    EXPECT_TRUE(year->text().isEmpty());
    EXPECT_FALSE(Shown<QPushButton>(Sys::IDC_SET, model->window())->isEnabled());
    EXPECT_TRUE(instrument.Sent("IDT").empty()) << "the analysed recording's clock is not read";
}

INSTANTIATE_TEST_SUITE_P(Families, ChannelDialogs, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "TW2200" : "TW8400"; });

} // namespace

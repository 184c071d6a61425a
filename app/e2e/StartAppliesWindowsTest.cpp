// A run takes what the settings windows beside the acquisition window hold,
// applied or not, in the program a user starts against the simulated
// instrument: an edit left in the channel window, in the device settings
// window or in an editor of the channel list reaches the instrument before
// its start command; a setting the instrument refuses keeps the run from
// starting, says which, and the device stays in the project.

#include "RecordingRoad.h"

#include "TW8400/dialogs/AmpTW2200GeneralDlg.h"
#include "TW8400/dialogs/DevAmpListDlg.h"
#include "TW8400/dialogs/DevSetTW2200Dlg.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/MessageLine.h"
#include "app/shell/TreeData.h"
#include "testing/sim/SimFault.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>

namespace {

using Channel = CAmpTW2200GeneralDlg;
using List = CDevAmpListDlg;
using DevSet = CDevSetTW2200Dlg;

class StartAppliesWindows : public RecordingRoad {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        EnableChannels(2);
        SetRuns(1, 0, 100, folder.Path("records"), "Applied");
    }

    // The visible widget named id (a control's id), of type W.
    template <class W>
    static W* Shown(int id)
    {
        for (QWidget* w : QApplication::allWidgets())
            if (w->objectName() == QString::number(id) && w->isVisible())
                if (auto* typed = qobject_cast<W*>(w))
                    return typed;
        return nullptr;
    }
    // Shows node's settings from the tree of the settings pane, as a user clicks it.
    void ClickNode(CTreeData* node)
    {
        CSettingsPane* pane = Project()->Frame()->SettingsPane();
        ASSERT_NE(pane, nullptr);
        QTreeWidget* tree = pane->Tree();
        QTreeWidgetItem* item = nullptr;
        ASSERT_TRUE(WaitFor([&] { return (item = pane->ItemOf(node)) != nullptr; }));
        tree->scrollToItem(item);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(item).center());
    }
    CTreeData* ChannelGroup() { return FirstNodeOfKind(Project()->DeviceNode(0)->FirstChild(), TreeKind::kDeviceItem); }
    CTreeData* ChannelNode(int ch)
    {
        for (CTreeData* n = ChannelGroup() ? ChannelGroup()->FirstChild() : nullptr; n; n = n->Next())
            if (n->Record().ItemIndex() == ch)
                return n;
        return nullptr;
    }
    static void Type(QLineEdit* edit, const std::string& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, QString::fromStdString(text));
    }
    static bool Choose(QComboBox* combo, const std::string& text)
    {
        const int at = combo->findText(QString::fromStdString(text));
        if (at < 0)
            return false;
        combo->setFocus();
        for (int guard = 0; combo->currentIndex() != at && guard < 40; ++guard)
            QTest::keyClick(combo, combo->currentIndex() < at ? Qt::Key_Down : Qt::Key_Up);
        return combo->currentIndex() == at;
    }
    // Where the first line beginning with command stands among what the
    // instrument received; -1 when it is not there.
    std::ptrdiff_t Position(const std::vector<std::string>& lines, const std::string& command)
    {
        const auto it = std::find_if(lines.begin(), lines.end(),
                                     [&](const std::string& l) { return l.rfind(command, 0) == 0; });
        return it == lines.end() ? -1 : it - lines.begin();
    }
    // Starts a PC recording from the Measure menu and waits until it records.
    void StartRecording()
    {
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return Position(instrument.sim.Received(), "ERS") >= 0; }, 10000));
    }
    // The edit was sent (the line beginning with sent) before the start command.
    void ExpectSentBeforeStart(const std::string& sent)
    {
        const std::vector<std::string> lines = instrument.sim.Received();
        const std::ptrdiff_t edit = Position(lines, sent);
        const std::ptrdiff_t start = Position(lines, "ERS");
        std::string all;
        for (const std::string& l : lines)
            if (l.rfind("RRB", 0) != 0)
                all += l + " | ";
        EXPECT_GE(edit, 0) << sent << " never reached the instrument: " << all;
        EXPECT_LT(edit, start) << sent << " came after the start command";
    }
    void StopRecording()
    {
        ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 20000));
    }

    InProcessInstrument instrument;
};

TEST_F(StartAppliesWindows, AChannelWindowsEditGoesBeforeTheStart)
{
    CTreeData* node = ChannelNode(1);
    ASSERT_NE(node, nullptr);
    ClickNode(node);
    QComboBox* range = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (range = Shown<QComboBox>(Channel::IDC_RANGE)) != nullptr; }));
    Settle(500); // the window has shown the channel
    instrument.sim.ClearReceived();
    ASSERT_TRUE(Choose(range, "20V"));
    Settle();
    ASSERT_EQ(range->currentText().toStdString(), "20V");
    Shot(MainWindow(), "start-applies-channel-window");
    ASSERT_EQ(Position(instrument.sim.Received(), "SCA"), -1) << "sent before any Apply";
    StartRecording();
    // Unit 1: channel 1 a voltage (1) on its 20 V range (1), channel 2 as it was.
    ExpectSentBeforeStart("SCA 1, 1, 1, 1, 2,");
    EXPECT_EQ(Project()->Device(0)->GetAmpInfPtr(1)->I32(70), 4) << "the channel's 20 V range";
    StopRecording();
}

// The channel window asks for its live value while the run records, and is
// refused, the worker being busy with the run: the run still ends as the
// user asked, with its recording saved and no error.
TEST_F(StartAppliesWindows, ARunWithTheChannelWindowOpenEndsAsAsked)
{
    CTreeData* node = ChannelNode(1);
    ASSERT_NE(node, nullptr);
    ClickNode(node);
    ASSERT_TRUE(WaitFor([&] { return Shown<QComboBox>(Channel::IDC_RANGE) != nullptr; }));
    StartRecording();
    // A second of samples: the window asks several times meanwhile.
    CDevice* device = Project()->Device(0);
    ASSERT_TRUE(WaitFor([&] { return device->GetSampleCount() >= 10; }, 30000)) << SysData().GetMessageText();
    StopRecording();
    EXPECT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText() == "Measure End"; }, 10000))
        << Frame().GetMessageLine()->GetText();
    bool saved = false;
    for (const auto& e : std::filesystem::recursive_directory_iterator(folder.Path("records")))
        saved = saved || e.path().extension() == ".smf";
    EXPECT_TRUE(saved) << "the recording was saved";
}

// The instrument records by itself: the iterations typed in the device
// window reach it with its recording settings before it starts.
TEST_F(StartAppliesWindows, TheDeviceWindowsEditGoesBeforeTheStart)
{
    instrument.sim.SetSetting("ILS", {}, {"0", "1", "0"}); // a memory card is in
    ui.ExpectDialog([](platform::Dialog& d) { d.PressEscape(); }, "Instrument Recording");
    ASSERT_TRUE(ChooseMenu("Condition Settings(S)", "Instrument Recording settings(M)"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0 && Project()->Device(0)->GetRecordMode() == 1; }));
    ClickNode(Project()->DeviceNode(0));
    QLineEdit* iterations = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (iterations = Shown<QLineEdit>(DevSet::IDC_ITERATIONS)) != nullptr; }));
    Settle(500);
    instrument.sim.ClearReceived();
    Type(iterations, "7");
    Settle();
    Shot(MainWindow(), "start-applies-device-window");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([&] { return Position(instrument.sim.Received(), "ERS") >= 0; }, 10000))
        << SysData().GetMessageText();
    // The recording's settings: storage, file name, write mode, 7 iterations.
    ExpectSentBeforeStart("SRD 1, TW8DATA, 0, 7");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 20000));
}

TEST_F(StartAppliesWindows, AChannelListEditorsEditGoesBeforeTheStart)
{
    ClickNode(ChannelGroup());
    QTreeWidget* list = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (list = Shown<QTreeWidget>(List::IDC_LIST)) != nullptr; }));
    const QRect cell = list->visualRect(list->model()->index(1, List::kColName));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
    QLineEdit* name = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (name = Shown<QLineEdit>(List::IDC_EDIT_NAME)) != nullptr; }));
    instrument.sim.ClearReceived();
    name->selectAll();
    QTest::keyClicks(name, "Inflow");
    Settle();
    Shot(MainWindow(), "start-applies-channel-list");
    StartRecording();
    ExpectSentBeforeStart("SUS 1, 2,");
    EXPECT_EQ(Project()->Device(0)->GetChComment(2), "Inflow");
    StopRecording();
}

// The instrument refuses the channel window's range: nothing starts, the
// message line names the channel, the device stays.
TEST_F(StartAppliesWindows, ARefusedSettingKeepsTheRunFromStartingAndSaysWhich)
{
    CTreeData* node = ChannelNode(1);
    ASSERT_NE(node, nullptr);
    ClickNode(node);
    QComboBox* range = nullptr;
    ASSERT_TRUE(WaitFor([&] { return (range = Shown<QComboBox>(Channel::IDC_RANGE)) != nullptr; }));
    Settle(500);
    ASSERT_TRUE(Choose(range, "20V"));
    Settle();
    ASSERT_EQ(range->currentText().toStdString(), "20V");
    instrument.sim.ClearReceived();
    instrument.sim.InjectFault(kxsim::SimFault(kxsim::SimFaultKind::ErrorAnswer, 2, "SCA"));
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    const std::string told = "Device 1: The instrument refused the settings of CH1.";
    ASSERT_TRUE(WaitFor([&] { return Frame().GetMessageLine()->GetText() == told; }, 10000))
        << Frame().GetMessageLine()->GetText();
    Settle(300);
    Shot(MainWindow(), "start-refused");
    EXPECT_EQ(SysData().m_nRunState, RUNSTATE_IDLE);
    EXPECT_EQ(Position(instrument.sim.Received(), "ERS"), -1) << "the instrument was started";
    EXPECT_EQ(Frame().GetMessageLine()->GetText(), told) << "said once, by the start";
    EXPECT_EQ(Project()->DeviceCount(), 1) << "the device stays in the project";
    // The same window, the fault gone: the run starts.
    ASSERT_NO_FATAL_FAILURE(StartRecording());
    StopRecording();
}

} // namespace

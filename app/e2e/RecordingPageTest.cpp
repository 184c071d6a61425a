// The device root's recording page and the "Recording to PC" window as a
// user meets them in a window narrower than the page: Tab through the page
// moves it only down to the Ring box, never sideways off its "Recording
// conditions"; its texts name only instruments of the two families; the
// status window of a PC recording stands where it hides none of the sheets'
// values; and a run armed for the triggers set on it waits without the
// window busy and ends as they ask.

#include "DialogDriving.h"
#include "RecordingRoad.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/acquisition/MeasureStsDlg.h"
#include "app/settings/DlgDevRoot.h"
#include "app/acquisition/RecordingSettings.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/MessageLine.h"
#include "platform/ui/WaitCursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QComboBox>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using D = CDlgDevRoot;

class RecordingPage : public RecordingRoad {
protected:
    // Clicks into the control until it has the keyboard. The click lands
    // where the control is shown, in the active window: a window the run
    // brought up may have taken the activation, and a busy machine lays the
    // page out late. A user clicks again then.
    void ClickInto(QWidget* edit)
    {
        QWidget* top = edit->window();
        for (int attempt = 0; attempt < 4 && !edit->hasFocus(); ++attempt) {
            top->raise();
            top->activateWindow();
            QApplication::setActiveWindow(top);
            if (QScrollArea* scroll = PageScroll())
                scroll->ensureWidgetVisible(edit);
            Settle(100 + 300 * attempt);
            QTest::mouseClick(edit, Qt::LeftButton);
            WaitFor([&] { return edit->hasFocus(); }, 2000);
        }
        const QWidget* focus = QApplication::focusWidget();
        ASSERT_TRUE(edit->hasFocus()) << "the focus is on " << (focus ? focus->metaObject()->className() : "nothing");
    }
    // Clicks into the page's edit id, types text over what it holds and
    // leaves it with Tab, as a user does.
    void TypeAndLeave(D& page, int id, const char* text)
    {
        QWidget* edit = page.Control(id);
        ASSERT_NE(edit, nullptr) << id;
        ASSERT_NO_FATAL_FAILURE(ClickInto(edit)) << id;
        ASSERT_NO_FATAL_FAILURE(dialogdriving::TypeOver(page, id, text));
        QTest::keyClick(edit, Qt::Key_Tab);
    }
    void SetUp() override
    {
        ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        // A window of a laptop's width: the page is wider than the pane.
        MainWindow()->resize(1280, 900);
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        doc = Project();
        ASSERT_NE(doc, nullptr);
    }
    CSettingsPane* Pane() { return doc->Frame()->SettingsPane(); }
    // The scroll area the pane shows its pages in.
    QScrollArea* PageScroll()
    {
        for (QWidget* w = Pane() ? Pane()->PageHost() : nullptr; w; w = w->parentWidget())
            if (auto* scroll = qobject_cast<QScrollArea*>(w))
                return scroll;
        return nullptr;
    }
    D* OpenDeviceRoot()
    {
        EXPECT_TRUE(WaitFor([&] { return Pane()->ItemOf(doc->DeviceRoot()) != nullptr; }));
        dialogdriving::ClickNode(*Pane(), doc->DeviceRoot());
        WaitFor([&] { return dynamic_cast<D*>(doc->OpenPage()) != nullptr; });
        return dynamic_cast<D*>(doc->OpenPage());
    }
    // The device root's page, wider than the pane, and the area it scrolls in.
    void OpenWidePage(D*& page, QScrollArea*& scroll)
    {
        page = OpenDeviceRoot();
        ASSERT_NE(page, nullptr);
        scroll = PageScroll();
        ASSERT_NE(scroll, nullptr);
        Settle(200);
        ASSERT_GT(scroll->horizontalScrollBar()->maximum(), 0) << "the page is wider than the pane here";
    }

    InProcessInstrument instrument;
    CMeasureDoc* doc = nullptr;
};

TEST_F(RecordingPage, TabToTheRingBoxKeepsTheRecordingConditionsInView)
{
    D* page = nullptr;
    QScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWidePage(page, scroll));
    ASSERT_EQ(scroll->horizontalScrollBar()->value(), 0);

    // From the file name, Tab reaches the Ring box.
    QWidget* name = page->Control(D::IDC_FILE_NAME);
    QWidget* ring = page->Control(D::IDC_RING);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(ring, nullptr);
    scroll->verticalScrollBar()->setValue(0);
    ASSERT_NO_FATAL_FAILURE(ClickInto(name));
    QTest::keyClick(name, Qt::Key_Tab);
    ASSERT_TRUE(WaitFor([&] { return ring->hasFocus(); }, 5000)) << "Tab went elsewhere";
    Settle(100);
    Shot(MainWindow(), "recording-page-ring-focused");
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0) << "the page slid sideways";
    // The Ring box is in view, and so is the group's left edge with its title.
    const QRect view(QPoint(0, 0), scroll->viewport()->size());
    const QRect ringBox(ring->mapTo(scroll->viewport(), QPoint(0, 0)), QSize(20, ring->height()));
    EXPECT_TRUE(view.contains(ringBox)) << "the Ring box is brought into view";
    QWidget* group = page->Control(D::IDC_GROUP);
    ASSERT_NE(group, nullptr);
    EXPECT_GE(group->mapTo(scroll->viewport(), QPoint(0, 0)).x(), 0);

    // Shift+Tab back to the file name, which is in view as it was.
    QTest::keyClick(ring, Qt::Key_Backtab);
    ASSERT_TRUE(WaitFor([&] { return name->hasFocus(); }, 5000));
    EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0);
}

// A run's start disables the page's controls one by one; the keyboard's focus
// leaves each as it goes, but the page stays where the user left it: it
// neither slides sideways (the Recording conditions cut at the left) nor
// runs down to the last control still enabled.
TEST_F(RecordingPage, ARunStartLeavesThePageWhereItWas)
{
    D* page = nullptr;
    QScrollArea* scroll = nullptr;
    ASSERT_NO_FATAL_FAILURE(OpenWidePage(page, scroll));
    const std::string records = folder.Path("records");
    const struct {
        int control;
        const char* name;
    } kCases[] = {{D::IDC_ADD_EQUIPMENT, "Equipment addition"}, {D::IDC_FILE_NAME, "file name"}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        QWidget* control = page->Control(c.control);
        ASSERT_NE(control, nullptr);
        scroll->horizontalScrollBar()->setValue(0);
        scroll->verticalScrollBar()->setValue(0);
        // The status window of the run before may have had the keyboard.
        MainWindow()->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return MainWindow()->isActiveWindow(); }, 5000));
        control->setFocus(Qt::MouseFocusReason);
        ASSERT_TRUE(WaitFor([&] { return control->hasFocus(); }, 5000))
            << "focus: " << (QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none")
            << " active: " << (QApplication::activeWindow() ? QApplication::activeWindow()->metaObject()->className() : "none")
            << " enabled " << control->isEnabled() << " visible " << control->isVisible();
        Settle(100);
        ASSERT_EQ(scroll->horizontalScrollBar()->value(), 0);
        ASSERT_EQ(scroll->verticalScrollBar()->value(), 0);

        SetRuns(1, 0, 100, records, std::string("Still") + std::to_string(c.control));
        ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return !control->isEnabled(); }, 10000)) << "the page is disabled for the run";
        Settle(300);
        Shot(MainWindow(), std::string("recording-page-run-start-") + std::to_string(c.control));
        EXPECT_EQ(scroll->horizontalScrollBar()->value(), 0) << "the page slid sideways";
        EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the page ran down";
        ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
        ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000))
            << SysData().GetMessageText();
        ASSERT_TRUE(WaitFor([&] { return control->isEnabled(); }, 10000));
        // The page may keep the name it shows: the next run finds no file of it.
        std::filesystem::remove_all(records);
    }
}

// Every text of the page names an instrument of the two families, if any.
TEST_F(RecordingPage, ItsTextsNameOnlyTheTwoFamilies)
{
    D* page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    Settle(200);
    const QRegularExpression model("\\b[A-Z]{2}[0-9]{4}\\b");
    int named = 0;
    for (QWidget* w : page->Widget()->findChildren<QWidget*>()) {
        QString text;
        if (auto* label = qobject_cast<QLabel*>(w))
            text = label->text();
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            text = button->text();
        if (!w->isVisible() || text.isEmpty())
            continue;
        for (auto it = model.globalMatch(text); it.hasNext();) {
            const QString found = it.next().captured();
            ++named;
            EXPECT_TRUE(found == "TW8400" || found == "TW2200") << found.toStdString() << " in " << text.toStdString();
        }
    }
    EXPECT_GT(named, 0) << "the sampling speed note names the family it means";
    EXPECT_NE(page->GetText(D::IDC_SPEED_NOTE).find("TW2200"), std::string::npos) << page->GetText(D::IDC_SPEED_NOTE);
}

TEST_F(RecordingPage, TheRecordingStatusWindowHidesNoValueOfTheSheets)
{
    const std::string records = folder.Path("records");
    SetRuns(1, 30'000'000, 100, records, "Status");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
        << SysData().GetMessageText();
    ASSERT_TRUE(WaitFor([&] { return doc->Frame()->StatusDialog() && doc->Frame()->StatusDialog()->IsShown(); }));
    CMeasureStsDlg* status = doc->Frame()->StatusDialog();
    Settle(500);
    Shot(MainWindow(), "recording-status-window-place");
    CMeasureDispView* view = doc->Frame()->View();
    ASSERT_NE(view, nullptr);
    QWidget* sheets = view->Widget();
    ASSERT_NE(sheets, nullptr);
    const QRect shown = status->Widget()->frameGeometry();
    const QRect values(sheets->mapToGlobal(QPoint(0, 0)), sheets->size());
    EXPECT_FALSE(shown.intersects(values)) << "the window at (" << shown.x() << "," << shown.y() << ") "
                                           << shown.width() << "x" << shown.height() << " covers the sheets at ("
                                           << values.x() << "," << values.y() << ") " << values.width() << "x"
                                           << values.height();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000)) << SysData().GetMessageText();
}

// A run armed for its triggers, set on the page as a user sets them:
// channel 1 rising through 0 V starts it, falling back through 0 V stops
// it, and the post-trigger count of 20 lets it record twenty-one samples
// more. While it waits for the start the window is not busy (the instrument
// is ready; only the signal is awaited), and the trigger ends the run as
// asked, its recording holding the signal's high part from the trigger
// sample on and then the stop sample with the twenty-one after it.
TEST_F(RecordingPage, ARunArmedForItsTriggersWaitsWithoutBusyAndEndsAsTheyAsk)
{
    EnableChannels(2);
    CDevice* device = doc->Device(0);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->GetAmpPtr(1), nullptr);
    const int16_t low = -10000;
    const int16_t high = 10000;
    ASSERT_LT(device->GetAmpPtr(1)->Calc(low), 0.0);
    ASSERT_GT(device->GetAmpPtr(1)->Calc(high), 0.0);
    instrument.sim.SetSignal(1, kxsim::SimSignal::Constant(low));
    const std::string records = folder.Path("records");
    SetRuns(1, 0, 100, records, "Armed");

    D* page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    for (int box : {D::IDC_POST_ON, D::IDC_START_RISING, D::IDC_END_FALLING}) {
        auto* check = dialogdriving::Find<QAbstractButton>(*page, box);
        ASSERT_NE(check, nullptr) << box;
        check->click();
        ASSERT_TRUE(check->isChecked()) << box;
    }
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_POST_COUNT, "20"));
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_START_RISING_LEVEL, "0"));
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_END_FALLING_LEVEL, "0"));
    Settle(200);
    Shot(MainWindow(), "recording-page-triggers-set");

    instrument.sim.ClearReceived();
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_PC_RECORD; }, 10000))
        << SysData().GetMessageText();
    // Measuring, its scans read: armed.
    ASSERT_TRUE(WaitFor(
        [&] {
            const auto lines = instrument.sim.Received();
            return std::count_if(lines.begin(), lines.end(),
                                 [](const std::string& l) { return l.rfind("RRB", 0) == 0; }) >= 5;
        },
        20000));
    Settle(1000);
    Shot(MainWindow(), "recording-armed-for-trigger");
    EXPECT_EQ(device->GetSampleCount(), 0) << "recorded before its trigger";
    EXPECT_FALSE(platform::WaitCursor::IsShown()) << "the window is busy while the run waits for its trigger";
    EXPECT_NE(Frame().GetMessageLine()->GetText(), "Starting: the instruments are being prepared...");

    instrument.sim.SetSignal(1, kxsim::SimSignal::Constant(high));
    ASSERT_TRUE(WaitFor([&] { return device->GetSampleCount() >= 5; }, 20000)) << "the start trigger did not fire";
    instrument.sim.SetSignal(1, kxsim::SimSignal::Constant(low));
    ASSERT_TRUE(WaitFor(
        [&] { return SysData().m_nRunState == RUNSTATE_IDLE && Frame().GetMessageLine()->GetText() == "Measure End"; },
        60000))
        << SysData().GetMessageText() << " / " << Frame().GetMessageLine()->GetText();
    Shot(MainWindow(), "recording-ended-by-trigger");
    const std::string smf = records + "/USER/" + SysData().m_strToday + "/Armed.smf";
    ASSERT_TRUE(std::filesystem::exists(smf));
    std::vector<int32_t> channels;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &channels);
    ASSERT_FALSE(channels.empty());
    ASSERT_EQ(channels[0], 1);
    const auto firstLow = std::find_if(samples.begin(), samples.end(), [&](const SavedSample& v) { return v[0] == low; });
    ASSERT_NE(firstLow, samples.end()) << "no stop sample";
    EXPECT_GE(firstLow - samples.begin(), 5);
    for (auto it = samples.begin(); it != firstLow; ++it)
        EXPECT_EQ((*it)[0], high) << "sample " << (it - samples.begin());
    EXPECT_EQ(samples.end() - firstLow, 1 + 21) << "the stop sample and the post-trigger's";
    for (auto it = firstLow; it != samples.end(); ++it)
        EXPECT_EQ((*it)[0], low) << "sample " << (it - samples.begin());
}

// The start trigger's channels are those the instrument has. A start level
// typed on the page is in the channel's unit (volts), not in the
// instrument's counts: channel 2 rising one count a scan from 1000
// starts the run at the count whose value the level is, once; a level the
// channel does not reach leaves the run armed, and its Stop says that
// nothing was recorded because the trigger never came.
TEST_F(RecordingPage, AStartLevelIsInTheChannelsUnitAndAStopBeforeItSaysNothingWasRecorded)
{
    CDevice* device = doc->Device(0);
    ASSERT_NE(device, nullptr);
    ASSERT_NE(device->GetAmpPtr(2), nullptr);
    constexpr int32_t kFrom = 1000;
    constexpr int32_t kAt = 1100;
    instrument.sim.SetSignal(2, kxsim::SimSignal::Ramp(kFrom, 1));
    const double level = device->GetAmpPtr(2)->Calc(kAt);
    ASSERT_NE(level, double(kAt)) << "the channel's unit is not its counts here";
    char levelText[64];
    std::snprintf(levelText, sizeof levelText, "%.6g", level);
    const std::string records = folder.Path("records");
    SetRuns(1, 0, 100, records, "Level");

    D* page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    auto* rising = dialogdriving::Find<QAbstractButton>(*page, D::IDC_START_RISING);
    ASSERT_NE(rising, nullptr);
    rising->click();
    ASSERT_TRUE(rising->isChecked());
    auto* channels = dialogdriving::Find<QComboBox>(*page, D::IDC_START_CHANNEL);
    ASSERT_NE(channels, nullptr);
    // The instrument's one unit has ten channels: the places of the units it
    // does not have are none to choose.
    ASSERT_EQ(channels->count(), 10) << "the channels the instrument has";
    ASSERT_NO_FATAL_FAILURE(
        dialogdriving::Choose(*page, D::IDC_START_CHANNEL, channels->itemText(1).toStdString().c_str()));
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_START_RISING_LEVEL, levelText));
    Settle(200);
    Shot(MainWindow(), "recording-page-start-level");

    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([&] { return device->GetSampleCount() >= 5; }, 60000))
        << "the start level " << levelText << " was never met";
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000)) << SysData().GetMessageText();
    const std::string smf = records + "/USER/" + SysData().m_strToday + "/Level.smf";
    ASSERT_TRUE(std::filesystem::exists(smf));
    std::vector<int32_t> recorded;
    const std::vector<SavedSample> samples = ReadSavedSamples(smf, &recorded);
    ASSERT_GE(recorded.size(), 2u);
    ASSERT_EQ(recorded[1], 2);
    ASSERT_FALSE(samples.empty());
    // The first sample recorded is the one that met the level (a scan of
    // the instrument may have been read late, never early).
    EXPECT_GE(samples.front()[1], kAt) << "started before the level";
    EXPECT_LE(samples.front()[1], kAt + 10) << "started long after the level";

    // A level the ramp is far past: armed, never fired; Stop says so.
    page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    std::snprintf(levelText, sizeof levelText, "%.6g", device->GetAmpPtr(2)->Calc(kFrom));
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_START_RISING_LEVEL, levelText));
    SetRuns(1, 0, 100, records, "Never");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording start"));
    ASSERT_TRUE(WaitFor([&] { return device->IsStartTriggerWaiting() != 0; }, 30000));
    // Armed, nothing recorded: the scans it takes are offered to the sheets,
    // so that the user sees the value the trigger waits on.
    std::vector<double> waiting;
    int64_t taken = 0;
    ASSERT_TRUE(WaitFor([&] { return device->GetWaitingValues(waiting, taken) && taken >= 3; }, 30000))
        << "no live values while the run waits for its trigger";
    ASSERT_GE(waiting.size(), 2u);
    EXPECT_GE(waiting[1], device->GetAmpPtr(2)->Calc(kFrom));
    EXPECT_LE(waiting[1], device->GetAmpPtr(2)->Calc(kFrom + 1000));
    EXPECT_EQ(device->GetSampleCount(), 0);
    Settle(1000);
    Shot(MainWindow(), "recording-armed-live-values");
    ASSERT_TRUE(ChooseMenu("Measure", "Recording end"));
    ASSERT_TRUE(WaitFor([] { return SysData().m_nRunState == RUNSTATE_IDLE; }, 60000)) << SysData().GetMessageText();
    Settle(200);
    Shot(MainWindow(), "recording-stopped-before-trigger");
    EXPECT_EQ(Frame().GetMessageLine()->GetText(),
              "Nothing was recorded: the run was stopped while it waited for its start trigger, which never came.");
    EXPECT_FALSE(std::filesystem::exists(records + "/USER/" + SysData().m_strToday + "/Never.smf"));
}


// A file name with path parts would put the recording outside the folder the
// page shows: leaving the field with one refuses it, saying why, and the
// name stays as it was, so does the destination shown.
TEST_F(RecordingPage, ANameWithPathPartsIsRefused)
{
    D* page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    const std::string name = page->GetText(D::IDC_FILE_NAME);
    const std::string destination = page->GetText(D::IDC_DESTINATION);
    ASSERT_FALSE(name.empty());
    for (const char* typed : {"../../evil", "sub/run", "..\\evil"}) {
        SCOPED_TRACE(typed);
        ui.ExpectMessage(std::string("\"") + typed + "\" is not a name", platform::IDOK);
        ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_FILE_NAME, typed));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000)) << "the name was taken";
        EXPECT_EQ(page->GetText(D::IDC_FILE_NAME), name);
        EXPECT_EQ(page->GetText(D::IDC_DESTINATION), destination);
    }
    Shot(MainWindow(), "recording-page-name-refused");
    // A plain name is taken.
    ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, D::IDC_FILE_NAME, "evil"));
    Settle(100);
    EXPECT_EQ(page->GetText(D::IDC_FILE_NAME), "evil");
}

// Counts out of their range are told with the range and not taken: a
// negative repeat count is not "not a number", and 30 hours do not become 23.
TEST_F(RecordingPage, CountsOutOfRangeAreToldAndNotTaken)
{
    D* page = OpenDeviceRoot();
    ASSERT_NE(page, nullptr);
    const struct {
        int id;
        const char* typed;
        const char* told;
    } cases[] = {
        {D::IDC_REPEAT, "-5", "\"-5\" is out of range: enter a whole number from 1 to 999."},
        {D::IDC_REPEAT, "1000", "\"1000\" is out of range: enter a whole number from 1 to 999."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        QWidget* edit = page->Control(c.id);
        ASSERT_NE(edit, nullptr);
        ASSERT_TRUE(edit->isEnabled());
        const std::string before = page->GetText(c.id);
        ui.ExpectMessage(c.told, platform::IDOK);
        ASSERT_NO_FATAL_FAILURE(TypeAndLeave(*page, c.id, c.typed));
        ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 5000)) << "nothing was said";
        EXPECT_EQ(page->GetText(c.id), before) << "the value stays as it was";
    }
}

} // namespace

// The progress window and the folder choice.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QProgressBar>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <thread>

#include "../../tests/TempIni.h"
#include "DialogTestSupport.h"
#include "framework/MeasureFile.h"
#include "testing/fakes/FakeDevice.h"
#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DlgProgress.h"
#include "framework/dialogs/FolderDialog.h"

namespace {

// Runs the progress window through its two ways of counting, an amount done of a total or a plain
// percentage, and checks the read-out text against the bar after each step. Further tests cover
// who destroys the window, what it stands above, when it paints and which thread may open it. The
// folder choice is then driven by scripted answers, and a measurement save is watched from inside
// the device's own Save, while the window is still up. Posted messages and repaints take effect
// only when the event loop runs, so tests that depend on them settle or wait before checking.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false lets each event go on to the label, so counting does not stop the painting
    // it counts.
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Records the number of each message it is sent, in order, and drops both parameters; a test can
// thus compare the whole list and catch a repeated message as well as a missing one.
struct Owner : CChildDlg {
    std::vector<uint32_t> heard;
    void OnMessage(uint32_t msg, uintptr_t, intptr_t) override { heard.push_back(msg); }
};

TEST(DlgProgress, CountModeShowsDoneOfTotalAndTheBarInPercent)
{
    CDlgProgress progress;
    ASSERT_TRUE(progress.Create(nullptr, 0, "Save file", "Now, file is being saved."));
    EXPECT_EQ(progress.Title(), "Save file");
    std::string text;
    EXPECT_EQ(progress.GetText(text), "Now, file is being saved.");
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "");
    EXPECT_EQ(progress.SetAllSize(200), 200);
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "0/200");
    EXPECT_EQ(progress.AddSize(50), 50);
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "50/200");
    // 50 of 200 is 50 * 100 / 200 = 25 percent; AddSize returns the running sum, not the amount
    // just added.
    EXPECT_EQ(progress.GetPos(CDlgProgress::IDC_BAR), 25);
    dialogtest::Shot(progress.Widget(), "progress");
    EXPECT_EQ(progress.AddSize(0), 50); // nothing happens
    EXPECT_EQ(progress.AddSize(150), 200);
    EXPECT_EQ(progress.GetPos(CDlgProgress::IDC_BAR), 100);
}

// A count of bytes reads in one unit, the total's; a long read-out is
// shown whole.
TEST(DlgProgress, BytesReadInTheUnitOfTheirTotalAndAreNeverCut)
{
    // The unit changes at powers of 1024 of the total: 1023 stays in B, while 1536 reads 1.50 KB
    // and makes 60 bytes read 60 / 1024 = 0.06. The last row is one byte short of a GB, so it
    // stays in MB and rounds up to 1024.00, which makes it the widest byte read-out.
    const struct {
        int64_t done, total;
        const char* shown;
    } cases[] = {{0, 0, "0 / 0 B"},
                 {300, 1023, "300 / 1023 B"},
                 {60, 1536, "0.06 / 1.50 KB"},
                 {138000, 2097152, "0.13 / 2.00 MB"},
                 {2097152, 2097152, "2.00 / 2.00 MB"},
                 {int64_t(1) << 30, int64_t(3) << 30, "1.00 / 3.00 GB"},
                 {1073741823, 1073741823, "1024.00 / 1024.00 MB"}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgProgress::ByteReadout(c.done, c.total), c.shown) << c.done << " of " << c.total;

    CDlgProgress progress;
    progress.SetCountUnit(CDlgProgress::CountUnit::Bytes);
    ASSERT_TRUE(progress.Create(nullptr, 0, "Data transfer ...", "Data transfer ..."));
    progress.SetAllSize(2097152);
    EXPECT_EQ(progress.AddSize(138000), 138000);
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "0.13 / 2.00 MB");
    // The percentage is cut, not rounded: 138000 * 100 / 2097152 is about 6.58 and the bar shows
    // 6.
    EXPECT_EQ(progress.GetPos(CDlgProgress::IDC_BAR), 6);
    dialogtest::Shot(progress.Widget(), "progress_bytes");
    // The widest read-outs fit their place, counts of millions included.
    auto* readout = qobject_cast<QLabel*>(progress.Control(CDlgProgress::IDC_READOUT));
    ASSERT_NE(readout, nullptr);
    for (const char* widest : {"1024.00 / 1024.00 MB", "2097152000/2097152000"})
        EXPECT_LE(readout->fontMetrics().horizontalAdvance(widest), readout->contentsRect().width()) << widest;
}

TEST(DlgProgress, ATotalOfZeroKeepsTheBarAtZero)
{
    CDlgProgress progress;
    ASSERT_TRUE(progress.Create(nullptr, 0, nullptr, nullptr));
    progress.SetAllSize(0);
    // The count may pass the total: 7 of 0 is kept and shown as it is, while the bar stays at 0
    // because no share can be worked out from a zero total.
    EXPECT_EQ(progress.AddSize(7), 7);
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "7/0");
    EXPECT_EQ(progress.GetPos(CDlgProgress::IDC_BAR), 0);
    // Without a window every count is still kept.
    CDlgProgress hidden;
    hidden.SetAllSize(4);
    EXPECT_EQ(hidden.AddSize(1), 1);
    EXPECT_EQ(hidden.SetPercent(40), 40);
    EXPECT_EQ(hidden.GetPercent(), 40);
}

TEST(DlgProgress, TheSamePercentageRepaintsOnce)
{
    CDlgProgress progress;
    ASSERT_TRUE(progress.Create(nullptr, 0, nullptr, nullptr));
    // -1 means no percentage has been set yet, which keeps that state apart from a real 0.
    EXPECT_EQ(progress.GetPercent(), -1);
    PaintCounter counter;
    // The filter sits on the read-out label alone, so repaints of the bar or the frame are not
    // counted.
    progress.Control(CDlgProgress::IDC_READOUT)->installEventFilter(&counter);
    EXPECT_EQ(progress.SetPercent(30), 30);
    dialogtest::Settle();
    EXPECT_EQ(progress.GetText(CDlgProgress::IDC_READOUT), "30%");
    EXPECT_EQ(progress.GetPos(CDlgProgress::IDC_BAR), 30);
    // At least one, not exactly one: how many paint events a change causes is up to Qt and the
    // platform.
    EXPECT_GE(counter.paints, 1);
    counter.paints = 0;
    EXPECT_EQ(progress.SetPercent(30), 30);
    dialogtest::Settle();
    EXPECT_EQ(counter.paints, 0);
    progress.SetPercent(31);
    dialogtest::Settle();
    EXPECT_GE(counter.paints, 1);
}

TEST(DlgProgress, StopButtonOnlyWithACancelMessageAndItTellsTheOwner)
{
    Owner owner;
    owner.Create();
    {
        // Built without an owner and held in this block, so it is destroyed here, before the
        // dialog it was created on.
        CDlgProgress quiet;
        ASSERT_TRUE(quiet.Create(&owner, 0, nullptr, nullptr));
        EXPECT_FALSE(quiet.IsVisible(CDlgProgress::IDC_STOP));
    }
    constexpr uint32_t kStopMessage = 0x0400 + 1;
    // On the heap because the close message at the end deletes the object; on the stack it would
    // be destroyed twice.
    auto* progress = new CDlgProgress(&owner);
    ASSERT_TRUE(progress->Create(&owner, kStopMessage, "CSV conversion", "In CSV conversion"));
    EXPECT_TRUE(progress->IsVisible(CDlgProgress::IDC_STOP));
    progress->Fire(CDlgProgress::IDC_STOP, platform::Notify::Clicked);
    EXPECT_EQ(progress->GetCancel(), 1);
    // The whole list is compared, so one click must send exactly one message.
    EXPECT_EQ(owner.heard, std::vector<uint32_t>{kStopMessage});
    EXPECT_TRUE(progress->IsCreated()); // the window stays
    // A close message: the window goes and, having an owner, the object too.
    progress->Post(CDlgProgress::WM_CLOSE, 0, 0);
    // The posted close is handled here; progress must not be used after this.
    dialogtest::Settle();
}

TEST(DlgProgress, ClosedWithAnOwnerTheWindowDeletesItself)
{
    // Static because a local class cannot use the automatic variables of the function around it,
    // and because it must outlive the object that sets it. It is reset below since a static keeps
    // its value when the test is repeated in one process.
    static bool gone;
    gone = false;
    struct Watched : CDlgProgress {
        using CDlgProgress::CDlgProgress;
        ~Watched() override { gone = true; }
    };
    Owner owner;
    owner.Create();
    auto* progress = new Watched(&owner);
    ASSERT_TRUE(progress->Create(&owner, 0, nullptr, nullptr));
    progress->Post(CDlgProgress::WM_CLOSE, 0, 0);
    EXPECT_TRUE(dialogtest::WaitFor([] { return gone; }));
}

// Opened from a dialog, the progress window stands above it: over a modal
// dialog it would otherwise stay hidden behind it for the whole operation.
TEST(DlgProgress, StandsAboveTheWindowItWasOpenedFrom)
{
    platform::Dialog list("list");
    list.AddControl(1, platform::ControlKind::Static, "x");
    ASSERT_TRUE(list.Create());
    list.Widget()->show();
    {
        CDlgProgress progress;
        // Set before Create, which is given no parent here; the second half gets the same result
        // from the owner alone.
        progress.SetStandAbove(&list);
        ASSERT_TRUE(progress.Create(nullptr, 0, "Data transfer ...", "Data transfer ..."));
        EXPECT_TRUE(progress.Widget()->isVisible());
        EXPECT_TRUE(IsStandingAbove(progress, list));
    }
    Owner owner;
    ASSERT_TRUE(owner.Create());
    owner.Widget()->show();
    auto* progress = new CDlgProgress(&owner);
    ASSERT_TRUE(progress->Create(&owner, 0, nullptr, nullptr));
    EXPECT_TRUE(IsStandingAbove(*progress, owner));
    progress->Close();
}

TEST(DlgProgress, NoWindowOffTheUserInterfaceThread)
{
    // Starts as true so that only Create's own answer can make it false. The join below comes
    // before the read, so the two threads never touch it at once.
    bool created = true;
    std::thread worker([&] {
        CDlgProgress progress;
        created = progress.Create(nullptr, 0, "x", "y");
    });
    worker.join();
    EXPECT_FALSE(created);
}

TEST(FolderDialog, StartsAtAnExistingFolderElseAtTheRoot)
{
    auto ui = dialogtest::Script();
    const std::string existing = std::filesystem::temp_directory_path().string();
    // One answer for each DoModal, used in order; nullopt stands for a cancelled choice.
    ui->ExpectFolder(std::string("/chosen/folder")).ExpectFolder(std::nullopt).ExpectFolder(std::string("/x"));
    CFolderDialog dlg;
    dlg.m_path = existing;
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    EXPECT_EQ(dlg.GetPathName(), "/chosen/folder");
    dlg.m_path = "/no/such/folder/here";
    EXPECT_EQ(dlg.DoModal(), platform::IDCANCEL);
    // Cancelling leaves the path as it was, even though that folder does not exist.
    EXPECT_EQ(dlg.GetPathName(), "/no/such/folder/here");
    dlg.m_root = existing;
    EXPECT_EQ(dlg.DoModal(), platform::IDOK);
    // The first start is the existing m_path. The other two fall back to m_root, which is still
    // unset at the second call and names a real folder at the third.
    EXPECT_EQ(ui->FolderStarts(), (std::vector<std::string>{existing, "", existing}));
}

} // namespace

namespace {

// A device whose save reports half done and looks at the windows shown then.
struct SavingDevice : FakeDevice {
    std::vector<std::string> windowsSeen;
    int percentSeen = -1;
    std::string readoutSeen;
    // Looks at the windows from within the save, right after reporting 1 of 2, because the
    // progress window is gone once the save has returned.
    int Save(CFileEx&, int64_t, int64_t, int32_t) override
    {
        SendProgressMsg(1, 2);
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible()) {
                windowsSeen.push_back(w->windowTitle().toStdString());
                if (auto* bar = w->findChild<QProgressBar*>())
                    percentSeen = bar->value();
                // Controls are found by object name, which is the control's number as text.
                if (auto* readout = w->findChild<QLabel*>(QString::number(CDlgProgress::IDC_READOUT)))
                    readoutSeen = readout->text().toStdString();
            }
        return 1;
    }
};

// Saves the one device into a fresh .smf, as the program's Save does.
void SaveOne(const TempIni& ini, SavingDevice& device)
{
    CDevice* devices[1] = {&device};
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    CMeasureFile file;
    file.Save((ini.Dir() / "progress.smf").string().c_str(), meas, trig, alrm, 1, devices, 0, 0, 0);
}

TEST(MeasureFileProgress, SavingShowsTheProgressWindowWhileItRuns)
{
    TempIni ini;
    SavingDevice device;
    // Index 0 makes it the first of a set of one, so its half done is half of the whole save: 50%.
    device.SetIndex(0);
    SaveOne(ini, device);
    EXPECT_NE(std::find(device.windowsSeen.begin(), device.windowsSeen.end(), "Save file"), device.windowsSeen.end());
    EXPECT_EQ(device.percentSeen, 50);
    EXPECT_EQ(device.readoutSeen, "50%");
    // Gone when the save is.
    dialogtest::Settle();
    for (QWidget* w : QApplication::topLevelWidgets())
        EXPECT_FALSE(w->isVisible() && w->windowTitle() == "Save file");
}

TEST(MeasureFileProgress, ADeviceNumberedOutsideTheSavedSetKeepsTheBarInRange)
{
    TempIni ini;
    SavingDevice device; // never numbered: index -1
    SaveOne(ini, device);
    // The same report of 1 of 2 as in the test above, but index -1 lies outside the set of one, so
    // the bar shows 0 and not a value outside its range.
    EXPECT_EQ(device.percentSeen, 0);
    EXPECT_EQ(device.readoutSeen, "0%");
}

} // namespace

namespace {

// Counts the paints of the progress window's text line, whichever window.
class TextPaints : public QObject {
public:
    int paints = 0;
    // Installed on the application, it sees the events of every object, so it has to pick out the
    // text line by its object name.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Paint && o->objectName() == QString::number(CDlgProgress::IDC_TEXT))
            ++paints;
        return false;
    }
};

// A long operation blocks the window's thread right after the window comes
// up (the first block asked of an instrument that is slow to answer): the
// window is drawn, its text and bar, before Create returns, not left empty.
TEST(DlgProgress, TheWindowIsDrawnBeforeCreateReturns)
{
    TextPaints counter;
    // Goes on the application because the label does not exist before Create. It comes off again
    // straight after, with no settling between, so only paints made inside Create count.
    qApp->installEventFilter(&counter);
    CDlgProgress progress;
    ASSERT_TRUE(progress.Create(nullptr, 0, "Data transfer ...", "Data transfer ..."));
    qApp->removeEventFilter(&counter);
    EXPECT_GE(counter.paints, 1) << "the window came up empty";
}

} // namespace

// The program starts with a project whose instrument cannot be reached: the
// main window is drawn and answers at once while the device opens under the
// progress window that names it; a device that does not open is named to the
// user with its connection and the reason, and the project's file keeps it
// until the user agrees to save without it.

#include "RecordingRoad.h"

#include "app/acquisition/MeasureFrame.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ProjectArchive.h"
#include "app/shell/TreeData.h"
#include "framework/dialogs/DlgProgress.h"
#include "platform/core/File.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {

// Counts the paints a window receives.
class PaintCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
    int paints = 0;
};

std::string FileBytes(const std::string& path)
{
    std::string bytes;
    platform::ReadWholeFile(path, bytes);
    return bytes;
}

int DevicesInFile(const std::string& path)
{
    std::unique_ptr<CTreeData> tree(CProjectArchive::ReadTreeFile(path, nullptr, nullptr, nullptr, 0));
    int n = 0;
    for (CTreeData* node = FirstNodeOfKind(tree.get(), TreeKind::kDeviceRoot); node; node = nullptr)
        for (CTreeData* d = node->FirstChild(); d; d = d->Next())
            n += TreeKind::IsDevice(d->Kind()) ? 1 : 0;
    return n;
}

class StartUpDevice : public RecordingRoad {
protected:
    // A project with one device of the simulated instrument, saved as the
    // work folder's default project; the program is stopped again.
    void SaveDefaultProject()
    {
        ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
        ASSERT_TRUE(StartProgram());
        ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
        ASSERT_TRUE(Project()->OnSaveDocument(project));
        StopProgram();
        ASSERT_EQ(DevicesInFile(project), 1);
    }
    CTreeData* DeviceNode() { return Project() ? Project()->DeviceNode(0) : nullptr; }
    bool Opening()
    {
        CTreeData* node = DeviceNode();
        return node && node->Record().I32(CMeasureDoc::kDeviceNodeState) == CMeasureDoc::kNodeOpening;
    }

    InProcessInstrument instrument;
    const std::string project = workDir + "/Measure.smp";
};

TEST_F(StartUpDevice, AnUnreachableInstrumentIsNamedAndTheProjectFileKeepsItsDevice)
{
    ASSERT_NO_FATAL_FAILURE(SaveDefaultProject());
    const std::string before = FileBytes(project);
    instrument.lan.reset(); // nothing listens at the instrument's port any more

    ui.ExpectMessage("Device 1 (No1:", platform::IDOK);
    ASSERT_TRUE(StartProgram());
    ASSERT_EQ(ui.Remaining(), 0u) << ::testing::PrintToString(ui.Asked());
    const std::string told = ui.Asked().back();
    EXPECT_NE(told.find("connection 127.0.0.1"), std::string::npos) << told;
    EXPECT_NE(told.find("could not be opened: Connecting error"), std::string::npos) << told;
    ASSERT_NE(Project(), nullptr);
    EXPECT_EQ(Project()->DeviceCount(), 0);
    Settle(300);
    Shot(MainWindow(), "startup-device-not-opened");

    // Saving the project over its file asks first; No keeps the file as it was.
    ui.ExpectMessage("Saving now removes its settings from", platform::IDNO, platform::MB_YESNO);
    EXPECT_FALSE(Project()->OnSaveDocument(project));
    EXPECT_EQ(FileBytes(project), before);
    EXPECT_EQ(DevicesInFile(project), 1);
    // Yes saves the project as it is now.
    ui.ExpectMessage("Saving now removes its settings from", platform::IDYES, platform::MB_YESNO);
    EXPECT_TRUE(Project()->OnSaveDocument(project));
    EXPECT_EQ(DevicesInFile(project), 0);
}

TEST_F(StartUpDevice, TheWindowIsDrawnAndAnswersWhileASilentInstrumentOpens)
{
    ASSERT_NO_FATAL_FAILURE(SaveDefaultProject());
    instrument.sim.InjectFault({kxsim::SimFaultKind::Silence, 0, "", 1000000});

    ui.ExpectMessage("could not be opened", platform::IDOK);
    ASSERT_TRUE(StartProgram());
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    PaintCounter counter;
    window->installEventFilter(&counter);
    ASSERT_TRUE(Opening()) << "the device is still opening when start-up returns";

    // While it opens: the window paints, posted work runs, and the progress
    // window names the device.
    bool answered = false;
    QTimer::singleShot(0, window, [&] { answered = true; });
    window->update();
    CMeasureFrame* frame = Project()->Frame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(WaitFor([&] { return answered && counter.paints > 0 && frame->OpenProgress() != nullptr; }, 20000));
    EXPECT_TRUE(Opening()) << "all that happened before the open ended";
    std::string text;
    frame->OpenProgress()->GetText(text);
    EXPECT_NE(text.find("Device 1 (No1:"), std::string::npos) << text;
    EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
    Shot(frame->OpenProgress()->Widget(), "startup-device-opening-progress");
    Shot(window, "startup-device-opening");

    // The instrument never answers: the device is named with its reason, and
    // the progress window goes.
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }, 60000)) << SysData().GetMessageText();
    window->removeEventFilter(&counter);
    EXPECT_EQ(Project()->DeviceCount(), 0);
    EXPECT_NE(ui.Asked().back().find("connection 127.0.0.1"), std::string::npos) << ui.Asked().back();
    ASSERT_TRUE(WaitFor([&] { return frame->OpenProgress() == nullptr; }, 5000));
    EXPECT_EQ(DevicesInFile(project), 1) << "the file keeps the device";
}

} // namespace

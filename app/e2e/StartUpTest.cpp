// The program starts as a user starts it: the main window with its menus, the
// device plug-ins of the build, a new project when the work folder has none.
// The very first start asks where the instrument is instead of trying a
// connection nobody chose, and asks again, with what was typed, when nothing
// answers there.
#include "AppHarness.h"
#include "DialogDriving.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/shell/MessageLine.h"
#include "app/shell/ShellIds.h"
#include "framework/PluginLoader.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "framework/dialogs/ConnectDevPage.h"
#include "framework/dialogs/ConnectLanDlg.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/Ui.h"

#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QRadioButton>

namespace {

using StartUp = AppHarness;

TEST_F(StartUp, MainWindowWithMenusAndTheDevicePlugins)
{
    ASSERT_TRUE(StartProgram());
    QWidget* window = MainWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(WaitFor([&] { return window->isVisible(); }));
    auto* main = qobject_cast<QMainWindow*>(window);
    ASSERT_NE(main, nullptr);
    QStringList titles;
    for (QAction* a : main->menuBar()->actions())
        titles << a->text().remove('&');
    EXPECT_TRUE(titles.contains("File")) << titles.join(",").toStdString();

    EXPECT_GE(GetPluginNum(), 1) << "the TW8400 plug-in of the build is loaded";
    // A message box that names no caption carries the program's name as the
    // user knows it, not the executable's file name.
    EXPECT_EQ(platform::MessageCaption(), "Korundex");
    Shot(window, "startup");
}

TEST_F(StartUp, TheVeryFirstStartAsksForTheConnectionAndNamesTheNewProjectAsNew)
{
    ASSERT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty());
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(ui.connectionsCancelled, 1) << "the connection dialog comes up";
    platform::DocTemplate* projects = App().Docs().FindTemplateById(IDR_MEASURE);
    ASSERT_NE(projects, nullptr);
    ASSERT_EQ(projects->GetDocumentCount(), 1u);
    auto* doc = dynamic_cast<CMeasureDoc*>(projects->GetDocument(0));
    ASSERT_NE(doc, nullptr);
    ASSERT_TRUE(WaitFor([&] { return doc->Frame() && !doc->Frame()->GetTitle().empty(); }));
    Settle(300);
    Shot(MainWindow(), "startup-first");
    EXPECT_EQ(doc->DeviceCount(), 0) << "no instrument was named";
    EXPECT_EQ(Frame().GetMessageLine()->GetText().find("Error"), std::string::npos)
        << Frame().GetMessageLine()->GetText();
    // The project is new: no file of it exists, and the window does not name one.
    ASSERT_FALSE(platform::FileExists(workDir + "/Measure.smp"));
    EXPECT_EQ(doc->Frame()->GetTitle().find("Measure.smp"), std::string::npos) << doc->Frame()->GetTitle();
    EXPECT_EQ(doc->Frame()->GetTitle().rfind(doc->GetTitle(), 0), 0u) << doc->Frame()->GetTitle();
    // Leaving the project the program made asks nothing (an unexpected
    // question fails the test), and nothing nobody chose is stored.
    StopProgram();
    EXPECT_TRUE(platform::ProfileKeys("DEV_CONNECT_INFO", folder.Ini()).empty());
    // The next start asks again.
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(ui.connectionsCancelled, 2);
}

// At the very first start the user types an address where nothing answers:
// the connection is asked for again with that address as it was typed (not
// the default one), in the dialog's own modal loop.
TEST_F(StartUp, AnAddressWhereNothingAnswersIsAskedForAgainAsTyped)
{
    ui.cancelConnection = false;
    constexpr const char* kTyped = "127.0.0.9";
    struct Shown {
        bool typing = false;
        std::string address;
    } again;
    const auto lanPage = [](platform::Dialog& d, QRadioButton*& typing, QLineEdit*& edit) {
        auto& dlg = static_cast<CConnectDevDlg&>(d);
        CConnectDevPage* page = dlg.GetPage(dlg.GetChosenIndex());
        ASSERT_NE(page, nullptr);
        typing = page->Widget()->findChild<QRadioButton*>(QString::number(CConnectLanDlg::IDC_TYPING_MODE));
        edit = page->Widget()->findChild<QLineEdit*>(QString::number(CConnectLanDlg::IDC_ADDRESS));
        ASSERT_NE(typing, nullptr);
        ASSERT_NE(edit, nullptr);
    };
    ui.ExpectModalLoop(
        [&](platform::Dialog& d) {
            QRadioButton* typing = nullptr;
            QLineEdit* edit = nullptr;
            ASSERT_NO_FATAL_FAILURE(lanPage(d, typing, edit));
            QTest::mouseClick(typing, Qt::LeftButton);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClicks(edit, kTyped);
            Shot(d.Widget(), "startup-connection-typed");
            dialogdriving::Press(d, platform::IDOK);
        },
        "Device Connect");
    ui.ExpectModalLoop(
        [&](platform::Dialog& d) {
            QRadioButton* typing = nullptr;
            QLineEdit* edit = nullptr;
            ASSERT_NO_FATAL_FAILURE(lanPage(d, typing, edit));
            again.typing = typing->isChecked();
            again.address = edit->text().toStdString();
            Settle(50);
            Shot(d.Widget(), "startup-connection-asked-again");
            dialogdriving::Press(d, platform::IDCANCEL);
        },
        "Device Connect");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_TRUE(again.typing) << "the address typed is shown where it was typed";
    EXPECT_EQ(again.address, kTyped);
    platform::DocTemplate* projects = App().Docs().FindTemplateById(IDR_MEASURE);
    ASSERT_NE(projects, nullptr);
    ASSERT_EQ(projects->GetDocumentCount(), 1u);
    auto* doc = dynamic_cast<CMeasureDoc*>(projects->GetDocument(0));
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->DeviceCount(), 0) << "the user gave up";
}

} // namespace

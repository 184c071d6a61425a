// A user previews the project window from the File menu, sets the margins
// from the preview's button, prints the page to a PDF file and closes the
// preview; the empty main window shows its blue background and picture.
// With the preview open, File > Exit asks about a changed project in a box
// that is drawn and answers the user's clicks and keys.
#include "AppHarness.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/settings/DecimalPoint.h"
#include "app/shell/DlgPreviewMargin.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/MDIClient.h"
#include "app/shell/MariginPreviewView.h"
#include "app/shell/PrintMargins.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "app/shell/tests/PdfPages.h"
#include "platform/core/File.h"
#include "platform/core/Profile.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DocTemplate.h"
#include "platform/ui/PrintPreview.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QScreen>
#include <QTest>
#include <QToolBar>
#include <QWidget>

#include <string>

namespace {

using PrintPreview = AppHarness;

// Clicks the preview toolbar's button whose text (without '&') is text.
bool ClickPreviewButton(CMariginPreviewView& preview, const QString& text)
{
    for (QToolBar* bar : preview.Widget()->findChildren<QToolBar*>())
        for (QAction* a : bar->actions())
            if (QString(a->text()).remove('&') == text) {
                QWidget* button = bar->widgetForAction(a);
                if (!button)
                    return false;
                QTest::mouseClick(button, Qt::LeftButton);
                return true;
            }
    return false;
}

// What the screen shows of a window: the picture its paints left in the
// window's backing store, black where nothing was ever drawn.
QImage OnScreen(QWidget& window)
{
    QScreen* screen = window.screen();
    return screen ? screen->grabWindow(window.winId()).toImage() : QImage();
}

// Whether the message box is drawn: its face shows the window colour and
// some pixel of it is dark (its text), not one flat colour.
bool Drawn(QWidget& box)
{
    const QImage image = OnScreen(box);
    if (image.isNull())
        return false;
    const QColor face = box.palette().color(QPalette::Window);
    bool faceSeen = false;
    bool darkSeen = false;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QColor c = image.pixelColor(x, y);
            faceSeen = faceSeen || c.rgb() == face.rgb();
            darkSeen = darkSeen || c.lightness() < 80;
        }
    return faceSeen && darkSeen;
}

QAbstractButton* BoxButton(QWidget& box, QMessageBox::StandardButton which)
{
    auto* messageBox = qobject_cast<QMessageBox*>(&box);
    return messageBox ? messageBox->button(which) : nullptr;
}

TEST_F(PrintPreview, FromTheFileMenuWithMarginsToAPdfPage)
{
    const PrintMarginSettings saved = PrintMargins();
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));

    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView& preview = *Frame().GetPrintPreview();
    EXPECT_EQ(preview.Preview().PageCount(), 1);
    Settle(200);
    Shot(preview.Widget(), "print-preview");

    ui.ExpectDialog([](platform::Dialog& d) {
        // "Print to paper": the window stretched to the page inside these margins.
        d.CheckRadioButton(DlgPreviewMargin::IDC_PRINT_TO_PAPER, DlgPreviewMargin::IDC_KEEP_ASPECT,
                           DlgPreviewMargin::IDC_PRINT_TO_PAPER);
        d.Fire(DlgPreviewMargin::IDC_PRINT_TO_PAPER, platform::Notify::Clicked);
        d.SetText(DlgPreviewMargin::IDC_TOP, "30 mm");
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    }, "Margin Settings");
    ASSERT_TRUE(ClickPreviewButton(preview, "Setup Margin(M)"));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(PrintMargins().chosen, 1);
    EXPECT_EQ(PrintMargins().setChoice, 0);
    EXPECT_EQ(PrintMargins().sets[0].top, 30);
    EXPECT_EQ(platform::ProfileGetString("PRINT", "PRINT_AUTO_ONOFF", "", folder.Ini()), "1");

    const std::string pdf = folder.Path("project-window.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ClickPreviewButton(preview, "Print(P)..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));

    ASSERT_TRUE(ClickPreviewButton(preview, "Close(C)"));
    EXPECT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() == nullptr; }));
    PrintMargins() = saved;
}

// While the preview shows, the decimal-places command reaches it: the dialog
// opens and the page is drawn again with the places chosen.
TEST_F(PrintPreview, TheDecimalPlacesCommandOpensItsDialogFromThePreview)
{
    const int places = SysData().m_nDecimalPoint;
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));
    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView& preview = *Frame().GetPrintPreview();
    const int choice = places == 3 ? 1 : 3;
    ui.ExpectDialog([choice](platform::Dialog& d) {
        d.SetCurSel(CDecimalPoint::IDC_DECIMALS, choice);
        d.Fire(platform::IDOK, platform::Notify::Clicked);
    }, "DecimalPoint");
    EXPECT_TRUE(Frame().SendCommand(CMariginPreviewView::ID_DECIMAL_POINT));
    EXPECT_TRUE(WaitFor([&] { return ui.Remaining() == 0; }));
    EXPECT_EQ(SysData().m_nDecimalPoint, choice);
    EXPECT_EQ(Frame().GetPrintPreview(), &preview) << "the preview stays open";
    Settle(300);
    Shot(preview.Widget(), "print-preview-decimal-places");
    ASSERT_TRUE(ClickPreviewButton(preview, "Close(C)"));
    EXPECT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() == nullptr; }));
    SysData().m_nDecimalPoint = places;
}

// With the preview open, File > Exit asks whether to save the changed
// project in Qt's own message box, in its own loop: the box is drawn (its
// text and face reach the screen) and answers the keys and clicks of the
// user. Escape keeps the program and its preview; asked again, a click on
// No ends the program.
TEST_F(PrintPreview, ExitsQuestionOverThePreviewIsDrawnAndAnswered)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));
    platform::DocTemplate* projects = App().Docs().FindTemplateById(IDR_MEASURE);
    ASSERT_NE(projects, nullptr);
    auto* project = dynamic_cast<CMeasureDoc*>(projects->GetDocument(0));
    ASSERT_NE(project, nullptr);
    ASSERT_NE(project->WindowRoot(), nullptr);
    project->WindowRoot()->SetName("Line 2");
    project->WindowRoot()->MarkDocumentModified();

    ASSERT_TRUE(ChooseMenu("File", "Print Preview"));
    ASSERT_TRUE(WaitFor([&] { return Frame().GetPrintPreview() && Frame().GetPrintPreview()->Widget()->isVisible(); }));
    CMariginPreviewView* preview = Frame().GetPrintPreview();
    Settle(200);

    int drawn = 0;
    const auto answer = [&](QMessageBox::StandardButton button, const std::string& shot) {
        ui.ExpectRealMessage("Save changes", [&, button, shot](QWidget& box) {
            QElapsedTimer shown;
            shown.start();
            bool seen = false;
            while (!(seen = Drawn(box)) && shown.elapsed() < 5000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            drawn += seen ? 1 : 0;
            Shot(&box, shot);
            if (button == QMessageBox::Cancel) {
                QTest::keyClick(&box, Qt::Key_Escape);
                return;
            }
            QAbstractButton* pressed = BoxButton(box, button);
            ASSERT_NE(pressed, nullptr);
            QTest::mouseClick(pressed, Qt::LeftButton);
        });
    };
    answer(QMessageBox::Cancel, "print-preview-exit-question");
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    ASSERT_TRUE(WaitFor([&] { return ui.RealMessagesLeft() == 0 && !QApplication::activeModalWidget(); }));
    EXPECT_EQ(drawn, 1) << "the question over the preview is drawn";
    Settle(200);
    EXPECT_TRUE(MainWindow()->isVisible()) << "Escape keeps the program";
    EXPECT_EQ(Frame().GetPrintPreview(), preview) << "and its preview";
    EXPECT_TRUE(project->IsModified());

    answer(QMessageBox::No, "print-preview-exit-question-again");
    ASSERT_TRUE(ChooseMenu("File", "Exit"));
    EXPECT_EQ(RunMessageLoop(), 0);
    EXPECT_EQ(ui.RealMessagesLeft(), 0u);
    EXPECT_EQ(drawn, 2);
    EXPECT_FALSE(MainWindow()->isVisible());
}

TEST_F(PrintPreview, PrintingFromTheFileMenuAsksForThePrinter)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible() && Frame().GetActiveView() != nullptr; }));
    const std::string pdf = folder.Path("printed.pdf");
    ui.ExpectPrinter([pdf](platform::PrinterSetup& s) {
        s.pdfPath = pdf;
        return true;
    });
    ASSERT_TRUE(ChooseMenu("File", "Print..."));
    EXPECT_TRUE(WaitFor([&] { return PdfPages(pdf) == 1; }));
}

TEST_F(PrintPreview, TheEmptyMainWindowShowsItsBackground)
{
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitFor([&] { return MainWindow()->isVisible(); }));
    // The project window opened at start fills the main window: the user
    // closes it first; its untouched new project goes without a question.
    ASSERT_TRUE(ChooseMenu("Window", "Close all"));
    ASSERT_TRUE(WaitFor([&] { return ui.Remaining() == 0 && Frame().GetActiveView() == nullptr; }));
    Settle(200);
    Shot(MainWindow(), "main-window-background");
    const QImage area = Frame().ClientArea()->grab().toImage();
    const platform::COLORREF blue = CMDIClient::kBackground;
    const QColor expected(platform::GetRValue(blue), platform::GetGValue(blue), platform::GetBValue(blue));
    EXPECT_EQ(area.pixelColor(area.width() - 3, area.height() - 3), expected);
}

} // namespace

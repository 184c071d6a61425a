// A TW2200 reached over a serial line, as the user connects it in the
// connection dialog of the first start: the program keeps the line, and its
// next start opens the instrument on that line by itself and records from it.

#include "RecordingRoad.h"

#include "DialogDriving.h"
#include "TW8400/dialogs/ConnectRS232CDlgEx.h"
#include "TW8400/dialogs/ConnectTW2200Page.h"
#include "app/shell/MessageLine.h"
#include "framework/ConnectInf.h"
#include "framework/Device.h"
#include "framework/dialogs/ConnectDevDlg.h"
#include "platform/core/Profile.h"
#include "testing/sim/SimSerial.h"

#include <QComboBox>
#include <QPushButton>
#include <QTest>

namespace {

class SerialLineStart : public RecordingRoad {};

TEST_F(SerialLineStart, ATW2200ConnectedOnASerialLineOpensOnItAtTheNextStart)
{
    InProcessInstrument instrument(kxsim::SimDialect::Tw2200());
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    // No connection chosen yet: the first start asks for the instrument.
    ASSERT_TRUE(platform::ProfileDeleteSection("DEV_CONNECT_INFO", folder.Ini()));
    kxsim::SimSerial line(instrument.sim);
    std::string error;
    ASSERT_TRUE(line.Start(&error)) << error;
    // The line under the COM name the serial port map gives it.
    ASSERT_TRUE(platform::ProfileWriteString("SERIAL_PORTS", "COM40", line.SlavePath(), folder.Ini()));

    ui.cancelConnection = false;
    ui.ExpectModalLoop(
        [&](platform::Dialog& d) {
            auto& dlg = static_cast<CConnectDevDlg&>(d);
            dialogdriving::Choose(dlg, CConnectDevDlg::IDC_DEVICE, "TW2200 Series");
            CConnectDevPage* page = dlg.GetPage(dlg.GetChosenIndex());
            ASSERT_NE(page, nullptr);
            dialogdriving::Choose(*page, CConnectTW2200Page::IDC_INTERFACE, "RS232C");
            auto* port =
                page->Widget()->findChild<QComboBox*>(QString::number(CConnectRS232CDlgEx::IDC_PORT));
            ASSERT_NE(port, nullptr);
            ASSERT_TRUE(port->isVisible());
            const int com40 = port->findText("COM40");
            ASSERT_GE(com40, 0) << "the mapped line is offered";
            port->setFocus();
            for (int guard = 0; port->currentIndex() != com40 && guard < 40; ++guard)
                QTest::keyClick(port, port->currentIndex() < com40 ? Qt::Key_Down : Qt::Key_Up);
            Shot(dlg.Widget(), "serial-line-connect");
            dialogdriving::Press(dlg, platform::IDOK);
        },
        "Device Connect");
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    ASSERT_NE(Project()->Device(0), nullptr);
    EXPECT_TRUE(Project()->Device(0)->IsConnect());
    EXPECT_EQ(App().ConnectInf().GetIfType(), tConnectInf::kSerial);
    EXPECT_EQ(App().ConnectInf().GetAddressText(), "COM40");
    StopProgram();

    // The next start asks nothing and opens the instrument on its line.
    const size_t cancelledBefore = ui.connectionsCancelled;
    ui.cancelConnection = true;
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    EXPECT_EQ(ui.connectionsCancelled, cancelledBefore) << "the connection was asked for again";
    ASSERT_NE(Project()->Device(0), nullptr);
    EXPECT_TRUE(Project()->Device(0)->IsConnect());
    EXPECT_EQ(Frame().GetMessageLine()->GetText().find("Connecting error"), std::string::npos)
        << Frame().GetMessageLine()->GetText();
    Settle(300);
    Shot(MainWindow(), "serial-line-next-start");

    // It records from the line, a run of 2 s losing nothing.
    EnableChannels(10);
    const std::string smf = RecordOneRun(2000000, 100, folder.Path("records"), "SerialLine");
    ASSERT_FALSE(smf.empty());
    EXPECT_GE(Project()->Device(0)->GetSampleCount(), 15);
    EXPECT_EQ(Project()->Device(0)->GetScanLosses().Lost(), 0);
    StopProgram();
}

} // namespace

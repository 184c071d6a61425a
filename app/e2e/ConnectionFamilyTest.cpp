// A session whose connection is of one instrument family meeting a device of
// the other (a project of that family opened): the connection keeps its own
// device code, so that the next new project and the next start connect to
// the family the user chose, with the plug-ins the program really loads.
#include "RecordingRoad.h"

#include "app/acquisition/MeasureDoc.h"
#include "app/shell/GlblSysData.h"
#include "framework/Device.h"
#include "framework/PluginLoader.h"
#include "platform/core/Profile.h"

namespace {

using ConnectionFamily = RecordingRoad;

TEST_F(ConnectionFamily, ADeviceOfTheOtherFamilyLeavesTheConnectionsDeviceCode)
{
    InProcessInstrument instrument; // a TW8400
    ASSERT_TRUE(instrument.Start(1, 100, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "PLUG_ID", 0x40, folder.Ini()));
    ASSERT_TRUE(platform::ProfileWriteInt("DEV_CONNECT_INFO", "DEV_CODE", 401, folder.Ini()));
    ASSERT_TRUE(StartProgram());
    ASSERT_TRUE(WaitDeviceOpened()) << SysData().GetMessageText();
    CMeasureDoc* doc = Project();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Device(0)->GetDeviceCode(), 401);

    // The device a TW2200 project's node makes, made current as opening that project does.
    CDevice* other = CreateProc(400);
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetDeviceCode(), 400);
    App().SetCurrentDevice(other);
    EXPECT_EQ(App().ConnectInf().GetDeviceCode(), 401) << "the connection's family keeps its device code";
    App().SetCurrentDevice(doc->Device(0));
    other->Destroy();
    EXPECT_EQ(App().ConnectInf().GetDeviceCode(), 401);

    StopProgram();
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "PLUG_ID", 0, folder.Ini()), 0x40);
    EXPECT_EQ(platform::ProfileGetInt("DEV_CONNECT_INFO", "DEV_CODE", 0, folder.Ini()), 401);
}

} // namespace

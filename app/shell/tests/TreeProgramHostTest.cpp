#include <gtest/gtest.h>

#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "app/shell/TreeProgramHost.h"
#include "app/shell/PlatformApp.h"
#include "framework/Settings.h"
#include "platform/core/MessageTarget.h"

namespace {

// The tree reads the program's settings and writes its message line through the host.
TEST(TreeProgramHostTest, NodesUseTheGlobalSettings)
{
    GLBL_SYSDATA& sys = SysData();
    const auto saved = std::make_tuple(sys.m_nDecimalPoint, sys.m_nRunState, sys.m_bAcqDocOpen, sys.m_rcDefault[2]);
    sys.m_nDecimalPoint = 2;
    sys.m_rcDefault[2] = {10, 20, 30, 40};
    sys.m_bAcqDocOpen = 0;

    CTreeProgramHost host;
    platform::QueueTarget owner;
    TreeNodeInput in;
    in.host = &host;
    CTreeData root(nullptr, nullptr, &owner, std::move(in));
    root.SetMeasureDoc(nullptr);
    EXPECT_EQ(sys.m_bAcqDocOpen, 1);

    CTreeRecord r;
    r.SetKind(TreeKind::kYtChannel);
    CTreeData* ch = new CTreeData(&root, &r, &owner);
    EXPECT_EQ(ch->Record().I32(CTreeRecord::kYtDecimals), 2);

    int32_t rect[4];
    host.GetDefaultRect(2, rect);
    EXPECT_EQ(rect[2], 30);
    host.GetDefaultRect(99, rect);
    EXPECT_EQ(rect[0], 0);

    // No device plug-in is loaded: a device code falls back to the generic
    // device, which opens on no connection; a connection block whose series
    // no plug-in serves makes no device and says so on yellow.
    r.SetKind(TreeKind::kDeviceA);
    r.SetI32(CTreeRecord::kConnectBlock + 4, 401);
    CTreeData* dev = new CTreeData(&root, &r, &owner);
    ASSERT_NE(dev->Device(), nullptr);
    EXPECT_EQ(dev->Record().I32(CTreeRecord::kOpened), 0);
    r.SetI32(CTreeRecord::kConnectBlock + 4, 0);
    r.SetI32(CTreeRecord::kConnectBlock, 9999);
    CTreeData* none = new CTreeData(&root, &r, &owner);
    EXPECT_EQ(none->Device(), nullptr);
    EXPECT_EQ(sys.GetMessageText(), "Device type acquisition error");
    EXPECT_EQ(sys.GetMessageBack(), 0x0000FFFFu);

    // Calculation and spectrum-analysis groups get their live objects, which
    // take devices and channels and give their records back.
    CTreeRecord calcRec;
    calcRec.SetKind(TreeKind::kCalcGroup);
    CTreeData* calc = new CTreeData(&root, &calcRec, &owner);
    ASSERT_NE(calc->Object(), nullptr);
    EXPECT_EQ(calc->Object()->GetChannelCount(), 0);
    uint8_t record[512] = {};
    EXPECT_FALSE(calc->Object()->GetChannelRecord(1, record, sizeof record));
    CTreeRecord anaRec;
    anaRec.SetKind(TreeKind::kAnalysisGroup);
    CTreeData* analysis = new CTreeData(&root, &anaRec, &owner);
    ASSERT_NE(analysis->Object(), nullptr);
    uint8_t settings[64] = {};
    EXPECT_TRUE(analysis->Object()->GetSettings(settings, sizeof settings)) << "default analysis settings";
    calc->Object()->AddDevice(dev->Device());
    analysis->Object()->AddDevice(dev->Device());
    calc->Object()->RemoveDevice(0);
    analysis->Object()->RemoveDevice(0);

    // The root is written with the running program's version.
    tagVerInfo info{};
    ReadModuleVersion("", info);
    root.RefreshForSave();
    EXPECT_EQ(root.Record().I32(CTreeRecord::kVersion), info.nMajor);
    EXPECT_EQ(root.Record().I32(CTreeRecord::kVersion + 4), info.nMinor);

    std::tie(sys.m_nDecimalPoint, sys.m_nRunState, sys.m_bAcqDocOpen, sys.m_rcDefault[2]) = saved;
}

} // namespace

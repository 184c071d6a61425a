#include <gtest/gtest.h>

#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "app/shell/TreeProgramHost.h"
#include "app/shell/PlatformApp.h"
#include "framework/Settings.h"
#include "graph/DisplayDevice.h"
#include "graph/DrawInfo.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "platform/core/Bytes.h"
#include "platform/core/MessageTarget.h"
#include "platform/core/Text.h"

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

// FFT graph sheets get the spectrum display, bound to the project's analysis
// object, which give the tree their settings, channel records and channel
// rectangles and draw the sheet.
TEST(TreeProgramHostTest, FftSheetsGetASpectrumDisplayOfTheAnalysisObject)
{
    CTreeProgramHost host;
    platform::QueueTarget owner;
    TreeNodeInput in;
    in.host = &host;
    CTreeData root(nullptr, nullptr, &owner, std::move(in));
    CTreeRecord anaRec;
    anaRec.SetKind(TreeKind::kAnalysisGroup);
    CTreeData* analysis = new CTreeData(&root, &anaRec, &owner);
    ASSERT_NE(analysis->Object(), nullptr);
    ASSERT_NE(analysis->Object()->GetAnalysis(), nullptr);

    TreeObjectInit init;
    init.kind = TreeKind::kFftSheet;
    init.owner = &owner;
    init.noticeMessage = 0x0400 + 104;
    init.analysis = analysis->Object();
    init.runningNumber = 3;
    CTreeObject* object = host.CreateObject(init);
    ASSERT_NE(object, nullptr);
    CDisplayDevice* display = object->GetDisplay();
    ASSERT_NE(display, nullptr);
    EXPECT_EQ(display->GetAnalysisDevice(), analysis->Object()->GetAnalysis());
    EXPECT_EQ(object->GetAnalysis(), nullptr);

    // A new sheet is named after its number; its first channel shows
    // analysis channel 1 under the analysis object's name.
    uint8_t settings[184] = {};
    ASSERT_TRUE(object->GetSettings(settings, sizeof settings));
    EXPECT_EQ(platform::RawField(settings + 32, 44), "Analysis3");
    EXPECT_EQ(object->GetChannelCount(), 0);
    EXPECT_EQ(object->AddDefaultChannel(), 1);
    EXPECT_EQ(object->GetChannelCount(), 1);
    uint8_t record[1032] = {};
    ASSERT_TRUE(object->GetChannelRecord(1, record, sizeof record));
    EXPECT_EQ(analysis->Object()->GetDeviceName(), "Analysis");
    EXPECT_EQ(platform::RawField(record + 8, 44), "Analysis:AS1:");
    EXPECT_FALSE(object->GetChannelRecord(2, record, sizeof record));
    EXPECT_EQ(object->AddStoredChannel(record, 100), 0) << "a short record is refused";
    EXPECT_EQ(object->AddStoredChannel(record, sizeof record), 1);
    EXPECT_EQ(object->GetChannelCount(), 2);

    // The program's default decimals go into both axis formats, kept to the 0..4 they know.
    for (auto [decimals, want] : {std::pair{2, 2}, {7, 4}, {-1, 0}}) {
        object->SetDefaultDecimals(decimals);
        ASSERT_TRUE(object->GetSettings(settings, sizeof settings));
        EXPECT_EQ(platform::GetI32LE(settings + 128), want) << decimals;
        EXPECT_EQ(platform::GetI32LE(settings + 132), want) << decimals;
    }

    // No channel rectangle before the sheet is drawn; afterwards one band
    // each inside the sheet, the first above the second.
    int32_t r1[4] = {}, r2[4] = {};
    EXPECT_FALSE(object->GetChannelRect(1, r1));
    platform::Bitmap bitmap;
    ASSERT_TRUE(bitmap.Create(400, 300));
    platform::DrawContext dc;
    dc.SelectBitmap(bitmap);
    CDrawInfo info;
    info.SetDC(&dc);
    info.SetSheetRect(platform::Rect{10, 20, 390, 290});
    object->DoProcess(-1); // no device: the graphs stay empty, nothing breaks
    object->OnDrawGraph(&info);
    object->OnDrawGraph(nullptr);
    ASSERT_TRUE(object->GetChannelRect(1, r1));
    ASSERT_TRUE(object->GetChannelRect(2, r2));
    int32_t none[4] = {};
    EXPECT_FALSE(object->GetChannelRect(3, none));
    EXPECT_FALSE(object->GetChannelRect(0, none));
    EXPECT_GE(r1[0], 10);
    EXPECT_LE(r1[2], 390);
    EXPECT_GT(r1[1], 20) << "below the title bar";
    EXPECT_LE(r1[3], r2[1]);
    EXPECT_LE(r2[3], 290);

    // A stored block with values no dialog offers still makes the sheet, with the defaults for them.
    DISP_SPECT_INF stored = display->GetInfo();
    stored.SetXFormat(99);
    stored.SetSheetName("Kept");
    init.settings = stored.data();
    init.settingsSize = stored.size();
    CTreeObject* restored = host.CreateObject(init);
    ASSERT_NE(restored, nullptr);
    ASSERT_TRUE(restored->GetSettings(settings, sizeof settings));
    EXPECT_EQ(platform::RawField(settings + 32, 44), "Kept");
    EXPECT_EQ(platform::GetI32LE(settings + 128), DISP_SPECT_INF::kMaxFormat);
    restored->Destroy();
    object->Destroy();
}

} // namespace

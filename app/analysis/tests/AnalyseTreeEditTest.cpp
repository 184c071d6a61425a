// Editing an analysis window's settings tree: default children of each kind
// of node, the document's add-sheet commands, the recording mode and the
// display range kept inside the data.

#include "AnalyseTestSupport.h"

#include "app/analysis/DispDevData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"

#include <thread>

using namespace anatest;

namespace {

// Drives a document's settings tree without a window and checks the result through node counts,
// kinds, names and record fields. Most tests start with WithDevice, which builds the default tree,
// adds one in-memory device and clears the modified flag; they then choose a current node or send
// a command and look at the tree. Host settings that shape the default tree have to be set before
// that call. Members are destroyed in reverse order, so doc goes before the host it was
// constructed with.
struct AnalyseTreeEditTest : ::testing::Test {
    Folder folder;
    Host host;
    CAnalyseDoc doc{host};

    // The default tree and one device of `samples` samples whose channels are all enabled or all not.
    void WithDevice(int64_t samples, bool enabled = true)
    {
        doc.OnNewDocument();
        // Each channel has its own thousands and the samples repeat after 97, so channel 2 reads
        // 2003 at sample 100.
        auto* device = new MemoryDevice(3, samples, [](int ch, int64_t i) { return double(ch * 1000 + i % 97); });
        for (int ch = 1; ch <= 3; ++ch)
            device->SetEnabled(ch, enabled);
        ASSERT_EQ(doc.AddReaderDevice(device, 1234), 0);
        doc.DeviceOpened(0);
        // Done last, because building the tree and adding the device may mark the document;
        // IsModified then tells only of the test's own edits.
        ClearModified();
    }
    void ClearModified() { static_cast<platform::Document&>(doc).SetModifiedFlag(false); }
    CTreeData* SheetGroup() { return doc.CommandSheetGroup(); }
    // Writes the window node's record directly, so a test can store a range that is reversed or
    // outside the data; nothing is corrected until NormalizeDisplayRange runs.
    void SetRange(int64_t count, int64_t start, int64_t end, int64_t current = 0)
    {
        CTreeRecord& w = doc.GetWindowNode()->Record();
        w.SetI64(CAnalyseDoc::kDisplayCount, count);
        w.SetI64(CAnalyseDoc::kDisplayStart, start);
        w.SetI64(CAnalyseDoc::kDisplayEnd, end);
        w.SetI64(CAnalyseDoc::kDisplayCurrent, current);
    }
};

TEST_F(AnalyseTreeEditTest, SheetsNeedAnEnabledChannelOnlyWhereTheyShowOne)
{
    WithDevice(100, false);
    doc.SetCurrentNode(SheetGroup(), 0);
    const int before = SheetGroup()->CountChildren();
    doc.AddNode(TreeKind::kXySheet);
    // A refused sheet must leave neither a node nor a modified mark.
    EXPECT_EQ(SheetGroup()->CountChildren(), before);
    EXPECT_FALSE(doc.IsModified());

    doc.AddNode(TreeKind::kYtSheet);
    ASSERT_EQ(SheetGroup()->CountChildren(), before + 1);
    CTreeData* yt = SheetGroup()->LastChild();
    EXPECT_EQ(yt->Kind(), TreeKind::kYtSheet);
    EXPECT_EQ(yt->FirstChild(), nullptr); // no channel to bind
    EXPECT_TRUE(doc.IsModified());

    // Alarms need a channel too.
    ClearModified();
    doc.SetCurrentNode(doc.GetAlarmNode(), 0);
    // Kind 0 names no kind, so the current node decides what is added.
    doc.AddNode(0);
    EXPECT_EQ(doc.GetAlarmNode()->CountChildren(), 0);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(AnalyseTreeEditTest, AddedChildrenFollowTheCurrentNodesKind)
{
    host.autoSheetChannels = 2;
    WithDevice(100);
    doc.SetCurrentNode(SheetGroup(), 0);
    doc.AddNode(TreeKind::kXySheet);
    CTreeData* xy = SheetGroup()->LastChild();
    ASSERT_EQ(xy->Kind(), TreeKind::kXySheet);
    ASSERT_NE(xy->FirstChild(), nullptr);
    EXPECT_EQ(xy->FirstChild()->Name(), "Y axis data");

    // A channel of a sheet adds a channel to its sheet.
    doc.SetCurrentNode(xy->FirstChild(), 0);
    doc.AddNode(0);
    // One channel came with the sheet and one from the call above, which added a sibling to the
    // current channel, not a child beneath it.
    EXPECT_EQ(xy->CountChildren(), 2);

    doc.SetCurrentNode(doc.GetAlarmNode(), 0);
    doc.AddNode(0);
    EXPECT_EQ(ChildNames(doc.GetAlarmNode()), std::vector<std::string>{"ALM1:"});

    // The device subtree takes nothing: the devices come from the file.
    doc.SetCurrentNode(doc.GetDeviceRootNode(), 0);
    doc.AddNode(0);
    // The single child is the device that WithDevice added.
    EXPECT_EQ(doc.GetDeviceRootNode()->CountChildren(), 1);
}

TEST_F(AnalyseTreeEditTest, WithoutAutomaticSheetsANewDisplayHasItsGroupsOnly)
{
    host.autoSheetChannels = 0;
    WithDevice(10);
    CTreeData* entry = doc.GetWindowNode()->FirstChild();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(ChildKinds(entry), (std::vector<int32_t>{TreeKind::kPictureGroup, TreeKind::kSheetGroup, TreeKind::kReport}));
    // Children are indexed from zero, so 1 is the sheet group in the order checked above.
    EXPECT_EQ(entry->GetChild(1)->CountChildren(), 0);
}

TEST_F(AnalyseTreeEditTest, AddSheetCommandsAddToTheFirstDisplaysSheets)
{
    // With one automatic channel the default display already holds a Y-T and a digital sheet, so
    // those commands continue at number 2 while the other kinds start at 1.
    host.autoSheetChannels = 1;
    WithDevice(10);
    const struct {
        uint32_t command;
        int32_t kind;
        const char* name;
    } cases[] = {{ID_NEW_YT, TreeKind::kYtSheet, "Y-T2"},
                 {ID_NEW_DIGITAL, TreeKind::kDigitalSheet, "Digital2"},
                 {ID_NEW_XY, TreeKind::kXySheet, "X-Y1"},
                 {ID_NEW_BAR, TreeKind::kBarSheet, "Graph 1"},
                 {ID_NEW_FFT, TreeKind::kFftSheet, "Analysis sheet1"}};
    for (const auto& c : cases) {
        // No current node is chosen here: the commands find the first display's sheet group
        // themselves.
        ASSERT_TRUE(doc.OnCmdMsg(c.command));
        EXPECT_EQ(SheetGroup()->LastChild()->Kind(), c.kind);
        EXPECT_EQ(SheetGroup()->LastChild()->Name(), c.name);
    }
}

TEST_F(AnalyseTreeEditTest, TheRecordingModeRenamesTheDeviceRootExceptWhileRecording)
{
    WithDevice(10);
    CTreeData* root = doc.GetDeviceRootNode();
    EXPECT_EQ(root->Name(), "Instrument Recording");
    // In these two run states the request for mode 2 is ignored and the root keeps mode 1.
    for (int run : {2, 4}) {
        host.runState = run;
        doc.SetRecordingMode(root, 2);
        EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), 1) << run;
    }
    host.runState = 0;
    doc.SetRecordingMode(root, 2);
    EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), 2);
    EXPECT_EQ(root->Name(), "PC real-time Recording");
    EXPECT_TRUE(doc.IsModified());
    // The command opens the settings modally; cancelled, they leave the mode.
    ASSERT_TRUE(doc.OnCmdMsg(33330));
    EXPECT_EQ(doc.GetCurrentNode(), root) << "its settings open modally";
    EXPECT_EQ(root->Record().I32(CTreeRecord::kRecordMode), 2);
}

TEST_F(AnalyseTreeEditTest, TheDisplayRangeIsKeptInsideTheData)
{
    WithDevice(1000);
    struct Case {
        int64_t count, start, end, current;
        int64_t wantCount, wantStart, wantEnd, wantCurrent;
    };
    const int64_t big = std::numeric_limits<int64_t>::max();
    // The distance between these two extremes does not fit in 64 bits, so the last case also
    // covers a width that cannot be computed by plain subtraction.
    const int64_t small = std::numeric_limits<int64_t>::min();
    // The count is held within 4 to 16384, and 0 gives 1024. A range that fits the data but lies
    // partly outside is shifted with its width kept: 950..1100 spans 150 and becomes 849..999. One
    // wider than the data becomes 0..999. A position outside the resulting range goes to its
    // start, as 1000 goes to 849.
    const Case cases[] = {
        {2, 100, 900, 500, 4, 100, 900, 500},
        {20000, 900, 100, 50, 16384, 100, 900, 100}, // swapped; the position moves into the range
        {0, 0, 5000, 7, 1024, 0, 999, 7},            // wider than the data
        {64, -50, 50, 0, 64, 0, 100, 0},             // before the start
        {64, 950, 1100, 1000, 64, 849, 999, 849},    // past the end
        {64, small, big, 3, 64, 0, 999, 3},          // values no file should hold
    };
    for (const Case& c : cases) {
        SetRange(c.count, c.start, c.end, c.current);
        doc.NormalizeDisplayRange(0);
        const AnalyseDisplayRange r = doc.GetDisplayRange();
        EXPECT_EQ(r.count, c.wantCount) << c.start << ".." << c.end;
        EXPECT_EQ(r.first, c.wantStart) << c.start << ".." << c.end;
        EXPECT_EQ(r.last, c.wantEnd) << c.start << ".." << c.end;
        EXPECT_EQ(r.current, c.wantCurrent) << c.start << ".." << c.end;
    }
}

TEST_F(AnalyseTreeEditTest, TheFirstDeviceSetsTheInitialRange)
{
    // Up to 8 samples the range ends at the last one; beyond that it ends at an eighth of the
    // count, rounded down: 9 / 8 gives 1 and 8000 / 8 gives 1000.
    const struct {
        int64_t samples, end;
    } cases[] = {{1, 0}, {2, 1}, {8, 7}, {9, 1}, {8000, 1000}};
    for (const auto& c : cases) {
        // The initial range comes with a document's first device, so each case needs a new
        // document.
        CAnalyseDoc fresh(host);
        fresh.OnNewDocument();
        auto* device = new MemoryDevice(1, c.samples, [](int, int64_t i) { return double(i); });
        ASSERT_EQ(fresh.AddReaderDevice(device, 1), 0);
        fresh.DeviceOpened(0);
        EXPECT_EQ(fresh.GetDisplayRange().first, 0) << c.samples;
        EXPECT_EQ(fresh.GetDisplayRange().last, c.end) << c.samples;
        // The minimum count cannot exceed the data: 8 samples give 8, while 8000 give 1024.
        EXPECT_EQ(fresh.GetMinDispCount(), std::min<int64_t>(c.samples, 1024));
    }
}

TEST_F(AnalyseTreeEditTest, EveryHoldOnTheDeviceSettingsIsGivenBack)
{
    WithDevice(10);
    auto* device = static_cast<MemoryDevice*>(doc.GetDevice(0));
    doc.LockDeviceSettings(1);
    doc.LockDeviceSettings(1);
    EXPECT_EQ(doc.GetSettingsLockCount(), 2);
    doc.LockDeviceSettings(0);
    EXPECT_EQ(doc.GetSettingsLockCount(), 1);
    doc.LockDeviceSettings(0);
    // One release more than there were holds: the count stays at 0 and does not go negative, and
    // the device is not enabled a second time.
    doc.LockDeviceSettings(0);
    EXPECT_EQ(doc.GetSettingsLockCount(), 0);
    // The device hears of the change only: disabled once, enabled once.
    EXPECT_EQ(device->enableCalls, (std::vector<int>{0, 1}));
    // The device's settings section is free again for another thread.
    bool taken = false;
    // A different thread has to try, since a section that lets its owner enter again would not
    // show a hold left over on this one. If it were still held, the join below would not return
    // and the test would hang rather than fail.
    std::thread other([&] {
        device->EnableSetting(0);
        taken = true;
        device->EnableSetting(1);
    });
    other.join();
    // Reading the plain bool is sound because join orders the thread's write before it.
    EXPECT_TRUE(taken);
}

} // namespace

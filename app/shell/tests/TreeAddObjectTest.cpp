/*
 * Drives CProjectTree::AddObject through a fake host and document and checks the nodes it returns,
 * from windows and sheets to devices, alarms and report objects. The fixture builds a root with
 * five groups, and a test passes one of them, or a node below it, as the place to add to. What the
 * host offers, such as the channel limit or a device that fails to open, is set before the call,
 * because the nodes are made during it. The results are then read from the links between nodes,
 * from record fields at fixed offsets and from what the host noted.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "app/shell/ProjectTree.h"
#include "app/shell/TreeData.h"
#include "platform/core/MessageTarget.h"
#include "TreeTestFakes.h"

namespace {

// Members are destroyed in reverse order, so project goes before the owner, the document and the
// host it was given. The root comes from new and is handed to project in SetUp; no test deletes
// it.
struct TreeAddObjectTest : ::testing::Test {
    TestTreeHost host;
    TestTreeDocument doc;
    platform::QueueTarget owner;
    CProjectTree project{host, &owner, &doc};
    CTreeData* root = nullptr;

    void SetUp() override
    {
        TreeNodeInput in;
        in.host = &host;
        root = new CTreeData(nullptr, nullptr, &owner, std::move(in));
        project.SetRoot(root);
        // Set before the groups are added, because a node takes its acquisition or analysis type
        // from its parent when it is made. ANewLineContrastsWithItsWindowsSheets makes a second
        // window group for the same reason.
        root->SetMeasureDoc(&doc);
        // These pointers are more than targets for the tests: project uses them too, as when a new
        // kFftSheet is given the object of analysisRoot.
        project.deviceRoot = Add(root, TreeKind::kDeviceRoot);
        project.calcRoot = Add(root, TreeKind::kCalcGroup);
        project.analysisRoot = Add(root, TreeKind::kAnalysisGroup);
        project.windowRoot = Add(root, TreeKind::kWindowRoot);
        project.alarmRoot = Add(root, TreeKind::kAlarmGroup);
    }
    // Makes a bare node with the constructor alone, without the channels and defaults that
    // AddObject supplies. The node links itself under its parent, so the caller does not delete
    // it.
    CTreeData* Add(CTreeData* parent, int32_t kind)
    {
        CTreeRecord r = MakeTreeRecord(kind);
        return new CTreeData(parent, &r, &owner);
    }
    // A device in slot 0 whose channel 3 (1-based) is the first enabled one.
    void AddEnabledDevice()
    {
        // The connection block is zero except for the device code at offset 4, which is what the
        // host is asked to make a device for.
        uint8_t block[644] = {};
        platform::PutI32LE(block + 4, 401);
        // ASSERT_NE leaves this helper only, not the test that called it. It keeps the next line
        // from reading the back of an empty list.
        ASSERT_NE(project.AddObject(project.deviceRoot, block), nullptr);
        // This list counts channels from 1 while the records count from 0: enabled[3] appears as 2
        // at offset 260 and as CH3 in a label.
        host.devices.back()->enabled[3] = 1;
    }
    CTreeData* SheetGroup(CTreeData* window) { return window->FindNthChildOfKind(TreeKind::kSheetGroup, 0); }
};

TEST_F(TreeAddObjectTest, NewDisplayWindowGetsItsAutomaticSheets)
{
    // With 8 and 32 each automatic sheet gets 32 channel nodes, and only the first 8 of them are
    // checked.
    host.autoSheetChannels = 8;
    host.channelLimit = 32;
    CTreeData* window = project.AddObject(project.windowRoot);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->Name(), "Display");
    EXPECT_EQ(window->GetCheck(), kTreeChecked); // the first window is the one shown
    std::vector<std::string> names;
    for (CTreeData* c = window->FirstChild(); c; c = c->Next())
        names.push_back(c->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"Background image", "Sheet", "Memo"}));

    CTreeData* yt = SheetGroup(window)->GetChild(0);
    CTreeData* digital = SheetGroup(window)->GetChild(1);
    ASSERT_NE(digital, nullptr);
    EXPECT_EQ(yt->Name(), "Y-T1");
    EXPECT_EQ(digital->Name(), "Digital1");
    EXPECT_EQ(yt->Record().I32(CTreeRecord::kLayoutRect), 0);       // default rectangle 0
    EXPECT_EQ(digital->Record().I32(CTreeRecord::kLayoutRect), 100); // default rectangle 1
    EXPECT_EQ(yt->Record().I32(600), 1);
    // The draw order counts from 0 within the sheet group, so the second sheet has 1.
    EXPECT_EQ(digital->Record().I32(CTreeRecord::kDrawOrder), 1);
    // The first eight are shown; each of the rest names a channel of its own.
    for (CTreeData* sheet : {yt, digital}) {
        ASSERT_EQ(sheet->CountChildren(), 32);
        EXPECT_EQ(sheet->CountCheckedChildren(), 8);
        std::set<std::string> labels;
        for (int i = 0; i < 32; ++i) {
            CTreeData* ch = sheet->GetChild(i);
            EXPECT_EQ(ch->Record().I32(260), i);
            EXPECT_EQ(ch->GetCheck(), i < 8 ? kTreeChecked : 0);
            labels.insert(ch->Name());
        }
        EXPECT_EQ(labels.size(), 32u) << "no two nodes name the same channel";
    }
    EXPECT_EQ(yt->GetChild(2)->Name(), "No1:CH3:");
    // Child 8 is the first unchecked one and is labelled by the same rule as the shown ones, index
    // plus one: 8 gives CH9.
    EXPECT_EQ(yt->GetChild(8)->Name(), "No1:CH9:");
    EXPECT_EQ(yt->GetChild(0)->Record().I32(612), 10);
    EXPECT_EQ(yt->GetChild(0)->Record().I32(616), 50);
    EXPECT_EQ(digital->GetChild(0)->Record().I32(612), 0);

    // Sheet numbers run through the whole project, not through one window: this Y-T sheet is the
    // first in its own group and is still Y-T2. The second window comes unchecked, so adding it
    // does not take the display from the first.
    CTreeData* second = project.AddObject(project.windowRoot);
    EXPECT_EQ(second->GetCheck(), 0);
    EXPECT_EQ(SheetGroup(second)->GetChild(0)->Name(), "Y-T2");
    EXPECT_GT(doc.modified, 0);
}

// A recording's window lists the channels the recording has, each shown, and
// none of the others its instrument offers; an acquisition window keeps
// every channel of the instrument to be checked.
TEST_F(TreeAddObjectTest, ARecordingsWindowListsTheChannelsItRecorded)
{
    host.autoSheetChannels = 8;
    host.channelLimit = 32;
    AddEnabledDevice(); // channel 3 of 4
    host.devices.back()->enabled[1] = 1;
    host.devices.back()->enabled[4] = 1;
    // The window group has to be marked before the window is added, since the window and its
    // sheets are filled during AddObject.
    project.windowRoot->SetAnalyseDoc(&doc);
    CTreeData* window = project.AddObject(project.windowRoot);
    ASSERT_NE(window, nullptr);
    for (CTreeData* sheet : {SheetGroup(window)->GetChild(0), SheetGroup(window)->GetChild(1)}) {
        ASSERT_NE(sheet, nullptr);
        SCOPED_TRACE(sheet->Name());
        ASSERT_EQ(sheet->CountChildren(), 3);
        EXPECT_EQ(sheet->CountCheckedChildren(), 3);
        // Channels 1, 3 and 4 are enabled, which the records hold as 0, 2 and 3.
        const int channels[] = {0, 2, 3};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(sheet->GetChild(i)->Record().I32(256), 0);
            EXPECT_EQ(sheet->GetChild(i)->Record().I32(260), channels[i]);
        }
        // The label follows the channel and not its place in the list: the third child holds index
        // 3 and reads CH4.
        EXPECT_EQ(sheet->GetChild(2)->Name(), "No1:CH4:");
    }

    // The same group goes back to acquisition, and the next window lists all 32 channels although
    // only three are enabled.
    project.windowRoot->SetMeasureDoc(&doc);
    CTreeData* acquisition = project.AddObject(project.windowRoot);
    EXPECT_EQ(SheetGroup(acquisition)->GetChild(0)->CountChildren(), 32);
}

TEST_F(TreeAddObjectTest, AutomaticSheetCountIsHeldToTheChannelLimit)
{
    // The count is cut to channelLimit, so a million asked for gives 32 nodes.
    host.autoSheetChannels = 1000000; // a damaged INI value
    host.channelLimit = 32;
    CTreeData* window = project.AddObject(project.windowRoot);
    EXPECT_EQ(SheetGroup(window)->GetChild(0)->CountChildren(), 32);
    // Zero means no automatic sheets at all, not sheets without channels.
    host.autoSheetChannels = 0;
    CTreeData* plain = project.AddObject(project.windowRoot);
    EXPECT_EQ(SheetGroup(plain)->CountChildren(), 0);
}

TEST_F(TreeAddObjectTest, SheetsWithoutAnEnabledChannel)
{
    // No device is added in this test, so there is no enabled channel to start a sheet with.
    CTreeData* sheets = SheetGroup(project.AddObject(project.windowRoot));
    // An X-Y sheet is refused when it has no channel to start with, while the Y-T sheet below is
    // made empty.
    EXPECT_EQ(project.AddObject(sheets, nullptr, TreeKind::kXySheet), nullptr);
    CTreeData* yt = project.AddObject(sheets, nullptr, TreeKind::kYtSheet);
    ASSERT_NE(yt, nullptr);
    EXPECT_EQ(yt->CountChildren(), 0);
    EXPECT_EQ(project.AddObject(yt), nullptr); // no channel to add either
    EXPECT_EQ(project.AddObject(sheets, nullptr, 0x12345), nullptr);
}

// The map sheet names itself after the running number it is given, as the
// documents give it: the project's count of map sheets.
TEST_F(TreeAddObjectTest, EachNewMapSheetGetsANumberOfItsOwn)
{
    // Answers from the live project at the moment a map sheet asks, so the number depends on the
    // map sheets already there.
    struct CountingDocument : TestTreeDocument {
        CProjectTree* project = nullptr;
        int MapSheetNumber() override { return project->GetSheetNumber(CProjectTree::kMapNumber); }
    };
    // Outlives the nodes that keep it.
    static CountingDocument counting;
    // The document is static and outlasts the fixture, so it has to be pointed at this run's
    // project before a node can ask it for a number.
    counting.project = &project;
    project.windowRoot->SetMeasureDoc(&counting);
    CTreeData* sheets = SheetGroup(project.AddObject(project.windowRoot));
    std::vector<int> numbers;
    for (int i = 0; i < 2; ++i) {
        CTreeData* map = project.AddObject(sheets, nullptr, TreeKind::kMapSheet);
        ASSERT_NE(map, nullptr);
        // The object keeps what it was created with in init, which shows the number handed over
        // and not one worked out later.
        numbers.push_back(static_cast<CountingObject*>(map->Object())->init.runningNumber);
    }
    EXPECT_EQ(numbers, (std::vector<int>{1, 2}));
}

TEST_F(TreeAddObjectTest, SheetsStartWithTheFirstEnabledChannel)
{
    AddEnabledDevice();
    // No automatic sheets are made with the host's default settings, so the five sheets added
    // below are the group's only children.
    CTreeData* sheets = SheetGroup(project.AddObject(project.windowRoot));
    CTreeData* yt = project.AddObject(sheets, nullptr, TreeKind::kYtSheet);
    CTreeData* xy = project.AddObject(sheets, nullptr, TreeKind::kXySheet);
    CTreeData* bar = project.AddObject(sheets, nullptr, TreeKind::kBarSheet);
    CTreeData* cam = project.AddObject(sheets, nullptr, TreeKind::kCameraSheet);
    CTreeData* fft = project.AddObject(sheets, nullptr, TreeKind::kFftSheet);
    ASSERT_TRUE(yt && xy && bar && cam && fft);
    EXPECT_EQ(sheets->CountChildren(), 5);
    // The fifth sheet of the group gets draw order 4.
    EXPECT_EQ(fft->Record().I32(CTreeRecord::kDrawOrder), 4);

    EXPECT_EQ(yt->Name(), "Y-T1");
    // A sheet that is asked for starts at 200, where the automatic Y-T sheet of a new window
    // starts at 0.
    EXPECT_EQ(yt->Record().I32(CTreeRecord::kLayoutRect), 200);
    CTreeData* ytCh = yt->FirstChild();
    EXPECT_EQ(ytCh->Record().I32(256), 0);
    EXPECT_EQ(ytCh->Record().I32(260), 2);
    EXPECT_EQ(ytCh->Name(), "No1:CH3:");
    EXPECT_EQ(ytCh->Record().I32(CTreeRecord::kYtDecimals), 3);

    EXPECT_EQ(xy->Name(), "X-Y1");
    CTreeData* xyCh = xy->FirstChild();
    EXPECT_EQ(xyCh->Name(), "Y axis data");
    EXPECT_EQ(xyCh->Record().I32(268), 2);
    EXPECT_STREQ(reinterpret_cast<const char*>(xyCh->Record().data() + 512), "No1:CH3:");
    EXPECT_STREQ(reinterpret_cast<const char*>(xyCh->Record().data() + 544), "No1:CH3:");
    // A channel added to the sheet itself gets the short form.
    CTreeData* second = project.AddObject(xyCh);
    ASSERT_NE(second, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(second->Record().data() + 512), "No1:CH3");

    EXPECT_EQ(bar->Name(), "Graph 1");
    EXPECT_EQ(bar->Record().I32(716), 270);
    // The first channel carries the same 270 at offset 588 that its sheet holds at 716.
    EXPECT_EQ(bar->FirstChild()->Record().I32(588), 270);
    EXPECT_EQ(cam->Name(), "Camera Image");
    // A camera sheet takes no channel even though one is enabled.
    EXPECT_EQ(cam->CountChildren(), 0);

    EXPECT_EQ(fft->Name(), "Analysis sheet1");
    auto* display = static_cast<CountingObject*>(fft->Object());
    // The sheet's object is created with the object of the analysis group, so that group must
    // exist before such a sheet is added.
    EXPECT_EQ(display->init.analysis, project.analysisRoot->Object());
    EXPECT_EQ(fft->CountChildren(), 1);
}

TEST_F(TreeAddObjectTest, DevicesAreAddedUpToSixteen)
{
    uint8_t block[644] = {};
    platform::PutI32LE(block + 4, 401);
    for (int i = 0; i < 16; ++i)
        ASSERT_NE(project.AddObject(project.deviceRoot, block), nullptr) << i;
    // Slots 0 to 15 are taken, so the seventeenth device is refused and neither the slot count nor
    // the number of child nodes grows.
    EXPECT_EQ(project.AddObject(project.deviceRoot, block), nullptr);
    EXPECT_EQ(project.DeviceCount(), 16);
    EXPECT_EQ(project.deviceRoot->CountChildren(), 16);
    // The number in the record is the slot index counted from 0, so the sixteenth device stores
    // 15.
    EXPECT_EQ(project.Slot(15).node->Record().I32(CTreeRecord::kDeviceNumber), 15);
    EXPECT_EQ(host.current, host.devices.back());
}

TEST_F(TreeAddObjectTest, ADeviceThatDoesNotOpenAsksForAnotherConnection)
{
    uint8_t block[644] = {};
    platform::PutI32LE(block + 4, 401);
    host.failOpen = true;
    // One accepted dialog is queued, which allows one more try after the first device fails to
    // open.
    host.connectionAnswers = {true};
    CTreeData* dev = project.AddObject(project.deviceRoot, block);
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(host.connectionDialogs, 1);
    // The first code comes from the block and the second from the new connection: a second device
    // is created, and the failed one is not opened again.
    EXPECT_EQ(host.codesAsked, (std::vector<int32_t>{401, 555}));
    // The message line names where the failed device tried.
    EXPECT_EQ(host.messages, std::vector<std::string>{"Device Open Error: 0.0.0.0"});
    EXPECT_EQ(project.DeviceCount(), 1);
    EXPECT_EQ(project.deviceRoot->CountChildren(), 1);
    EXPECT_EQ(host.events.Count("devdestroy:0"), 1); // the first device went at once

    host.failOpen = true;
    host.connectionAnswers = {};
    EXPECT_EQ(project.AddObject(project.deviceRoot, block), nullptr);
    // The device from the first half keeps its slot, yet after the failed add there is no current
    // device.
    EXPECT_EQ(host.current, nullptr);
    EXPECT_EQ(project.DeviceCount(), 1);
}

// A new line shows on the sheets of its window: white over the acquisition
// window's dark sheets, black over the analysis window's white ones.
TEST_F(TreeAddObjectTest, ANewLineContrastsWithItsWindowsSheets)
{
    for (const int type : {0, 1}) {
        if (type == 1) {
            root->SetAnalyseDoc(&doc);
            project.windowRoot = Add(root, TreeKind::kWindowRoot); // nodes take the type of their parent
        }
        CTreeData* window = project.AddObject(project.windowRoot);
        ASSERT_NE(window, nullptr);
        CTreeData* line = project.AddObject(window->FindNthChildOfKind(TreeKind::kReport, 0), nullptr,
                                            TreeKind::kLine);
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->Record().U32(640), type == 1 ? 0x000000u : 0xFFFFFFu) << type;
    }
}

// The display's own page adds Y-T, X-Y and digital sheets: each goes into
// the display's sheet group; other kinds are not added there.
TEST_F(TreeAddObjectTest, ASheetAskedForOnADisplayGoesIntoItsSheetGroup)
{
    AddEnabledDevice();
    CTreeData* window = project.AddObject(project.windowRoot);
    ASSERT_NE(window, nullptr);
    CTreeData* group = SheetGroup(window);
    for (const int32_t kind : {TreeKind::kYtSheet, TreeKind::kXySheet, TreeKind::kDigitalSheet}) {
        // Counted anew in each pass, because every kind in this loop leaves one more sheet in the
        // group.
        const int before = group->CountChildren();
        CTreeData* sheet = project.AddObject(window, nullptr, kind);
        ASSERT_NE(sheet, nullptr) << kind;
        EXPECT_EQ(sheet->Parent(), group);
        EXPECT_EQ(sheet->Kind(), kind);
        EXPECT_EQ(group->CountChildren(), before + 1);
        EXPECT_NE(sheet->FirstChild(), nullptr) << "with its first channel";
    }
    // Both counts are taken before the refused kinds, so a node made and then left behind would
    // show up under the window or under its group.
    const int children = window->CountChildren(), sheets = group->CountChildren();
    for (const int32_t kind : {0, TreeKind::kBarSheet, TreeKind::kComment, TreeKind::kWindowEntry})
        EXPECT_EQ(project.AddObject(window, nullptr, kind), nullptr) << kind;
    EXPECT_EQ(window->CountChildren(), children);
    EXPECT_EQ(group->CountChildren(), sheets);
}

TEST_F(TreeAddObjectTest, ReportObjectsPicturesAlarmsAndCalculations)
{
    host.arrowSize = 5;
    CTreeData* window = project.AddObject(project.windowRoot);
    CTreeData* report = window->FindNthChildOfKind(TreeKind::kReport, 0);
    // The order of these two calls matters below: the comment is the first report object and the
    // line the second, which gives the line draw order 1.
    CTreeData* comment = project.AddObject(report, nullptr, TreeKind::kComment);
    CTreeData* line = project.AddObject(report, nullptr, TreeKind::kLine);
    EXPECT_EQ(project.AddObject(report, nullptr, TreeKind::kYtSheet), nullptr);
    ASSERT_TRUE(comment && line);
    EXPECT_EQ(comment->Name(), "Comment");
    EXPECT_EQ(comment->Record().I32(644), 0xFFFFFF);
    EXPECT_EQ(comment->Record().I32(CTreeRecord::kLayoutRect), 800);
    EXPECT_EQ(line->Name(), "Line");
    EXPECT_EQ(line->Record().I32(640), 0xFFFFFF);
    EXPECT_EQ(line->Record().I32(644), 17);
    EXPECT_EQ(line->Record().I32(1024), 4);
    EXPECT_EQ(line->Record().I32(CTreeRecord::kDrawOrder), 1);

    CTreeData* picture = project.AddObject(window->FindNthChildOfKind(TreeKind::kPictureGroup, 0));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->Name(), "Image");
    EXPECT_EQ(picture->Record().I32(CTreeRecord::kLayoutRect), 700);

    // A new alarm starts with the first enabled channel, so the device has to come first. Channel
    // 3 is stored as 2 at offset 324.
    AddEnabledDevice();
    CTreeData* alarm = project.AddObject(project.alarmRoot);
    ASSERT_NE(alarm, nullptr);
    EXPECT_EQ(alarm->Record().I32(324), 2);
    EXPECT_EQ(alarm->Name(), "ALM1:");

    auto* calc = static_cast<CountingObject*>(project.calcRoot->Object());
    std::vector<uint8_t> inf(512, 0);
    // Five letters go to offset 218 of a zeroed block, so the zeros after them end the name.
    std::memcpy(inf.data() + 218, "Power", 5);
    // The group has no child nodes yet, but its object reports two channels. The new label F2 and
    // the group count of 2 agree with the object and not with a count of earlier nodes.
    calc->channels = {inf, inf};
    CTreeData* f2 = project.AddObject(project.calcRoot);
    ASSERT_NE(f2, nullptr);
    EXPECT_EQ(f2->Name(), "F2:Power");
    EXPECT_EQ(project.calcRoot->Record().I32(CTreeRecord::kGroupCount), 2);

    CTreeData* as = project.AddObject(project.analysisRoot);
    ASSERT_NE(as, nullptr);
    EXPECT_EQ(as->Kind(), TreeKind::kAnalysisChannel);
}

} // namespace

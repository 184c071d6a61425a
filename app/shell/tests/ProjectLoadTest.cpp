/*
 * Builds small project files in memory from nested FileNode records, loads them through one
 * CProjectLoader into a CProjectTree, and checks what comes out: node order, device slots, stored
 * blocks, attached objects and read status. The host and the counting objects note what the loader
 * asked of them, so the tests can also see which device codes were tried and which blocks were
 * converted. Each file carries a major and a minor version, and much of what is checked depends on
 * it, because older files are converted or completed during loading. Loads in a fixture share one
 * project and loader, so state left from an earlier load would show in the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "app/shell/ProjectLoader.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "platform/core/Bytes.h"
#include "platform/core/MessageTarget.h"
#include "TreeFileNodes.h"

namespace {

// The code goes four bytes into the connection block and is what the host is later asked to
// create. Files older than 1.7 are imitated with code 0, which makes the loader choose a code from
// the node's kind.
FileNode Device(int32_t kind, int32_t code, std::vector<FileNode> kids = {})
{
    FileNode d(kind, "No1:", std::move(kids));
    d.I32(CTreeRecord::kConnectBlock + 4, code);
    return d;
}

// The count lands in the recording settings. Its default of 1 is within range, so tests about
// devices do not set off the replacement of those settings by defaults.
FileNode DeviceRoot(std::vector<FileNode> kids, int32_t count = 1)
{
    FileNode r(TreeKind::kDeviceRoot, "", std::move(kids));
    r.I32(CTreeRecord::kRecordCount, count);
    r.payload.assign(1024, 0);
    return r;
}

// Items count from 1. The whole 1130-byte setting is filled with one value, so reading a single
// byte of a slot's buffer tells which record landed there.
FileNode AmpRecord(int32_t item, uint8_t fill)
{
    FileNode c(0x12312, "CH");
    c.rec.SetItemIndex(item);
    std::memset(c.rec.data() + 256, fill, 1130);
    return c;
}

// Settings lie back to back in item order: item 1 starts at 0 and item 4 at three times the
// setting size. The item must be at least 1, since 0 would wrap around in size_t.
size_t kAmpOffset(int item) { return size_t(item - 1) * CProjectTree::kAmpSettingSize; }

// The member order matters: the project is built on the host, owner and document, and the loader
// on the project. They are destroyed in reverse, so nothing outlives what it refers to.
struct ProjectLoadTest : ::testing::Test {
    TestTreeHost host;
    TestTreeDocument doc;
    platform::QueueTarget owner;
    CProjectTree project{host, &owner, &doc};
    CProjectLoader loader{project};

    // The root belongs to the project.
    CTreeData* Load(const std::string& bytes)
    {
        // The source lives only for this call, so the tests examine the tree after its input is
        // gone.
        CTreeMemorySource source(bytes);
        return loader.Load(source);
    }
};

// With no stored code, the kind decides: kDeviceA asks the host for 13 and kDeviceB for 18. The
// old address, if there is one, is turned into a connection block.
TEST_F(ProjectLoadTest, DevicesOfFilesBefore17GetALanConnectionBlock)
{
    FileNode lan = Device(TreeKind::kDeviceA, 0);
    lan.rec.SetU32(CTreeRecord::kOldAddress, 0xC0A80105); // 192.168.1.5
    std::memset(lan.rec.data() + CTreeRecord::kConnectBlock + 100, 0xEE, 20); // old bytes there go
    FileNode plain = Device(TreeKind::kDeviceB, 0);
    auto root = Load(ProjectFile(1, 5, {DeviceRoot({lan, plain})}));
    ASSERT_TRUE(root);
    EXPECT_DOUBLE_EQ(loader.FileVersion(), 1.5);
    ASSERT_EQ(project.DeviceCount(), 2);
    EXPECT_EQ(host.codesAsked, (std::vector<int32_t>{13, 18}));

    const auto& block = project.Slot(0).connect;
    EXPECT_EQ(project.Slot(0).deviceCode, 13);
    // The 16-bit value at byte 8 tells the two cases apart: 1 when an old address was stored, 0
    // when it was zero.
    EXPECT_EQ(platform::GetU16LE(block.data() + 8), 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(block.data() + 12), "192.168.1.5");
    // After the text, the same address follows as four bytes with the highest first: 0xC0A80105
    // gives C0, A8, 01, 05.
    EXPECT_EQ(block[28], 0xC0);
    EXPECT_EQ(block[29], 0xA8);
    EXPECT_EQ(block[30], 0x01);
    EXPECT_EQ(block[31], 0x05);
    EXPECT_EQ(block[100], 0);
    // The device was opened with the rebuilt block, so the conversion has to come before the
    // opening.
    EXPECT_EQ(host.devices[0]->openedWith.GetKind(), 1);

    const auto& zero = project.Slot(1).connect;
    EXPECT_EQ(project.Slot(1).deviceCode, 18);
    EXPECT_EQ(platform::GetU16LE(zero.data() + 8), 0);
    EXPECT_EQ(zero[12], 0);
    // The device created last ends up as the current one.
    EXPECT_EQ(host.current, host.devices[1]);
}

// The version picks the conversion: 17 before 2.0, 24 from 2.0 up to 2.4, and none from 2.5 on. It
// runs once for each channel, hence two equal entries for two channels.
TEST_F(ProjectLoadTest, CalculationChannelsOfOlderVersionsAreConverted)
{
    struct Case {
        int major, minor;
        std::vector<int> conversions;
    };
    // 1.10 and 2.10 are newer than 1.9 and 2.5: versions compare as numbers.
    const Case cases[] = {{1, 9, {17, 17}}, {1, 10, {17, 17}}, {2, 0, {24, 24}}, {2, 4, {24, 24}},
                          {2, 5, {}},       {2, 10, {}},      {3, 0, {}}};
    // The same loader and project take all seven files in turn, so a conversion chosen for one
    // version must not carry over to the next.
    for (const Case& c : cases) {
        FileNode white(TreeKind::kCalcChannel, "F1");
        FileNode coloured(TreeKind::kCalcChannel, "F2");
        // A nonzero double at byte 194 of the channel's block gives this channel a range, which
        // keeps its zero colour from being replaced by white.
        coloured.rec.SetF64(256 + 194, 5.0);
        for (FileNode* n : {&white, &coloured})
            std::memcpy(n->rec.data() + 256, "SUM", 3);
        FileNode calc(TreeKind::kCalcGroup, "Calc", {white, coloured});
        auto root = Load(ProjectFile(c.major, c.minor, {calc, FileNode(TreeKind::kAnalysisGroup, "A")}));
        ASSERT_TRUE(root);
        auto* manager = static_cast<CountingObject*>(project.calcRoot->Object());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->conversions, c.conversions) << c.major << "." << c.minor;
        ASSERT_EQ(manager->channels.size(), 2u);
        EXPECT_EQ(project.calcRoot->CountChildren(), 2);
        if (c.conversions.empty()) {
            // Without conversion the block is stored as it was read, so the text is still at byte
            // 0 and not at byte 4.
            EXPECT_EQ(std::memcmp(manager->channels[0].data(), "SUM", 3), 0);
            continue;
        }
        // The stored block is the converted one; the converter was handed the old block.
        EXPECT_EQ(manager->channels[1][0], c.conversions[0]);
        // In a converted block of the test object, byte 0 holds the conversion number and the old
        // block begins at byte 4. Both are checked to show that the result was stored and that it
        // came from the right input.
        EXPECT_EQ(std::memcmp(manager->channels[1].data() + 4, "SUM", 3), 0);
        if (c.conversions[0] == 17) {
            // Before 2.0 a channel without a range and colour gets white; one with a range keeps black.
            EXPECT_EQ(platform::GetI32LE(manager->convertedFrom.data() + 210), 0);
        }
        EXPECT_EQ(root->FindNthChildOfKind(TreeKind::kCalcGroup, 0)->FirstChild()->GetCheck(), kTreeChecked);
    }
}

// There is just one channel here, so the block kept in convertedFrom is certainly the one without
// range and colour.
TEST_F(ProjectLoadTest, WhiteIsGivenToChannelsWithoutColourBefore20)
{
    FileNode white(TreeKind::kCalcChannel, "F1");
    FileNode calc(TreeKind::kCalcGroup, "Calc", {white});
    auto root = Load(ProjectFile(1, 6, {calc, FileNode(TreeKind::kAnalysisGroup, "A")}));
    ASSERT_TRUE(root);
    auto* manager = static_cast<CountingObject*>(project.calcRoot->Object());
    // The colour takes the last four of the 214 bytes, 210 to 213. The size is asserted first
    // because the next read would otherwise run past the end.
    ASSERT_EQ(manager->convertedFrom.size(), 214u);
    EXPECT_EQ(platform::GetI32LE(manager->convertedFrom.data() + 210), 0xFFFFFF);
}

// Position matters as well as presence: the analysis group is put directly behind the calculation
// group, ahead of the window root, while the alarm group goes to the end.
TEST_F(ProjectLoadTest, MissingAnalysisAndAlarmGroupsAreAdded)
{
    FileNode windows(TreeKind::kWindowRoot, "Windows", {FileNode(TreeKind::kWindowEntry, "Display")});
    auto root = Load(ProjectFile(2, 0, {DeviceRoot({}), FileNode(TreeKind::kCalcGroup, "Calc"), windows}));
    ASSERT_TRUE(root);
    EXPECT_EQ(ChildKinds(root), (std::vector<int32_t>{TreeKind::kDeviceRoot, TreeKind::kCalcGroup,
                                                            TreeKind::kAnalysisGroup, TreeKind::kWindowRoot,
                                                            TreeKind::kAlarmGroup}));
    ASSERT_NE(project.analysisRoot, nullptr);
    EXPECT_EQ(project.analysisRoot->Name(), "Analysis");
    // An added group needs its object just like one read from a file.
    EXPECT_NE(project.analysisRoot->Object(), nullptr);
    EXPECT_EQ(project.alarmRoot->Name(), "Alarm");
    EXPECT_EQ(project.alarmRoot->GetCheck(), kTreeChecked);
    EXPECT_EQ(project.windowRoot->FirstChild()->Name(), "Display");

    // A complete file gets no second group.
    auto again = Load(ProjectFile(3, 0, {FileNode(TreeKind::kCalcGroup), FileNode(TreeKind::kAnalysisGroup),
                                         FileNode(TreeKind::kWindowRoot), FileNode(TreeKind::kAlarmGroup)}));
    // Four groups in, four out: completing a file must not duplicate what it already has.
    EXPECT_EQ(again->CountChildren(), 4);
}

TEST_F(ProjectLoadTest, NothingOfOneLoadSteersTheNext)
{
    // The first file ends with a calculation group: its kind is what was read last.
    auto first = Load(ProjectFile(3, 0, {FileNode(TreeKind::kCalcGroup, "Calc")}));
    ASSERT_TRUE(first);
    auto second = Load(ProjectFile(3, 0, {FileNode(TreeKind::kWindowRoot, "W")}));
    ASSERT_TRUE(second);
    // This 3.0 file comes out with the window root alone; no alarm group is appended, unlike for
    // the 2.0 file in the test before.
    EXPECT_EQ(ChildKinds(second), std::vector<int32_t>{TreeKind::kWindowRoot});
    // The first load set this pointer to a node of its own tree, so the next load has to clear it
    // even when its file has no such group.
    EXPECT_EQ(project.calcRoot, nullptr);
}

TEST_F(ProjectLoadTest, SheetsOutsideASheetGroupAreDroppedWithTheirSubtree)
{
    FileNode good(TreeKind::kYtSheet, "Y-T1", {FileNode(TreeKind::kYtChannel, "c")});
    // The stray sheet has children two levels deep. The loader must skip exactly that subtree, or
    // the report behind it would be lost or hung in the wrong place.
    FileNode stray(TreeKind::kYtSheet, "Y-T2", {FileNode(TreeKind::kYtChannel, "x", {FileNode(TreeKind::kAlarm)})});
    FileNode entry(TreeKind::kWindowEntry, "Display",
                   {FileNode(TreeKind::kSheetGroup, "Sheet", {good}), stray, FileNode(TreeKind::kReport, "Report")});
    auto root = Load(ProjectFile(3, 0, {FileNode(TreeKind::kWindowRoot, "W", {entry}), FileNode(TreeKind::kAlarmGroup)}));
    ASSERT_TRUE(root);
    CTreeData* e = project.windowRoot->FirstChild();
    EXPECT_EQ(ChildKinds(e), (std::vector<int32_t>{TreeKind::kSheetGroup, TreeKind::kReport}));
    // The name stored in the file was "Report"; the loader gives the node its own name.
    EXPECT_EQ(e->GetChild(1)->Name(), "Memo");
    EXPECT_EQ(e->FirstChild()->FirstChild()->CountChildren(), 1);
    EXPECT_EQ(project.GetSheetNumber(CProjectTree::kYtNumber), 2);
    // Dropping a misplaced node is no read error: the file is still read to its end.
    EXPECT_EQ(loader.Status(), TreeReadStatus::End);
}

TEST_F(ProjectLoadTest, ADeviceThatDoesNotOpenIsRemovedAndTheRestLoads)
{
    FileNode bad = Device(TreeKind::kDeviceA, 401, {FileNode(0x11000, "sub"), AmpRecord(1, 0x11)});
    FileNode good = Device(TreeKind::kDeviceA, 402, {AmpRecord(2, 0x22)});
    const std::string file = ProjectFile(3, 0, {DeviceRoot({bad, good})});
    {
        CTreeMemorySource source(file);
        // Let the second device open: flip the switch after the first creation.
        class FlipHost : public TestTreeHost {
        public:
            CDevice* CreateDeviceByCode(int32_t code) override
            {
                // Set before the base class builds the device, so that 401 fails to open and 402
                // opens.
                failOpen = code == 401;
                return TestTreeHost::CreateDeviceByCode(code);
            }
        } flip;
        // This project works on the flipping host and leaves the fixture's own project unused.
        // Declared after the host, it is destroyed before it.
        CProjectTree p(flip, &owner, &doc);
        CProjectLoader l(p);
        CTreeData* root = l.Load(source);
        ASSERT_TRUE(root);
        // The failure is reported to the user once, and the load still returns a root.
        EXPECT_EQ(flip.messages, std::vector<std::string>{"Device Open Error"});
        EXPECT_EQ(flip.lastBackground, 0x0000FFFFu);
        ASSERT_EQ(p.DeviceCount(), 1);
        CTreeData* devRoot = p.deviceRoot;
        ASSERT_EQ(devRoot->CountChildren(), 1);
        EXPECT_EQ(devRoot->FirstChild(), p.Slot(0).node);
        EXPECT_EQ(devRoot->FirstChild()->FirstChild(), nullptr); // channel records make no nodes
        // The device number is the slot index. The second device takes index 0 because the failed
        // one gave its slot back.
        EXPECT_EQ(p.Slot(0).node->Record().I32(CTreeRecord::kDeviceNumber), 0);
        EXPECT_EQ(p.Slot(0).ampSettingCount, 1);
        EXPECT_EQ(p.Slot(0).ampSettings[kAmpOffset(2)], 0x22);
        // The failed device's channel records do not land in the slot that
        // the next device took over.
        EXPECT_EQ(p.Slot(0).ampSettings[kAmpOffset(1)], 0);
        // The failed device was destroyed at once, exactly once, and was never open.
        EXPECT_EQ(flip.events.Count("devdestroy:0:closed"), 1);
        // Closing is only for devices that were opened, so a failed one is destroyed without it.
        EXPECT_EQ(flip.events.Count("devclose:0"), 0);
        // Reset destroys the remaining device now, while the event list can still be read. The
        // bare prefix then counts both devices: the failed one and this one.
        p.Reset();
        EXPECT_EQ(flip.events.Count("devdestroy:"), 2);
    }
}

TEST_F(ProjectLoadTest, ChannelSettingsAreKeptWithinTheDevicesChannelCount)
{
    FileNode dev = Device(TreeKind::kDeviceA, 401,
                          {AmpRecord(1, 0xA1), AmpRecord(0, 0xB0), AmpRecord(5, 0xB5), AmpRecord(4, 0xA4),
                           FileNode(TreeKind::kDeviceItem, "item", {AmpRecord(2, 0xA2), AmpRecord(3, 0xA3)})});
    auto root = Load(ProjectFile(3, 0, {DeviceRoot({dev})}));
    ASSERT_TRUE(root);
    const auto& slot = project.Slot(0);
    EXPECT_EQ(slot.ampSettingMax, 4);
    // Items 0 and 5 are out of 1..4 and dropped; the records under the
    // device item (no node of its own) still belong to the device.
    EXPECT_EQ(slot.ampSettingCount, 4);
    EXPECT_EQ(slot.ampSettings[kAmpOffset(1)], 0xA1);
    EXPECT_EQ(slot.ampSettings[kAmpOffset(4)], 0xA4);
    EXPECT_EQ(slot.ampSettings[kAmpOffset(2)], 0xA2);
    EXPECT_EQ(slot.ampSettings[kAmpOffset(3)], 0xA3);
    // The buffer has room for the four channels and no more, 4 * 1130 = 4520 bytes, which is why
    // an item outside 1 to 4 must never be written.
    EXPECT_EQ(slot.ampSettings.size(), 4u * 1130);

    host.devices.clear();
    // Five records for four channels, the last repeating item 1 with another value. The limit
    // counts records taken and not just item numbers, so the value 1 from the first record stays.
    FileNode many = Device(TreeKind::kDeviceA, 401, {AmpRecord(1, 1), AmpRecord(2, 2), AmpRecord(3, 3),
                                                     AmpRecord(4, 4), AmpRecord(1, 9)});
    [[maybe_unused]] auto second = Load(ProjectFile(3, 0, {DeviceRoot({many})}));
    EXPECT_EQ(project.Slot(0).ampSettingCount, 4);
    EXPECT_EQ(project.Slot(0).ampSettings[kAmpOffset(1)], 1); // the fifth record is beyond the count
}

TEST_F(ProjectLoadTest, ASeventeenthDeviceIsNotAdded)
{
    std::vector<FileNode> devices;
    for (int i = 0; i < 17; ++i)
        devices.push_back(Device(TreeKind::kDeviceA, 401));
    auto root = Load(ProjectFile(3, 0, {DeviceRoot(devices)}));
    ASSERT_TRUE(root);
    EXPECT_EQ(project.DeviceCount(), 16);
    EXPECT_EQ(project.deviceRoot->CountChildren(), 16);
    // The limit of 16 is checked before the host is asked for a device: the seventeenth is not
    // even created.
    EXPECT_EQ(host.devices.size(), 16u);
    EXPECT_EQ(project.Slot(15).node->Record().I32(CTreeRecord::kDeviceNumber), 15);
    EXPECT_EQ(host.devices[15]->openIndex, 15);
}

// The record count decides for the whole group of settings: 0, 1000 and -3 are out of range and
// bring the defaults, 7 is accepted and leaves the stored values alone.
TEST_F(ProjectLoadTest, RecordingSettingsOutOfRangeGetTheDefaults)
{
    loader.SetDefaultRecordingFolder("/home/user/Documents");
    for (int32_t count : {0, 1000, -3, 7}) {
        FileNode devRoot = DeviceRoot({}, count);
        // These values differ from the defaults where defaults exist, so a field that was not
        // replaced would be noticed.
        devRoot.I32(256, 2).I32(272, 0).I32(1316, 99);
        std::memcpy(devRoot.rec.data() + 280, "OLD", 3);
        auto root = Load(ProjectFile(3, 0, {devRoot}, "Measure"));
        ASSERT_TRUE(root);
        const CTreeRecord& r = project.deviceRoot->Record();
        const bool defaults = count != 7;
        EXPECT_EQ(r.I32(1312), defaults ? 1 : 7) << count;
        EXPECT_EQ(r.I32(256), 2); // the recording mode is not part of the defaults
        if (!defaults) {
            // An odd value elsewhere does not matter as long as the count is valid.
            EXPECT_EQ(r.I32(1316), 99);
            continue;
        }
        EXPECT_EQ(r.I32(272), 1);
        EXPECT_EQ(r.I32(276), 1);
        EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 280), "USER");
        EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 536), "/home/user/Documents");
        // The last default text is the name given to the project file's root.
        EXPECT_STREQ(reinterpret_cast<const char*>(r.data() + 796), "Measure");
        EXPECT_EQ(r.I32(1316), 0);
    }
}

TEST_F(ProjectLoadTest, SpectrumAndAlarmObjectsGetTheirStoredChannels)
{
    FileNode analysis(TreeKind::kAnalysisGroup, "Analysis", {FileNode(TreeKind::kAnalysisChannel, "AS1")});
    analysis.I32(CTreeRecord::kObjectLink, 1);
    FileNode fftChannel(TreeKind::kFftChannel, "f");
    // A display channel's data starts at byte 768 of its record; the text 8 bytes in is found
    // again at byte 8 of the block handed to the display.
    std::memcpy(fftChannel.rec.data() + 768 + 8, "Ch A", 4);
    FileNode fft(TreeKind::kFftSheet, "FFT", {fftChannel});
    FileNode strayFftChannel(TreeKind::kFftChannel, "lost");
    FileNode sheets(TreeKind::kSheetGroup, "Sheet", {fft, FileNode(TreeKind::kMapSheet, "Map"), strayFftChannel});
    FileNode alarm(TreeKind::kAlarm, "a");
    std::memcpy(alarm.rec.data() + 256, "Hot", 3);
    auto root = Load(ProjectFile(
        3, 0,
        {FileNode(TreeKind::kCalcGroup), analysis,
         FileNode(TreeKind::kWindowRoot, "W", {FileNode(TreeKind::kWindowEntry, "D", {sheets})}),
         FileNode(TreeKind::kAlarmGroup, "Alarm", {alarm})}));
    ASSERT_TRUE(root);
    auto* analysisObject = static_cast<CountingObject*>(project.analysisRoot->Object());
    EXPECT_EQ(analysisObject->channels.size(), 1u);
    EXPECT_EQ(analysisObject->channels[0].size(), 200u);
    EXPECT_EQ(analysisObject->settings.size(), 64u); // stored settings were handed over
    CTreeData* fftNode = root->FindNodeOfKind(TreeKind::kFftSheet, 0);
    ASSERT_NE(fftNode, nullptr);
    auto* display = static_cast<CountingObject*>(fftNode->Object());
    // The display is given the analysis object when it is set up, so the analysis group has to be
    // loaded before the window root.
    EXPECT_EQ(display->init.analysis, analysisObject);
    ASSERT_EQ(display->channels.size(), 1u);
    EXPECT_EQ(std::memcmp(display->channels[0].data() + 8, "Ch A", 4), 0);
    EXPECT_EQ(fftNode->CountChildren(), 1);
    EXPECT_EQ(fftNode->Parent()->CountChildren(), 2); // the display channel outside its sheet is dropped
    EXPECT_EQ(project.GetSheetNumber(CProjectTree::kFftNumber), 1);
    EXPECT_EQ(project.GetSheetNumber(CProjectTree::kMapNumber), 1);
    // An alarm's label is built from its position, counted from 1, and the text at byte 256; the
    // stored name "a" is not used.
    EXPECT_EQ(project.alarmRoot->FirstChild()->Name(), "ALM1:Hot");
}

// Labels must follow file order over a long list. With this many siblings, finding each number by
// counting those before it would make the load time grow with the square of the list.
TEST_F(ProjectLoadTest, ManyAlarmsAreLabelledInOrder)
{
    std::vector<FileNode> alarms;
    for (int i = 0; i < 20000; ++i) {
        FileNode a(TreeKind::kAlarm);
        a.rec.SetBytes(256, "T", 1);
        alarms.push_back(a);
    }
    FileNode group(TreeKind::kAlarmGroup, "Alarm", std::move(alarms));
    auto root = Load(ProjectFile(3, 0, {group}));
    ASSERT_TRUE(root);
    EXPECT_EQ(project.alarmRoot->CountChildren(), 20000);
    EXPECT_EQ(project.alarmRoot->GetChild(19999)->Name(), "ALM20000:T");
    EXPECT_EQ(project.alarmRoot->GetChild(0)->Name(), "ALM1:T");
    // The group's record is updated with the number of alarms loaded.
    EXPECT_EQ(project.alarmRoot->Record().I32(CTreeRecord::kGroupCount), 20000);
}

TEST_F(ProjectLoadTest, ACutProjectKeepsWhatCameBefore)
{
    const std::string file = ProjectFile(3, 0, {FileNode(TreeKind::kCalcGroup), FileNode(TreeKind::kAnalysisGroup),
                                               FileNode(TreeKind::kWindowRoot)});
    // Leaves three whole 2048-byte records, the root and two groups, and 7 bytes of the window
    // root. The partial record is dropped.
    auto root = Load(file.substr(0, 3 * 2048 + 7));
    ASSERT_TRUE(root);
    // A cut file still returns a root, so only the status tells it from a complete one.
    EXPECT_EQ(loader.Status(), TreeReadStatus::Truncated);
    EXPECT_EQ(root->CountChildren(), 2);
    // With 100 bytes not even the first record is whole, so there is no root to return.
    EXPECT_FALSE(Load(file.substr(0, 100)));
    EXPECT_EQ(loader.Status(), TreeReadStatus::NoRoot);
}

} // namespace

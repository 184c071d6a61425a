// The analysis settings file (.sdf): what an older file lacks is added, old
// calculation records are converted by version, device records only hand
// their setup blocks to the devices, and a damaged or hostile file never
// takes the window down.

#include "AnalyseTestSupport.h"

#include "app/analysis/AnalyseSettingsLoader.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"

#include <set>

using namespace anatest;

namespace {

struct AnalyseSettingsTest : ::testing::Test {
    Folder folder;
    Host host;
    platform::QueueTarget frame;

    // Opens a one-device recording with the given settings file beside it.
    std::unique_ptr<CAnalyseDoc> OpenWith(const std::string& settings, int devices = 1)
    {
        std::vector<smftest::DeviceSpec> specs;
        for (int i = 0; i < devices; ++i)
            specs.push_back(Device16(16, 2));
        WriteSmf(folder / "rec.smf", specs);
        smftest::WriteBytes(folder / "rec.sdf", std::vector<uint8_t>(settings.begin(), settings.end()));
        auto doc = std::make_unique<CAnalyseDoc>(host);
        doc->SetOwnerWnd(&frame);
        if (!doc->OnOpenDocument(folder / "rec.smf"))
            return nullptr;
        return doc;
    }
};

FileNode DeviceRecord(int32_t index, std::vector<uint8_t> setup, std::vector<FileNode> kids = {})
{
    FileNode d(TreeKind::kDeviceA, "No1:x", std::move(kids));
    d.I32(CTreeRecord::kDeviceNumber, index);
    d.payload = std::move(setup);
    return d;
}

FileNode Window(std::vector<FileNode> kids = {})
{
    return FileNode(TreeKind::kWindowRoot, "Monitor", std::move(kids));
}

TEST_F(AnalyseSettingsTest, OlderFilesGetTheGroupsTheyLackAndKeepTheirCounters)
{
    using namespace TreeKind;
    host.autoSheetChannels = 1;
    FileNode outsideSheet(kYtSheet, "Y-T1"); // a Y-T sheet that does not stand in a sheet group
    FileNode entry(kWindowEntry, "Display",
                   {FileNode(kPictureGroup, "Pictures"), FileNode(kSheetGroup, "Sheets", {FileNode(kYtSheet, "Y-T2")}),
                    outsideSheet});
    auto doc = OpenWith(SettingsFile(1, 8, {FileNode(kDeviceRoot), FileNode(kCalcGroup, "Calc"), Window({entry})}));
    ASSERT_TRUE(doc);
    CTreeData* root = doc->GetRootNode();
    EXPECT_EQ(root->Name(), "Plant");
    EXPECT_FALSE(doc->IsFreshTree());
    EXPECT_EQ(ChildKinds(root), (std::vector<int32_t>{kDeviceRoot, kCalcGroup, kAnalysisGroup, kWindowRoot, kAlarmGroup}));
    EXPECT_EQ(ChildNames(root)[2], "Analysis");
    EXPECT_EQ(ChildNames(root)[4], "Alarm");
    EXPECT_EQ(doc->GetAnalysisNode(), root->GetChild(2));
    EXPECT_EQ(doc->GetAlarmNode(), root->GetChild(4));
    // The file's display is kept as it is, with no other added.
    CTreeData* window = doc->GetWindowNode();
    ASSERT_EQ(window->CountChildren(), 1);
    EXPECT_EQ(window->GetChild(0)->CountChildren(), 2);
    // The misplaced sheet made no node but used up its number: the next Y-T
    // sheet is Y-T3.
    ASSERT_NE(doc->CommandSheetGroup(), nullptr);
    doc->SetCurrentNode(doc->CommandSheetGroup(), 0);
    doc->AddNode(TreeKind::kYtSheet);
    CTreeData* added = doc->CommandSheetGroup()->GetChild(doc->CommandSheetGroup()->CountChildren() - 1);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->Name(), "Y-T3");
}

TEST_F(AnalyseSettingsTest, CalculationRecordsAreConvertedByTheFilesVersion)
{
    struct Case {
        int major, minor;
        std::vector<int> conversions;
    };
    const Case cases[] = {{1, 9, {17}}, {1, 10, {17}}, {2, 0, {24}}, {2, 4, {24}}, {2, 5, {}}, {2, 10, {}}};
    for (const Case& c : cases) {
        FileNode channel(TreeKind::kCalcChannel, "F1");
        std::memcpy(channel.rec.data() + 256, "SUM", 3);
        auto doc = OpenWith(SettingsFile(c.major, c.minor,
                                         {FileNode(TreeKind::kDeviceRoot), FileNode(TreeKind::kCalcGroup, "C", {channel}),
                                          FileNode(TreeKind::kAnalysisGroup), Window()}));
        ASSERT_TRUE(doc);
        auto* manager = static_cast<CountingObject*>(doc->GetCalcNode()->Object());
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(manager->conversions, c.conversions) << c.major << "." << c.minor;
        EXPECT_EQ(doc->GetCalcNode()->CountChildren(), 1);
    }
}

TEST_F(AnalyseSettingsTest, DeviceRecordsOnlyHandTheirSetupBlocksToTheDevices)
{
    using namespace TreeKind;
    FileNode devices(kDeviceRoot, "", {DeviceRecord(1, {7, 7, 7}, {FileNode(0x12312, "CH1")}), DeviceRecord(0, {5, 6}),
                                        DeviceRecord(99, {1})});
    FileNode alarm(kAlarm, "A");
    std::memcpy(alarm.rec.data() + CTreeRecord::kAlarmText, "Over", 4);
    alarm.I32(CTreeRecord::kAlarmDeviceLink, 1234).I32(CTreeRecord::kAlarmOutputLink, 5678);
    auto doc = OpenWith(SettingsFile(2, 5, {devices, Window(), FileNode(kAlarmGroup, "Alarm", {alarm})}), 2);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->GetDeviceSetup(0), (std::vector<uint8_t>{5, 6}));
    EXPECT_EQ(doc->GetDeviceSetup(1), (std::vector<uint8_t>{7, 7, 7}));
    // Only the measurement file's devices make device nodes, with their blocks.
    ASSERT_EQ(doc->GetDeviceCount(), 2);
    EXPECT_EQ(ChildKinds(doc->GetDeviceRootNode()), (std::vector<int32_t>{kDeviceA, kDeviceA}));
    EXPECT_EQ(doc->GetDeviceNode(1)->Payload(), (std::vector<uint8_t>{7, 7, 7}));
    // Their channel nodes are made anew from the devices, not taken from the file.
    const CTreeData* first = doc->GetDeviceNode(0)->FirstChild();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Name().rfind("CH1: ", 0), 0u) << first->Name();
    EXPECT_EQ(ChildNames(doc->GetDeviceNode(1)).size(), size_t(doc->GetDevice(1)->GetAmpNum()));
    CTreeData* stored = doc->GetAlarmNode()->FirstChild();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Record().I32(CTreeRecord::kAlarmDeviceLink), 0);
    EXPECT_EQ(stored->Record().I32(CTreeRecord::kAlarmOutputLink), 0);
    EXPECT_EQ(stored->Name(), "ALM1:Over");
}

TEST_F(AnalyseSettingsTest, SettingsAndDataSurviveASaveAndReopen)
{
    host.autoSheetChannels = 1;
    FileNode devices(TreeKind::kDeviceRoot, "", {DeviceRecord(0, {1, 2, 3, 4})});
    auto doc = OpenWith(SettingsFile(2, 5, {devices, FileNode(TreeKind::kCalcGroup, "C"), Window(), FileNode(TreeKind::kAlarmGroup)}));
    ASSERT_TRUE(doc);
    ASSERT_NE(doc->CommandSheetGroup(), nullptr);
    doc->SetCurrentNode(doc->CommandSheetGroup(), 0);
    doc->AddNode(TreeKind::kBarSheet);
    ASSERT_TRUE(doc->OnSaveDocument(folder / "copy.smf"));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetSettingsPath(), folder / "copy.sdf");

    auto again = std::make_unique<CAnalyseDoc>(host);
    ASSERT_TRUE(again->OnOpenDocument(folder / "copy.smf"));
    EXPECT_EQ(again->GetDeviceSetup(0), (std::vector<uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(again->GetRootNode()->Name(), "Plant");
    // The saved display and no other; the bar sheet kept its name.
    CTreeData* window = again->GetWindowNode();
    ASSERT_EQ(window->CountChildren(), 1);
    EXPECT_EQ(ChildNames(window->GetChild(0)->GetChild(1)), (std::vector<std::string>{"Y-T1", "Digital1", "Graph 1"}));
    ASSERT_NE(again->GetDevice(0), nullptr);
    EXPECT_EQ(again->GetDevice(0)->GetSampleCount(), 16);
    DISP_SAMPLE a, b;
    doc->GetDispData(0)->GetSample(a, 15, 1);
    again->GetDispData(0)->GetSample(b, 15, 1);
    EXPECT_EQ(a.upper, b.upper);
}

// Damaged and hostile settings files: the window opens, with what could be
// read or with the default settings, and nothing is allocated from a length
// that the file does not hold.
TEST_F(AnalyseSettingsTest, DamagedSettingsFilesNeverTakeTheWindowDown)
{
    using namespace TreeKind;
    const std::string good = SettingsFile(2, 5, {FileNode(kDeviceRoot), Window({FileNode(kWindowEntry, "Mine")})});
    std::string payload31 = good;
    platform::PutU32LE(reinterpret_cast<uint8_t*>(payload31.data()) + 2048 + 248, 0x80000000u);
    FileNode deep(kReport, "R");
    FileNode* at = &deep;
    for (int i = 0; i < 100; ++i) {
        at->children.push_back(FileNode(kReport, "R"));
        at = &at->children.back();
    }
    std::string nonRoot = good;
    platform::PutU32LE(reinterpret_cast<uint8_t*>(nonRoot.data()) + CTreeRecord::kParentLink, 1);

    struct Case {
        const char* what;
        std::string bytes;
        bool defaultTree;
    };
    const Case cases[] = {
        {"cut inside the first record", good.substr(0, 1000), true},
        {"cut after the device root", good.substr(0, 2 * 2048 + 1024 + 100), true},
        {"payload of 2^31 bytes", payload31, true},
        {"device index 99", SettingsFile(2, 5, {FileNode(kDeviceRoot, "", {DeviceRecord(99, {1, 2})}), Window()}),
         false},
        {"nesting 100 deep", SettingsFile(2, 5, {FileNode(kDeviceRoot), Window({deep})}), false},
        {"first record not a root", nonRoot, true},
        {"empty", std::string(), true},
    };
    for (const Case& c : cases) {
        auto doc = OpenWith(c.bytes);
        ASSERT_TRUE(doc) << c.what;
        ASSERT_NE(doc->GetDeviceRootNode(), nullptr) << c.what;
        ASSERT_NE(doc->GetWindowNode(), nullptr) << c.what;
        EXPECT_EQ(doc->GetDeviceCount(), 1) << c.what;
        EXPECT_EQ(doc->GetRootNode()->Name(), c.defaultTree ? "Project" : "Plant") << c.what;
        for (int i = 0; i < CAnalyseDoc::kMaxDevices; ++i)
            EXPECT_TRUE(doc->GetDeviceSetup(i).empty()) << c.what;
    }
    // The deep chain stops at the depth limit.
    auto doc = OpenWith(SettingsFile(2, 5, {FileNode(kDeviceRoot), Window({deep})}));
    ASSERT_TRUE(doc);
    int depth = 0;
    for (CTreeData* n = doc->GetWindowNode()->FirstChild(); n; n = n->FirstChild())
        depth = n->Record().Depth();
    EXPECT_LE(depth, CAnalyseSettingsLoader::kMaxDepth + 1);
    EXPECT_GT(depth, 10);
}

// A device of the recording that knows whether it still stands.
std::set<const CDevice*>& LiveDevices()
{
    static std::set<const CDevice*> live;
    return live;
}

class TrackedDevice : public CDevGeneric {
public:
    TrackedDevice() { LiveDevices().insert(this); }
    ~TrackedDevice() override { LiveDevices().erase(this); }
};

CDevice* MakeTracked(int32_t) { return new TrackedDevice; }

// A calculation or spectrum-analysis object: it keeps the devices handed
// to it and, when it goes, counts those that went before it (a real one
// gives back its readers of them then).
class DeviceUser : public CTreeObject {
public:
    static inline int s_handed = 0;
    static inline int s_goneFirst = 0;
    void Destroy() override { delete this; }
    int AddDevice(CDevice* device) override
    {
        m_devices.push_back(device);
        ++s_handed;
        return 1;
    }

private:
    ~DeviceUser() override
    {
        for (const CDevice* d : m_devices)
            if (!LiveDevices().count(d))
                ++s_goneFirst;
    }
    std::vector<CDevice*> m_devices;
};

// The groups whose objects read the devices may stand anywhere in a file
// (before the devices' root here): when the window goes, they still go
// before the devices they read.
TEST_F(AnalyseSettingsTest, TheObjectsReadingTheDevicesGoBeforeThemWhereverTheFileHasTheirGroups)
{
    using namespace TreeKind;
    host.makeObject = [](const TreeObjectInit& init) -> CTreeObject* {
        return init.kind == kCalcGroup || init.kind == kAnalysisGroup ? new DeviceUser : nullptr;
    };
    CMeasureFile::SetDeviceFactory(&MakeTracked);
    DeviceUser::s_handed = DeviceUser::s_goneFirst = 0;
    auto doc = OpenWith(SettingsFile(2, 5, {FileNode(kAnalysisGroup, "Analysis"), FileNode(kCalcGroup, "Calc"),
                                            FileNode(kDeviceRoot), Window()}),
                        2);
    ASSERT_TRUE(doc);
    EXPECT_EQ(DeviceUser::s_handed, 4) << "each device to the calculation and the analysis";
    doc.reset();
    EXPECT_TRUE(LiveDevices().empty());
    EXPECT_EQ(DeviceUser::s_goneFirst, 0) << "a device went before an object reading it";
}

} // namespace

// The project page of an analysis window takes the display settings of
// another settings file or project: its calculation, analysis, windows and
// alarms replace the window's own, the new objects read the recording's
// devices in file order, and the window keeps its display range block. A
// file that gives no display part leaves the window as it was.

#include "AnalyseTestSupport.h"

#include "app/shell/TreeData.h"
#include "platform/ui/ScriptedUi.h"

#include <array>
#include <cstring>

using namespace anatest;

namespace {

// A calculation or analysis object that tells which devices it was given.
class DeviceTakingObject : public CountingObject {
public:
    using CountingObject::CountingObject;
    // Keeps each device in the order given, repeats included, so a comparison with the whole list
    // shows a wrong order as well as a device added twice.
    int AddDevice(CDevice* device) override
    {
        devices.push_back(device);
        return 1;
    }
    void SetSamplingRate(uint32_t us) override { rate = us; }
    std::vector<CDevice*> devices;
    uint32_t rate = 0;
};

struct AnalyseImportTest : ::testing::Test {
    Folder folder;
    Host host;
    // Each test holds its document in a local variable, so the document goes before this target
    // and the host it refers to.
    platform::QueueTarget frame;
    // The handler turns whatever the scripted interface reports into a test failure.
    platform::ScriptedUi ui{[](const std::string& r) { ADD_FAILURE() << r; }};
    DeviceTakingObject* calc = nullptr;     // the last calculation object made
    DeviceTakingObject* analysis = nullptr; // the last analysis object made

    void SetUp() override
    {
        ui.Install();
        // Must be set before a document is opened, as opening can already make these objects. Each
        // new one replaces the pointer kept for its kind, so after an import calc and analysis
        // point to the imported groups' objects. Other kinds get no object from here.
        host.makeObject = [this](const TreeObjectInit& init) -> CTreeObject* {
            if (init.kind != TreeKind::kCalcGroup && init.kind != TreeKind::kAnalysisGroup)
                return nullptr;
            auto* o = new DeviceTakingObject(host.events, init);
            (init.kind == TreeKind::kCalcGroup ? calc : analysis) = o;
            return o;
        };
    }
    // Writes a recording with the given number of like devices, sampled every 2,000 microseconds,
    // and opens it. Returns null when opening fails, so a test has to check the result first.
    std::unique_ptr<CAnalyseDoc> Open(int devices)
    {
        std::vector<smftest::DeviceSpec> specs;
        for (int i = 0; i < devices; ++i)
            specs.push_back(Device16(64, 2));
        WriteSmf(folder / "rec.smf", specs, 2000);
        auto doc = std::make_unique<CAnalyseDoc>(host);
        doc->SetOwnerWnd(&frame);
        if (!doc->OnOpenDocument(folder / "rec.smf"))
            return nullptr;
        return doc;
    }
    // Copies by the string's length, so zero bytes inside a settings file are written too.
    void WriteFile(const std::string& name, const std::string& bytes)
    {
        smftest::WriteBytes(folder / name, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    }
    // A copy of the 96 bytes from offset 256 of the window's record, where the display range lies.
    // Being a copy, it can still be compared after the import has put another record in place.
    static std::array<uint8_t, 96> WindowBlock(const CAnalyseDoc& doc)
    {
        std::array<uint8_t, 96> b{};
        std::memcpy(b.data(), doc.GetWindowNode()->Record().data() + 256, b.size());
        return b;
    }
};

// Another window's settings, as its settings file holds them.
std::string OtherWindowsSettings()
{
    using namespace TreeKind;
    // The tree is built from the leaves up, because each node is given its children when it is
    // made.
    FileNode formula(kCalcChannel, "F1:Twice");
    FileNode spectrum(kAnalysisChannel, "AS1:Inlet");
    FileNode sheets(kSheetGroup, "Sheet", {FileNode(kYtSheet, "Pressure"), FileNode(kFftSheet, "Spectrum")});
    FileNode entry(kWindowEntry, "Display", {FileNode(kPictureGroup, "Background image"), sheets});
    FileNode window(kWindowRoot, "Monitor", {entry});
    // Set before the window goes into the list below. 777 and 888 fill the first 16 bytes of the
    // block that WindowBlock reads, so taking over the file's range would show in the comparison.
    window.rec.SetI64(256, 777); // its display range is its own
    window.rec.SetI64(264, 888);
    return SettingsFile(2, 5,
                        {FileNode(kDeviceRoot), FileNode(kCalcGroup, "Calculation", {formula}),
                         FileNode(kAnalysisGroup, "Analysis", {spectrum}), window,
                         FileNode(kAlarmGroup, "Alarm")},
                        "Other");
}

TEST_F(AnalyseImportTest, AnotherFilesDisplaySettingsReplaceTheWindowsOwn)
{
    using namespace TreeKind;
    auto doc = Open(2);
    ASSERT_TRUE(doc);
    ASSERT_EQ(doc->GetDeviceCount(), 2);
    CTreeData* root = doc->GetRootNode();
    // The device nodes are remembered by address: the import has to leave these very nodes in
    // place, not make equal ones.
    CTreeData* deviceRoot = doc->GetDeviceRootNode();
    CTreeData* device = doc->GetDeviceNode(1);
    const std::string name = root->Name();
    // Set before the block is copied, so the comparison covers a value the test chose itself.
    doc->GetWindowNode()->Record().SetI64(CAnalyseDoc::kDisplayCurrent, 17);
    const std::array<uint8_t, 96> block = WindowBlock(*doc);
    WriteFile("other.sdf", OtherWindowsSettings());
    // Cleared so that the modified flag checked at the end can come only from the import.
    static_cast<platform::Document&>(*doc).SetModifiedFlag(false);

    ASSERT_TRUE(doc->ImportDisplaySettings(folder / "other.sdf"));
    EXPECT_EQ(ChildKinds(root), (std::vector<int32_t>{kDeviceRoot, kCalcGroup, kAnalysisGroup, kWindowRoot, kAlarmGroup}));
    EXPECT_EQ(root->Name(), name) << "the window keeps its own name";
    EXPECT_EQ(doc->GetDeviceRootNode(), deviceRoot);
    EXPECT_EQ(doc->GetDeviceNode(1), device);
    // The document's shortcut to the group has to follow the replacement and point to the node now
    // in the tree.
    ASSERT_EQ(doc->GetCalcNode(), root->GetChild(1));
    EXPECT_EQ(ChildNames(doc->GetCalcNode()), std::vector<std::string>{"F1:Twice"});
    ASSERT_EQ(doc->GetAnalysisNode(), root->GetChild(2));
    EXPECT_EQ(doc->GetAnalysisNode()->CountChildren(), 1);
    CTreeData* sheets = doc->CommandSheetGroup();
    ASSERT_NE(sheets, nullptr);
    EXPECT_EQ(ChildNames(sheets), (std::vector<std::string>{"Pressure", "Spectrum"}));
    EXPECT_EQ(doc->GetWindowNode()->CountChildren(), 1) << "no display is added to the file's";
    // The new objects read the recording's devices in file order.
    ASSERT_NE(calc, nullptr);
    // calc is the object made last, so this shows that the imported group has a new object and not
    // the one from opening.
    ASSERT_EQ(doc->GetCalcNode()->Object(), calc);
    EXPECT_EQ(calc->devices, (std::vector<CDevice*>{doc->GetDevice(0), doc->GetDevice(1)}));
    EXPECT_EQ(calc->rate, 2000u);
    ASSERT_EQ(doc->GetAnalysisNode()->Object(), analysis);
    EXPECT_EQ(analysis->devices, (std::vector<CDevice*>{doc->GetDevice(0), doc->GetDevice(1)}));
    // The window's own range, cursor and count stay.
    EXPECT_EQ(WindowBlock(*doc), block);
    EXPECT_EQ(doc->GetDisplayRange().current, 17);
    // The root outlives the import, whereas a node of a replaced group could not stay current.
    EXPECT_EQ(doc->GetCurrentNode(), root);
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(AnalyseImportTest, AFileThatGivesNoDisplayPartLeavesTheWindowAsItWas)
{
    using namespace TreeKind;
    auto doc = Open(1);
    ASSERT_TRUE(doc);
    // A complete file that holds only the device part, so it can be read but has nothing to
    // import.
    WriteFile("devices.sdf", SettingsFile(2, 5, {FileNode(kDeviceRoot)}));
    const std::string good = OtherWindowsSettings();
    // Loses its last 100 bytes, so the fault comes only near the end. The window stays whole only
    // if nothing is replaced before the file has been read through.
    WriteFile("cut.sdf", good.substr(0, good.size() - 100));
    // The same good bytes under another extension: the name alone gets it refused.
    WriteFile("plain.csv", good);
    const struct {
        const char* file;
        const char* message;
    } cases[] = {{"plain.csv", "File Type Error"},
                 {"devices.sdf", "No display settings in the file"},
                 {"cut.sdf", "File Read Error"},
                 {"missing.sdf", "File Read Error"}};
    // Equal addresses afterwards mean that the nodes were never replaced, not even by equal ones.
    CTreeData* window = doc->GetWindowNode();
    CTreeData* calcNode = doc->GetCalcNode();
    const std::vector<std::string> sheets = ChildNames(doc->CommandSheetGroup());
    // All cases run on the same document, so a change left by one refused file would also show in
    // those after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_FALSE(doc->ImportDisplaySettings(folder / c.file));
        EXPECT_EQ(host.Messages().back(), c.message);
        EXPECT_EQ(doc->GetWindowNode(), window);
        EXPECT_EQ(doc->GetCalcNode(), calcNode);
        EXPECT_EQ(ChildNames(doc->CommandSheetGroup()), sheets);
    }
}

} // namespace

// The display part of another project or analysis settings file: read and
// checked whole before anything is taken, devices never with it, and built
// under a project's root as a file's nodes are.
#include <gtest/gtest.h>

#include "app/shell/DisplaySettingsImport.h"
#include "app/shell/ProjectLoader.h"
#include "app/shell/TreeArchiveSource.h"
#include "app/shell/TreeData.h"
#include "platform/core/MessageTarget.h"
#include "TreeFileNodes.h"

namespace {

using Result = CDisplaySettingsImport::Result;

FileNode DeviceRoot(std::vector<FileNode> kids = {})
{
    FileNode r(TreeKind::kDeviceRoot, "", std::move(kids));
    r.I32(CTreeRecord::kRecordCount, 1);
    return r;
}

FileNode Window(std::vector<FileNode> sheets)
{
    return FileNode(TreeKind::kWindowRoot, "Monitor",
                    {FileNode(TreeKind::kWindowEntry, "Display",
                              {FileNode(TreeKind::kPictureGroup, "Pictures"),
                               FileNode(TreeKind::kSheetGroup, "Sheets", std::move(sheets))})});
}

std::vector<FileNode> DisplayPart()
{
    return {FileNode(TreeKind::kCalcGroup, "Calculation"), FileNode(TreeKind::kAnalysisGroup, "Analysis"),
            Window({FileNode(TreeKind::kYtSheet, "Imported", {FileNode(TreeKind::kYtChannel, "CH1")})}),
            FileNode(TreeKind::kAlarmGroup, "Alarm")};
}

std::vector<std::string> Names(const CDisplaySettingsImport& import)
{
    std::vector<std::string> names;
    for (const StagedTreeRecord& r : import.Records())
        names.push_back(r.file.rec.Name() + (r.parent < 0 ? "@root" : "@" + std::to_string(r.parent)));
    return names;
}

TEST(DisplaySettingsImport, OnlyAWholeFileWithADisplayPartAfterItsDeviceRootIsTaken)
{
    std::vector<FileNode> good{DeviceRoot({FileNode(TreeKind::kDeviceA, "No1:")})};
    for (FileNode& n : DisplayPart())
        good.push_back(n);
    const std::string goodFile = ProjectFile(2, 5, good);
    // A device root without a following sibling: its devices come next in
    // the file and must not be taken for the display part.
    const std::string devicesOnly = ProjectFile(2, 5, {DeviceRoot({FileNode(TreeKind::kDeviceA, "No1:")})});
    struct Case {
        const char* what;
        std::string bytes;
        Result result;
    } cases[] = {
        {"good", goodFile, Result::Ok},
        {"cut inside the display part", goodFile.substr(0, goodFile.size() - 100), Result::Damaged},
        {"cut at a record boundary", goodFile.substr(0, goodFile.size() - 2048), Result::Damaged},
        {"empty", std::string(), Result::Damaged},
        {"no device root", ProjectFile(2, 5, DisplayPart()), Result::NoDisplayPart},
        {"device root without next sibling", devicesOnly, Result::NoDisplayPart},
    };
    for (const Case& c : cases) {
        CTreeMemorySource source(c.bytes);
        CDisplaySettingsImport import;
        EXPECT_EQ(import.Read(source), c.result) << c.what;
        if (c.result != Result::Ok) {
            EXPECT_TRUE(import.Records().empty()) << c.what;
        }
    }
    CTreeMemorySource source(goodFile);
    CDisplaySettingsImport import;
    ASSERT_EQ(import.Read(source), Result::Ok);
    EXPECT_EQ(Names(import), (std::vector<std::string>{"Calculation@root", "Analysis@root", "Monitor@root",
                                                        "Alarm@root", "Display@2", "Pictures@4", "Sheets@4",
                                                        "Imported@6", "CH1@7"}));
}

TEST(DisplaySettingsImport, DevicesAndWhatStandsBeforeTheDeviceRootStayOut)
{
    // A device record hidden in a window, and a group before the device root.
    std::vector<FileNode> top{FileNode(TreeKind::kAlarmGroup, "Early"), DeviceRoot()};
    top.push_back(FileNode(TreeKind::kCalcGroup, "Calculation"));
    top.push_back(FileNode(TreeKind::kWindowRoot, "Monitor",
                           {FileNode(TreeKind::kDeviceA, "Intruder", {FileNode(0x12312, "CH1")}),
                            FileNode(TreeKind::kWindowEntry, "Display")}));
    const std::string bytes = ProjectFile(2, 5, top);
    CTreeMemorySource source(bytes);
    CDisplaySettingsImport import;
    ASSERT_EQ(import.Read(source), Result::Ok);
    EXPECT_EQ(Names(import), (std::vector<std::string>{"Calculation@root", "Monitor@root", "Display@1"}));
}

TEST(DisplaySettingsImport, ThePartIsBuiltUnderTheRootAsAFilesNodesAre)
{
    TestTreeHost host;
    TestTreeDocument doc;
    platform::QueueTarget owner;
    CProjectTree project{host, &owner, &doc};
    CProjectLoader loader{project};
    auto* root = new CTreeData(nullptr, nullptr, &owner);
    project.SetRoot(root);
    // A file without an alarm group gets one after its windows, as when it is opened.
    std::vector<FileNode> top{DeviceRoot(), FileNode(TreeKind::kCalcGroup, "Calculation"),
                              FileNode(TreeKind::kAnalysisGroup, "Analysis"),
                              Window({FileNode(TreeKind::kYtSheet, "Imported")})};
    const std::string bytes = ProjectFile(2, 5, top);
    CTreeMemorySource source(bytes);
    CDisplaySettingsImport import;
    ASSERT_EQ(import.Read(source), Result::Ok);
    import.BuildInto(loader, *root);
    EXPECT_EQ(ChildKinds(root), (std::vector<int32_t>{TreeKind::kCalcGroup, TreeKind::kAnalysisGroup,
                                                      TreeKind::kWindowRoot, TreeKind::kAlarmGroup}));
    EXPECT_EQ(project.windowRoot, root->GetChild(2));
    EXPECT_EQ(project.alarmRoot, root->GetChild(3));
    ASSERT_NE(root->FindNodeOfKind(TreeKind::kYtSheet, 0), nullptr);
    EXPECT_EQ(root->FindNodeOfKind(TreeKind::kYtSheet, 0)->Name(), "Imported");
    EXPECT_TRUE(import.Records().empty());
}

TEST(DisplaySettingsImport, ProjectAndSettingsFilesByTheirExtensionInAnyCase)
{
    const std::pair<const char*, bool> cases[] = {{"/a/line1.smp", true}, {"B.SDF", true}, {"c.Smp", true},
                                                  {"d.csv", false}, {"smp", false}, {"/x.smp/y", false}};
    for (const auto& [path, ok] : cases)
        EXPECT_EQ(CDisplaySettingsImport::IsDisplaySettingsFile(path), ok) << path;
}

} // namespace

// Saving an analysis window: data and settings side by side, through a
// temporary file onto the very file the window reads, the close question,
// Save As refused onto a file another window reads, and no save without data.

#include "AnalyseTestSupport.h"

#include "app/analysis/AnalyseDocVariants.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/DispDevData.h"
#include "app/shell/ShellIds.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "platform/ui/ScriptedUi.h"

#include <sys/stat.h>

using namespace anatest;

namespace {

struct AnalyseSaveTest : ::testing::Test {
    Folder folder;
    Host host;
    platform::QueueTarget frame;
    platform::ScriptedUi ui{[](const std::string& r) { ADD_FAILURE() << r; }};

    void SetUp() override { ui.Install(); }

    std::unique_ptr<CAnalyseDoc> Open(const std::string& path, int lines = 40)
    {
        WriteSmf(path, {Device16(lines, 2)});
        auto doc = std::make_unique<CAnalyseDoc>(host);
        doc->SetOwnerWnd(&frame);
        if (!doc->OnOpenDocument(path))
            return nullptr;
        doc->SetPathName(path);
        return doc;
    }
    static double ValueAt(CAnalyseDoc& doc, int64_t pos)
    {
        DISP_SAMPLE s;
        doc.GetDispData(0)->GetSample(s, pos, 0);
        EXPECT_EQ(s.result, 0);
        return s.upper;
    }
};

TEST_F(AnalyseSaveTest, SavingOntoTheFileTheWindowReadsKeepsItReadable)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    const double before = ValueAt(*doc, 39);
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(platform::FileExists(folder / "run.sdf"));
    EXPECT_EQ(folder.Files(), (std::vector<std::string>{"run.sdf", "run.smf"}));
    EXPECT_EQ(ValueAt(*doc, 39), before);

    auto again = std::make_unique<CAnalyseDoc>(host);
    ASSERT_TRUE(again->OnOpenDocument(folder / "run.smf"));
    EXPECT_EQ(ValueAt(*again, 39), before);
    EXPECT_EQ(ui.Remaining(), 0u);
}

TEST_F(AnalyseSaveTest, WithoutAnOpenDeviceNothingIsSaved)
{
    CAnalyseDoc doc(host);
    doc.OnNewDocument();
    EXPECT_FALSE(doc.OnSaveDocument(folder / "none.smf"));
    EXPECT_TRUE(host.Said("No data to save"));
    EXPECT_EQ(folder.Files(), std::vector<std::string>{});
}

TEST_F(AnalyseSaveTest, AFailedDataSaveWritesNoSettingsAndSaysSo)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    ui.ExpectMessage("File saving dose not succeed.", platform::IDOK);
    EXPECT_FALSE(doc->OnSaveDocument(folder / "missing/run.smf"));
    EXPECT_FALSE(platform::FileExists(folder / "missing/run.sdf"));
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->GetDataPath(), folder / "run.smf");
    EXPECT_EQ(ui.Remaining(), 0u);
}

// The data and its settings file are saved together or not at all: a
// protected one of them is named, and neither is replaced. File > Save then
// asks for another place, as it does for any file that cannot be written.
TEST_F(AnalyseSaveTest, AWriteProtectedDataOrSettingsFileIsRefusedByName)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    for (const char* name : {"copy.smf", "copy.sdf"}) {
        SCOPED_TRACE(name);
        platform::RemoveFile(folder / "copy.smf");
        platform::RemoveFile(folder / "copy.sdf");
        smftest::WriteBytes(folder / name, {1, 2, 3});
        ASSERT_EQ(chmod((folder / name).c_str(), 0444), 0);
        ui.ExpectMessage("The file " + folder / name + " is write-protected and was not replaced.", platform::IDOK);
        EXPECT_FALSE(doc->OnSaveDocument(folder / "copy.smf"));
        EXPECT_EQ(smftest::ReadBytes(folder / name), (std::vector<uint8_t>{1, 2, 3}));
        EXPECT_EQ(folder.Files(), (std::vector<std::string>{name, "run.smf"}));
        EXPECT_EQ(ui.Remaining(), 0u);
        chmod((folder / name).c_str(), 0644);
    }

    ASSERT_EQ(chmod((folder / "run.smf").c_str(), 0444), 0);
    ui.ExpectFile(folder / "elsewhere.smf");
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE));
    EXPECT_TRUE(platform::FileExists(folder / "elsewhere.smf"));
    EXPECT_TRUE(platform::FileExists(folder / "elsewhere.sdf"));
    EXPECT_EQ(ui.Remaining(), 0u);
}

TEST_F(AnalyseSaveTest, SaveAsOntoAFileAnotherWindowReadsIsRefused)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    std::vector<std::string> asked;
    doc->SetOpenCheck([&](const std::string& path) {
        asked.push_back(path);
        return path == folder / "other.smf";
    });
    smftest::WriteBytes(folder / "other.smf", {1, 2, 3});
    ui.ExpectFile(folder / "other.smf");
    ui.ExpectMessage("Because the file \"other.smf\"\n has been opened by the \ndata replay", platform::IDOK);
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_FILE_SAVE_AS));
    EXPECT_EQ(smftest::ReadBytes(folder / "other.smf"), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_FALSE(platform::FileExists(folder / "other.sdf"));

    ui.ExpectFile(folder / "copy.smf");
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_SAVE_AS_MENU));
    EXPECT_EQ(doc->GetPathName(), folder / "copy.smf");
    EXPECT_TRUE(platform::FileExists(folder / "copy.sdf"));
    EXPECT_EQ(asked, (std::vector<std::string>{folder / "other.smf", folder / "copy.smf"}));
    EXPECT_EQ(ui.Remaining(), 0u);
}

TEST_F(AnalyseSaveTest, ClosingAsksOnlyWhenModifiedAndAsksForAPathWhenThereIsNoFile)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    static_cast<platform::Document&>(*doc).SetModifiedFlag(false);
    EXPECT_TRUE(doc->SaveModified());

    doc->SetModifiedFlag();
    ui.ExpectMessage("run.smf", platform::IDCANCEL);
    EXPECT_FALSE(doc->SaveModified());
    ui.ExpectMessage("run.smf", platform::IDNO);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_FALSE(platform::FileExists(folder / "run.sdf"));
    ui.ExpectMessage("run.smf", platform::IDYES);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(platform::FileExists(folder / "run.sdf"));
    EXPECT_EQ(ui.Remaining(), 0u);

    // An instrument's file: no .smf beside it yet, so Yes asks where to save.
    smftest::WriteBytes(folder / "inst.dat", {1});
    CAnalyseDoc_DAT dat(host);
    dat.SetConverter([](const char*, const char* target, uint32_t) {
        WriteSmf(target, {Device16(12, 1)});
        return 0;
    });
    ASSERT_TRUE(dat.OnOpenDocument(folder / "inst.dat"));
    ui.ExpectMessage("inst.smf", platform::IDYES);
    ui.ExpectFile({}); // cancelled
    EXPECT_FALSE(dat.SaveModified());
    ui.ExpectMessage("inst.smf", platform::IDYES);
    ui.ExpectFile(folder / "inst.smf");
    EXPECT_TRUE(dat.SaveModified());
    EXPECT_TRUE(platform::FileExists(folder / "inst.smf"));
    EXPECT_TRUE(platform::FileExists(folder / "inst.sdf"));
    EXPECT_EQ(ui.Remaining(), 0u);
}

} // namespace

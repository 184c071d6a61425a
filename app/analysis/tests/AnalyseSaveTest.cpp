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

// Whether a file is the same file, untouched: its inode and modification time.
struct Stamp {
    ino_t inode = 0;
    int64_t modified = 0;
    bool operator==(const Stamp&) const = default;
};
// The channel records of device 0 of a measurement file, as stored.
std::vector<std::vector<uint8_t>> ChannelRecords(const std::string& path)
{
    std::vector<std::vector<uint8_t>> records;
    CMeasureFile file;
    AMP_INF inf;
    if (file.Open(path.c_str()) != 1)
        return records;
    for (int ch = 0; file.GetAmpInf(0, ch, inf); ++ch)
        records.emplace_back(inf.data(), inf.data() + inf.size());
    return records;
}
Stamp StampOf(const std::string& path)
{
    struct stat st {};
    if (stat(path.c_str(), &st) != 0)
        return {};
    return {st.st_ino, int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec};
}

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
    doc->SetModifiedFlag(); // a change the save was to keep
    ui.ExpectMessage("File saving does not succeed.\n" + std::string(folder / "missing/run.smf"), platform::IDOK);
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

// Saving what the window shows leaves the recording as it is: not one byte
// of it is written, whichever command saves. Saved elsewhere, the recording
// goes along; saved there again, it is not written twice.
TEST_F(AnalyseSaveTest, SavingTheWindowsSettingsLeavesTheRecordingUntouched)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    const std::vector<uint8_t> recording = smftest::ReadBytes(folder / "run.smf");
    const Stamp stamp = StampOf(folder / "run.smf");
    ASSERT_NE(stamp.inode, 0u);
    for (uint32_t command : {uint32_t(ID_FILE_SAVE), ID_ANA_SAVE_AS_TOOLBAR}) {
        doc->SetModifiedFlag();
        ASSERT_TRUE(doc->OnCmdMsg(command));
        EXPECT_FALSE(doc->IsModified());
        EXPECT_TRUE(platform::FileExists(folder / "run.sdf"));
        EXPECT_EQ(smftest::ReadBytes(folder / "run.smf"), recording) << command;
        EXPECT_TRUE(StampOf(folder / "run.smf") == stamp) << command << ": the recording was written";
    }
    doc->SetModifiedFlag();
    ui.ExpectMessage("run.smf", platform::IDYES);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_TRUE(StampOf(folder / "run.smf") == stamp);

    ui.ExpectFile(folder / "copy.smf");
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_SAVE_AS_MENU));
    EXPECT_FALSE(ChannelRecords(folder / "run.smf").empty());
    EXPECT_EQ(ChannelRecords(folder / "copy.smf"), ChannelRecords(folder / "run.smf"));
    const Stamp copy = StampOf(folder / "copy.smf");
    doc->SetModifiedFlag();
    ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE));
    EXPECT_TRUE(StampOf(folder / "copy.smf") == copy);
    EXPECT_TRUE(StampOf(folder / "run.smf") == stamp);
    EXPECT_EQ(ui.Remaining(), 0u);
}

// The data cursor comes back where the window was saved with it, also
// outside the shown range (the display page takes any sample of the data);
// one beyond the data comes back at the start of the shown range.
TEST_F(AnalyseSaveTest, TheDataCursorComesBackWhereItWasSaved)
{
    const struct {
        int64_t saved, reopened;
    } cases[] = {{30, 30}, {300, 300}, {399, 399}, {400, 0}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        platform::RemoveFile(folder / "run.sdf");
        auto doc = Open(folder / "run.smf", 400);
        ASSERT_TRUE(doc);
        ASSERT_EQ(doc->GetDisplayRange().first, 0);
        ASSERT_EQ(doc->GetDisplayRange().last, 50);
        doc->GetWindowNode()->Record().SetI64(CAnalyseDoc::kDisplayCurrent, c.saved);
        doc->SetModifiedFlag();
        ASSERT_TRUE(doc->OnCmdMsg(ID_FILE_SAVE));
        doc.reset();

        CAnalyseDoc again(host);
        again.SetOwnerWnd(&frame);
        ASSERT_TRUE(again.OnOpenDocument(folder / "run.smf"));
        EXPECT_EQ(again.GetDisplayRange().current, c.reopened);
        EXPECT_EQ(again.GetDisplayRange().first, 0);
        EXPECT_EQ(again.GetDisplayRange().last, 50);
    }
}

// Save As onto the window's own file is a save, not a refusal: no other
// window reads it.
TEST_F(AnalyseSaveTest, SaveAsOntoTheWindowsOwnFileSaves)
{
    auto doc = Open(folder / "run.smf");
    ASSERT_TRUE(doc);
    ui.ExpectFile(folder / "run.smf");
    ASSERT_TRUE(doc->OnCmdMsg(ID_ANA_FILE_SAVE_AS));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(platform::FileExists(folder / "run.sdf"));
    EXPECT_EQ(ui.FileNames(), std::vector<std::string>{folder / "run.smf"});
    EXPECT_EQ(ui.Remaining(), 0u);
}

// A window converted from another file stands for that file. It never takes
// the settings of a recording that has its name, and saving it never
// replaces that recording or its settings: the save proposes a free name.
TEST_F(AnalyseSaveTest, AConvertedFileNeverTakesOrReplacesTheRecordingOfItsName)
{
    WriteSmf(folder / "X.smf", {Device16(40, 2)});
    const std::vector<uint8_t> recording = smftest::ReadBytes(folder / "X.smf");
    const std::string settings =
        SettingsFile(2, 5, {FileNode(TreeKind::kDeviceRoot), FileNode(TreeKind::kWindowRoot, "Recording's")});
    smftest::WriteBytes(folder / "X.sdf", std::vector<uint8_t>(settings.begin(), settings.end()));
    smftest::WriteBytes(folder / "X-1.smf", {7}); // taken too
    smftest::WriteBytes(folder / "X.CSV", {1, 2, 3});

    CAnalyseDoc_CSV csv(host);
    csv.SetOwnerWnd(&frame);
    csv.SetConverter([](const char*, const char* target, uint32_t) {
        WriteSmf(target, {Device16(9, 3, 500)});
        return 0;
    });
    ASSERT_TRUE(csv.OnOpenDocument(folder / "X.CSV"));
    EXPECT_EQ(csv.GetPathName(), folder / "X.CSV");
    EXPECT_EQ(csv.GetTitle(), "X.CSV");
    EXPECT_NE(csv.GetWindowNode()->Name(), "Recording's");
    EXPECT_EQ(csv.GetRecordingPath(), "");
    EXPECT_EQ(csv.ProposedSavePath(), folder / "X-2.smf");

    // Only opened, it closes without a question; changed, it asks.
    EXPECT_TRUE(csv.SaveModified());
    csv.SetModifiedFlag();
    ui.ExpectMessage("X.CSV", platform::IDYES);
    ui.ExpectFile(folder / "X-2.smf");
    EXPECT_TRUE(csv.SaveModified());
    EXPECT_EQ(ui.FileNames(), std::vector<std::string>{folder / "X-2.smf"});
    EXPECT_EQ(smftest::ReadBytes(folder / "X.smf"), recording);
    EXPECT_EQ(smftest::ReadBytes(folder / "X.sdf"), std::vector<uint8_t>(settings.begin(), settings.end()));
    EXPECT_EQ(smftest::ReadBytes(folder / "X-1.smf"), std::vector<uint8_t>{7});
    EXPECT_TRUE(platform::FileExists(folder / "X-2.sdf"));
    EXPECT_EQ(csv.GetPathName(), folder / "X-2.smf");

    // Saved, the window has a recording of its own: Save asks nothing more.
    csv.SetModifiedFlag();
    ASSERT_TRUE(csv.OnCmdMsg(ID_FILE_SAVE));
    EXPECT_FALSE(csv.IsModified());
    EXPECT_EQ(ui.Remaining(), 0u);
}

// The end of the program without anyone to ask keeps a converted window's
// settings nowhere: beside its source they would replace another file's.
TEST_F(AnalyseSaveTest, AConvertedFileKeepsNoSettingsAtAnUnattendedEnd)
{
    WriteSmf(folder / "X.smf", {Device16(40, 2)});
    smftest::WriteBytes(folder / "X.dat", {1});
    CAnalyseDoc_DAT dat(host);
    dat.SetConverter([](const char*, const char* target, uint32_t) {
        WriteSmf(target, {Device16(12, 1)});
        return 0;
    });
    ASSERT_TRUE(dat.OnOpenDocument(folder / "X.dat"));
    dat.SetModifiedFlag();
    EXPECT_FALSE(dat.SaveForNextStart());
    EXPECT_FALSE(platform::FileExists(folder / "X.sdf"));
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

    // An instrument's file: only opened, it asks nothing; changed, there is
    // no .smf beside it yet, so Yes asks where to save.
    smftest::WriteBytes(folder / "inst.dat", {1});
    CAnalyseDoc_DAT dat(host);
    dat.SetConverter([](const char*, const char* target, uint32_t) {
        WriteSmf(target, {Device16(12, 1)});
        return 0;
    });
    ASSERT_TRUE(dat.OnOpenDocument(folder / "inst.dat"));
    EXPECT_TRUE(dat.SaveModified());
    dat.SetModifiedFlag();
    ui.ExpectMessage("inst.dat", platform::IDYES);
    ui.ExpectFile({}); // cancelled
    EXPECT_FALSE(dat.SaveModified());
    ui.ExpectMessage("inst.dat", platform::IDYES);
    ui.ExpectFile(folder / "inst.smf");
    EXPECT_TRUE(dat.SaveModified());
    EXPECT_TRUE(platform::FileExists(folder / "inst.smf"));
    EXPECT_TRUE(platform::FileExists(folder / "inst.sdf"));
    EXPECT_EQ(ui.Remaining(), 0u);
}

} // namespace

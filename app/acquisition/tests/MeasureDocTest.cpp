// The acquisition document: names of the recording files, saving a run,
// device slots, the pre-trigger check and the project file.

#include "AcquisitionFixture.h"

#include "app/acquisition/DeviceReadBuffers.h"
#include "framework/MeasureFile.h"
#include "framework/MeasureFileSections.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

#include <functional>

namespace {

using MeasureDocTest = AcquisitionTest;

// Scripts the acquisition document through the shared fixture and checks what it leaves in its
// strings, its device slots and on disk. NewProject supplies a document with one device, and the
// tests then write settings straight into the root record. MakeRecordFileName turns those settings
// into the folder, recording and setting file names that SaveRecordFile later writes to, so it has
// to run first. Device notices are queued by Notify and take effect in Pump. Message boxes and
// file choices are scripted ahead of the call that raises them.
TEST_F(MeasureDocTest, RecordingFileNamesFollowTheFolderAndNameRules)
{
    NewProject();
    CTreeRecord& r = RootRecord();
    platform::PutCp932Field(r.data() + RecordingSettings::kBaseName, 256, "Measure");
    // Folder and name as functions of the day and time texts the call used
    // (they change only when the names are made).
    struct Case {
        // seq counts from zero and is printed plus one in three digits, so 0 gives 001 and 5 gives
        // 006; -1 leaves the number out.
        int sub, dayFlag, stamp, seq;
        std::function<std::string()> folder, name;
    };
    const auto today = [] { return SysData().m_strToday; };
    const auto stamp = [] { return SysData().m_strNowFileSuffix; };
    // USER comes before the day folder, and the time text sits between number and extension. The
    // fifth row, with day folder, stamp and seq 2, ends as Measure003_20260102-030405.smf for a
    // run at that moment.
    const Case cases[] = {
        {1, 1, 0, 0, [&] { return recordDir + "/USER/" + today(); }, [] { return std::string("Measure001.smf"); }},
        {1, 1, 0, 2, [&] { return recordDir + "/USER/" + today(); }, [] { return std::string("Measure003.smf"); }},
        {0, 0, 0, -1, [&] { return recordDir; }, [] { return std::string("Measure.smf"); }},
        {1, 0, 0, 5, [&] { return recordDir + "/USER"; }, [] { return std::string("Measure006.smf"); }},
        {0, 1, 1, 2, [&] { return recordDir + "/" + today(); }, [&] { return "Measure003" + stamp() + ".smf"; }},
        {0, 0, 1, -1, [&] { return recordDir; }, [&] { return "Measure" + stamp() + ".smf"; }},
    };
    for (const Case& c : cases) {
        // The three flags are written on each pass, because the record keeps the values of the
        // case before.
        r.SetI32(RecordingSettings::kSubFolderFlag, c.sub);
        r.SetI32(RecordingSettings::kDayFolderFlag, c.dayFlag);
        r.SetI32(RecordingSettings::kTimeStampFlag, c.stamp);
        ASSERT_EQ(doc->MakeRecordFileName(c.seq), 1);
        // Evaluated after the names are made; earlier, the functions could return the day and time
        // texts of the pass before.
        const std::string f = c.folder();
        const std::string n = c.name();
        EXPECT_EQ(doc->RecordFolder(), f + "/");
        EXPECT_EQ(doc->RecordFile(), f + "/" + n);
        EXPECT_TRUE(platform::IsDirectory(f)) << "made when the run may write";
        // The last four characters, the extension, are swapped: Measure001.smf pairs with
        // Measure001.sdf.
        EXPECT_EQ(platform::FileName(doc->SettingFile()), n.substr(0, n.size() - 4) + ".sdf");
    }
    // Compares just the length, 16 characters, so a different date or time passes too.
    EXPECT_EQ(SysData().m_strNowFileSuffix.size(), std::string("_20260102-030405").size());
    // The USER and day parts go into the resulting path, not back into the stored folder setting.
    EXPECT_EQ(platform::NormalizeSeparators(Rec().Folder()), recordDir);

    // Names only: no folder is made and nothing is asked.
    platform::PutCp932Field(r.data() + RecordingSettings::kFolder, 260, folder.Path("nowhere/yet"));
    // The last case left the sub folder and day flags at 0, so with the stamp off too the expected
    // path is the bare folder plus Measure.smf.
    r.SetI32(RecordingSettings::kTimeStampFlag, 0);
    // -2 builds the same unnumbered name as -1 but leaves the disk alone. The check looks at the
    // upper folder, which would exist if even one level had been made.
    EXPECT_EQ(doc->MakeRecordFileName(-2), 1);
    EXPECT_FALSE(platform::FileExists(folder.Path("nowhere")));
    EXPECT_EQ(doc->RecordFile(), folder.Path("nowhere/yet/Measure.smf"));
}

// Both folder and name carry ".smf" in the middle, so replacing the first match would turn the
// folder into a.sdf.d. The recording is x.smf-.smf, and just its ending may change.
TEST_F(MeasureDocTest, OnlyTheExtensionOfTheSettingFileChanges)
{
    NewProject();
    CTreeRecord& r = RootRecord();
    r.SetI32(RecordingSettings::kSubFolderFlag, 0);
    r.SetI32(RecordingSettings::kDayFolderFlag, 0);
    platform::PutCp932Field(r.data() + RecordingSettings::kFolder, 260, folder.Path("a.smf.d"));
    platform::PutCp932Field(r.data() + RecordingSettings::kBaseName, 256, "x.smf-");
    ASSERT_EQ(doc->MakeRecordFileName(-1), 1);
    EXPECT_EQ(doc->SettingFile(), folder.Path("a.smf.d/x.smf-.sdf"));
}

TEST_F(MeasureDocTest, AFolderThatCannotBeMadeStopsTheRunWithTheReason)
{
    NewProject();
    // A plain file already holding the folder's path makes the creation fail.
    platform::WriteFileAtomic(folder.Path("blocked"), "a file, not a folder");
    platform::PutCp932Field(RootRecord().data() + RecordingSettings::kFolder, 260, folder.Path("blocked"));
    // Kept for the comparison at the end: a failed call returns 0 and the previous names stay in
    // force.
    const std::string before = doc->RecordFile();
    ui.ExpectMessage("Folder creation does not succeed.\n\"" + folder.Path("blocked") + "\"", platform::IDOK);
    EXPECT_EQ(doc->MakeRecordFileName(0), 0);
    EXPECT_EQ(doc->RecordFile(), before);
}

TEST_F(MeasureDocTest, SavingTakesTheDevicesTheEndingRunRecorded)
{
    NewProject();
    SelectAndAddDevice();
    Pump();
    Dev(1).Notify(1);
    Pump();
    RunDevice& recordedByPc = Dev(0);
    RunDevice& byItself = Dev(1);
    // The two values decide which run end takes the device: 1 is saved at both ends tried here, 3
    // just at RUNSTATE_PC_RECORD_END.
    recordedByPc.recordable = 1;
    byItself.recordable = 3;
    // Samples are needed on both, since a device holding none is left out of a save.
    recordedByPc.SetSamples(10);
    byItself.SetSamples(10);
    CTreeRecord& r = RootRecord();
    r.SetI32(RecordingSettings::kSubFolderFlag, 0);
    r.SetI32(RecordingSettings::kDayFolderFlag, 0);
    ASSERT_EQ(doc->MakeRecordFileName(-1), 1);

    // The saves lists add up over both calls: after the first they hold 1 and 0 entries, after the
    // second 2 and 1.
    doc->SaveRecordFile(RUNSTATE_DEV_RECORD_END);
    EXPECT_EQ(recordedByPc.saves.size(), 1u);
    EXPECT_TRUE(byItself.saves.empty());
    doc->SaveRecordFile(RUNSTATE_PC_RECORD_END);
    EXPECT_EQ(recordedByPc.saves.size(), 2u);
    EXPECT_EQ(byItself.saves.size(), 1u);
    ASSERT_EQ(recordedByPc.saves.back(), std::make_pair(int64_t(0), int64_t(0)));

    // The names were made once, so both saves went to one path. Two devices in the file show that
    // it holds the result of the second save.
    CMeasureFile smf;
    ASSERT_EQ(smf.Open(doc->RecordFile().c_str()), 1) << smf.GetErrorText();
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    ASSERT_EQ(smf.GetConfig(meas, trig, alrm), 1);
    EXPECT_EQ(meas.GetPeriodMicroseconds(), 500000u) << "500 ms";
    EXPECT_EQ(meas.GetMeasText(), "Project");
    EXPECT_EQ(smf.GetDeviceNum(), 2);
    EXPECT_TRUE(platform::FileExists(doc->SettingFile()));

    // A disconnected device is never taken; none with samples: no file.
    platform::RemoveFile(doc->RecordFile());
    // The first device still has its 10 samples and drops out by its lost connection; the second
    // is connected and drops out by having none. The earlier file was removed, so a file found now
    // could come only from this call.
    recordedByPc.connected = false;
    byItself.SetSamples(0);
    doc->SaveRecordFile(RUNSTATE_PC_RECORD_END);
    EXPECT_FALSE(platform::FileExists(doc->RecordFile()));
}

TEST_F(MeasureDocTest, ThePreTriggerLimitsAreCheckedIn64Bits)
{
    NewProject();
    RunDevice& dev = Dev(0);
    tDevTriggerInf request;
    request.SetPreTriggerOn(0);
    // 1,073,741,824 lines, far beyond the limit, so a result of 0 shows that the switch is looked
    // at before the length.
    request.SetPreTriggerLength(1 << 30);
    EXPECT_EQ(doc->CheckPriTriggerCount(request), 0) << "off: no check, no message";

    request.SetPreTriggerOn(1);
    request.SetPreTriggerLength(6000);
    int32_t largest = 0;
    // The line count is tested against 5,000 first. A refusal returns -1 and hands the permitted
    // count back through the optional pointer.
    ui.ExpectMessage("The number of Pri-trigger is too large. ", platform::IDOK);
    EXPECT_EQ(doc->CheckPriTriggerCount(request, &largest), -1);
    EXPECT_EQ(largest, 5000);

    // 5,000 lines of 1 MiB need far more than 48 MB (and more than 32 bits).
    dev.lineBytes = 1 << 20;
    // 4,000 lines pass the count limit but take 4,194,304,000 bytes, which a signed 32-bit product
    // would turn negative and so let through. For -2 the pointer receives megabytes, not lines.
    request.SetPreTriggerLength(4000);
    ui.ExpectMessage("Pri-trigger", platform::IDOK);
    EXPECT_EQ(doc->CheckPriTriggerCount(request, &largest), -2);
    EXPECT_EQ(largest, 48);
    SysData().m_nMaxPriTriggerMByte = 4096;
    // 4,096 lines of 1 MiB need exactly the raised limit, and equality is accepted.
    request.SetPreTriggerLength(4096);
    EXPECT_EQ(doc->CheckPriTriggerCount(request, &largest), 0) << "4 GiB fits its 4,096 MB";
}

TEST_F(MeasureDocTest, RemovingADeviceRenumbersTheOnesAfterIt)
{
    NewProject();
    SelectAndAddDevice();
    SelectAndAddDevice();
    for (int i = 1; i < 3; ++i)
        Dev(i).Notify(1);
    Pump();
    ASSERT_EQ(doc->DeviceCount(), 3);
    // The objects are remembered by address because their positions shift: after slot 0 goes, the
    // second device sits in slot 0 and the third in slot 1.
    RunDevice* second = &Dev(1);
    RunDevice* third = &Dev(2);
    second->SetDevComment("B");
    third->SetDevComment("C");
    doc->RemoveDevice(0);
    ASSERT_EQ(doc->DeviceCount(), 2);
    EXPECT_EQ(doc->Device(0), second);
    EXPECT_EQ(doc->Device(1), third);
    // The label is the slot plus one followed by the device's comment, so B moves from No2 to No1.
    EXPECT_EQ(doc->DeviceNode(0)->Name(), "No1:B");
    EXPECT_EQ(doc->DeviceNode(1)->Name(), "No2:C");
    EXPECT_EQ(third->GetIndex(), 1);
    EXPECT_NE(doc->Slot(1)->readBuffers, nullptr);
    // The read buffers must follow their device; left behind, they would serve whichever device
    // now holds the slot.
    EXPECT_EQ(doc->Slot(1)->readBuffers->GetDevice(), third);
}

// After SaveAndReopen, doc and frame refer to new objects, so node, window or device pointers
// taken before the call must not be used again.
struct ProjectFileTest : MeasureDocTest {
    // The project saved at path, its window closed and the file opened again.
    void SaveAndReopen(const std::string& path)
    {
        ASSERT_TRUE(doc->OnSaveDocument(path));
        tmpl->CloseAllDocuments();
        // The list holds plain pointers to devices of the closed document. Emptied here, its later
        // size counts just those made by the opening.
        host.devices.clear();
        doc = dynamic_cast<CMeasureDoc*>(tmpl->OpenDocumentFile(path));
        ASSERT_NE(doc, nullptr);
        frame = doc->Frame();
        frame->KillDisplayTimer();
    }
};

TEST_F(ProjectFileTest, AProjectFileOpensWithItsDevicesAndItsDisplayWindowsAsSaved)
{
    NewProject();
    // Seven repeats and 1,234 samples are values to recognise again once the file has been read
    // back.
    SetUpRuns(7, 1234);
    const std::string path = folder.Path("Saved.smp");
    SaveAndReopen(path);
    EXPECT_EQ(SysData().m_szProjectPath, path) << "a saved project is the program's project";
    EXPECT_EQ(doc->DeviceCount(), 1);
    EXPECT_EQ(host.devices.size(), 1u);
    EXPECT_EQ(Rec().RepeatCount(), 7);
    EXPECT_EQ(RootRecord().I64(RecordingSettings::kSampleCount), 1234);
    EXPECT_EQ(doc->WindowRoot()->CountChildren(), 1) << "the stored window, none appended";
    EXPECT_FALSE(doc->IsModified()) << "opening changes nothing";

    // Saved and opened again: still the one window.
    SaveAndReopen(path);
    EXPECT_EQ(doc->WindowRoot()->CountChildren(), 1);
}

TEST_F(ProjectFileTest, AProjectFileWithoutADisplayWindowOpensWithOne)
{
    NewProject();
    CTreeData* window = doc->WindowRoot()->FirstChild();
    ASSERT_NE(window, nullptr);
    // The deletion works on the current node, so the window has to be selected first.
    doc->SelectNode(window);
    ui.ExpectMessage(window->Name() + "Delete?", platform::IDYES);
    doc->DeleteSelectedObject();
    // Makes sure the file is saved without a window; otherwise the count of 1 after opening would
    // prove nothing.
    ASSERT_EQ(doc->WindowRoot()->CountChildren(), 0);
    SaveAndReopen(folder.Path("NoWindow.smp"));
    ASSERT_EQ(doc->WindowRoot()->CountChildren(), 1);
    EXPECT_EQ(doc->WindowRoot()->FirstChild()->Kind(), TreeKind::kWindowEntry);
}

} // namespace

namespace {

using NewProjectTest = AcquisitionTest;

// A new project as the program makes it, its device opened: leaving it asks
// nothing, and the window names it as the new project it is (no file of
// its name exists yet); the user's first change brings the question, and
// once saved the window names its file.
TEST_F(NewProjectTest, AnUntouchedNewProjectIsLeftWithoutAQuestionAndNamedAsNew)
{
    SysData().m_nRecordTarget = 2;
    // An empty path creates a new project instead of reading one.
    doc = dynamic_cast<CMeasureDoc*>(tmpl->OpenDocumentFile({}));
    ASSERT_NE(doc, nullptr);
    frame = doc->Frame();
    frame->KillDisplayTimer();
    // Opening devices is the program's own doing and must not count as a change, so it happens
    // before SaveModified is asked.
    for (RunDevice* d : host.devices)
        d->Notify(1);
    Pump();
    Tick();
    ASSERT_EQ(doc->DeviceNode(0)->Record().I32(CMeasureDoc::kDeviceNodeState), CMeasureDoc::kNodeOpened);
    ASSERT_FALSE(platform::FileExists(folder.Path("Measure.smp")));
    EXPECT_EQ(doc->GetTitle(), "Measure1");
    EXPECT_EQ(frame->GetTitle(), "Measure1(Recording to PC)") << "not the name of a file that is not there";
    EXPECT_TRUE(doc->SaveModified()) << "left without a question";

    // The user renames a sheet: now leaving asks.
    CTreeData* sheet = doc->WindowRoot()->FirstChild();
    ASSERT_NE(sheet, nullptr);
    sheet->SetName("Flow");
    sheet->MarkDocumentModified();
    // Answering No still lets the document go, so SaveModified returns true; the empty script
    // afterwards proves that the question was put.
    ui.ExpectMessage("Save changes to Measure1?", platform::IDNO, platform::MB_YESNOCANCEL);
    EXPECT_TRUE(doc->SaveModified());
    EXPECT_EQ(ui.Remaining(), 0u);

    // Never saved: its save asks where it goes.
    ui.ExpectFile(folder.Path("Measure.smp"));
    ASSERT_TRUE(doc->DoFileSave());
    EXPECT_EQ(ui.Remaining(), 0u) << "saved without asking where";
    EXPECT_TRUE(platform::FileExists(folder.Path("Measure.smp")));
    // The caption is read after a tick, and now carries the file's name with its extension instead
    // of Measure1.
    Tick();
    EXPECT_EQ(frame->GetTitle(), "Measure.smp(Recording to PC)");
}

} // namespace

// The conversion dialog driven as a user drives it: channels added in any
// order stand sorted, the range in every form and unit, every refusal, a
// folder converted with Yes, No and Cancel answers, a stopped run, and the
// spectra of a recording's analysis channels.
#include "ExportTestSupport.h"
#include "UserInput.h"

#include <QApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include <array>
#include <memory>
#include <sstream>
#include <sys/stat.h>

#include "analysis/AnaChannelInf.h"
#include "analysis/AnaInf.h"
#include "app/export/ConvCsvDlg.h"
#include "app/export/CsvProgressWindow.h"
#include "app/export/ExportStrings.h"
#include "framework/DevGeneric.h"
#include "framework/dialogs/DlgProgress.h"
#include "framework/MeasureFile.h"
#include "framework/tests/TempIni.h"
#include "platform/ui/ScriptedUi.h"

namespace {

using namespace exporttest;
using Dlg = CConvCsvDlg;

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// A progress window that remembers what it was told and, when asked to,
// presses its Stop button once the run has begun.
class FakeProgress : public CsvProgressWindow {
public:
    // Kept by the fixture and not by the fake window, because the run owns the window and may have
    // destroyed it before a test looks at the counts.
    struct Seen {
        int created = 0;
        int closed = 0;
        std::vector<std::string> texts;
        int64_t total = 0;
        int64_t done = 0;
        bool stopAtFirstCount = false;
    };
    explicit FakeProgress(Seen& seen) : m_seen(seen) {}
    // Keeps the owner and the message number, which AddSize uses to send a Stop press to the run,
    // and records the text as the first one shown. Returning true tells the run that the window is
    // there.
    bool Create(platform::MessageTarget* owner, uint32_t cancel, const std::string&, const std::string& text) override
    {
        m_owner = owner;
        m_cancel = cancel;
        ++m_seen.created;
        m_seen.texts.push_back(text);
        return true;
    }
    void SetText(const std::string& text) override { m_seen.texts.push_back(text); }
    int64_t SetAllSize(int64_t total) override
    {
        m_seen.done = 0;
        return m_seen.total = total;
    }
    int64_t GetAllSize() const override { return m_seen.total; }
    int64_t AddSize(int64_t amount) override
    {
        m_seen.done += amount;
        // The press is posted to the owner with the number Create was given, so the run has to
        // handle its messages to notice it. It is repeated with every count.
        if (m_seen.stopAtFirstCount)
            m_owner->Post(m_cancel, 0, 0);
        return m_seen.done;
    }
    void Close() override { ++m_seen.closed; }

private:
    Seen& m_seen;
    platform::MessageTarget* m_owner = nullptr;
    uint32_t m_cancel = 0;
};

// Gives each test its own folder, a scripted user interface and a recording progress window.
// Questions and messages are answered from expectations queued with ui, which have to be queued
// before the click that raises them, as the click does not return until the dialog has been
// answered.
class CsvDialog : public ::testing::Test {
protected:
    CsvDialog() : ui([](const std::string& s) { ADD_FAILURE() << s; })
    {
        // The device factory and the progress maker are process-wide, so the destructor has to put
        // both back or later tests would use this fixture's.
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
        ui.Install();
        SetCsvProgressMaker([this] { return std::make_unique<FakeProgress>(progress); });
    }
    ~CsvDialog() override
    {
        dlg.reset();
        SetCsvProgressMaker(nullptr);
        CMeasureFile::SetDeviceFactory(nullptr);
    }
    std::string Path(const std::string& name) const { return (folder.Dir() / name).string(); }

    // The dialog over a recording, created as DoModal creates it.
    Dlg& Open(const std::string& source)
    {
        dlg = std::make_unique<Dlg>();
        dlg->SetSourcePath(source);
        ShowDialog(*dlg);
        return *dlg;
    }
    // The dialog over an analysis window's device, before it is created.
    Dlg& Borrow(CDevice& device, int32_t period, int32_t unit, const std::string& source,
                std::array<int64_t, 2> displayed = {0, 0}, std::array<int64_t, 2> cursors = {0, 0},
                int rangeSource = 0)
    {
        CDevice* devices[] = {&device};
        CDataPubMeas meas;
        // The unit counts in thousands from the microsecond: 0 is us, 1 is ms and 2 is s, so a
        // period of 250 with unit 1 is a sample every 250 ms.
        meas.SetPeriod(period);
        meas.SetPeriodExp(unit);
        dlg = std::make_unique<Dlg>();
        dlg->SetSource(1, devices, nullptr, displayed, cursors, rangeSource, meas, CDataPubTrig(), CDataPubAlrm(),
                       nullptr, source);
        return *dlg;
    }
    void Click(int id) { exporttest::Click(*dlg, id); }
    void Type(int id, const std::string& text) { exporttest::Type(*dlg, id, text); }
    void Choose(int id, int index)
    {
        // Setting the selection from code is not taken as a user's choice, so the notice that a
        // choice would send is fired by hand.
        dlg->SetCurSel(id, index);
        dlg->Fire(id, platform::Notify::SelChange);
    }
    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < dlg->GetCount(id); ++i)
            items.push_back(dlg->GetItemText(id, i));
        return items;
    }
    // Adds the channel text of the current source's list.
    void Add(const std::string& channel)
    {
        const int i = dlg->FindStringExact(Dlg::IDC_CHANNELS, 0, channel);
        // A failed ASSERT leaves only this helper, not the test that called it; the lines below
        // need a found index.
        ASSERT_GE(i, 0) << channel;
        dlg->SetCurSel(Dlg::IDC_CHANNELS, i);
        Click(Dlg::IDC_ADD);
    }

    TempIni folder;
    platform::ScriptedUi ui;
    FakeProgress::Seen progress;
    std::unique_ptr<Dlg> dlg;
};

std::vector<uint8_t> Bytes(const CALC_INF& inf) { return std::vector<uint8_t>(inf.data(), inf.data() + inf.size()); }

TEST_F(CsvDialog, ChannelsStandSortedWhateverOrderTheyWereAddedIn)
{
    WriteSmf(Path("run.smf"), {Device16(5, 3), Device16(5, 3)});
    platform::WriteFileAtomic(Path("run.sdf"), SettingsWithCalc(2, 5, {Bytes(Formula("val(1,1)")),
                                                                        Bytes(Formula("val(2,1)"))}));
    Open(Path("run.smf"));
    EXPECT_EQ(Items(Dlg::IDC_SOURCES), (std::vector<std::string>{"-001", "-002", "Calculation"}));
    EXPECT_EQ(dlg->GetDestination(), Path("run.CSV"));
    Choose(Dlg::IDC_SOURCES, 1);
    Add("CH002");
    Choose(Dlg::IDC_SOURCES, 2);
    Add("F002");
    Choose(Dlg::IDC_SOURCES, 0);
    Add("CH003");
    Add("CH001");
    Choose(Dlg::IDC_SOURCES, 2);
    Add("F001");
    EXPECT_EQ(Items(Dlg::IDC_SELECTED), (std::vector<std::string>{"-001:CH001", "-001:CH003", "-002:CH002",
                                                                  "Calculation:F001", "Calculation:F002"}));
    // An entry's data holds the source in the high 16 bits and the channel in the low 16: channel
    // 2 of the second device is 0x00010002. Calculation uses source 0xFFFF, so F001 is 0xFFFF0001
    // and stands after the channels of the devices.
    EXPECT_EQ(dlg->GetItemData(Dlg::IDC_SELECTED, 2), uintptr_t((1u << 16) | 2u));
    EXPECT_EQ(dlg->GetItemData(Dlg::IDC_SELECTED, 3), uintptr_t((0xFFFFu << 16) | 1u));
    Choose(Dlg::IDC_SOURCES, 0);
    // CH001 and CH003 are in the chosen list, which leaves CH002 on offer: a channel stands in one
    // list at a time.
    EXPECT_EQ(Items(Dlg::IDC_CHANNELS), std::vector<std::string>{"CH002"});

    // A double click moves an entry back; ALL Del empties the list.
    auto* selected = qobject_cast<QListWidget*>(dlg->Control(Dlg::IDC_SELECTED));
    ASSERT_NE(selected, nullptr);
    // Row 1 is -001:CH003. The mouse events go to the viewport, since that is the widget inside a
    // list that receives them, and a press and release precede the double click as they do under a
    // real mouse.
    const QPoint at = selected->visualItemRect(selected->item(1)).center();
    QTest::mousePress(selected->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(selected->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(selected->viewport(), Qt::LeftButton, {}, at);
    EXPECT_EQ(Items(Dlg::IDC_CHANNELS), (std::vector<std::string>{"CH002", "CH003"}));
    Click(Dlg::IDC_DELETE_ALL);
    EXPECT_TRUE(Items(Dlg::IDC_SELECTED).empty());
    EXPECT_EQ(Items(Dlg::IDC_CHANNELS), (std::vector<std::string>{"CH001", "CH002", "CH003"}));
}

TEST_F(CsvDialog, TheRangeShowsInEveryFormAndUnit)
{
    struct Case {
        int32_t period;
        int32_t unit;
        std::vector<std::string> available; // range kinds 0 to 3
    };
    // Ten samples end at position 9, so the last time is 9 times the period: 9 x 250 us = 2250 us
    // = 2.250 ms = 0.002250 s, and with unit 1, 9 x 3 ms = 27000 us.
    const Case cases[] = {
        {250, 0, {"(0 - 9)", "(0 - 2250)", "(0.000 - 2.250)", "(0.000000 - 0.002250)"}},
        {3, 1, {"(0 - 9)", "(0 - 27000)", "(0.000 - 27.000)", "(0.000000 - 0.027000)"}},
        {2, 2, {"(0 - 9)", "(0 - 18000000)", "(0.000 - 18000.000)", "(0.000000 - 18.000000)"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.period);
        smftest::FileSpec f;
        f.period = c.period;
        f.devices = {Device16(10, 1)};
        smftest::Layout layout;
        std::vector<uint8_t> bytes = smftest::BuildSmf(f, &layout);
        platform::PutI32LE(bytes.data() + layout.meas + 88, c.unit);
        smftest::WriteBytes(Path("run.smf"), bytes);
        Open(Path("run.smf"));
        for (int kind = 0; kind < 4; ++kind) {
            Choose(Dlg::IDC_RANGE_KIND, kind);
            EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), c.available[size_t(kind)]) << kind;
        }
        Choose(Dlg::IDC_RANGE_KIND, 1);
        // Cuts the end of the range out of the text: from "(0 - 2250)", 10 characters long, it
        // takes 4 from index 5, "2250". Typed back in, it has to lead to position 9 again.
        Type(Dlg::IDC_TO, c.available[1].substr(5, c.available[1].size() - 6));
        EXPECT_EQ(dlg->GetLast(), 9);
    }
    // One sample a microsecond: 0.249 ms is sample 249, not 248.
    smftest::FileSpec f;
    f.period = 1;
    f.devices = {Device16(1000, 1)};
    smftest::WriteBytes(Path("fine.smf"), smftest::BuildSmf(f));
    Open(Path("fine.smf"));
    Choose(Dlg::IDC_RANGE_KIND, 2);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(0.000 - 0.999)");
    Type(Dlg::IDC_FROM, "0.249");
    Type(Dlg::IDC_TO, "0.5");
    EXPECT_EQ(dlg->GetFirst(), 249);
    EXPECT_EQ(dlg->GetLast(), 500);
    Choose(Dlg::IDC_RANGE_KIND, 3);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_FROM), "0.000249");
    // The date form: the recording starts 2024/05/06 03:04:05.
    Choose(Dlg::IDC_RANGE_KIND, 4);
    EXPECT_FALSE(dlg->IsVisible(Dlg::IDC_FROM));
    EXPECT_TRUE(dlg->IsVisible(Dlg::IDC_FROM_DATE));
    // At 1 us a sample the 1000 samples last less than a millisecond, so both ends show the same
    // second and differ in the milliseconds alone.
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(2024/05/06 03:04:05:0.000 - 2024/05/06 03:04:05:0.999)");
    EXPECT_EQ(dlg->GetText(Dlg::IDC_FROM_MS), "0.249");
    Type(Dlg::IDC_TO_MS, "0.75");
    EXPECT_EQ(dlg->GetLast(), 750);
    EXPECT_EQ(dlg->GetDateTime(Dlg::IDC_TO_TIME).second, 5);
}

// The steps build on each other: a field repaired for one refusal stays right for the next, so
// each message comes from the mistake just typed.
TEST_F(CsvDialog, EveryRefusalHasItsMessageAndWritesNothing)
{
    WriteSmf(Path("run.smf"), {Device16(10, 2)});
    Open(Path("run.smf"));
    ui.ExpectMessage(ExportString(IDS_CSV_NO_CHANNEL), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    Click(Dlg::IDC_ADD_ALL);
    Type(Dlg::IDC_STEP, "0");
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_STEP), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    Type(Dlg::IDC_STEP, "x");
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_STEP), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    Type(Dlg::IDC_STEP, "1");
    Type(Dlg::IDC_TO, "10");
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_RANGE), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    Type(Dlg::IDC_TO, "abc");
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_RANGE), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    Type(Dlg::IDC_FROM, "5");
    Type(Dlg::IDC_TO, "4");
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_RANGE), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    // Makes first and last both 4, a valid range of one position that the conversion at the end of
    // the test uses.
    Type(Dlg::IDC_FROM, "4");
    Type(Dlg::IDC_DESTINATION, "");
    ui.ExpectMessage(ExportString(IDS_CSV_NO_DESTINATION), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    // A name typed with ".csv" in any letter case stays as typed; another
    // takes the ".CSV" extension.
    const std::pair<const char*, const char*> names[] = {
        {"spec_as1.csv", "spec_as1.csv"}, {"Run.Csv", "Run.Csv"}, {"plain", "plain.CSV"}, {"a.csv.txt", "a.csv.CSV"}};
    // Only the last extension counts: "a.csv.txt" loses ".txt" and gets ".CSV", giving
    // "a.csv.CSV".
    for (const auto& [typed, kept] : names) {
        Type(Dlg::IDC_DESTINATION, Path(typed));
        EXPECT_EQ(dlg->GetText(Dlg::IDC_DESTINATION), Path(kept)) << typed;
    }
    // An existing file is replaced only after Yes.
    Type(Dlg::IDC_DESTINATION, Path("out.txt"));
    EXPECT_EQ(dlg->GetText(Dlg::IDC_DESTINATION), Path("out.CSV"));
    platform::WriteFileAtomic(Path("out.CSV"), "mine");
    ui.ExpectMessage("already exists", platform::IDNO, platform::MB_YESNO);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_EQ(Read(Path("out.CSV")), "mine");
    // The question comes before the progress window is made, so a No leaves nothing begun.
    EXPECT_EQ(progress.created, 0);
    ui.ExpectMessage("already exists", platform::IDYES, platform::MB_YESNO);
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    // First = last converts one position.
    const std::string text = Read(Path("out.CSV"));
    // The last "Point" in the file starts the column titles, so the comparison covers the titles
    // and rows and leaves out the header above them.
    EXPECT_EQ(text.substr(text.rfind("Point")), "Point,No1[V],No2[V]\n4,71.000000,71.500000\n");
    EXPECT_EQ(progress.created, 1);
    EXPECT_EQ(progress.closed, 1);
    // The total counts positions and not values: one position of two channels is 1.
    EXPECT_EQ(progress.total, 1);
    EXPECT_TRUE(dlg->Widget()->isEnabled());
}

TEST_F(CsvDialog, AStoppedRunSaysSoAndLeavesNoFile)
{
    WriteSmf(Path("run.smf"), {Device16(50, 1)});
    Open(Path("run.smf"));
    Click(Dlg::IDC_ADD_ALL);
    Type(Dlg::IDC_TO, "49");
    // The recording is short, so the run has to look for the Stop before it finishes writing;
    // otherwise the created message would come up in place of this one.
    progress.stopAtFirstCount = true;
    ui.ExpectMessage(ExportString(IDS_CSV_STOPPED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_FALSE(platform::FileExists(Path("run.CSV")));
    EXPECT_EQ(progress.closed, 1);
    EXPECT_TRUE(dlg->Widget()->isEnabled());
}

// The program's own progress window: its Stop button, pressed as soon as
// the window shows, ends the run.
TEST_F(CsvDialog, TheProgressWindowsStopButtonEndsTheRun)
{
    SetCsvProgressMaker(nullptr);
    // Long enough for the run to be still going when the button is pressed; a short recording
    // could be finished first.
    WriteSmf(Path("run.smf"), {Device16(200000, 1)});
    Open(Path("run.smf"));
    Click(Dlg::IDC_ADD_ALL);
    Type(Dlg::IDC_TO, "199999");
    bool pressed = false;
    // Queued before the click on Execute, because that click returns only at the end of the run.
    // The window is made inside the run, so its button has to be searched for among all widgets by
    // object name.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::allWidgets())
            if (auto* stop = qobject_cast<QPushButton*>(w);
                stop && stop->objectName() == QString::number(CDlgProgress::IDC_STOP) && stop->isVisible() &&
                stop->isEnabled()) {
                QTest::mouseClick(stop, Qt::LeftButton);
                pressed = true;
            }
    });
    ui.ExpectMessage(ExportString(IDS_CSV_STOPPED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_TRUE(pressed);
    EXPECT_FALSE(platform::FileExists(Path("run.CSV")));
    EXPECT_TRUE(dlg->Widget()->isEnabled());
}

TEST_F(CsvDialog, AllConversionAsksAboutEachExistingFile)
{
    const std::string in = Path("in");
    const std::string out = Path("out");
    ASSERT_TRUE(platform::CreateFolderPath(in));
    ASSERT_TRUE(platform::CreateFolderPath(out));
    for (const char* name : {"a.smf", "b.SMF", "c.smf", "d.smf"})
        WriteSmf(in + "/" + name, {Device16(3, 1)});
    platform::WriteFileAtomic(in + "/notes.txt", "x");
    for (const char* name : {"b.CSV", "c.CSV"})
        platform::WriteFileAtomic(out + "/" + name, "mine");
    Open(in + "/a.smf");
    Click(Dlg::IDC_ALL);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_SOURCE), in + "/");
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_CHANNELS));
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_FREQUENCY_AXIS));
    Type(Dlg::IDC_DESTINATION, out);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_DESTINATION), out + "/");

    // b: No skips it; c: Cancel ends the run before c and d.
    ui.ExpectMessage("b.CSV", platform::IDNO, platform::MB_YESNOCANCEL);
    ui.ExpectMessage("c.CSV", platform::IDCANCEL, platform::MB_YESNOCANCEL);
    // The run still reports success after the Cancel, because a.CSV had no earlier file to ask
    // about and was written before the questions began.
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_TRUE(platform::FileExists(out + "/a.CSV"));
    EXPECT_EQ(Read(out + "/b.CSV"), "mine");
    EXPECT_EQ(Read(out + "/c.CSV"), "mine");
    EXPECT_FALSE(platform::FileExists(out + "/d.CSV"));
    EXPECT_EQ(progress.created, 1) << "one progress window for the folder";
    // c.smf is named although it was never converted: the window shows a file's name before its
    // question is asked.
    EXPECT_EQ(progress.texts.back(), ExportString(IDS_CSV_PROGRESS_TEXT) + "(" + in + "/c.smf)");

    // Yes replaces them; every channel of every file is converted.
    for (const char* name : {"a.CSV", "b.CSV", "c.CSV"})
        ui.ExpectMessage(name, platform::IDYES, platform::MB_YESNOCANCEL);
    // Three questions come ahead of this message: a.CSV exists now from the first run, while d.CSV
    // still does not and is written without one.
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    for (const char* name : {"a.CSV", "b.CSV", "c.CSV", "d.CSV"}) {
        const std::string text = Read(out + "/" + name);
        EXPECT_NE(text.find("FileName," + in + "/"), std::string::npos) << name;
        EXPECT_NE(text.find("\n2,61.000000\n"), std::string::npos) << name << text;
    }
}

TEST_F(CsvDialog, SeparatorsAndRawValuesFollowTheLocaleAndTheIniFile)
{
    WriteSmf(Path("run.smf"), {Device16(3, 1)});
    Open(Path("run.smf"));
    EXPECT_EQ(dlg->GetText(Dlg::IDC_COMMA), "Comma(,)");
    // The raw value button is shown only when the ini file asks for it; below, OUTPUT_VAL_SEL = 1
    // does.
    EXPECT_FALSE(dlg->IsVisible(Dlg::IDC_RAW));
    std::string text;
    {
        // Lasts to the end of the block, so the dialog, the typed numbers and the file are all
        // handled under the decimal comma, and the checks after it run under the usual locale.
        ScopedNumericLocale locale(kDecimalCommaLocale);
        ASSERT_TRUE(locale.Active()) << kDecimalCommaLocale << " is not installed";
        folder.Write("EXPORT_CSV", "OUTPUT_VAL_SEL", "1");
        // A new dialog, since the one above was built before the locale and the ini value changed.
        // With the comma marking decimals, the same button stands for the semicolon.
        Open(Path("run.smf"));
        EXPECT_EQ(dlg->GetText(Dlg::IDC_COMMA), "Semicolon");
        EXPECT_TRUE(dlg->IsVisible(Dlg::IDC_RAW));
        Choose(Dlg::IDC_RANGE_KIND, 2);
        EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(0,000 - 2,000)") << "numbers as the user reads them";
        EXPECT_NE(dlg->GetText(Dlg::IDC_EXAMPLE).find("1,250000;-0,500000"), std::string::npos)
            << dlg->GetText(Dlg::IDC_EXAMPLE);
        Click(Dlg::IDC_ADD_ALL);
        // In raw output the title loses its [V], and the three samples come out as 100, 110 and
        // 120, where the physical output of the folder test gives 61 for the last one.
        Click(Dlg::IDC_RAW);
        Type(Dlg::IDC_TO, "2,0");
        ui.ExpectMessage("already exists", platform::IDYES);
        ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
        platform::WriteFileAtomic(Path("run.CSV"), "");
        Click(Dlg::IDC_EXECUTE);
        text = Read(Path("run.CSV"));
    }
    // A spreadsheet of that locale reads the times and values as numbers.
    EXPECT_NE(text.find("Time(ms);No1\n0,000;100,000000\n1,000;110,000000\n2,000;120,000000\n"), std::string::npos)
        << text;
}

// A recording without samples has no position to convert: any range of it
// is refused, and no file is written.
TEST_F(CsvDialog, ARecordingWithoutSamplesIsRefusedAsAnEmptyRange)
{
    WriteSmf(Path("run.smf"), {Device16(0, 2)});
    Open(Path("run.smf"));
    EXPECT_EQ(dlg->GetSampleCount(), 0);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "");
    Click(Dlg::IDC_ADD_ALL);
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_RANGE), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_FALSE(platform::FileExists(Path("run.CSV")));
    EXPECT_EQ(progress.created, 0);

    // Nor from an analysis window's range over such a recording.
    TypedDevice device({0}, 0, [](int, int64_t) { return 0.0; });
    // Range source 1 takes the displayed range, here 0 to 0. On a recording with samples first =
    // last = 0 would be one position to convert; with none it has to be refused.
    ASSERT_TRUE(Borrow(device, 1, 0, Path("live.smf"), {0, 0}, {0, 0}, 1).Create());
    ui.ExpectMessage(ExportString(IDS_CSV_BAD_RANGE), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_FALSE(platform::FileExists(Path("live.CSV")));
}

// Places of channels that measure nothing (input type None) are not offered.
TEST_F(CsvDialog, ChannelsOfInputTypeNoneAreNotOffered)
{
    TypedDevice device({0, 0, 0, 0}, 10, [](int ch, int64_t p) { return double(ch + p); });
    for (int ch : {2, 4})
        device.GetAmpPtr(ch)->GetAmpInfPtr()->SetAmpType(CCsvDevWrap::kInputNone);
    ASSERT_TRUE(Borrow(device, 1, 0, Path("live.smf")).Create());
    // A channel marked on a borrowed device starts in the chosen list; the two of type None have
    // to be missing from it and, after ALL Del, from the offered list too.
    EXPECT_EQ(Items(Dlg::IDC_SELECTED), (std::vector<std::string>{"TYPED-001:CH001", "TYPED-001:CH003"}));
    Click(Dlg::IDC_DELETE_ALL);
    EXPECT_EQ(Items(Dlg::IDC_CHANNELS), (std::vector<std::string>{"CH001", "CH003"}));
}

// A recording that began before 1970 has a start all the same: its date and
// time range shows and reads back.
TEST_F(CsvDialog, ARecordingStartedBefore1970TakesADateAndTimeRange)
{
    const ScopedZone zone("UTC0");
    TypedDevice device({0}, 10, [](int ch, int64_t p) { return double(ch + p); });
    // The fields run from seconds up to the year: 1969/12/31 23:59:59. In UTC that is one second
    // before the epoch, a time_t of -1, the very value mktime also returns for a failure, so the
    // start must not be taken for an error. The fixed zone above keeps this true whatever the
    // machine's own zone.
    device.start = DEVICE_TIME{59, 59, 23, 31, 12, 1969, 0};
    ASSERT_TRUE(Borrow(device, 250, 1, Path("old.smf")).Create());
    Choose(Dlg::IDC_RANGE_KIND, 4);
    // Ten samples 250 ms apart end 9 x 250 = 2250 ms after the start, at 00:00:01 and 250 ms of
    // the next day.
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(1969/12/31 23:59:59:0.000 - 1970/01/01 00:00:01:250.000)");
    EXPECT_EQ(dlg->GetDateTime(Dlg::IDC_FROM_DATE).year, 1969);
    Type(Dlg::IDC_FROM_MS, "500");
    EXPECT_EQ(dlg->GetFirst(), 2);
    // The end is put together from three fields: 1970/01/01 00:00:01 and 0 ms lies 2000 ms after
    // the start, which is position 8.
    dlg->SetDateTime(Dlg::IDC_TO_DATE, platform::DateTime{1970, 1, 1, 0, 0, 0});
    dlg->SetDateTime(Dlg::IDC_TO_TIME, platform::DateTime{1970, 1, 1, 0, 0, 1});
    Type(Dlg::IDC_TO_MS, "0");
    EXPECT_EQ(dlg->GetLast(), 8);
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    const std::string text = Read(Path("old.CSV"));
    EXPECT_NE(text.find("\nTime,No1[V]\n1969/12/31 23:59:59:500.000,3.000000\n"), std::string::npos) << text;
    // The milliseconds are padded to seven characters, so 0.000 has two blanks in front. The value
    // is channel + position, 1 + 8 = 9.
    EXPECT_NE(text.find("\n1970/01/01 00:00:01:  0.000,9.000000\n"), std::string::npos) << text;
}

// A destination the user protected is refused with its name before anything
// runs, whatever the answer to overwriting would have been; in a folder run
// only that file is passed over.
TEST_F(CsvDialog, AWriteProtectedDestinationIsRefusedByName)
{
    WriteSmf(Path("run.smf"), {Device16(3, 1)});
    ASSERT_TRUE(platform::WriteFileAtomic(Path("run.CSV"), "mine"));
    ASSERT_EQ(chmod(Path("run.CSV").c_str(), 0444), 0);
    Open(Path("run.smf"));
    Click(Dlg::IDC_ADD_ALL);
    ui.ExpectMessage("The file " + Path("run.CSV") + " is write-protected", platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_EQ(Read(Path("run.CSV")), "mine");
    EXPECT_EQ(progress.created, 0);

    const std::string in = Path("in");
    const std::string out = Path("out");
    ASSERT_TRUE(platform::CreateFolderPath(in));
    ASSERT_TRUE(platform::CreateFolderPath(out));
    for (const char* name : {"a.smf", "b.smf"})
        WriteSmf(in + "/" + name, {Device16(3, 1)});
    ASSERT_TRUE(platform::WriteFileAtomic(out + "/a.CSV", "mine"));
    ASSERT_EQ(chmod((out + "/a.CSV").c_str(), 0444), 0);
    Click(Dlg::IDC_ALL);
    Type(Dlg::IDC_SOURCE, in);
    Type(Dlg::IDC_DESTINATION, out);
    ui.ExpectMessage("The file " + out + "/a.CSV is write-protected", platform::IDOK);
    // The refusal of a.CSV does not end the folder run; b.smf is converted, and the run reports
    // success.
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_EQ(Read(out + "/a.CSV"), "mine");
    EXPECT_TRUE(platform::FileExists(out + "/b.CSV"));
}

// The spectra of the recording's analysis channel at the stored cursor.
// A recording of 64 samples whose settings file holds an analysis of 16-point
// frames with one linear spectrum of its channel 1.
void WriteSpectrumRecording(const std::string& smf, const std::string& sdf)
{
    WriteSmf(smf, {Device16(64, 1)});
    ANA_INF inf = ANA_INF::MakeDefault();
    inf.SetFrameSize(16);
    inf.SetPositionMode(2);
    FileNode group(0x22000, "Analysis");
    std::memcpy(group.rec.data() + 256, inf.data(), inf.size());
    ANA_CHANNEL_INF ch;
    ch.SetType(ANA_LINEAR_SPECTRUM);
    ch.SetWindow(WINDOW_RECTANGULAR);
    // The device index counts from 0 and the channel from 1, so this is the first channel of the
    // first device.
    ch.SetDeviceIndex(0);
    ch.SetChannel(1);
    FileNode channel(0x22001, "AS1");
    std::memcpy(channel.rec.data() + 256, ch.data(), ch.size());
    group.children.push_back(channel);
    platform::WriteFileAtomic(sdf, ProjectFile(2, 5, {FileNode(0x10000, "Devices"), group}));
}

TEST_F(CsvDialog, TheFrequencyAxisWritesTheSpectraOfTheAnalysisChannels)
{
    WriteSpectrumRecording(Path("run.smf"), Path("run.sdf"));
    Open(Path("run.smf"));
    ASSERT_NE(dlg->GetAnalysis(), nullptr);
    Click(Dlg::IDC_FREQUENCY_AXIS);
    EXPECT_EQ(Items(Dlg::IDC_SOURCES), std::vector<std::string>{"Analysis"});
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_THINNING));
    Click(Dlg::IDC_ADD_ALL);
    EXPECT_EQ(Items(Dlg::IDC_SELECTED), std::vector<std::string>{"Analysis:AS1"});
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(0 - 5)");
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    std::string text = Read(Path("run.CSV"));
    const std::string folderText = folder.Dir().string();
    // The folder differs from run to run, so its path is replaced by a fixed word before the text
    // is compared. The loop ends because the word put in does not contain the path.
    for (size_t at = text.find(folderText); at != std::string::npos; at = text.find(folderText))
        text.replace(at, folderText.size(), "<folder>");
    ASSERT_TRUE(platform::WriteFileAtomic(Path("run.CSV"), text));
    ExpectGolden(Path("run.CSV"), "spectrum_points.csv");

    // Back on the time axis the time channels are offered again.
    Click(Dlg::IDC_TIME_AXIS);
    EXPECT_EQ(Items(Dlg::IDC_SOURCES), std::vector<std::string>{"-001"});
    EXPECT_TRUE(dlg->IsEnabled(Dlg::IDC_THINNING));
}

TEST_F(CsvDialog, CancelClearsEveryMarkOfTheBorrowedObjects)
{
    TypedDevice device({0, 0}, 10, [](int ch, int64_t p) { return double(ch + p); });
    // The displayed range is 2 to 5, and the cursors are given in reverse, 7 then 3.
    Borrow(device, 1, 0, Path("live.smf"), {2, 5}, {7, 3}, 1);
    // Takes the mark off channel 2 ahead of Create, which fills the chosen list from the marks.
    device.SetItemData(2, 0u);
    ASSERT_TRUE(dlg->Create());
    EXPECT_EQ(Items(Dlg::IDC_SELECTED), std::vector<std::string>{"TYPED-001:CH001"}) << "marked before";
    EXPECT_TRUE(dlg->IsEnabled(Dlg::IDC_RANGE_SOURCE));
    EXPECT_EQ(dlg->GetFirst(), 2);
    EXPECT_EQ(dlg->GetLast(), 5);
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_FROM));
    Choose(Dlg::IDC_RANGE_SOURCE, 2);
    // The two cursors are put in order: 7 and 3 give 3 to 7.
    EXPECT_EQ(dlg->GetFirst(), 3);
    EXPECT_EQ(dlg->GetLast(), 7);
    Click(platform::IDCANCEL);
    EXPECT_TRUE(dlg->IsEnded());
    // Marks live in the device, which outlasts the dialog, so Cancel has to clear the device's own
    // as well as that of channel 1.
    EXPECT_EQ(device.GetItemData(), 0u);
    EXPECT_EQ(device.GetItemData(1), 0u);
}

// A recording opens with its whole range: Execute writes every sample, not
// the first alone.
TEST_F(CsvDialog, ARecordingOpensWithItsWholeRange)
{
    WriteSmf(Path("run.smf"), {Device16(10, 1)});
    Open(Path("run.smf"));
    EXPECT_EQ(dlg->GetFirst(), 0);
    EXPECT_EQ(dlg->GetLast(), 9);
    EXPECT_EQ(dlg->GetText(Dlg::IDC_FROM), "0");
    EXPECT_EQ(dlg->GetText(Dlg::IDC_TO), "9");
    Click(Dlg::IDC_ADD_ALL);
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    const std::string text = Read(Path("run.CSV"));
    std::vector<std::string> rows;
    // Reads from the column titles on: one line of titles and ten samples make 11 rows, and row 10
    // holds position 9.
    std::istringstream in(text.substr(text.rfind("Point")));
    for (std::string line; std::getline(in, line);)
        rows.push_back(line);
    ASSERT_EQ(rows.size(), 11u) << text;
    EXPECT_EQ(rows[10].substr(0, 2), "9,");
}

// A window without an analysis object offers no spectra; a recording chosen
// afterwards brings its own, and its channels can be added and written.
TEST_F(CsvDialog, TheSpectraOfARecordingChosenLaterCanBeAdded)
{
    WriteSpectrumRecording(Path("run.smf"), Path("run.sdf"));
    TypedDevice device({0}, 10, [](int ch, int64_t p) { return double(ch + p); });
    // Borrow passes no analysis, so the frequency axis starts with no source, and Add has nothing
    // to act on.
    Borrow(device, 1, 0, Path("live.smf"));
    ASSERT_TRUE(dlg->Create());
    Click(Dlg::IDC_FREQUENCY_AXIS);
    EXPECT_TRUE(Items(Dlg::IDC_SOURCES).empty());
    EXPECT_FALSE(dlg->IsEnabled(Dlg::IDC_ADD));

    ui.ExpectFile(Path("run.smf"));
    Click(Dlg::IDC_BROWSE_SOURCE);
    ASSERT_NE(dlg->GetAnalysis(), nullptr);
    // The axis stays on frequency through the change of source, so the new analysis is listed
    // without another click.
    EXPECT_EQ(Items(Dlg::IDC_SOURCES), std::vector<std::string>{"Analysis"});
    EXPECT_EQ(dlg->GetText(Dlg::IDC_AVAILABLE), "(0 - 5)");
    Add("AS1");
    EXPECT_EQ(Items(Dlg::IDC_SELECTED), std::vector<std::string>{"Analysis:AS1"});
    ui.ExpectMessage(ExportString(IDS_CSV_CREATED), platform::IDOK);
    Click(Dlg::IDC_EXECUTE);
    EXPECT_NE(Read(Path("run.CSV")).find("FFT data length"), std::string::npos);
}

} // namespace

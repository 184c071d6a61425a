// The CSV engine's rules one by one: which positions make rows, what a failed
// read writes, what stopping and failing leave on disk, recordings without a
// first device, times before the origin and beyond 32 bits, the settings file
// and the paths it is found by.
#include "ExportTestSupport.h"

#include <memory>
#include <sstream>

#include "app/export/ConvCSV.h"
#include "app/export/ExportPaths.h"
#include "calc/Calc.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/MeasureFileSections.h"
#include "framework/tests/TempIni.h"

namespace {

using namespace exporttest;

// The device code is ignored, so each device read from a test recording becomes a CDevGeneric
// whatever code the file gives it.
CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// A newline at the very end of the text adds no line, while an empty line in between counts:
// "a\n\n" gives "a" and "". Expected lists that end in empty strings rely on this.
std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The fields of a line split at sep (an empty field counts).
std::vector<std::string> Fields(const std::string& line, char sep = ',')
{
    std::vector<std::string> fields;
    size_t start = 0;
    for (size_t at = line.find(sep); at != std::string::npos; at = line.find(sep, start)) {
        fields.push_back(line.substr(start, at - start));
        start = at + 1;
    }
    // The rest after the last separator is a field even when it is empty, so n separators give n +
    // 1 fields. Quotes are not interpreted, so this helper suits lines without quoted separators
    // only.
    fields.push_back(line.substr(start));
    return fields;
}

// The unit is an exponent step of a thousand: 0 is microseconds, 1 milliseconds, 2 seconds.
// Meas(1500, 0) is thus 1.5 ms between samples and Meas(1500, 1) is 1.5 s.
CDataPubMeas Meas(int32_t period, int32_t unit)
{
    CDataPubMeas meas;
    meas.SetPeriod(period);
    meas.SetPeriodExp(unit);
    return meas;
}

// Channels count from 1 and positions from 0, so a value tells where it came from: 31 is channel 1
// at position 3, and 13 is channel 3 at position 1. A mixed-up column or row shows in the number
// itself.
double Ramp(int ch, int64_t p) { return double(10 * p + ch); }

// Gives each test its own folder and engine. Tests either hand devices straight to Convert, or
// write a recording to the folder and let ConvertFile open it; only the second way needs the
// device factory.
class CsvEngine : public ::testing::Test {
protected:
    CsvEngine() { CMeasureFile::SetDeviceFactory(&MakeGeneric); }
    // The factory is static and outlives the fixture, so it is taken back here; otherwise a later
    // test in the same process would still build its devices through MakeGeneric.
    ~CsvEngine() override { CMeasureFile::SetDeviceFactory(nullptr); }
    std::string Path(const std::string& name) const { return (folder.Dir() / name).string(); }

    // Converts count samples of the devices without a header; the lines.
    std::vector<std::string> Rows(std::vector<CDevice*> devices, CsvOptions o, int64_t count, CCalc* calc = nullptr)
    {
        // The options are a copy, so switching the header off here does not reach the caller's own
        // set.
        o.header = 0;
        const std::string out = Path("rows.csv");
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns one. After a failure the caller still gets lines, so tests check
        // the number of rows before they index them.
        EXPECT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), int(devices.size()),
                                 devices.data(), calc, 0, count, o, "", nullptr, nullptr),
                  CConvCSV::kConvertDone)
            << engine.GetErrorText();
        return Lines(Read(out));
    }

    TempIni folder;
    CConvCSV engine;
};

TEST_F(CsvEngine, AStepOfThreeOverTenSamplesGivesRowsForPositions2_5And8)
{
    // One channel of type 0 with ten samples: 1, 11, 21 and so on up to 91.
    TypedDevice device({0}, 10, &Ramp);
    CsvOptions o;
    o.step = 3;
    struct Case {
        int mode;
        std::vector<std::string> rows;
    };
    // A row carries the last position of its group. The first group, positions 0 to 2, holds 1, 11
    // and 21: simple takes the last value, Max 21, Min 1, Ave 33 / 3 = 11, and Peak writes maximum
    // then minimum. Position 9 begins a fourth group that never fills, so it makes no row.
    const Case cases[] = {
        {kThinSimple, {"2,21.000000", "5,51.000000", "8,81.000000"}},
        {kThinMax, {"2,21.000000", "5,51.000000", "8,81.000000"}},
        {kThinMin, {"2,1.000000", "5,31.000000", "8,61.000000"}},
        {kThinAve, {"2,11.000000", "5,41.000000", "8,71.000000"}},
        {kThinPeak, {"2,21.000000,1.000000", "5,51.000000,31.000000", "8,81.000000,61.000000"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        o.thinning = c.mode;
        EXPECT_EQ(Rows({&device}, o, 10), c.rows);
    }
}

TEST_F(CsvEngine, AFailedReadWritesOneBlankPerColumnAndAveCountsGoodReadsOnly)
{
    // Position 3 cannot be read; every other position can.
    TypedDevice device({0, 1}, 9, &Ramp, true);
    device.FailReadAt(3);
    CsvOptions o;
    // The default step is 1, so positions 0 to 4 give five rows and the failed position 3 still
    // has its own. A failed read blanks the fields but does not drop the row, which keeps rows and
    // positions in step.
    const std::vector<std::string> each = Rows({&device}, o, 5);
    ASSERT_EQ(each.size(), 5u);
    // A pair column has two fields, an 8-bit column eight: ten blanks.
    EXPECT_EQ(Fields(each[3]), (std::vector<std::string>{"3", " ", " ", " ", " ", " ", " ", " ", " ", " ", " "}));
    EXPECT_EQ(Fields(each[4])[1], "41.000000");
    // One time field, two for the pair and eight bits make 11, the same count as in the blank row,
    // so columns stay aligned after a failure.
    EXPECT_EQ(Fields(each[4]).size(), 11u);

    // Ave. over 3 to 5 is the mean of 4 and 5 alone.
    o.step = 3;
    o.thinning = kThinAve;
    // Nine samples at step 3 fill three groups, and only the middle one contains the failed
    // position.
    const std::vector<std::string> rows = Rows({&device}, o, 9);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Fields(rows[0])[1], "11.000000");
    const std::vector<std::string> second = Fields(rows[1]);
    ASSERT_EQ(second.size(), 11u);
    // Positions 4 and 5 hold 41 and 51, so the mean is 92 / 2 = 46. Dividing by the step instead
    // of by the good reads would give 30.67.
    EXPECT_EQ(second[1], "46.000000");
    EXPECT_EQ(second[2], "45.750000");
    // Positions 6 to 8 hold 61, 71 and 81. The mean of 71 shows that the failure in the group
    // before left nothing behind in the sums or the count.
    EXPECT_EQ(Fields(rows[2])[1], "71.000000");
}

TEST_F(CsvEngine, BitTitlesAndValuesBothRunFromBitZero)
{
    // 8-bit channel 1 holds 10 p + 1: 1 at position 0, 11 (binary 1011) at 1.
    TypedDevice device({1}, 2, &Ramp);
    const std::string out = Path("bits.csv");
    CsvOptions o;
    // Without time information a row starts directly with the first bit, so there are eight fields
    // and no leading position.
    o.timeInfo = 0;
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1,
                             std::vector<CDevice*>{&device}.data(), nullptr, 0, 2, o, "", nullptr, nullptr),
              CConvCSV::kConvertDone);
    const std::vector<std::string> lines = Lines(Read(out));
    ASSERT_GE(lines.size(), 3u);
    // The header is on here, so the title row and the two sample rows are taken from the end,
    // which makes the check independent of the header's length.
    const std::vector<std::string> rows(lines.end() - 3, lines.end());
    EXPECT_EQ(rows[0], "No1(bit0),No1(bit1),No1(bit2),No1(bit3),No1(bit4),No1(bit5),No1(bit6),No1(bit7)");
    EXPECT_EQ(rows[1], "1,0,0,0,0,0,0,0");
    // 11 is 1 + 2 + 8, so bits 0, 1 and 3 are set, and written from bit 0 that reads 1,1,0,1.
    EXPECT_EQ(rows[2], "1,1,0,1,0,0,0,0");
}

TEST_F(CsvEngine, PeakCalculationColumnsHaveMaxAndMinTitles)
{
    const std::string smf = Path("run.smf");
    WriteSmf(smf, {Device16(6, 1)});
    // ConvertFile is given the recording only; it finds the calculation channels in the settings
    // file of the same base name beside it. The file must therefore exist before the conversion
    // starts.
    ASSERT_TRUE(platform::WriteFileAtomic(Path("run.sdf"), SettingsWithCalc(2, 5, {[] {
                                              const CALC_INF f = Formula("val(1,1)*2");
                                              return std::vector<uint8_t>(f.data(), f.data() + f.size());
                                          }()})));
    CsvOptions o;
    o.thinning = kThinPeak;
    o.step = 3;
    const std::string out = Path("run.csv");
    ASSERT_EQ(engine.ConvertFile(out.c_str(), smf.c_str(), o, nullptr, nullptr), CConvCSV::kFileDone);
    const std::vector<std::string> lines = Lines(Read(out));
    // Eight lines up to the blank one, two channel lines and the title row make 11; six samples at
    // step 3 add the rows for positions 2 and 5.
    ASSERT_EQ(lines.size(), 13u);
    EXPECT_EQ(lines[8], "No1,-001,CH001,(),");
    // A formula holding the separator stays one field.
    EXPECT_EQ(lines[9], "No2,Calculation,F001,,\"(val(1,1)*2)\"");
    EXPECT_EQ(lines[10], "Point,No1[V](max),No1[V](min),No2(max),No2(min)");
    // Every row has as many fields as the title row.
    for (size_t i = 11; i < lines.size(); ++i)
        EXPECT_EQ(Fields(lines[i]).size(), 5u) << lines[i];
}

TEST_F(CsvEngine, ARecordingWithoutAFirstDeviceUsesTheFirstOneItHas)
{
    // Device 1 of the file has code 0 (no device); device 2 is read.
    const std::string smf = Path("run.smf");
    // The absent device is given three samples and the real one four, so the "Data num,4" below
    // can only come from the second device.
    smftest::DeviceSpec none = Device16(3, 1);
    none.code = 0;
    WriteSmf(smf, {none, Device16(4, 1)});
    const std::string out = Path("run.csv");
    ASSERT_EQ(engine.ConvertFile(out.c_str(), smf.c_str(), CsvOptions(), nullptr, nullptr), CConvCSV::kFileDone)
        << engine.GetErrorText();
    const std::vector<std::string> lines = Lines(Read(out));
    // One channel makes ten lines up to and including the title row, and four samples follow.
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines[1], "Date,2024/5/6");
    EXPECT_EQ(lines[2], "Time,3:4:5");
    EXPECT_EQ(lines[3], "Data num,4");
    EXPECT_EQ(lines[8], "No1,-002,CH001,(),") << "the device keeps its number in the file";

    // No device at all: the date fields stay empty and no sample is counted.
    CsvOptions o;
    o.timeForm = 4;
    // With a device count of zero the device array may be null. The two requested positions still
    // make rows, but with no start time and no columns they come out as the two empty lines at the
    // end.
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 0, nullptr, nullptr, 0, 2, o,
                             "x.smf", nullptr, nullptr),
              CConvCSV::kConvertDone);
    EXPECT_EQ(Lines(Read(out)), (std::vector<std::string>{"FileName,x.smf", "Date,", "Time,", "Data num,0",
                                                          "Sampling,1,us", "Channel Count,0", "Step,1", "", "Time",
                                                          "", ""}));
    // A file name holding the separator or a quote stays one field.
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 0, nullptr, nullptr, 0, 2, o,
                             "run 1,\"b\".smf", nullptr, nullptr),
              CConvCSV::kConvertDone);
    // The field is wrapped in quotes because of the comma, and each quote inside it is doubled.
    EXPECT_EQ(Lines(Read(out))[0], "FileName,\"run 1,\"\"b\"\".smf\"");
}

TEST_F(CsvEngine, TimesBeforeTheOriginRoundTheSecondDownAndLongIntervalsDoNotWrap)
{
    TypedDevice device({0}, 4, &Ramp);
    // The trigger is at position 1, so position 0 lies one interval before the origin.
    device.trigger = 1;
    CsvOptions o;
    o.header = 0;
    o.timeInfo = 2;
    o.timeForm = 4;
    const std::string out = Path("t.csv");
    CDevice* devices[] = {&device};
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1500, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 2, o,
                             "", nullptr, nullptr),
              CConvCSV::kConvertDone);
    // Position 0 is 1500 us before 03:04:05. Rounding the second down gives 04 with 998.500 ms
    // left; cutting toward zero would leave second 05 with a negative rest. Milliseconds are
    // padded to seven characters, hence the spaces before 0.000.
    EXPECT_EQ(Lines(Read(out)), (std::vector<std::string>{"2024/05/06 03:04:04:998.500,1.000000",
                                                          "2024/05/06 03:04:05:  0.000,11.000000"}));

    // An interval of 2,000,000,000 s: 2e15 us per sample.
    o.timeForm = 1;
    o.timeInfo = 1;
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(2000000000, 2), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr,
                             0, 4, o, "", nullptr, nullptr),
              CConvCSV::kConvertDone);
    // The last row is position 3, and 3 times 2e15 is 6e15, far beyond 32 bits. With this time
    // setting the count runs from the first sample, although the trigger is still at position 1.
    EXPECT_EQ(Lines(Read(out)).back(), "6000000000000000,31.000000");
}

// A recording keeps places for channels that measure nothing (input type
// None: a unit the instrument does not have). They are no columns: neither
// counted, listed, titled nor written.
// The header counts the channels the file holds: a recording of four
// channels of which two are chosen says two, as its list and titles do.
TEST_F(CsvEngine, TheChannelCountIsTheCountOfChannelsWritten)
{
    TypedDevice device({0, 0, 0, 0}, 2, &Ramp);
    // Item data of zero takes a channel out of the choice, so channels 1 and 3 remain.
    device.SetItemData(2, 0u);
    device.SetItemData(4, 0u);
    CDevice* devices[] = {&device};
    const std::string out = Path("chosen.csv");
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 2,
                             CsvOptions(), "", nullptr, nullptr),
              CConvCSV::kConvertDone)
        << engine.GetErrorText();
    const std::vector<std::string> lines = Lines(Read(out));
    ASSERT_EQ(lines.size(), 13u) << Read(out);
    EXPECT_EQ(lines[5], "Channel Count,2");
    // Column numbers run over the written channels without gaps: channel 3 becomes No2.
    EXPECT_EQ(lines[10], "Point,No1[V],No2[V]");
}

TEST_F(CsvEngine, ChannelsOfInputTypeNoneAreNeitherCountedNorWritten)
{
    TypedDevice device({0, 0, 0, 0}, 2, &Ramp);
    // Only the input type changes here; the channels stay chosen, so the type alone has to keep
    // them out.
    for (int ch : {2, 4})
        device.GetAmpPtr(ch)->GetAmpInfPtr()->SetAmpType(CCsvDevWrap::kInputNone);
    CDevice* devices[] = {&device};
    const std::string out = Path("none.csv");
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 2,
                             CsvOptions(), "", nullptr, nullptr),
              CConvCSV::kConvertDone)
        << engine.GetErrorText();
    const std::vector<std::string> lines = Lines(Read(out));
    ASSERT_EQ(lines.size(), 13u) << Read(out);
    EXPECT_EQ(lines[5], "Channel Count,2");
    EXPECT_EQ(lines[8], "No1,TYPED-001,CH001,(),");
    // The column number closes up to No2, but the channel keeps its own name CH003.
    EXPECT_EQ(lines[9], "No2,TYPED-001,CH003,(),");
    EXPECT_EQ(lines[10], "Point,No1[V],No2[V]");
    // The 3 at position 0 is channel 3's ramp value, so the data skips channel 2 just as the list
    // and titles do.
    EXPECT_EQ(lines[11], "0,1.000000,3.000000");
    EXPECT_EQ(lines[12], "1,11.000000,13.000000");
}

// Before 1970 a start has negative calendar seconds; it is a start all the
// same, down to the last second of 1969 (whose seconds are -1).
TEST_F(CsvEngine, ARecordingStartedBefore1970WritesItsDatesAndTimes)
{
    // Calendar seconds depend on the local time zone. Fixing it to UTC makes the last second of
    // 1969 exactly -1 on every machine.
    const ScopedZone zone("UTC0");
    TypedDevice device({0}, 2, &Ramp);
    CDevice* devices[] = {&device};
    CsvOptions o;
    o.header = 0;
    o.timeForm = 4;
    struct Case {
        DEVICE_TIME start;
        std::vector<std::string> rows;
    };
    // Start times are given as second, minute, hour, day, month, year. The second row is 1.5 s
    // after the start, so in the second case the rows cross from 1969 into 1970, from negative
    // seconds to zero.
    const Case cases[] = {
        {{5, 4, 3, 6, 5, 1965, 0},
         {"1965/05/06 03:04:05:  0.000,1.000000", "1965/05/06 03:04:06:500.000,11.000000"}},
        {{59, 59, 23, 31, 12, 1969, 0},
         {"1969/12/31 23:59:59:  0.000,1.000000", "1970/01/01 00:00:00:500.000,11.000000"}},
    };
    for (const Case& c : cases) {
        device.start = c.start;
        const std::optional<int64_t> seconds = CConvCSV::CalendarSeconds(c.start);
        ASSERT_TRUE(seconds.has_value()) << c.start.year;
        EXPECT_LT(*seconds, 0);
        const std::string out = Path("old.csv");
        ASSERT_EQ(engine.Convert(out.c_str(), Meas(1500, 1), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0,
                                 2, o, "", nullptr, nullptr),
                  CConvCSV::kConvertDone);
        EXPECT_EQ(Lines(Read(out)), c.rows) << c.start.year;
    }
    // Since -1 is a real start, it cannot also stand for "no start"; that is why the result is an
    // optional.
    EXPECT_EQ(CConvCSV::CalendarSeconds(DEVICE_TIME{59, 59, 23, 31, 12, 1969, 0}), -1);
    // No start at all stays apart from every real one.
    EXPECT_FALSE(CConvCSV::CalendarSeconds(DEVICE_TIME{}).has_value());
}

// Progress callback: notes the position and returns nonzero to go on, zero to stop. With a total
// of 10 it stops at position 3; with any other total it never stops, so a wrong total shows as a
// run that finished. The context must point to a vector of int64_t.
int StopAt(int64_t total, int64_t current, void* context)
{
    auto* seen = static_cast<std::vector<int64_t>*>(context);
    seen->push_back(current);
    return current < 3 || total != 10 ? 1 : 0;
}

TEST_F(CsvEngine, AStoppedRunLeavesTheOldFileAndNoPartialOne)
{
    TypedDevice device({0}, 10, &Ramp);
    CDevice* devices[] = {&device};
    const std::string out = Path("out.csv");
    // An earlier result is put in place first, so the test can tell an untouched file from a
    // replaced one.
    ASSERT_TRUE(platform::WriteFileAtomic(out, "earlier\n"));
    std::vector<int64_t> seen;
    EXPECT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 10,
                             CsvOptions(), "", &StopAt, &seen),
              CConvCSV::kConvertStopped);
    // The call at position 3 is the one that stops the run, and no call follows it.
    EXPECT_EQ(seen, (std::vector<int64_t>{0, 1, 2, 3}));
    EXPECT_EQ(Read(out), "earlier\n");
    EXPECT_EQ(exportpaths::FilesWithExtension(folder.Dir().string(), ".csv"), std::vector<std::string>{out});
    // The list by extension would miss a temporary file with another ending, so every entry of the
    // folder is compared, apart from the INI file.
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Dir()))
        if (e.path().filename() != "korundex.ini")
            names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"out.csv"}) << "no temporary file is left";
}

TEST_F(CsvEngine, FailuresAreReportedAndWriteNothing)
{
    TypedDevice device({0}, 10, &Ramp);
    CDevice* devices[] = {&device};
    CsvOptions o;
    const std::string missing = Path("no/such/folder/out.csv");
    EXPECT_EQ(engine.Convert(missing.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 10,
                             o, "", nullptr, nullptr),
              CConvCSV::kConvertFailed);
    // The error text has to name the path that could not be written.
    EXPECT_NE(engine.GetErrorText().find(missing), std::string::npos) << engine.GetErrorText();

    // A step of zero can form no group and is refused before an output file appears.
    o.step = 0;
    const std::string out = Path("out.csv");
    EXPECT_EQ(engine.Convert(out.c_str(), Meas(1, 0), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 10, o,
                             "", nullptr, nullptr),
              CConvCSV::kConvertFailed);
    EXPECT_FALSE(platform::FileExists(out));

    EXPECT_EQ(engine.ConvertFile(out.c_str(), Path("absent.smf").c_str(), CsvOptions(), nullptr, nullptr),
              CConvCSV::kFileOpenFailed);
    // A file that is no recording.
    ASSERT_TRUE(platform::WriteFileAtomic(Path("text.smf"), "not a recording"));
    EXPECT_EQ(engine.ConvertFile(out.c_str(), Path("text.smf").c_str(), CsvOptions(), nullptr, nullptr),
              CConvCSV::kFileOpenFailed);
    // Neither the absent recording nor the unreadable one may leave an output file.
    EXPECT_FALSE(platform::FileExists(out));
}

TEST_F(CsvEngine, SettingsFilesAndRecordingsAreFoundWhateverTheCaseOfTheirExtension)
{
    // The names are created out of order, and directory listings have no fixed order, so the
    // expected list below also checks the sorting. d.csv must be left out for its extension.
    for (const char* name : {"b.SMF", "a.smf", "c.Smf", "d.csv"})
        ASSERT_TRUE(platform::WriteFileAtomic(Path(name), "x"));
    // A folder whose name ends in .smf is no recording and must not be listed.
    ASSERT_TRUE(platform::CreateFolderPath(Path("e.smf")));
    EXPECT_EQ(exportpaths::FilesWithExtension(folder.Dir().string(), ".smf"),
              (std::vector<std::string>{Path("a.smf"), Path("b.SMF"), Path("c.Smf")}));
    ASSERT_TRUE(platform::WriteFileAtomic(Path("a.Sdf"), "x"));
    // The extension is swapped first and the result looked up without regard to case; what comes
    // back is the name as it stands on disk, not the one asked for.
    EXPECT_EQ(exportpaths::FindNoCase(CConvCSV::ChangeExtension(Path("a.smf"), ".SDF")), Path("a.Sdf"));
    EXPECT_EQ(exportpaths::FindNoCase(Path("b.sdf")), "");
    // The dot belongs to the folder name, so the extension is appended rather than put in place of
    // "x/run".
    EXPECT_EQ(CConvCSV::ChangeExtension("/d.x/run", ".CSV"), "/d.x/run.CSV");
    EXPECT_EQ(CConvCSV::ChangeExtension("/d/run.smf", ".CSV"), "/d/run.CSV");
}

TEST_F(CsvEngine, ADamagedSettingsFileKeepsTheChannelsBeforeTheDamage)
{
    const CALC_INF f = Formula("val(1,1)");
    const std::vector<uint8_t> good(f.data(), f.data() + f.size());
    std::string bytes = SettingsWithCalc(2, 5, {good, good});
    // The second channel's record is cut short.
    bytes.resize(bytes.size() - 100);
    ASSERT_TRUE(platform::WriteFileAtomic(Path("run.sdf"), bytes));
    // The argument is the recording's path; the settings file is derived from it, and the caller
    // owns the result.
    std::unique_ptr<CCalc> calc = CConvCSV::LoadCalcFromSdf(Path("run.smf").c_str());
    ASSERT_NE(calc, nullptr);
    EXPECT_EQ(calc->GetCalcChNum(), 1);

    // A settings file without calculation channels gives none.
    ASSERT_TRUE(platform::WriteFileAtomic(Path("run.sdf"), SettingsWithCalc(2, 5, {})));
    // A settings file with no channels and a settings file that is absent both give null, so a
    // caller needs one check only.
    EXPECT_EQ(CConvCSV::LoadCalcFromSdf(Path("run.smf").c_str()), nullptr);
    EXPECT_EQ(CConvCSV::LoadCalcFromSdf(Path("other.smf").c_str()), nullptr);
}

} // namespace

// The CSV import: text files of every shape a user brings become a
// measurement file whose generic device reads back exactly the file's
// numbers; files that cannot be imported whole are refused with the reason
// and leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <sys/stat.h>
#include <tuple>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "SmfBuilder.h"
#include "TempIni.h"
#include "framework/Amp.h"
#include "framework/CsvExportLayout.h"
#include "framework/DevGeneric.h"
#include "framework/FileGeneric.h"
#include "framework/MeasureFile.h"
#include "platform/core/Text.h"

namespace {

// Gives the generic device for any device code, which lets the tests open files with codes such as
// 1234 or 401 as well as the import's own 2000.
CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// What the generic device reads back from an imported file.
struct ReadBack {
    int channels = 0;
    int64_t lines = 0;
    // In microseconds, as are the other periods in these tests.
    uint32_t period = 0;
    // 3 means float samples, collected in values; with any other type the samples are read as
    // 16-bit integers and go to raw. Imports of A/D data give 1.
    int32_t dataType = 0;
    std::vector<float> values; // float data, line by line
    std::vector<int16_t> raw;  // A/D data, line by line
    // One record per channel in channel order, so records[0] belongs to channel 1.
    std::vector<AMP_INF> records;
};

// Holds one import object, a folder of its own and the helpers that take a text through the whole
// path: Source writes it, Import converts it to the file at out, and Read opens that file with the
// ordinary file and device classes. Several imports may follow each other in a test; each replaces
// the source, and an import that succeeds replaces the output.
class FileGenericTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The factory is a static setting shared by the whole process, so it is set before any
        // file is opened and cleared again in TearDown.
        CMeasureFile::SetDeviceFactory(&MakeGeneric);
        // The work folder is the test's own folder, which the tests search for leftover files.
        m_ini.Write("FILE", "WORK_DIR", m_ini.Dir().string());
    }
    void TearDown() override { CMeasureFile::SetDeviceFactory(nullptr); }

    std::string PathOf(const std::string& name) const { return (m_ini.Dir() / name).string(); }
    // Overwrites the file of that name and returns its path. The stream is a temporary, so the
    // content is closed and complete before an import opens it.
    std::string Source(const std::string& bytes, const std::string& name = "in.csv") const
    {
        const std::string path = PathOf(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Sets the options anew on each call, so nothing from the previous import carries over, then
    // returns the result code. The reason for a refusal stays in the import object. An output
    // period of 0 keeps the period of the source.
    int Import(const std::string& bytes, CSV_IMPORT_OPTIONS options = {}, uint32_t outputPeriod = 0)
    {
        import.SetOptions(options);
        return import.Import(Source(bytes).c_str(), out.c_str(), outputPeriod);
    }
    // Opens the file, by default the import's output, and copies everything the tests compare into
    // r. It returns false when the file does not open, so callers stop there with ASSERT_TRUE.
    // Samples and records are appended, which means r has to be a fresh object each time.
    bool Read(ReadBack& r, const std::string& path = {})
    {
        CDevice* devices[2] = {};
        CMeasureFile file;
        if (!file.Open((path.empty() ? out : path).c_str(), devices, 2, 0, 0, nullptr, 0)) {
            // The reason is recorded here because the file object, and its error text with it, is
            // gone once the function returns.
            ADD_FAILURE() << file.GetErrorText();
            return false;
        }
        CDevice* d = devices[0];
        const DEVICE_COMMON* common = d->GetDeviceCommonInf();
        r.channels = d->GetDataChannelCount();
        r.lines = d->GetSampleCount();
        r.period = common->GetSamplingPeriod();
        r.dataType = common->GetDataType();
        const size_t count = size_t(r.lines) * size_t(r.channels);
        // Sized for the larger sample type, 4 bytes, so it also holds 16-bit data. The minimum of
        // 4 keeps the pointer usable when there are no samples.
        std::vector<uint8_t> bytes(std::max<size_t>(count * 4, 4));
        // Read takes a 16-bit pointer whatever the sample type is, so the bytes are received raw
        // and split up below. It returns the number of lines read.
        if (r.lines > 0 && d->Read(0, int(r.lines), reinterpret_cast<int16_t*>(bytes.data()), 0) != r.lines)
            ADD_FAILURE() << "the samples read short";
        for (size_t i = 0; i < count; ++i) {
            // The samples of a line lie side by side, channel by channel, 4 or 2 bytes apart
            // depending on the type. Copying the bytes avoids reading a float through a pointer of
            // another type.
            if (r.dataType == 3) {
                float f;
                std::memcpy(&f, bytes.data() + 4 * i, 4);
                r.values.push_back(f);
            } else {
                int16_t v;
                std::memcpy(&v, bytes.data() + 2 * i, 2);
                r.raw.push_back(v);
            }
        }
        // Channel numbers start at 1, unlike the indexes of the vector they are stored in.
        for (int ch = 1; ch <= d->GetAmpNum(); ++ch) {
            AMP_INF a;
            d->GetAmpInf(ch, a);
            r.records.push_back(a);
        }
        // The device is released by the caller, after the last value has been copied out of it and
        // while the file object still exists.
        d->Destroy();
        return true;
    }

    // Must be declared before out: members are initialised in order of declaration, and PathOf
    // needs the folder this object provides.
    TempIni m_ini;
    CFileGeneric import;
    const std::string out = PathOf("out.smf");
};

// Builds the options most tests use: float data, separated by commas, nothing skipped and no time
// column. The members not set here, the title row and the period among them, keep the defaults of
// the structure.
CSV_IMPORT_OPTIONS Options(char separator = ',', int floatData = 1, int64_t skip = 0, int timeColumn = 0)
{
    CSV_IMPORT_OPTIONS o;
    o.separator = separator;
    o.floatData = floatData;
    o.skipLines = skip;
    o.timeColumn = timeColumn;
    return o;
}

} // namespace

// Each row is a complete import whose output is read back and compared in full. Together the rows
// fix the reading rules: empty fields are 0, a line with a single value is filled up with zeros,
// comments and blank lines do not count, and items in the header override the defaults.
TEST_F(FileGenericTest, TextFilesOfEveryShapeImportTheirNumbers)
{
    struct Case {
        const char* name;
        std::string text;
        CSV_IMPORT_OPTIONS options;
        uint32_t outputPeriod;
        int channels;
        // 100000 us is what a file gets when neither its header nor the caller names a period; a
        // header value of 0 counts as not named.
        uint32_t period;
        // A data count in the header sets the number of stored lines, so 7 lines announced as 10
        // end in three zeros, and 3 lines announced as 2 lose the last.
        std::vector<float> values;
    } cases[] = {
        {"three numbers a line", "1,2,3\n4,5,6\n", Options(), 0, 3, 100000, {1, 2, 3, 4, 5, 6}},
        {"CRLF line ends", "1.5,2\r\n3,4\r\n", Options(), 0, 2, 100000, {1.5f, 2, 3, 4}},
        {"no line feed at the end", "1,2\n3,4", Options(), 0, 2, 100000, {1, 2, 3, 4}},
        {"quoted fields", "\"1.25\",\"-2\"\n \"3\" , 4\n", Options(), 0, 2, 100000, {1.25f, -2, 3, 4}},
        {"tab separated", "1\t2.5\n3\t4\n", Options('\t'), 0, 2, 100000, {1, 2.5f, 3, 4}},
        {"semicolons with decimal commas", "1,5;2\n3;-4,25\n", Options(';'), 0, 2, 100000, {1.5f, 2, 3, -4.25f}},
        {"semicolons with decimal points", "1.5;2\n3;-4.25\n", Options(';'), 0, 2, 100000, {1.5f, 2, 3, -4.25f}},
        {"tabs with decimal commas", "1,5\t2.5\n", Options('\t'), 0, 2, 100000, {1.5f, 2.5f}},
        {"a time column is left out", "0,1.5,2\n0.1,2.5,3\n", Options(',', 1, 0, 1), 0, 2, 100000,
         {1.5f, 2, 2.5f, 3}},
        {"a time column holding the separator in quotes", "\"0;0\";1,5\n\"0;1\";2\n", Options(';', 1, 0, 1), 0, 1,
         100000, {1.5f, 2}},
        {"empty fields are zeros", "1,,3\n,5,\n", Options(), 0, 3, 100000, {1, 0, 3, 0, 5, 0}},
        {"short value lines store zeros", "1,2,3\n4\n", Options(), 0, 3, 100000, {1, 2, 3, 4, 0, 0}},
        {"comments and empty lines", "# made by hand\n\n1,2\n  \n# more\n3,4\n", Options(), 0, 2, 100000,
         {1, 2, 3, 4}},
        {"header rows skipped", "Time,Pressure\ns,kPa\n0.0,1\n0.1,2\n", Options(',', 1, 2), 0, 2, 100000,
         {0, 1, 0.1f, 2}},
        {"a time column is a channel of its own", "0.000,1.5\n0.010,2.5\n", Options(), 0, 2, 100000,
         {0, 1.5f, 0.01f, 2.5f}},
        {"UTF-8 byte-order mark", "\xEF\xBB\xBF" "7,8\n", Options(), 0, 2, 100000, {7, 8}},
        {"blanks, signs and exponents", " +1e3 , -2.5E-1 \n", Options(), 0, 2, 100000, {1000, -0.25f}},
        {"header items", "//SAMPLING RATE\n1000\n//CH\n2\n//DATA\n1,2\n3,4\n", Options(), 0, 2, 1000,
         {1, 2, 3, 4}},
        {"header lines inside the data are passed over", "//DATA\n1,2\n//DATA\n3,4\n", Options(), 0, 2, 100000,
         {1, 2, 3, 4}},
        {"a data count of 10 with 7 lines", "//DATANUM\n10\n//DATA\n1\n2\n3\n4\n5\n6\n7\n", Options(), 0, 1,
         100000, {1, 2, 3, 4, 5, 6, 7, 0, 0, 0}},
        {"a data count below the lines ends the data", "//DATANUM\n2\n//DATA\n1\n2\n3\n", Options(), 0, 1, 100000,
         {1, 2}},
        {"source 100 us read at 200 us", "//SAMPLING RATE\n100\n//DATA\n1\n2\n3\n4\n5\n", Options(), 200, 1, 200,
         {1, 3, 5}},
        {"source 200 us read at 100 us", "//SAMPLING RATE\n200\n//DATA\n1\n2\n3\n", Options(), 100, 1, 100,
         {1, 1, 2, 2, 3, 3}},
        {"a period of 0 is the default", "//SAMPLING RATE\n0\n//DATA\n1\n", Options(), 0, 1, 100000, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same import object serves all rows, so state left behind by one import would show in
        // a later row.
        ASSERT_EQ(Import(c.text, c.options, c.outputPeriod), CFileGeneric::kDone) << import.GetErrorText();
        ReadBack r;
        ASSERT_TRUE(Read(r));
        EXPECT_EQ(r.dataType, 3);
        EXPECT_EQ(r.channels, c.channels);
        EXPECT_EQ(r.period, c.period);
        EXPECT_EQ(r.values, c.values);
        // None of these values exceeds the float range, so nothing may be counted as clipped.
        EXPECT_EQ(import.GetClippedCount(), 0);
    }
}

// Checks the stored structure itself, not just the samples: the file codes, the device's common
// block, the measuring settings and the channel records. These are what other readers of the file
// depend on.
TEST_F(FileGenericTest, TheFileReadsBackAsTheImportsDevice)
{
    ASSERT_EQ(Import("1,2,3\n4,5,6\n"), CFileGeneric::kDone) << import.GetErrorText();
    CMeasureFile file;
    ASSERT_TRUE(file.Open(out.c_str()));
    // Preset to a value the file does not hold, so a call that leaves them untouched is noticed.
    int32_t first = -1, second = -1;
    file.GetDataCode(first, second);
    EXPECT_EQ(first, 2);
    EXPECT_EQ(second, 0);
    ASSERT_EQ(file.GetDeviceNum(), 1);
    EXPECT_EQ(file.GetDeviceType(0), 2000);
    DEVICE_COMMON common;
    ASSERT_TRUE(file.GetDeviceCommonInf(0, common));
    EXPECT_EQ(common.GetTag(), "//PRIV-0001");
    EXPECT_EQ(common.GetComment(), "CSV File");
    // The import sets both little-endian marks, word 116 and word 128. How a reader weighs them is
    // shown by SamplesReadInTheByteOrderTheirFileDeclares.
    EXPECT_EQ(common.GetWord116(), 1);
    EXPECT_EQ(common.GetWord128(), 1);
    EXPECT_EQ(common.GetRecordedChannels(), 3);
    EXPECT_EQ(common.GetChannelRecordCount(), 3);
    EXPECT_EQ(common.GetSampleCount(), 2);
    EXPECT_EQ(common.GetChannelRecordPosition(), 2336);
    // The channel records of 1130 bytes each stand directly before the samples, so with 3 channels
    // the data start at 2336 + 3390 = 5726.
    EXPECT_EQ(common.GetDataPosition(), 2336 + 3 * 1130);
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    ASSERT_TRUE(file.GetConfig(meas, trig, alrm));
    EXPECT_EQ(meas.GetPeriodMicroseconds(), 100000u);
    EXPECT_EQ(meas.GetMeasTimeField(4), 200); // 2 lines of 100 ms: 200 ms
    ReadBack r;
    ASSERT_TRUE(Read(r));
    ASSERT_EQ(r.records.size(), 3u);
    // The number in the tag counts from 1, so the third record ends in 03.
    EXPECT_EQ(r.records[2].GetTag(), "//CHINF-03");
    EXPECT_EQ(r.records[0].GetAmpType(), 1);
    EXPECT_EQ(r.records[0].GetInput(), 1);
    // Float samples are already in their final unit, so the scaling is neutral: factor 1 and
    // offset 0.
    EXPECT_EQ(r.records[0].GetCoeffA(), 1.0);
    EXPECT_EQ(r.records[0].GetCoeffB(), 0.0);
    EXPECT_EQ(r.records[0].GetDecPoint(), 4);
    EXPECT_EQ(r.records[0].GetDispUpper(), 5.0);
    EXPECT_EQ(r.records[0].GetDispLower(), -5.0);
    EXPECT_EQ(r.records[1].GetColor(), CDevice::GetDefaultChannelColor(2));
}

TEST_F(FileGenericTest, ADValuesBeyondSixteenBitsAreSetToTheLimitAndCounted)
{
    // 40000 and -40000 are outside the 16-bit range and become 32767 and -32768. The value 32767.4
    // is rounded before the range counts, so it fits as 32767 and is not clipped, and -3.6 becomes
    // -4 rather than -3.
    ASSERT_EQ(Import("40000,-40000,12\n32767.4,-3.6,0\n", Options(',', 0)), CFileGeneric::kDone)
        << import.GetErrorText();
    EXPECT_EQ(import.GetClippedCount(), 2);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    EXPECT_EQ(r.dataType, 1);
    EXPECT_EQ(r.raw, (std::vector<int16_t>{32767, -32768, 12, 32767, -4, 0}));
    // A/D channels without a description of their own: 10 V over 16 bits.
    EXPECT_EQ(r.records[0].GetCoeffA(), 0.00015625);
    EXPECT_EQ(r.records[0].GetCoeffB(), 1.0);
}

TEST_F(FileGenericTest, FloatValuesBeyondTheFloatRangeAreSetToTheLimitAndCounted)
{
    // 1e39 lies above the largest float, about 3.4e38, and is limited to it instead of becoming
    // infinite. 1e-60 is too small for a float and becomes 0, which does not count as clipped.
    ASSERT_EQ(Import("1e39,-1e300,1e-60\n"), CFileGeneric::kDone) << import.GetErrorText();
    EXPECT_EQ(import.GetClippedCount(), 2);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    EXPECT_EQ(r.values, (std::vector<float>{FLT_MAX, -FLT_MAX, 0.0f}));
}

// What the program's own export writes for samples that are no numbers
// ("%f" of NaN and the infinities) reads back: a float channel keeps them,
// an A/D channel holds its invalid value and the import counts them.
TEST_F(FileGenericTest, TheExportsTextsOfNonNumbersReadBack)
{
    ASSERT_EQ(Import("nan,-nan,inf,-inf\n1.5,NaN,Infinity,-INF\n"), CFileGeneric::kDone) << import.GetErrorText();
    // A float channel can store these values as they are, so none of them is counted as invalid.
    EXPECT_EQ(import.GetInvalidCount(), 0);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    ASSERT_EQ(r.values.size(), 8u);
    // NaN is not equal to anything, itself included, so the list cannot be compared as a whole;
    // the infinities can be compared directly.
    EXPECT_TRUE(std::isnan(r.values[0]));
    EXPECT_TRUE(std::isnan(r.values[1]));
    EXPECT_EQ(r.values[2], INFINITY);
    EXPECT_EQ(r.values[3], -INFINITY);
    EXPECT_EQ(r.values[4], 1.5f);
    EXPECT_TRUE(std::isnan(r.values[5]));
    EXPECT_EQ(r.values[6], INFINITY);
    EXPECT_EQ(r.values[7], -INFINITY);

    // The same kinds of text in an A/D import: each of the three non-numbers is stored as -32768
    // and counted as invalid. They are not counted as clipped, so the two counters keep values out
    // of range and values that are no numbers apart.
    ASSERT_EQ(Import("nan,12,inf\n-inf,-7,3\n", Options(',', 0)), CFileGeneric::kDone) << import.GetErrorText();
    EXPECT_EQ(import.GetInvalidCount(), 3);
    EXPECT_EQ(import.GetClippedCount(), 0);
    ReadBack ad;
    ASSERT_TRUE(Read(ad));
    EXPECT_EQ(ad.raw, (std::vector<int16_t>{-32768, 12, -32768, -32768, -7, 3}));
}

// The decimal mark follows the separator, whatever the locale: '.' where
// ',' separates; ',' and '.' alike where ';' or a tab does, numbers of any
// length included.
TEST_F(FileGenericTest, TheDecimalMarkFollowsTheSeparatorInEveryLocale)
{
    // Long enough to exceed a small fixed buffer, should the number be copied to exchange its
    // decimal mark. Both spellings must round to the same nearest float.
    const std::string digits(150, '3');
    const std::string longPoint = "0." + digits, longComma = "0," + digits;
    struct Case {
        const char* name;
        std::string text;
        char separator;
        std::vector<float> values;
    } cases[] = {
        {"commas with points", "1.5,-2.25\n", ',', {1.5f, -2.25f}},
        {"semicolons with commas", "1,5;-2,25\n", ';', {1.5f, -2.25f}},
        {"semicolons with points", "1.5;-2.25\n", ';', {1.5f, -2.25f}},
        {"tabs with both", "1,5\t-2.25\n", '\t', {1.5f, -2.25f}},
        {"a long number with a point", longPoint + ";" + longComma + "\n", ';', {0.33333334f, 0.33333334f}},
    };
    // The same German locale under two spellings, as systems differ in the name they list. In it
    // the C library expects a comma as the decimal mark, which would change what strtod accepts.
    const char* locales[] = {"C", "de_DE.utf8", "de_DE.UTF-8"};
    // The destructor puts the locale back even when a failing ASSERT leaves the test early;
    // otherwise later tests in the process would run with the German number format.
    struct Restore {
        ~Restore() { std::setlocale(LC_NUMERIC, "C"); }
    } restore;
    for (const char* locale : locales) {
        // A locale that is not installed is passed over. The "C" locale always exists, so the
        // table runs at least once.
        if (!std::setlocale(LC_NUMERIC, locale))
            continue;
        SCOPED_TRACE(locale);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            ASSERT_EQ(Import(c.text, Options(c.separator)), CFileGeneric::kDone) << import.GetErrorText();
            ReadBack r;
            ASSERT_TRUE(Read(r));
            EXPECT_EQ(r.values, c.values);
        }
    }
}

// A file cut or added to while the import reads it is refused, however
// well its lines read: the last one may end inside a number. Nothing is
// written.
TEST_F(FileGenericTest, AFileChangedDuringTheImportIsRefusedAndWritesNothing)
{
    std::string text;
    for (int i = 0; i < 400000; ++i)
        text += std::to_string(i) + "," + std::to_string(230.140 + i % 7) + "\n";
    // The change happens at the first call of the read hook. If the whole text fitted in one
    // block, nothing would be left to read after it.
    ASSERT_GT(text.size(), size_t(3) << 20); // more than one block of the reader
    struct Case {
        const char* name;
        std::function<void(const std::string&)> change;
    } cases[] = {
        {"cut to a third", [&](const std::string& p) { std::filesystem::resize_file(p, text.size() / 3); }},
        {"cut to a line end", [&](const std::string& p) {
             // The cut keeps the line feed, so what remains is a well-formed file with complete
             // lines. Reading alone could not tell that half of it is gone; the import has to
             // compare the file with what it was at the start.
             std::filesystem::resize_file(p, text.rfind('\n', text.size() / 2) + 1);
         }},
        {"added to", [&](const std::string& p) { std::ofstream(p, std::ios::binary | std::ios::app) << "1,2\n"; }},
    };
    // Content that no import would write, placed at the destination to show that a refused import
    // has not touched it.
    const std::string kept = "the user's own file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(out, std::ios::binary | std::ios::trunc) << kept;
        const std::string source = Source(text);
        bool changed = false;
        import.SetReadHook([&](int64_t) {
            // The hook can be called many times during one import, but the file is to change once.
            // exchange returns the old value and sets the flag in one step.
            if (!std::exchange(changed, true))
                c.change(source);
        });
        import.SetOptions(Options());
        EXPECT_EQ(import.Import(source.c_str(), out.c_str(), 0), CFileGeneric::kRefused);
        // Shows that the hook really ran; without this a refusal for some other reason could pass
        // for the one tested.
        EXPECT_TRUE(changed);
        EXPECT_NE(import.GetErrorText().find("changed while it was imported"), std::string::npos)
            << import.GetErrorText();
        EXPECT_NE(import.GetErrorText().find(source), std::string::npos);
        std::ifstream in(out, std::ios::binary);
        EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kept);
        // The output is prepared under a temporary name, and a refused import has to remove that
        // file too.
        for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
            EXPECT_EQ(e.path().filename().string().find(".kx-import-"), std::string::npos) << e.path();
    }
    // Unchanged, the same file imports whole.
    import.SetReadHook({});
    ASSERT_EQ(Import(text), CFileGeneric::kDone) << import.GetErrorText();
    // A full import of the same text shows that the refusals came from the change and not from the
    // size or content of the file.
    EXPECT_EQ(import.GetLineCount(), 400000);
}

// A destination the user protected is refused by name, as every save
// refuses it, and stays as it was.
TEST_F(FileGenericTest, AWriteProtectedDestinationIsRefusedByName)
{
    const std::string kept = "protected";
    std::ofstream(out, std::ios::binary | std::ios::trunc) << kept;
    // Leaves read permission alone, so the content can still be compared after the failed import.
    std::filesystem::permissions(out, std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                          std::filesystem::perms::others_read);
    EXPECT_EQ(Import("1,2\n"), CFileGeneric::kWriteFailed);
    // The message has to name the destination with its full path, not merely report that writing
    // failed.
    EXPECT_NE(import.GetErrorText().find("Cannot replace '" + out + "': the file is write-protected"),
              std::string::npos)
        << import.GetErrorText();
    std::filesystem::permissions(out, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    std::ifstream in(out, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), kept);
    // Counts everything but the settings file, so a temporary file left beside the destination
    // would raise the count to 3.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
        files += e.path().extension() != ".ini" ? 1 : 0;
    EXPECT_EQ(files, 2u); // the source and the kept file
}

TEST_F(FileGenericTest, TheDataTypeItemDecidesOverTheOption)
{
    // The options passed by default ask for float data, but the item's value 0 stands for A/D
    // data, so the file reads back with type 1 and 16-bit samples.
    ASSERT_EQ(Import("//DATATYPE\n0\n//DATA\n5,6\n"), CFileGeneric::kDone) << import.GetErrorText();
    ReadBack r;
    ASSERT_TRUE(Read(r));
    EXPECT_EQ(r.dataType, 1);
    EXPECT_EQ(r.raw, (std::vector<int16_t>{5, 6}));
}

TEST_F(FileGenericTest, AChannelInformationLineDescribesItsChannel)
{
    // Each line after the item describes one channel, in order: factor, offset, unit, comment,
    // upper and lower display limit. The second line consists of commas alone, so channel 2 is
    // described but gives no value of its own.
    ASSERT_EQ(Import("//CH\n2\n//CH-INF\n0.001,0,V,Pressure,10,-10\n,,,,,\n//DATA\n1,2\n"), CFileGeneric::kDone)
        << import.GetErrorText();
    ReadBack r;
    ASSERT_TRUE(Read(r));
    ASSERT_EQ(r.records.size(), 2u);
    // The described factor and offset are stored with the record; the samples themselves stay as
    // written in the file.
    EXPECT_EQ(r.records[0].GetCoeffA(), 0.001);
    EXPECT_EQ(r.records[0].GetCoeffB(), 0.0);
    EXPECT_EQ(r.records[0].GetFileUnit(), "V");
    EXPECT_EQ(r.records[0].GetComment(), "Pressure");
    EXPECT_EQ(r.records[0].GetDispUpper(), 10.0);
    EXPECT_EQ(r.records[0].GetDispLower(), -10.0);
    // Empty fields take the defaults of a described channel.
    EXPECT_EQ(r.records[1].GetCoeffA(), 0.00015625);
    EXPECT_EQ(r.records[1].GetCoeffB(), 1.0);
    EXPECT_EQ(r.records[1].GetDispUpper(), 5.0);
    EXPECT_EQ(r.records[1].GetDispLower(), -5.0);
    EXPECT_EQ(r.records[1].GetAmpType(), 1);
    // The channel count of the file without a "//CH" item is the lines read.
    ASSERT_EQ(Import("//CH-INF\n1,0,mV,a\n2,0,mV,b\n3,0,mV,c\n//DATA\n1,2,3\n"), CFileGeneric::kDone);
    ReadBack three;
    ASSERT_TRUE(Read(three));
    // Three description lines and three columns agree on the count here, and the third description
    // must reach the third channel.
    EXPECT_EQ(three.channels, 3);
    EXPECT_EQ(three.records[2].GetComment(), "c");
}

// The same unit and comment are imported once as UTF-8 and once as CP932. The records must return
// UTF-8 both times, so the bytes are converted when they are not valid UTF-8 and left alone when
// they are.
TEST_F(FileGenericTest, TextsAreUtf8WhenValidElseCp932)
{
    const std::string unit = "℃", comment = "圧力センサー";
    for (bool cp932 : {false, true}) {
        SCOPED_TRACE(cp932 ? "CP932" : "UTF-8");
        const std::string u = cp932 ? platform::Utf8ToCp932(unit) : unit;
        const std::string c = cp932 ? platform::Utf8ToCp932(comment) : comment;
        ASSERT_EQ(Import("//CH-INF\n1,0," + u + "," + c + ",1,-1\n//DATA\n1\n"), CFileGeneric::kDone)
            << import.GetErrorText();
        ReadBack r;
        ASSERT_TRUE(Read(r));
        EXPECT_EQ(r.records[0].GetFileUnit(), unit);
        EXPECT_EQ(r.records[0].GetComment(), comment);
    }
}

TEST_F(FileGenericTest, LongLinesImportWhole)
{
    // 300 columns of 10 characters: a line of 3,300 bytes.
    std::string line;
    std::vector<float> expected;
    for (int c = 0; c < 300; ++c) {
        char field[32];
        // Steps of one eighth are exact in binary and need three decimals, so four decimals lose
        // nothing and the floats can be compared for equality. The first field is 12345.0000, the
        // ninth 12346.0000.
        std::snprintf(field, sizeof field, "%s%.4f", c ? "," : "", 12345.0 + c / 8.0);
        line += field;
        expected.push_back(float(12345.0 + c / 8.0));
    }
    ASSERT_GT(line.size(), 3000u);
    // The line is stored twice so that a remainder of the first long line, if one were left in a
    // buffer, would spoil the second.
    ASSERT_EQ(Import(line + "\n" + line + "\n"), CFileGeneric::kDone) << import.GetErrorText();
    ReadBack r;
    ASSERT_TRUE(Read(r));
    EXPECT_EQ(r.channels, 300);
    EXPECT_EQ(r.lines, 2);
    expected.insert(expected.end(), expected.begin(), expected.end());
    EXPECT_EQ(r.values, expected);
}

// A large file checks that lines crossing the reader's block limits are put together properly and
// that counts stay right over the whole length.
TEST_F(FileGenericTest, AMillionLinesImportWhole)
{
    std::string text;
    text.reserve(20000000);
    for (int i = 0; i < 1000000; ++i) {
        text += std::to_string(i);
        text += ',';
        // Quarters are exact in the six decimals of to_string and, at this size, in a float as
        // well, so the comparison below needs no tolerance.
        text += std::to_string(-i / 4.0);
        text += '\n';
    }
    ASSERT_EQ(Import(text), CFileGeneric::kDone) << import.GetErrorText();
    ReadBack r;
    ASSERT_TRUE(Read(r));
    ASSERT_EQ(r.lines, 1000000);
    ASSERT_EQ(r.values.size(), 2000000u);
    // Comparing a few places is enough, since a lost or doubled line would shift the values after
    // it. They include the first line, the last and one shortly after 4096.
    for (int i : {0, 1, 4097, 500000, 999999}) {
        EXPECT_EQ(r.values[size_t(i) * 2], float(i));
        EXPECT_EQ(r.values[size_t(i) * 2 + 1], float(-i / 4.0));
    }
}

// Each row is a text the import must refuse, along with a part of the message that has to name the
// place and the cause. Besides the message, each run checks that the destination is unchanged and
// that no further file has appeared.
TEST_F(FileGenericTest, FilesThatCannotImportWholeAreRefusedAndLeaveNothing)
{
    std::string garbage(4096, '\0');
    // A fixed seed gives the same bytes on each run, so a failure can be repeated.
    std::mt19937 random(7);
    for (char& c : garbage)
        c = char(random());
    std::string wide;
    // 1000 columns are one more than the import accepts, so this is the smallest width to be
    // refused for its size.
    for (int c = 0; c < 1000; ++c)
        wide += c ? ",1" : "1";
    struct Case {
        const char* name;
        // Texts with a NUL inside are built with an explicit length; from the literal alone the
        // string would end at the NUL and the case would test something else.
        std::string text;
        CSV_IMPORT_OPTIONS options;
        // A part of the expected message, not all of it. Where it quotes file content, bytes that
        // cannot be shown appear as escapes: the four bytes FF FE 83 65 come out as \xFF\xFE\x83e,
        // because 65 is the letter e. A backslash from the file is doubled, so it cannot be taken
        // for an escape.
        const char* why;
    } cases[] = {
        {"ragged rows", "1,2\n3,4,5\n", Options(), "Line 2 has 3 columns, but the data have 2"},
        {"text in a number column", "1,2\n3,abc\n", Options(), "Line 2, column 2: \"abc\" is not a number"},
        {"a title row without skipping it", "Time,Value\n0,1\n", Options(), "Line 1, column 1: \"Time\""},
        {"an empty file", "", Options(), "no data lines"},
        {"comments only", "# nothing\n\n", Options(), "no data lines"},
        {"a header without data", "//CH\n2\n//DATA\n", Options(), "no data lines"},
        {"binary garbage", garbage, Options(), "is not a number"},
        {"text that only begins as infinity", "1,infant\n", Options(), "\"infant\" is not a number"},
        {"a decimal comma in a comma file", "\"1,5\",2\n", Options(), "\"1,5\" is not a number"},
        {"two decimal marks", "1,5.5;2\n", Options(';'), "\"1,5.5\" is not a number"},
        {"a line ending inside a quoted field", "1,2\n3,\"4\n", Options(),
         "Line 2 ends inside the quoted field of column 2"},
        {"values between header items", "//CH\n2\n1,2\n", Options(), "Line 3 holds values between the header"},
        {"more channel lines than the channel count", "//CH\n1\n//CH-INF\n1,0\n2,0\n//DATA\n1\n", Options(),
         "Line 5 describes channel 2 after \"//CH-INF\", but the header names 1 channels"},
        {"a bad channel count", "//CH\ntwo\n//DATA\n1\n", Options(), "\"two\" is no valid value"},
        {"a bad sampling rate", "//SAMPLING RATE\n-5\n//DATA\n1\n", Options(), "\"-5\" is no valid value"},
        {"too many columns", wide + "\n", Options(), "at most 999"},
        {"skipping past the end", "1\n2\n", Options(',', 1, 5), "only 2 lines; 5 lines were to be skipped"},
        {"a data count far beyond the lines", "//DATANUM\n999999999999\n//DATA\n1\n", Options(),
         "announces 999999999999 data lines"},
        // Bytes of a quoted field that are no text are shown escaped: a NUL
        // would end the message there, a line end break it.
        {"a NUL after a number", std::string("1,2\n3\0,4\n", 9), Options(), "Line 2, column 1: \"3\\0\" is not"},
        {"a NUL in a header value", std::string("//CH\n2\0\n//DATA\n1\n", 17), Options(), "\"2\\0\" is no valid"},
        {"line ends of CR alone", "1,2\r3,4\r5,6\r", Options(), "Line 1, column 2: \"2\\r3\" is not a number"},
        {"line ends of LF CR", "1,2\n\r3,4\n\r", Options(), "Line 2, column 1: \"\\r3\" is not a number"},
        {"control bytes", "1,\x01\x7f\x1b\n", Options(), "\"\\x01\\x7F\\x1B\" is not a number"},
        {"bytes outside UTF-8", "1,\xff\xfe\x83\x65\n", Options(), "\"\\xFF\\xFE\\x83e\" is not a number"},
        {"a byte-order mark inside the file", "1,2\n\xEF\xBB\xBF" "3,4\n", Options(),
         "Line 2, column 1: \"\\uFEFF3\" is not a number."},
        {"a zero-width space", "1,5\xE2\x80\x8B\n", Options(), "Line 1, column 2: \"5\\u200B\" is not a number."},
        {"UTF-8 text and a backslash", "1,\xc3\xa9t\xc3\xa9\\n\n", Options(),
         "\"\xc3\xa9t\xc3\xa9\\\\n\" is not a number"},
    };
    const std::string kept = "the user's own file";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::ofstream(out, std::ios::binary | std::ios::trunc) << kept;
        // The rows share one import object, so a refusal must also leave it fit for the next
        // import.
        EXPECT_EQ(Import(c.text, c.options), CFileGeneric::kRefused);
        EXPECT_NE(import.GetErrorText().find(c.why), std::string::npos) << import.GetErrorText();
        // The cast matters where char is signed: the bytes of UTF-8 text in a message would be
        // negative there and count as smaller than 0x20.
        EXPECT_TRUE(std::none_of(import.GetErrorText().begin(), import.GetErrorText().end(),
                                 [](char b) { return static_cast<unsigned char>(b) < 0x20; }))
            << "a control byte in: " << import.GetErrorText();
        std::ifstream in(out, std::ios::binary);
        const std::string now((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(now, kept);
        // Nothing else is left in the folder: no temporary file either.
        size_t files = 0;
        for (const auto& e : std::filesystem::directory_iterator(m_ini.Dir()))
            files += e.path().extension() != ".ini" ? 1 : 0;
        EXPECT_EQ(files, 2u); // the source and the kept file
    }
}

TEST_F(FileGenericTest, AMissingSourceOrAnUnwritableDestinationFails)
{
    import.SetOptions(Options());
    // A source that cannot be opened has a result code of its own, apart from a refused content,
    // and the message names the file.
    EXPECT_EQ(import.Import(PathOf("missing.csv").c_str(), out.c_str(), 0), CFileGeneric::kCannotOpen);
    EXPECT_NE(import.GetErrorText().find("missing.csv"), std::string::npos);
    const std::string nowhere = PathOf("no-such-folder/out.smf");
    EXPECT_EQ(import.Import(Source("1,2\n").c_str(), nowhere.c_str(), 0), CFileGeneric::kWriteFailed);
    // The import does not create the missing folder in order to write the file.
    EXPECT_FALSE(std::filesystem::exists(nowhere));
}

namespace {

// The import with the user's answer to its options window scripted.
class ScriptedImport : public CFileGeneric {
public:
    // What the window reports when it closes: kDone accepts the options, kCancelled drops the
    // import.
    int answer = kDone;
    // Counts how often the window was asked for, so a test can also show that it did not appear.
    int windows = 0;
    // Stays at -1 until the window is shown, which keeps that apart from a shown count of 0.
    int shownChannels = -1;
    // The sampling speed the user types; 0 leaves the one proposed.
    uint32_t typedPeriod = 250;
    // What happens to the file while the window shows.
    std::function<void()> whileShown;
    // The options as the window received them, before any scripted input, so tests can check what
    // the import proposed.
    CSV_IMPORT_OPTIONS given;

protected:
    // Takes the place of the real window when Convert asks for options. It first records what was
    // offered, then lets the file change, then enters the period and returns the answer. The
    // options are a reference, so the typed period reaches the import.
    int RunOptionsWindow(const char*, CSV_IMPORT_OPTIONS& options, int channelCount) override
    {
        ++windows;
        shownChannels = channelCount;
        // Copied before the period is changed below; afterwards the proposed value would be lost.
        given = options;
        if (whileShown)
            whileShown();
        // A cancelled window leaves the options as they were, and a typed period of 0 accepts the
        // proposed one.
        if (answer == kDone && typedPeriod > 0)
            options.period = typedPeriod;
        return answer;
    }
};

} // namespace

TEST_F(FileGenericTest, ConvertAsksForTheOptionsAndACancelWritesNothing)
{
    ScriptedImport scripted;
    CSV_IMPORT_OPTIONS o = Options();
    o.skipLines = 3; // the window always starts from the file's first line
    scripted.SetOptions(o);
    const std::string source = Source("1,2,3\n");
    // An existing destination of 4 bytes, whose size after the cancel shows that it was not
    // replaced.
    std::ofstream(out, std::ios::binary) << "kept";
    scripted.answer = CFileGeneric::kCancelled;
    EXPECT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kCancelled);
    EXPECT_EQ(scripted.windows, 1);
    // The count comes from looking at the file before the window opens: its first line has three
    // fields.
    EXPECT_EQ(scripted.shownChannels, 3);
    EXPECT_EQ(scripted.given.skipLines, 0);
    EXPECT_EQ(std::filesystem::file_size(out), 4u);

    // The second cancel starts without a destination, to show that none is created either.
    std::filesystem::remove(out);
    scripted.answer = CFileGeneric::kCancelled;
    EXPECT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kCancelled);
    EXPECT_FALSE(std::filesystem::exists(out));

    scripted.answer = CFileGeneric::kDone;
    ASSERT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kDone);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    // 250 is the period the scripted user types unless a test sets another. It reaches the file
    // although the import was called with an output period of 0.
    EXPECT_EQ(r.period, 250u);
}

// The window proposes the sampling period the file's header gives, and the
// period the user accepts is the one imported, the header's or another.
TEST_F(FileGenericTest, TheWindowProposesTheFilesOwnPeriodAndTheAcceptedOneIsImported)
{
    // A typed period replaces the source's period instead of resampling to it: two lines declared
    // at 200000 us and accepted at 50000 us stay two lines with the same values, only spaced
    // differently. That differs from the output period given to Import.
    struct Case {
        const char* name;
        std::string text;
        uint32_t typed; // 0: accepted as proposed
        uint32_t proposed;
        uint32_t imported;
        std::vector<float> values;
    } cases[] = {
        {"the header's period accepted", "//SAMPLING RATE\n200000\n//DATA\n1\n2\n", 0, 200000, 200000, {1, 2}},
        {"after the channel count", "//CH\n1\n//SAMPLING RATE\n200000\n//DATA\n1\n", 0, 200000, 200000, {1}},
        {"another period typed over it", "//SAMPLING RATE\n200000\n//DATA\n1\n2\n", 50000, 200000, 50000,
         {1, 2}},
        {"a file without one", "1\n2\n", 0, 100000, 100000, {1, 2}},
        {"a header period of 0", "//SAMPLING RATE\n0\n//DATA\n1\n", 0, 100000, 100000, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedImport scripted;
        scripted.typedPeriod = c.typed;
        const std::string source = Source(c.text);
        ASSERT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kDone) << scripted.GetErrorText();
        // The proposal is checked apart from the result, because a typed period would hide a wrong
        // one.
        EXPECT_EQ(scripted.given.period, c.proposed);
        ReadBack r;
        ASSERT_TRUE(Read(r));
        EXPECT_EQ(r.period, c.imported);
        EXPECT_EQ(r.values, c.values);
    }
}

// A file that changes while the import window shows it is refused when the
// window is done, whatever it became: the options were chosen for what the
// window showed. Nothing is written.
TEST_F(FileGenericTest, AFileThatChangedWhileTheWindowShowedItIsRefused)
{
    // Twenty rows of two numbers, all well formed, so the file could be imported if nothing
    // happened to it.
    std::string rows;
    for (int l = 0; l < 20; ++l)
        rows += std::to_string(l) + "," + std::to_string(l * 2) + "\n";
    struct Case {
        const char* name;
        std::function<void(const std::string& path)> change;
    } cases[] = {
        {"replaced by another file",
         [](const std::string& path) {
             std::ofstream(path + ".new", std::ios::binary) << "Title\n1\n2\n3\n4\n5\n6\n7\n8\n9\n";
             // The rename puts a different file under the same path, as many editors do when
             // saving. The path still opens, so the import has to notice that it is no longer the
             // same file.
             std::filesystem::rename(path + ".new", path);
         }},
        {"cut inside a row", [](const std::string& path) { std::filesystem::resize_file(path, 35); }},
        {"written to", [](const std::string& path) { std::ofstream(path, std::ios::app) << "20,40\n"; }},
        {"rewritten with as many bytes",
         [rows](const std::string& path) {
             std::string same = rows;
             // Changes the first digit from 0 to 9, which leaves the length and the form of the
             // row as they were, so a comparison of sizes could not find it.
             same[0] = '9';
             // A change of content within the clock's step shows in the time only where it moves on.
             const auto before = std::filesystem::last_write_time(path);
             std::ofstream(path, std::ios::binary | std::ios::trunc) << same;
             std::filesystem::last_write_time(path, before + std::chrono::seconds(1));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string source = Source(rows);
        // Removed before each run so that the check at the end shows whether this run wrote
        // anything.
        std::filesystem::remove(out);
        ScriptedImport scripted;
        // Runs inside the scripted window, which means after the first look at the file and before
        // the import reads it.
        scripted.whileShown = [&] { c.change(source); };
        EXPECT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kRefused);
        EXPECT_NE(scripted.GetErrorText().find("changed after the import window showed it"), std::string::npos)
            << scripted.GetErrorText();
        EXPECT_FALSE(std::filesystem::exists(out));
    }
    // Left as it was, it imports; and once more after the window, as shown then.
    const std::string source = Source(rows);
    ScriptedImport scripted;
    ASSERT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kDone) << scripted.GetErrorText();
    // The count includes the whole file, so the earlier look at it for the window used up none of
    // its lines.
    EXPECT_EQ(scripted.GetLineCount(), 20);
}

// A named pipe is no file to import: it is refused at once, before the
// window, and none of the import's looks at it waits for a writer.
TEST_F(FileGenericTest, ANamedPipeIsRefusedWithoutWaiting)
{
    const std::string pipe = PathOf("pipe.csv");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe for reading normally blocks until a writer appears. The calls run on a second
    // thread, so the test can notice a wait instead of hanging with it.
    auto done = std::async(std::launch::async, [&] {
        ScriptedImport scripted;
        const int converted = scripted.Convert(pipe.c_str(), out.c_str(), 0);
        const std::string why = scripted.GetErrorText();
        const int windows = scripted.windows;
        // The direct calls go through a plain import object, since each of them opens the path by
        // itself and could wait on its own.
        CFileGeneric plain;
        return std::make_tuple(converted, why, windows, plain.Import(pipe.c_str(), out.c_str(), 0),
                               plain.ScanChannelCount(pipe.c_str(), ',', 0), plain.ScanHeaderPeriod(pipe.c_str(), 0));
    });
    if (done.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        // Writers in turn let each open that waits go before failing.
        ADD_FAILURE() << "the import waited for the pipe's writer";
        // Returning at once would not help: the future of std::async waits for its task when
        // destroyed. Opening the pipe for writing again and again releases each blocked read until
        // the task ends.
        while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
            std::ofstream(pipe) << "";
        return;
    }
    const auto [converted, why, windows, imported, channels, period] = done.get();
    EXPECT_EQ(converted, CFileGeneric::kNotAFile);
    EXPECT_NE(why.find("is no regular file"), std::string::npos) << why;
    // The refusal comes before any question to the user, so no window is shown.
    EXPECT_EQ(windows, 0);
    EXPECT_EQ(imported, CFileGeneric::kNotAFile);
    // Both scans report a file they cannot use as 0, with no separate error code.
    EXPECT_EQ(channels, 0);
    EXPECT_EQ(period, 0u);
    EXPECT_FALSE(std::filesystem::exists(out));
}

// The count for the window comes from the header where it gives one: 5 named channels win over two
// fields in the first row, and two description lines win over one field. Otherwise the fields of
// the first data line decide, so a file split with the wrong separator counts as one channel. An
// empty file or a broken header gives 0.
TEST_F(FileGenericTest, ScanningCountsTheChannels)
{
    struct Case {
        const char* name;
        std::string text;
        char separator;
        int64_t skip;
        int count;
    } cases[] = {
        {"the fields of the first line", "# c\n1,2,3\n4,5\n", ',', 0, 3},
        {"the channel-count item", "//CH\n5\n//DATA\n1,2\n", ',', 0, 5},
        {"the channel information lines", "//CH-INF\n1,0\n1,0\n//DATA\n1\n", ',', 0, 2},
        {"with another separator", "1\t2\t3\t4\n", '\t', 0, 4},
        {"the same file with commas", "1\t2\t3\t4\n", ',', 0, 1},
        {"after skipped lines", "Time;A;B;C;D\n1;2;3\n", ';', 1, 3},
        {"an empty file", "", ',', 0, 0},
        {"a broken header", "//CH\nmany\n", ',', 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(import.ScanChannelCount(Source(c.text).c_str(), c.separator, c.skip), c.count);
        // A scan also keeps the separator and the skipped lines it was called with, so the options
        // of the object change with it.
        EXPECT_EQ(import.GetOptions().separator, c.separator);
        EXPECT_EQ(import.GetOptions().skipLines, c.skip);
    }
}

// The little-endian flag: every file reads, whether the import wrote it,
// an import that marked it with word 116 alone, the program's recordings
// (word 128), or a big-endian source (neither).
TEST_F(FileGenericTest, SamplesReadInTheByteOrderTheirFileDeclares)
{
    struct Case {
        const char* name;
        int32_t code;
        int32_t word116;
        int32_t word128;
        // States how the sample bytes of the test file are written, and with that the order the
        // reader must choose. The rows show the rule: little-endian if word 128 is set, or if word
        // 116 is set and the code is 2000; big-endian otherwise.
        bool bigEndian;
    } cases[] = {
        {"an import marked with word 116 only", 2000, 1, 0, false},
        {"a recording of the program", 1234, 0, 1, false},
        {"an instrument's device", 401, 1, 1, false},
        {"a big-endian source", 1234, 0, 0, true},
        {"a big-endian source of another device that sets word 116", 1234, 1, 0, true},
        {"an import's code without either word", 2000, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        smftest::DeviceSpec d;
        d.code = c.code;
        d.littleEndian = c.word128;
        d.samples = 3;
        // Three lines of two channels, starting at 300. Read in the wrong order 300, which is
        // 0x012C, would come out as 0x2C01 or 11265, so a mistake cannot go unnoticed.
        d.data = smftest::Lines16(3, 2, 300, c.bigEndian);
        smftest::FileSpec f;
        f.devices = {d};
        smftest::Layout layout;
        std::vector<uint8_t> bytes = smftest::BuildSmf(f, &layout);
        // The builder is given word 128 through the specification above, while word 116 is patched
        // into the finished bytes at offset 116 of the device's block.
        platform::PutI32LE(bytes.data() + layout.device[0] + 116, c.word116);
        const std::string path = PathOf("order.smf");
        smftest::WriteBytes(path, bytes);
        ReadBack r;
        ASSERT_TRUE(Read(r, path));
        EXPECT_EQ(r.raw, (std::vector<int16_t>{300, 301, 310, 311, 320, 321}));
    }
    // And the import's own files.
    ASSERT_EQ(Import("300,301\n310,311\n", Options(',', 0)), CFileGeneric::kDone);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    // The import's own A/D file passes the same reading path, so writer and reader must agree on
    // the marks and the byte order.
    EXPECT_EQ(r.raw, (std::vector<int16_t>{300, 301, 310, 311}));
}

namespace {

// A file as the program's data export writes it: its header block, a line
// a column (two channels of a device, one calculation channel), the title
// row, then the rows.
std::string ExportText(char sep, const std::string& timeTitle, int period, const char* unit, int step,
                       const std::vector<std::string>& rows, const std::string& titles = "No1[V]|No2[V]|No3")
{
    const std::string s(1, sep);
    // The fixed lines decide the counts expected in the tests: seven lines of settings, a blank
    // one, three column lines and the title row make 12 lines before the first row of data.
    std::string t = "FileName" + s + "/data/Export.smf\nDate" + s + "2026/1/15\nTime" + s + "12:30:45\n";
    t += "Data num" + s + "5\nSampling" + s + std::to_string(period) + s + unit + "\nChannel Count" + s + "2\n";
    // The step tells that only each n-th sample was exported, so the interval between rows is the
    // sampling period times the step. The blank line after it ends the settings.
    t += "Step" + s + std::to_string(step) + "\n\n";
    t += "No1" + s + "TW8400-001" + s + "CH001" + s + "(Voltage)" + s + "10V\n";
    t += "No2" + s + "TW8400-001" + s + "CH002" + s + "(Voltage)" + s + "10V\n";
    // A calculation channel has an empty fourth field, hence the two separators in a row.
    t += "No3" + s + "Calculation" + s + "F001" + s + s + "(CH1+CH2)\n";
    // With an empty time title no time column is written, and the row begins with the first
    // channel.
    std::string title = timeTitle;
    // Splits the titles at each bar. For the last one find gives npos, which min turns into the
    // length, so the piece runs to the end and from becomes size + 1, which ends the loop.
    for (size_t from = 0; from <= titles.size();) {
        const size_t bar = std::min(titles.find('|', from), titles.size());
        title += (title.empty() ? "" : s) + titles.substr(from, bar - from);
        from = bar + 1;
    }
    t += title + "\n";
    for (const std::string& r : rows)
        t += r + "\n";
    return t;
}

} // namespace

// A title row above the numbers is offered as the channels' names, a unit
// in brackets after a name as its unit; the program's own export is taken
// back with its units. Channels the header describes keep that.
TEST_F(FileGenericTest, ATitleRowNamesTheChannelsAndGivesTheirUnits)
{
    struct Case {
        const char* name;
        std::string text;
        int64_t skip;
        // 0 when the first column is a channel like the others, 1 when it holds the time and is to
        // be left out.
        int32_t timeColumn;
        // What the channels must carry after the import. A title such as "Tank [degC]" is split
        // into name and unit with the blanks removed, and a title without brackets gives an empty
        // unit.
        std::vector<std::string> comments, units;
    } cases[] = {
        {"names and units", "Inlet[kPa],Outlet, Tank [degC]\n1,2,3\n", 1, 0, {"Inlet", "Outlet", "Tank"},
         {"kPa", "", "degC"}},
        {"the export's titles", ExportText(',', "Point", 10, "ms", 1, {"0,1,2,3"}), 12, 1, {"No1", "No2", "No3"},
         {"V", "V", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedImport scripted;
        // Leaves the proposed period as it is, so the options are accepted exactly as offered.
        scripted.typedPeriod = 0;
        const std::string source = Source(c.text);
        ASSERT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kDone) << scripted.GetErrorText();
        EXPECT_EQ(scripted.given.skipLines, c.skip) << "the title row is skipped";
        EXPECT_EQ(scripted.given.titleRow, 1) << "and offered as the names";
        EXPECT_EQ(scripted.given.timeColumn, c.timeColumn);
        ReadBack r;
        ASSERT_TRUE(Read(r));
        // The time column gets no record, so the names of the export start with No1 and not with
        // Point.
        ASSERT_EQ(r.records.size(), c.comments.size());
        for (size_t i = 0; i < c.comments.size(); ++i) {
            EXPECT_EQ(r.records[i].GetComment(), c.comments[i]) << i;
            EXPECT_EQ(r.records[i].GetFileUnit(), c.units[i]) << i;
        }
    }
    // Without the title row taken, the channels keep no names.
    ASSERT_EQ(Import("Inlet[kPa],Outlet\n1,2\n", Options(',', 1, 1)), CFileGeneric::kDone);
    ReadBack r;
    ASSERT_TRUE(Read(r));
    // Stops here if the count is wrong, as the next line reads the first record.
    ASSERT_EQ(r.records.size(), 2u);
    EXPECT_EQ(r.records[0].GetComment(), "");
}

// Reads the header of an export without importing the file. A text is recognised when a FileName
// line with a known separator comes first, a blank line closes the settings and a title row
// follows the column lines; the last four rows each lack something of this.
TEST_F(FileGenericTest, TheExportsHeaderIsReadForItsLayout)
{
    struct Case {
        const char* name;
        std::string text;
        bool recognised;
        char separator;
        // Counts the title row too, so skipping this many lines leads straight to the first row of
        // data.
        int64_t headerLines;
        // The sampling period in microseconds times the step: 100 us with step 5 gives 500, and 2
        // sec with step 3 gives 6000000. A product that does not fit in 32 bits, such as 5000 sec
        // with step 1000, is reported as 0.
        uint32_t period;
        bool timeColumn;
    } cases[] = {
        {"commas, points, 10 ms", ExportText(',', "Point", 10, "ms", 1, {"0,1,2,3"}), true, ',', 12, 10000, true},
        {"semicolons, seconds of time, every fifth", ExportText(';', "Time(sec)", 100, "us", 5, {}), true, ';', 12,
         500, true},
        {"tabs without a time column", ExportText('\t', "", 2, "sec", 3, {}), true, '\t', 12, 6000000, false},
        {"raw values, titles without units", ExportText(',', "", 1, "ms", 1, {}, "No1|No2|No3"), true, ',', 12, 1000,
         false},
        {"date and time", ExportText(',', "Time", 1, "ms", 1, {}), true, ',', 12, 1000, true},
        {"an interval beyond 32 bits", ExportText(',', "Point", 5000, "sec", 1000, {}), true, ',', 12, 0, true},
        {"no export", "1,2,3\n", false, 0, 0, 0, false},
        {"a header without its blank line", "FileName,x\nDate,1\nTime,1\n", false, 0, 0, 0, false},
        {"an unknown separator", "FileName|x\n\nPoint|No1\n", false, 0, 0, 0, false},
        {"column lines to the end", "FileName,x\n\nNo1,A,CH001,(V),x\n", false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        csvimport::ExportLayout layout;
        ASSERT_EQ(csvimport::ReadExportLayout(Source(c.text), layout), c.recognised);
        // Without recognition the layout means nothing, so its fields are left unchecked.
        if (!c.recognised)
            continue;
        EXPECT_EQ(layout.separator, c.separator);
        EXPECT_EQ(layout.headerLines, c.headerLines);
        EXPECT_EQ(layout.periodUs, c.period);
        EXPECT_EQ(layout.timeColumn, c.timeColumn);
    }
}

// The options window opens with what the export's header says: the lines
// up to the title row skipped, the rows' interval, the time column left
// out; with them the file imports its values.
TEST_F(FileGenericTest, TheOptionsWindowProposesHowToTakeTheExportsFile)
{
    ScriptedImport scripted;
    // The rows use decimal commas and semicolons, while the options set below still say comma. The
    // separator therefore has to come from the header.
    const std::string text = ExportText(';', "Time(ms)", 20, "ms", 2,
                                        {"0,000;1,500000;-2,000000;-0,500000", "40,000;1,750000;-2,250000;-0,500000"});
    const std::string source = Source(text);
    scripted.answer = CFileGeneric::kDone;
    scripted.SetOptions(Options());
    ASSERT_EQ(scripted.Convert(source.c_str(), out.c_str(), 0), CFileGeneric::kDone) << scripted.GetErrorText();
    EXPECT_EQ(scripted.given.separator, ';');
    EXPECT_EQ(scripted.given.skipLines, 12);
    // 20 ms with step 2 is 40 ms between rows, which matches the time column's step from 0,000 to
    // 40,000.
    EXPECT_EQ(scripted.given.period, 40000u);
    EXPECT_EQ(scripted.given.timeColumn, 1);
    // The time column is not counted: four fields in a row, three channels.
    EXPECT_EQ(scripted.shownChannels, 3);

    // Taken as proposed (the scripted answer keeps all but the period).
    CFileGeneric again;
    // given was recorded before the scripted window typed its 250 us, so this second import uses
    // exactly what was proposed, the period of 40000 us included.
    again.SetOptions(scripted.given);
    ASSERT_EQ(again.Import(source.c_str(), out.c_str(), 0), CFileGeneric::kDone) << again.GetErrorText();
    ReadBack r;
    ASSERT_TRUE(Read(r));
    EXPECT_EQ(r.channels, 3);
    EXPECT_EQ(r.period, 40000u);
    // The time values 0 and 40 are absent, and the commas were read as decimal marks.
    EXPECT_EQ(r.values, (std::vector<float>{1.5f, -2, -0.5f, 1.75f, -2.25f, -0.5f}));

    // Any other file starts from its first line, as it did.
    scripted.SetOptions(Options(',', 1, 4));
    ASSERT_EQ(scripted.Convert(Source("1,2\n").c_str(), out.c_str(), 0), CFileGeneric::kDone);
    // The 4 skipped lines set before are dropped, since the window starts from the first line of a
    // file with no header of its own. Kept, they would skip past the end of this single line.
    EXPECT_EQ(scripted.given.skipLines, 0);
    EXPECT_EQ(scripted.given.timeColumn, 0);
    // Nothing of the export taken before may remain: with no time column both fields count as
    // channels.
    EXPECT_EQ(scripted.shownChannels, 2);
}

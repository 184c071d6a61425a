// The CSV engine against golden files: every data type and max/min pairs in
// every thinning mode over a step of 3, separators, time columns, raw values,
// calculation channels from settings files of three program versions, and a
// locale that writes a decimal comma.
#include "ExportTestSupport.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "app/export/ConvCSV.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/MeasureFileSections.h"
#include "framework/tests/TempIni.h"

namespace {

using namespace exporttest;

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

class CsvGolden : public ::testing::Test {
protected:
    CsvGolden() { CMeasureFile::SetDeviceFactory(&MakeGeneric); }
    ~CsvGolden() override { CMeasureFile::SetDeviceFactory(nullptr); }
    std::string Path(const std::string& name) const { return (folder.Dir() / name).string(); }

    TempIni folder;
};

// Channel values: analogue 1.5 p - 2, eight bits 37 p mod 256, sixteen bits
// 1000 + 123 p, unitless kinds 2 p and 100 - p.
double TypedValue(int ch, int64_t p)
{
    switch (ch) {
    case 1: return 1.5 * double(p) - 2.0;
    case 2: return double((37 * p) % 256);
    case 3: return double(1000 + 123 * p);
    case 4: return 2.0 * double(p);
    default: return 100.0 - double(p);
    }
}

CDataPubMeas Meas(int32_t period, int32_t unit)
{
    CDataPubMeas meas;
    meas.SetPeriod(period);
    meas.SetPeriodExp(unit);
    return meas;
}

struct MemoryCase {
    const char* golden;
    bool pairs;
    CsvOptions options;
    int64_t trigger = -1;
    bool decimalComma = false; // written under a locale with a decimal comma
};

// A case is named by its golden file (in test lists and failures).
void PrintTo(const MemoryCase& c, std::ostream* os) { *os << c.golden; }

class CsvGoldenMemory : public CsvGolden, public ::testing::WithParamInterface<MemoryCase> {};

TEST_P(CsvGoldenMemory, WritesTheGoldenFile)
{
    const MemoryCase& c = GetParam();
    std::unique_ptr<TypedDevice> device;
    if (c.pairs)
        device = std::make_unique<TypedDevice>(std::vector<int>{0, 0, 1}, 10, &TypedValue, true);
    else
        device = std::make_unique<TypedDevice>(std::vector<int>{0, 1, 2, 3, 4}, 10, &TypedValue);
    device->trigger = c.trigger;
    CDevice* devices[] = {device.get()};
    std::optional<ScopedNumericLocale> locale;
    if (c.decimalComma) {
        locale.emplace(kDecimalCommaLocale);
        ASSERT_TRUE(locale->Active()) << kDecimalCommaLocale << " is not installed";
    }
    const ScopedZone zone("JST-9");
    CConvCSV engine;
    const std::string out = Path("out.csv");
    ASSERT_EQ(engine.Convert(out.c_str(), Meas(250, 1), CDataPubTrig(), CDataPubAlrm(), 1, devices, nullptr, 0, 10,
                             c.options, "/data/run.smf", nullptr, nullptr),
              CConvCSV::kConvertDone)
        << engine.GetErrorText();
    ExpectGolden(out, c.golden);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CsvGoldenMemory,
    ::testing::Values(MemoryCase{"types_simple.csv", false, Opt(kThinSimple, 1)},
                      MemoryCase{"types_step3_simple.csv", false, Opt(kThinSimple, 3)},
                      MemoryCase{"types_step3_max.csv", false, Opt(kThinMax, 3)},
                      MemoryCase{"types_step3_min.csv", false, Opt(kThinMin, 3)},
                      MemoryCase{"types_step3_ave.csv", false, Opt(kThinAve, 3)},
                      MemoryCase{"types_step3_peak.csv", false, Opt(kThinPeak, 3)},
                      MemoryCase{"pairs_step3_simple.csv", true, Opt(kThinSimple, 3)},
                      MemoryCase{"pairs_step3_max.csv", true, Opt(kThinMax, 3)},
                      MemoryCase{"pairs_step3_min.csv", true, Opt(kThinMin, 3)},
                      MemoryCase{"pairs_step3_ave.csv", true, Opt(kThinAve, 3)},
                      MemoryCase{"pairs_step3_peak.csv", true, Opt(kThinPeak, 3)},
                      MemoryCase{"types_tab_ms.csv", false, Opt(kThinSimple, 2, 1, 2, 1)},
                      MemoryCase{"types_no_header_no_time.csv", false, Opt(kThinSimple, 1, 0, 0, 0, 0)},
                      MemoryCase{"types_raw_us.csv", false, Opt(kThinSimple, 1, 1, 1, 0, 1, 1)},
                      MemoryCase{"types_trigger_s.csv", false, Opt(kThinSimple, 1, 2, 3), 4},
                      MemoryCase{"types_trigger_date.csv", false, Opt(kThinSimple, 1, 2, 4), 4},
                      // The same files for a spreadsheet that reads decimal commas.
                      MemoryCase{"de_types_step3_ave.csv", false, Opt(kThinAve, 3), -1, true},
                      MemoryCase{"de_pairs_step3_peak.csv", true, Opt(kThinPeak, 3), -1, true},
                      MemoryCase{"de_types_tab_ms.csv", false, Opt(kThinSimple, 2, 1, 2, 1), -1, true},
                      MemoryCase{"de_types_trigger_s.csv", false, Opt(kThinSimple, 1, 2, 3), 4, true},
                      MemoryCase{"de_types_trigger_date.csv", false, Opt(kThinSimple, 1, 2, 4), 4, true}),
    [](const ::testing::TestParamInfo<MemoryCase>& info) {
        std::string name = info.param.golden;
        name = name.substr(0, name.find('.'));
        return name;
    });

// A recording of two channels read by the generic device, with one
// calculation channel stored by programs 1.7, 2.4 and 2.5: each gives the
// same file.
TEST_F(CsvGolden, RecordingWithCalculationChannelsOfEverySettingsVersion)
{
    const std::string smf = Path("run.smf");
    WriteSmf(smf, {Device16(10, 2)}, 1);
    const CALC_INF current = Formula("val(1,1)*2+val(1,2)");
    // The older layouts: the head words from offset 0, the formula at 52.
    auto old = [&](size_t size) {
        std::vector<uint8_t> bytes(size, 0);
        platform::PutI32LE(bytes.data(), CALC_TYPE_FORMULA);
        const std::string f = "val(1,1)*2+val(1,2)";
        std::memcpy(bytes.data() + 52, f.data(), f.size());
        return bytes;
    };
    struct Version {
        int major, minor;
        std::vector<uint8_t> record;
    };
    const Version versions[] = {
        {1, 7, old(CALC_INF_V17::kSize)},
        {2, 4, old(CALC_INF_V24::kSize)},
        {2, 5, std::vector<uint8_t>(current.data(), current.data() + current.size())},
    };
    for (const Version& v : versions) {
        SCOPED_TRACE(std::to_string(v.major) + "." + std::to_string(v.minor));
        // The settings file is found whatever the case of its extension.
        ASSERT_TRUE(platform::WriteFileAtomic(Path("run.SDF"), SettingsWithCalc(v.major, v.minor, {v.record})));
        CConvCSV engine;
        const std::string out = Path("run.csv");
        CsvOptions o = Opt(kThinSimple, 1, 1, 3, 1);
        ASSERT_EQ(engine.ConvertFile(out.c_str(), smf.c_str(), o, nullptr, nullptr), CConvCSV::kFileDone)
            << engine.GetErrorText();
        // The source path is written into the file: the golden file has it as
        // "<folder>/run.smf".
        std::string text = Read(out);
        const std::string folderText = folder.Dir().string();
        for (size_t at = text.find(folderText); at != std::string::npos; at = text.find(folderText))
            text.replace(at, folderText.size(), "<folder>");
        ASSERT_TRUE(platform::WriteFileAtomic(out, text));
        ExpectGolden(out, "smf_calc_tab_s.csv");
    }
}

// With a decimal comma the separator is ';' and the numbers carry the comma,
// as a spreadsheet of that locale reads them: the file is the decimal-point
// file with every ',' a ';' and every '.' of a number a ','.
TEST_F(CsvGolden, DecimalCommaLocaleWritesSemicolonsAndDecimalCommas)
{
    const std::string smf = Path("run.smf");
    WriteSmf(smf, {Device16(10, 2)}, 1);
    CConvCSV engine;
    const CsvOptions o = Opt(kThinAve, 2, 1, 2);
    const std::string point = Path("point.csv");
    ASSERT_EQ(engine.ConvertFile(point.c_str(), smf.c_str(), o, nullptr, nullptr), CConvCSV::kFileDone);

    const std::string semicolon = Path("semicolon.csv");
    {
        ScopedNumericLocale locale(kDecimalCommaLocale);
        ASSERT_TRUE(locale.Active()) << kDecimalCommaLocale << " is not installed";
        ASSERT_EQ(engine.ConvertFile(semicolon.c_str(), smf.c_str(), o, nullptr, nullptr), CConvCSV::kFileDone);
    }

    std::string expected = Read(point);
    std::replace(expected.begin(), expected.end(), ',', ';');
    // The first line names the source file, whose '.' is no decimal mark.
    std::replace(expected.begin() + std::ptrdiff_t(expected.find('\n')), expected.end(), '.', ',');
    EXPECT_EQ(Read(semicolon), expected);
    std::string text = Read(semicolon);
    const std::string folderText = folder.Dir().string();
    text.replace(text.find(folderText), folderText.size(), "<folder>");
    ASSERT_TRUE(platform::WriteFileAtomic(semicolon, text));
    ExpectGolden(semicolon, "smf_semicolon_ms.csv");
}

} // namespace

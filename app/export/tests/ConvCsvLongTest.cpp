// The CSV engine's bytes over recordings longer than the blocks it reads and
// the pieces it writes, pinned: a recording of raw 16-bit samples opened for
// analysis (its channels decoded by the reader in bulk) with flagged samples,
// values that are no number or infinite, negative zeros, and values whose
// text needs the general conversion (large, or halfway between two printed
// digits); a device of max/min pairs and bit words with fewer samples, a
// disabled channel and reads that fail around several positions; and
// calculation channels of every function family, failing ones among them.
// Every layout, thinning mode, separator, time column and decimal mark is
// converted, and each file must keep its length and the digest of its bytes
// taken when they were pinned (KX_PRINT_DIGESTS=1 prints them).
#include "ExportTestSupport.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "app/export/ConvCSV.h"
#include "calc/Calc.h"
#include "framework/DevGeneric.h"
#include "framework/MeasureFile.h"
#include "framework/tests/TempIni.h"
#include "framework/tests/RawRecording.h"

namespace {

using namespace exporttest;

constexpr int64_t kLines = 70000; // the recording of raw samples: long enough to be decoded in bulk
constexpr int64_t kPart = 20000;  // converted in most cases
constexpr int64_t kShort = 9000;  // the device of pairs
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Reads that cover one of these samples fail.
class GappyDevice : public TypedDevice {
public:
    GappyDevice()
        : TypedDevice({0, 0, 1}, kShort,
                      [](int ch, int64_t p) { return ch == 3 ? double((p * 7) % 256) : double(p) * 0.37 - 1000.0; },
                      true)
    {
        SetEnabled(2, false);
    }
    int Read(int64_t pos, int count, int16_t* out, int mode) override
    {
        const auto at = m_failing.lower_bound(pos);
        if (at != m_failing.end() && *at < pos + count)
            return -1;
        return TypedDevice::Read(pos, count, out, mode);
    }

private:
    // Around the ends of the engine's blocks, and alone.
    const std::set<int64_t> m_failing{0, 4095, 4096, 5000, 8191, 8193, kShort - 1};
};

// A value that is no number is written "nan" or "-nan" by its sign, and
// which sign a computed one carries depends on the order in which the
// compiler puts the operands of an operation: it differs between builds,
// and the digest takes both as "nan".
struct Digest {
    uint64_t h = 14695981039346656037ull;
    void Add(const std::string& bytes)
    {
        for (size_t i = 0; i < bytes.size(); ++i) {
            if (bytes.compare(i, 4, "-nan") == 0)
                continue;
            h = (h ^ uint8_t(bytes[i])) * 1099511628211ull;
        }
    }
};

struct Case {
    const char* name;
    CsvOptions options;
    bool withCalc = true;
    bool decimalComma = false;
    int64_t first = 0;
    int64_t count = kLines;
    uint64_t digest;
    size_t size;
};

const Case kCases[] = {
    {"simple", Opt(kThinSimple, 1), true, false, 0, kLines, 0x805dfd0834fe6c59ull, 11065863},
    {"simple_step7_tab_ms", Opt(kThinSimple, 7, 1, 2, 1), true, false, 0, kPart, 0xe8b115ed51d6b682ull, 494410},
    {"max_step5", Opt(kThinMax, 5), true, false, 0, kPart, 0xd0529fe778c6dbf0ull, 679520},
    {"min_step3_us", Opt(kThinMin, 3, 1, 1), true, false, 0, kPart, 0x031458dddd558b2full, 1179842},
    {"de_ave_step4", Opt(kThinAve, 4), true, true, 0, kPart, 0x8dbc8428596b24b6ull, 826580},
    {"de_peak_step6_tab_s", Opt(kThinPeak, 6, 1, 3, 1), true, true, 0, kPart, 0xefc0a123755af4d7ull, 1059632},
    {"raw_no_header", Opt(kThinSimple, 1, 1, 0, 0, 0, 1), true, false, 0, kPart, 0x6c4b216f5088f4deull, 3508207},
    {"middle_trigger_date", Opt(kThinSimple, 1, 2, 4), true, false, 4000, 9500, 0xa2c787c39cc1123dull, 1857155},
    {"de_middle_ave_step4096", Opt(kThinAve, 4096, 2, 3), true, true, 1, kPart - 1, 0xac4b71b7fd3c6d1eull, 1560},
    {"devices_only_no_time", Opt(kThinSimple, 1, 0), false, false, 0, kLines, 0x04da73bcb8f5359bull, 3735304},
    {"de_devices_only_peak_step2", Opt(kThinPeak, 2, 1, 2), false, true, 0, kLines, 0x540c2b6d739ab885ull, 3276969},
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class CsvLong : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override
    {
        rawrec::Recording r;
        r.channels = 3;
        r.lines = kLines;
        std::mt19937 rng(69);
        r.raw.resize(size_t(r.lines * r.channels));
        for (size_t i = 0; i < r.raw.size(); ++i)
            r.raw[i] = int32_t(rng() % 4001) - 2000;
        recorded.convert = [](int ch, int32_t raw, int* status) -> double {
            switch (ch) {
            case 1: return raw * 0.5 + 1.0;
            case 2:
                if (raw % 41 == 0)
                    *status = -3; // an invalid sample: its value is written all the same
                if (raw % 43 == 0)
                    *status = 2;
                return raw * 0.01;
            default:
                if (raw % 37 == 0)
                    return raw % 2 ? -kNaN : kNaN;
                if (raw % 53 == 0)
                    return raw < 0 ? -kInf : kInf;
                if (raw % 59 == 0)
                    return -0.0;
                if (raw % 61 == 0)
                    return raw * 1.0e12; // beyond the short conversion
                if (raw % 3 == 0)
                    return raw * 0.0000005; // halfway between two printed digits
                return raw * -0.001 - 0.0000004;
            }
        };
        rawrec::Record(recorded, ini.queue, r, 1);
        recorded.SetItemData(1u);
        for (int ch = 1; ch <= r.channels; ++ch)
            recorded.SetItemData(ch, 1u);
        gappy.trigger = 4500;

        calc.AddDevice(&recorded);
        calc.AddDevice(&gappy);
        const char* formulas[] = {
            "val(1,1)*2+val(1,2)", "val(1,3)-val(2,1)", "ln(val(1,3))+log10(val(1,1))", "dif(1,1)+ddif(1,2)",
            "int(1,1)", "movavg(1,2,5)+rmsx(2,1,3)", "func(1)*pos()", "val(2,2)", "rand(5)+val(1,1)", "val(1,1",
            "sqrt(val(1,3))*val2(2,1,-2)",
        };
        for (const char* f : formulas) {
            const CALC_INF inf = Formula(f);
            calc.AddCalcCh(&inf, 1);
        }
        CALC_INF fixed = CALC_INF::MakeDefault(CALC_TYPE_ARITHMETIC);
        fixed.SetDeviceIndex(0);
        fixed.SetChannel(1);
        fixed.SetChannel2(3);
        fixed.SetSubType(3);
        fixed.SetA(0.25);
        fixed.SetB(3.0);
        fixed.SetC(-1.0);
        calc.AddCalcCh(&fixed, 1);
        for (int ch = 1; ch <= calc.GetCalcChNum(); ++ch)
            calc.SetItemData(ch, 1u);
    }
    void TearDown() override { recorded.SetOpenModeForTest(1); }

    rawrec::CacheIni ini;
    rawrec::ConvertingDevice recorded;
    GappyDevice gappy;
    CCalc calc;
};

TEST_P(CsvLong, WritesThePinnedBytes)
{
    const Case& c = GetParam();
    calc.ResetCalc();
    std::optional<ScopedNumericLocale> locale;
    if (c.decimalComma) {
        locale.emplace(kDecimalCommaLocale);
        ASSERT_TRUE(locale->Active()) << kDecimalCommaLocale << " is not installed";
    }
    const ScopedZone zone("JST-9");
    CDataPubMeas meas;
    meas.SetPeriod(250);
    meas.SetPeriodExp(0);
    CDevice* devices[] = {&gappy, nullptr, &recorded};
    const std::string out = (ini.Dir() / "long.csv").string();
    CConvCSV engine;
    CCalc* withCalc = c.withCalc ? &calc : nullptr;
    ASSERT_EQ(engine.Convert(out.c_str(), meas, CDataPubTrig(), CDataPubAlrm(), 3, devices, withCalc, c.first, c.count,
                             c.options, "/data/long.smf", nullptr, nullptr),
              CConvCSV::kConvertDone)
        << engine.GetErrorText();
    const std::string text = Read(out);
    Digest d;
    d.Add(text);
    if (const char* v = std::getenv("KX_PRINT_DIGESTS"); v && std::string(v) == "1")
        std::printf("%s: 0x%016llxull, %zu\n", c.name, (unsigned long long)d.h, text.size() - Count(text, "-nan"));
    EXPECT_EQ(text.size() - Count(text, "-nan"), c.size);
    EXPECT_EQ(d.h, c.digest) << "the bytes of the file changed";
}

INSTANTIATE_TEST_SUITE_P(Cases, CsvLong, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

CDevice* MakeGeneric(int32_t) { return CDevGeneric::Create(); }

// A whole recording converted by name, as the dialog's "all files" and the
// benchmark convert it: the generic device reads its 16-bit samples.
TEST(CsvLongFile, AGenericRecordingKeepsItsBytes)
{
    TempIni folder;
    CMeasureFile::SetDeviceFactory(&MakeGeneric);
    smftest::DeviceSpec spec = Device16(int(kLines), 5);
    std::mt19937 rng(7);
    for (size_t i = 0; i + 1 < spec.data.size(); i += 2)
        platform::PutI16LE(spec.data.data() + i, int16_t(int(rng() % 65536) - 32768));
    const std::string smf = (folder.Dir() / "generic.smf").string();
    WriteSmf(smf, {spec});
    const struct {
        CsvOptions options;
        bool decimalComma;
        uint64_t digest;
        size_t size;
    } cases[] = {
        {Opt(kThinSimple, 1), false, 0x34eb619478a4384eull, 4897103},
        {Opt(kThinAve, 3, 1, 2, 1), true, 0xb2ba4b540d18d19dull, 1678300},
    };
    for (const auto& c : cases) {
        std::optional<ScopedNumericLocale> locale;
        if (c.decimalComma) {
            locale.emplace(kDecimalCommaLocale);
            ASSERT_TRUE(locale->Active()) << kDecimalCommaLocale << " is not installed";
        }
        const std::string out = (folder.Dir() / "generic.csv").string();
        CConvCSV engine;
        ASSERT_EQ(engine.ConvertFile(out.c_str(), smf.c_str(), c.options, nullptr, nullptr), CConvCSV::kFileDone)
            << engine.GetErrorText();
        // The source path is the test's folder: it is left out.
        std::string text = Read(out);
        text.erase(0, text.find('\n'));
        Digest d;
        d.Add(text);
        if (const char* v = std::getenv("KX_PRINT_DIGESTS"); v && std::string(v) == "1")
            std::printf("generic: 0x%016llxull, %zu\n", (unsigned long long)d.h, text.size());
        EXPECT_EQ(text.size(), c.size);
        EXPECT_EQ(d.h, c.digest) << "the bytes of the file changed";
    }
    CMeasureFile::SetDeviceFactory(nullptr);
}

} // namespace

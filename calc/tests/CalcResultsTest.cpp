// Calculation results pinned: a table of formulas of every function family
// and channels of every fixed kind, over a recording of raw 16-bit samples
// (flagged and invalid samples, values that are no number) and a device that
// holds its samples as values (a disabled channel, a failing read, fewer
// samples). Each channel is evaluated position by position, in blocks of
// several lengths, and for its extremes over ranges; every value bit for bit
// (one that is no number as such) and every result code is folded into a
// digest, and the digests are those the evaluator gave when they were taken.
// A digest that changes is a result that changed for the user: a meant
// change takes new digests (KX_PRINT_DIGESTS=1 prints them).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "framework/tests/RawRecording.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

using rawrec::ConvertingDevice;
using rawrec::Recording;

constexpr int64_t kLines = 70000; // device 1: raw 16-bit samples, decoded by the reader in bulk
constexpr int64_t kShort = 1700;  // device 2: samples held as values
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// FNV-1a over what an evaluation gives.
struct Digest {
    uint64_t h = 14695981039346656037ull;
    void Add(const void* data, size_t n)
    {
        const auto* p = static_cast<const uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    }
    // A value that is no number counts as one: which sign and payload it
    // carries depends on the order in which the compiler puts the operands
    // of an operation, and differs between builds.
    void Add(int32_t code, double value)
    {
        Add(&code, sizeof code);
        if (std::isnan(value))
            value = kNaN;
        Add(&value, sizeof value);
    }
    void Add(int64_t v) { Add(&v, sizeof v); }
};

bool PrintDigests()
{
    const char* v = std::getenv("KX_PRINT_DIGESTS");
    return v && std::string(v) == "1";
}

// A channel of the table: a formula, or a fixed kind (formula empty).
struct Channel {
    const char* formula;
    CALC_TYPE type = CALC_TYPE_FORMULA;
    int32_t sub = 0;
    int32_t channel = 1;
    int32_t channel2 = 2;
    double a = 1.5, b = -0.25, c = 2.0;
};

struct Pinned {
    Channel channel;
    uint64_t values;   // position by position over the short ranges, and in blocks
    uint64_t extremes; // GetMaxMinVal over ranges
};

class CalcResultsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recording r;
        r.channels = 3;
        r.lines = kLines;
        std::mt19937 rng(11);
        r.raw.resize(size_t(r.lines * r.channels));
        for (size_t i = 0; i < r.raw.size(); ++i)
            r.raw[i] = int32_t(rng() % 2001) - 1000;
        recorded.convert = [](int ch, int32_t raw, int* status) -> double {
            if (ch == 2 && raw % 41 == 0)
                *status = -3; // an invalid sample: a read that fails
            if (ch == 2 && raw % 43 == 0)
                *status = 2; // a flagged sample that still has its value
            if (ch == 3 && raw % 37 == 0)
                return raw % 2 ? -kNaN : kNaN;
            return ch == 1 ? raw * 0.5 + 1.0 : ch == 2 ? raw * 0.01 : 3.0 - raw * 0.25;
        };
        rawrec::Record(recorded, ini.queue, r, 1);
        held = std::make_unique<FakeMemoryDevice>(
            3, kShort, [](int ch, int64_t i) { return std::sin(0.01 * double(i) * ch) * 50.0; });
        held->SetEnabled(2, false);
        held->FailReadAt(kShort - 1);
    }
    void TearDown() override { recorded.SetOpenModeForTest(1); }

    // A manager over both devices whose channel 1 is read by func, difx and
    // the like, and whose channel 2 is the one of the table.
    std::unique_ptr<CCalc> Manager(const Channel& c)
    {
        auto calc = std::make_unique<CCalc>();
        calc->SetDecimalPoint(2);
        calc->AddDevice(&recorded);
        calc->AddDevice(held.get());
        calc->SetSamplingRate(1000);
        CALC_INF first = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
        first.SetFormula("val(1,3)*2+val(2,1)");
        calc->AddCalcCh(&first, 1);
        CALC_INF inf = CALC_INF::MakeDefault(c.type);
        if (c.type == CALC_TYPE_FORMULA) {
            inf.SetFormula(c.formula);
        } else {
            inf.SetDeviceIndex(0);
            inf.SetChannel(c.channel);
            inf.SetChannel2(c.channel2);
            inf.SetSubType(c.sub);
            if (c.type == CALC_TYPE_MOVING_AVERAGE) {
                inf.SetPoints(int32_t(c.a));
            } else {
                inf.SetA(c.a);
                inf.SetB(c.b);
                inf.SetC(c.c);
            }
        }
        calc->AddCalcCh(&inf, 1);
        calc->ResetCalc();
        return calc;
    }

    // Positions of the short ranges: before, at the start, across the end
    // of the shorter device, and across the end of the recording.
    static std::vector<std::pair<int64_t, int64_t>> Ranges() { return {{-3, 3004}, {kLines - 60, kLines + 4}}; }

    uint64_t ValuesOneByOne(const Channel& c)
    {
        auto calc = Manager(c);
        Digest d;
        for (const auto& [first, last] : Ranges())
            for (int64_t p = first; p <= last; ++p) {
                double v = -1.0;
                const int code = calc->DoCalc(2, p, &v, 0, 0);
                d.Add(code, v);
            }
        return d.h;
    }

    uint64_t ValuesInBlocks(const Channel& c, int piece)
    {
        auto calc = Manager(c);
        Digest d;
        for (const auto& [first, last] : Ranges()) {
            const int n = int(last - first + 1);
            std::vector<double> v(size_t(n), -1.0);
            std::vector<int> codes(size_t(n), 99);
            for (int at = 0; at < n; at += piece) {
                const int count = std::min(piece, n - at);
                EXPECT_EQ(calc->DoCalcValues(2, first + at, count, &v[size_t(at)], &codes[size_t(at)], 0, 0), 0);
            }
            for (int i = 0; i < n; ++i)
                d.Add(codes[size_t(i)], v[size_t(i)]);
        }
        return d.h;
    }

    uint64_t Extremes(const Channel& c)
    {
        auto calc = Manager(c);
        Digest d;
        const std::pair<int64_t, int> ranges[] = {{0, 1699}, {3, 2000}, {100, 5000}, {kLines - 4096, 4096},
                                                  {kLines - 10, 20},     {-2, 10}};
        for (const auto& [first, count] : ranges) {
            double mx = -1, mn = -1;
            int64_t px = -7, pn = -7;
            const int r = calc->GetMaxMinVal(2, first, count, &mx, &px, &mn, &pn, 0, 0);
            d.Add(r, mx);
            d.Add(r, mn);
            d.Add(px);
            d.Add(pn);
        }
        return d.h;
    }

    rawrec::CacheIni ini;
    ConvertingDevice recorded;
    std::unique_ptr<FakeMemoryDevice> held;
};

Channel Fixed(CALC_TYPE type, int32_t sub = 0, int32_t channel = 1, double a = 1.5)
{
    Channel c{""};
    c.type = type;
    c.sub = sub;
    c.channel = channel;
    c.a = a;
    return c;
}

const Pinned kTable[] = {
    // device values: decoded raw samples, statuses, values that are no
    // number; samples held as values, a disabled channel, a failing read,
    // no such device or channel
    {{"val(1,1)"}, 0xc7584948d7b946eeull, 0x72d23ad07b060a79ull},
    {{"val(1,2)"}, 0x6cde3058f9495e82ull, 0xf8b4c0783a46e105ull},
    {{"val(1,3)"}, 0xcfe3c0b16421aef8ull, 0xba9c71fa7201fe4dull},
    {{"val(2,1)"}, 0xbac47f1ee21055b8ull, 0xd3af07541fee4e5eull},
    {{"val(2,2)"}, 0xb2eb0db8c2fb0622ull, 0xd5ca20230410cd5dull},
    {{"val(3,1)"}, 0xe2ff36dac79e44d3ull, 0xfd7229a13c32fffdull},
    {{"val(1,9)"}, 0xb2eb0db8c2fb0622ull, 0xd5ca20230410cd5dull},
    {{"val2(1,1,-3)"}, 0x1d8958f7c64b2d17ull, 0xf92f981a901dac4full},
    {{"val2(1,2,5)"}, 0x7fe8a825b8166291ull, 0x44225ed4d983186dull},
    {{"val2(2,1,40)"}, 0x1558039cc1111bd6ull, 0x9ba36f171fbee079ull},
    {{"dif(1,1)"}, 0x19408a258e12c0e0ull, 0x919caf7ae49a905bull},
    {{"dif(1,2)"}, 0x1a00f0482328ee31ull, 0x5f26e6c1ce9706eeull},
    {{"dif(2,1)"}, 0x0d73a5ffa64e2250ull, 0xe10c43bf6310de2eull},
    {{"ddif(1,3)"}, 0x10950d4cfb9881c7ull, 0x2cf6c49172ce3fc8ull},
    {{"ddif(2,1)"}, 0xc4b1154a1f4f9c32ull, 0x52b25d389affa13eull},
    {{"movavg(1,1,4)"}, 0xfa3d19c379636ba9ull, 0x97145d18ad17ffcbull},
    {{"movavg(1,2,3)"}, 0x4ff6de0ac0697e8cull, 0xc02b0dc47b1fd67bull},
    {{"movavg(2,1,5)"}, 0x8c7a506450f3f14aull, 0x98ff098c9ca1eb7cull},
    {{"rmsx(1,1,2)"}, 0x2df7953016a65d2aull, 0x531c4269304a003eull},
    {{"rmsx(2,1,3)"}, 0xcc8d99f59ae14f36ull, 0x5ca83c5d6c930b17ull},
    {{"rmsx(1,1,-1)"}, 0x8ca0d74a8a44bd71ull, 0xa501538b7e313d65ull},
    {{"int(1,1)"}, 0x163298448bd0775eull, 0x4b310cfd917615b3ull},
    {{"int(1,2)"}, 0xc484b17f27e2219full, 0x6c337e9f2be87ac3ull},
    {{"dint(2,1)"}, 0x3ff51c35ec2296a7ull, 0xfb5907de14460c56ull},
    {{"dint(1,3)"}, 0x1380b5d6441cb360ull, 0xeacc1141cab0da57ull},
    {{"pos()"}, 0x383ce8fdcd0dd052ull, 0x0a5372a167a7033eull},
    // other calculation channels
    {{"func(1)"}, 0xac6e980953698238ull, 0x017c5b98a0d8e22bull},
    {{"func(2)"}, 0x522b2ef30c466ec0ull, 0xed8a1663644c5e05ull},
    {{"func(7)"}, 0xcd1216145827b7fcull, 0xfa59ceb39ffb85d5ull},
    {{"difx(1)"}, 0xe493403029800782ull, 0x9952e75094090002ull},
    {{"ddifx(1)"}, 0x2d533eec315e5171ull, 0xca8b3d24416a760cull},
    {{"intx(1)"}, 0x053d90b1b23b3406ull, 0xae9f28b7ead68b6full},
    {{"dintx(1)"}, 0xd99746a0e4fd4a37ull, 0xb95061480ce3d9e9ull},
    // built-ins, operators, registers and pi
    {{"sin(val(1,1))+cos(pos())"}, 0xd391e3bd7aa81fb5ull, 0xa403b4134bbcd013ull},
    {{"tan(val(1,3)/100)"}, 0xa28644f16d75aab8ull, 0x9fbc053fbf75a8acull},
    {{"asin(val(1,2))+acos(val(1,2))"}, 0x6a3171e0ee5f0c71ull, 0xf8b4c0783a46e105ull},
    {{"atan(val(2,1))"}, 0x292484ed8a0a695eull, 0x151d3e71c9374e12ull},
    {{"abs(val(1,3))^0.5"}, 0xb65762a50732ab2dull, 0xaf642a3601339128ull},
    {{"ceil(val(1,1)/7)+floor(val(1,2))"}, 0x3ce65be4454e9f4bull, 0xf8b4c0783a46e105ull},
    {{"mod(pos(),7)*rint(val(1,1)/3)"}, 0x23e05a5fa1fb0957ull, 0x32c9dfb97e2cd987ull},
    {{"exp(val(1,2))"}, 0xa200c9d37b37e961ull, 0xf8b4c0783a46e105ull},
    {{"ln(val(1,3))+log10(val(1,1))"}, 0xc204ade4c08bb9fcull, 0x730607ea09b21e30ull},
    {{"sqrt(val(1,1))+cbrt(val(1,3))"}, 0x3115ef27aa124ddfull, 0x70436da3ad196075ull},
    {{"pow(val(1,1),2)"}, 0x8c7fc36d282fcf97ull, 0x74f9891737749e9aull},
    {{"rms(val(2,1))"}, 0x51326ef4c94f50f1ull, 0x1a0d8cfe3d96d053ull},
    {{"range(val(1,1),-100,100)"}, 0x40be7b73adfc1340ull, 0xa1e2f06703f7c6adull},
    {{"reg2*val(1,1)+pi"}, 0x70f2594aeb19869cull, 0x210c7afa16a7c981ull},
    {{"1/val(1,2)"}, 0x41ba348f7d6f0ff2ull, 0xf8b4c0783a46e105ull},
    {{"2-3*4/5^2"}, 0x2ea83667d40c185bull, 0x9cb3107030178889ull},
    {{"-val(1,1)"}, 0x019bf9beb9ec676eull, 0xf14710e505660b99ull},
    {{"(-2)*val(1,3)"}, 0x57a20e85d74f5a94ull, 0x5db3edf4be395555ull},
    {{"val(1,1)*2+val(1,2)"}, 0x82f503f3c9ede326ull, 0xf8b4c0783a46e105ull},
    {{"val(1,1)-val(1,3)*val(2,1)/val(1,2)"}, 0xefa013039bc396d5ull, 0xd72c88331fc65d19ull},
    // a failure inside the formula: the value then on top answers
    {{"7+val(2,2)*3"}, 0x2154e6b79425163eull, 0xd5ca20230410cd5dull},
    {{"val(1,1)+val(3,1)"}, 0x0a69c2840abc47c4ull, 0x495b3081dfc5e0c1ull},
    {{"val(1,3)-val(2,1)*val(1,2)"}, 0x3153eae366346ae9ull, 0xd72c88331fc65d19ull},
    // arguments that differ from position to position
    {{"val(1,1+mod(pos(),3))"}, 0xff295292a147c03bull, 0x2d2e229e9cb6e461ull},
    {{"val2(1,1,mod(pos(),5)-2)"}, 0x95d49a1d5a7e8390ull, 0xef0308e2937784d7ull},
    {{"val(1+mod(pos(),2),1)"}, 0x9d06bc987f4fb302ull, 0xc9914f3ca2b1fd04ull},
    // random numbers
    {{"rand(10)+val(1,1)"}, 0x662eb6a40cc18cddull, 0x9044acfefce3e73aull},
    // formulas that fail their check
    {{"val(1,1"}, 0xe93e9f094851e49full, 0xa48922243a037135ull},
    {{"val(1,1)+"}, 0x3426d2297cc3bf3aull, 0xe358c4ee46cc84a5ull},
    // the fixed kinds
    {Fixed(CALC_TYPE_ARITHMETIC, 0), 0xb486560a19a27b2dull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_ARITHMETIC, 1, 2), 0xb1e0e9b62b40a93full, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_ARITHMETIC, 2, 3), 0x8942bd51740268d1ull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_ARITHMETIC, 3, 1), 0xeb2acd8859c8cf0eull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_POWER, 0, 3), 0xe70214c912326e6cull, 0x13492f0acaaed084ull},
    {Fixed(CALC_TYPE_SQRT, 0, 1), 0xf4d0044ae941fc4cull, 0x2f3d42585bf4599aull},
    {Fixed(CALC_TYPE_ABS, 0, 3), 0x7779104b2e56d9f8ull, 0x498489d053e50e81ull},
    {Fixed(CALC_TYPE_LOG10, 0, 2), 0x5ec13d6590143301ull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_EXP, 0, 2), 0x386d8a7865da8f8eull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_RMS, 0, 1), 0xef6b6e17f7f66cf6ull, 0xff0c1d7a2bc621c1ull},
    {Fixed(CALC_TYPE_TRIG, 0, 1), 0xb4e8a65811842042ull, 0x8a4233f8805e66c4ull},
    {Fixed(CALC_TYPE_TRIG, 3, 2), 0x858541b60c28def6ull, 0xf8b4c0783a46e105ull},
    {Fixed(CALC_TYPE_TRIG, 5, 3), 0x254aca37b7d57410ull, 0x86e958c73f646819ull},
    {Fixed(CALC_TYPE_MOVING_AVERAGE, 0, 1, 5.0), 0x6bf62f3edb24843bull, 0xdf657bdfd609c51dull},
    {Fixed(CALC_TYPE_MOVING_AVERAGE, 0, 2, 3.0), 0xcd34e1178a8805d7ull, 0xc02b0dc47b1fd67bull},
};

std::string NameOf(const Channel& c)
{
    if (c.type == CALC_TYPE_FORMULA)
        return c.formula;
    return "kind " + std::to_string(int(c.type)) + "." + std::to_string(c.sub) + " of channel " +
           std::to_string(c.channel);
}

TEST_F(CalcResultsTest, EveryChannelKeepsItsValuesCodesAndExtremes)
{
    const bool print = PrintDigests();
    for (const Pinned& p : kTable) {
        const std::string name = NameOf(p.channel);
        SCOPED_TRACE(name);
        const uint64_t values = ValuesOneByOne(p.channel);
        const uint64_t extremes = Extremes(p.channel);
        if (print)
            std::printf("%s: 0x%016llxull, 0x%016llxull\n", name.c_str(), (unsigned long long)values,
                        (unsigned long long)extremes);
        EXPECT_EQ(values, p.values) << "values or codes changed";
        EXPECT_EQ(extremes, p.extremes) << "extremes changed";
        // In blocks of any length (a few positions asked at once are
        // evaluated one by one), every position as alone.
        for (const int piece : {4096, 97, 8, 3})
            EXPECT_EQ(ValuesInBlocks(p.channel, piece), p.values) << "in blocks of " << piece;
    }
}

// Long runs, as the display and the export ask them (the reader decodes the
// channels from their raw samples once they are read in bulk): every value
// and code over the whole recording.
TEST_F(CalcResultsTest, LongRunsKeepTheirValuesAndCodes)
{
    const struct {
        const char* formula;
        uint64_t digest;
    } table[] = {
        {"val(1,1)*2+val(1,2)", 0xace17437723cb65bull},
        {"val(1,3)", 0x2e1d45fce25ab38bull},
        {"dif(1,2)+ddif(1,1)", 0xc6410100acb6dc7dull},
        {"val2(1,3,-7)/val(1,1)", 0xb5ca338dc9dfdd50ull},
        {"int(1,1)", 0xba39fc4c3d483557ull},
        {"movavg(1,3,3)", 0x6176e8e89044cc4bull},
    };
    for (const auto& t : table) {
        SCOPED_TRACE(t.formula);
        auto calc = Manager(Channel{t.formula});
        Digest d;
        constexpr int kPiece = 4096;
        std::vector<double> v(kPiece);
        std::vector<int> codes(kPiece);
        for (int64_t at = 0; at < kLines + 10; at += kPiece) {
            const int n = int(std::min<int64_t>(kPiece, kLines + 10 - at));
            ASSERT_EQ(calc->DoCalcValues(2, at, n, v.data(), codes.data(), 0, 0), 0);
            for (int i = 0; i < n; ++i)
                d.Add(codes[size_t(i)], v[size_t(i)]);
        }
        if (PrintDigests())
            std::printf("%s: 0x%016llxull\n", t.formula, (unsigned long long)d.h);
        EXPECT_EQ(d.h, t.digest);
    }
}

} // namespace

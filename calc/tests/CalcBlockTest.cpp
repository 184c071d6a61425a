// Formulas evaluated over blocks of samples against the same formulas
// evaluated one position after another: every value (bit for bit) and every
// result code equal, for each channel function and built-in, for invalid,
// missing and unreadable samples, positions before and after the recordings,
// and for randomly made formulas.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "framework/DeviceData.h"
#include "framework/tests/RawRecording.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

using rawrec::ConvertingDevice;
using rawrec::Recording;

constexpr int64_t kLines = 70000;   // device 1: raw 16-bit samples, decoded by the reader in bulk
constexpr int64_t kShort = 1700;    // device 2: samples held as values
constexpr int64_t kFailAt = kShort - 1; // device 2 cannot read its last sample
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool Same(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
}

// Two calculation managers over the same two devices: one evaluates
// position after position (the reference), the other in blocks.
class CalcBlockTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Recording r;
        r.channels = 3;
        r.lines = kLines;
        std::mt19937 rng(8);
        r.raw.resize(size_t(r.lines * r.channels));
        for (size_t i = 0; i < r.raw.size(); ++i)
            r.raw[i] = int32_t(rng() % 2001) - 1000;
        recorded.convert = [](int ch, int32_t raw, int* status) -> double {
            if (ch == 2 && raw % 41 == 0)
                *status = -3; // an invalid sample: a read that fails
            if (ch == 2 && raw % 43 == 0)
                *status = 2; // a flagged sample that still has its value
            if (ch == 3 && raw % 37 == 0)
                return kNaN;
            return ch == 1 ? raw * 0.5 + 1.0 : ch == 2 ? raw * 0.01 : 3.0 - raw * 0.25;
        };
        rawrec::Record(recorded, ini.queue, r, 1);
        held = std::make_unique<FakeMemoryDevice>(
            3, kShort, [](int ch, int64_t i) { return std::sin(0.01 * double(i) * ch) * 50.0; });
        held->SetEnabled(2, false);
        held->FailReadAt(kFailAt);
        for (CCalc* calc : {&reference, &blocks}) {
            calc->SetDecimalPoint(2);
            calc->AddDevice(&recorded);
            calc->AddDevice(held.get());
            calc->SetSamplingRate(1000);
            CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
            inf.SetFormula("val(1,3)*2+val(2,1)"); // channel 1, read by func, difx, ...
            calc->AddCalcCh(&inf, 1);
        }
    }
    void TearDown() override { recorded.SetOpenModeForTest(1); }

    // The formula as channel 2 of both managers; false when it fails its check.
    bool Use(const std::string& formula)
    {
        bool sound = true;
        for (CCalc* calc : {&reference, &blocks}) {
            while (calc->GetCalcChNum() > 1)
                calc->DeleteCalcCh(calc->GetCalcChNum());
            CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
            inf.SetFormula(formula.c_str());
            calc->AddCalcCh(&inf, 1);
            sound = calc->ResetCalc() == 0;
        }
        return sound;
    }

    // Positions first .. last, each alone and in blocks of several lengths.
    void ExpectBlocksAsSamples(const std::string& formula, int64_t first, int64_t last)
    {
        SCOPED_TRACE(formula);
        const int n = int(last - first + 1);
        std::vector<double> want(static_cast<size_t>(n));
        std::vector<int> wantCodes(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            wantCodes[size_t(i)] = reference.DoCalc(2, first + i, &want[size_t(i)], 0, 0);
        for (const int piece : {n, 97, 1}) {
            Use(formula); // from the start: random numbers too
            std::vector<double> got(size_t(n), -1.0);
            std::vector<int> codes(size_t(n), 99);
            for (int at = 0; at < n; at += piece) {
                const int count = std::min(piece, n - at);
                ASSERT_EQ(blocks.DoCalcValues(2, first + at, count, &got[size_t(at)], &codes[size_t(at)], 0, 0), 0);
            }
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(codes[size_t(i)], wantCodes[size_t(i)]) << "piece " << piece << " at " << first + i;
                ASSERT_TRUE(Same(got[size_t(i)], want[size_t(i)]))
                    << "piece " << piece << " at " << first + i << ": " << got[size_t(i)] << " != " << want[size_t(i)];
            }
        }
        // The block form of DoCalc stops at the first failure, as a caller
        // asking position after position would; the rest stays untouched.
        Use(formula);
        std::vector<double> got(size_t(n), -1.0);
        const int code = blocks.DoCalc(2, first, n, got.data(), 0, 0);
        int stop = 0;
        while (stop < n && wantCodes[size_t(stop)] == 0)
            ++stop;
        EXPECT_EQ(code, stop < n ? wantCodes[size_t(stop)] : 0);
        for (int i = 0; i < n; ++i) {
            if (i <= stop && i < n)
                ASSERT_TRUE(Same(got[size_t(i)], want[size_t(i)])) << "stopping run at " << first + i;
            else
                ASSERT_EQ(got[size_t(i)], -1.0) << "written after the failure at " << first + i;
        }
        // The extremes: the first failure, or those of every value.
        Use(formula);
        double mx = 0, mn = 0;
        int64_t px = -1, pn = -1;
        const int r = blocks.GetMaxMinVal(2, first, n, &mx, &px, &mn, &pn, 0, 0);
        EXPECT_EQ(r, stop < n ? wantCodes[size_t(stop)] : 0);
        if (stop == n) {
            double hi = kNaN, lo = kNaN;
            int64_t hiAt = first, loAt = first;
            for (int i = 0; i < n; ++i) {
                const double v = want[size_t(i)];
                if (std::isnan(v))
                    continue;
                if (std::isnan(hi))
                    hi = lo = v, hiAt = loAt = first + i;
                else if (v > hi)
                    hi = v, hiAt = first + i;
                else if (v < lo)
                    lo = v, loAt = first + i;
            }
            EXPECT_TRUE(Same(mx, hi));
            EXPECT_TRUE(Same(mn, lo));
            EXPECT_EQ(px, hiAt);
            EXPECT_EQ(pn, loAt);
        }
    }

    rawrec::CacheIni ini;
    ConvertingDevice recorded;
    std::unique_ptr<FakeMemoryDevice> held;
    CCalc reference;
    CCalc blocks;
};

TEST_F(CalcBlockTest, EveryFunctionAsSampleBySample)
{
    const char* formulas[] = {
        // device values: decoded raw samples, statuses, values that are no
        // number; samples held as values, a disabled channel, a failing read,
        // no such device or channel
        "val(1,1)", "val(1,2)", "val(1,3)", "val(2,1)", "val(2,2)", "val(3,1)", "val(1,9)",
        "val2(1,1,-3)", "val2(1,2,5)", "val2(2,1,40)", "val2(2,2,1)",
        "dif(1,1)", "dif(1,2)", "dif(2,1)", "ddif(1,3)", "ddif(2,1)", "ddif(1,2)",
        "movavg(1,1,4)", "movavg(1,2,3)", "movavg(2,1,5)", "rmsx(1,1,2)", "rmsx(2,1,3)", "rmsx(1,2,1)",
        "int(1,1)", "int(1,2)", "dint(2,1)", "dint(1,3)", "pos()",
        // other calculation channels: evaluated position by position
        "func(1)", "func(2)", "func(7)", "difx(1)", "ddifx(1)", "intx(1)", "dintx(1)",
        // the built-ins, operators, registers and pi over rows and single values
        "sin(val(1,1))+cos(pos())", "tan(val(1,3)/100)", "asin(val(1,2))", "acos(val(1,2))", "atan(val(2,1))",
        "abs(val(1,3))^0.5", "ceil(val(1,1)/7)", "floor(val(1,2))", "mod(pos(),7)", "rint(val(1,1)/3)",
        "exp(val(1,2))", "ln(val(1,3))", "log10(val(1,1))", "sqrt(val(1,1))", "cbrt(val(1,3))",
        "pow(val(1,1),2)", "rms(val(2,1))", "range(val(1,1),-100,100)", "reg2*val(1,1)+pi", "1/val(1,2)",
        "2-3*4/5^2", "-val(1,1)", "(-2)*val(1,3)", "val(1,1)*2+val(1,2)",
        // a failure inside the formula: the value then on top answers
        "7+val(2,2)*3", "val(1,1)+val(3,1)", "val(1,3)-val(2,1)*val(1,2)",
        // arguments that differ from position to position
        "val(1,1+mod(pos(),3))", "val2(1,1,mod(pos(),5)-2)", "dif(1,1+mod(pos(),2))", "val(1+mod(pos(),2),1)",
        // random numbers come in the same order
        "rand(10)+val(1,1)",
    };
    for (const char* f : formulas) {
        ASSERT_TRUE(Use(f)) << f;
        ExpectBlocksAsSamples(f, -3, 3004);
        ExpectBlocksAsSamples(f, kLines - 60, kLines + 4);
    }
}

// Channels read run after run are decoded from their raw samples: still
// each sample's own value and code.
TEST_F(CalcBlockTest, LongRunsAsSampleBySample)
{
    for (const char* f : {"val(1,1)*2+val(1,2)", "val(1,2)", "val(1,3)", "dif(1,2)", "val2(1,3,-7)", "ddif(1,1)"}) {
        SCOPED_TRACE(f);
        ASSERT_TRUE(Use(f));
        std::vector<double> want(static_cast<size_t>(kLines + 10));
        std::vector<int> wantCodes(want.size());
        for (int64_t i = 0; i < int64_t(want.size()); ++i)
            wantCodes[size_t(i)] = reference.DoCalc(2, i, &want[size_t(i)], 0, 0);
        for (int round = 0; round < 2; ++round) {
            constexpr int kPiece = 4096;
            std::vector<double> got(kPiece);
            std::vector<int> codes(kPiece);
            for (int64_t at = 0; at < int64_t(want.size()); at += kPiece) {
                const int n = int(std::min<int64_t>(kPiece, int64_t(want.size()) - at));
                ASSERT_EQ(blocks.DoCalcValues(2, at, n, got.data(), codes.data(), 0, 0), 0);
                for (int i = 0; i < n; ++i) {
                    ASSERT_EQ(codes[size_t(i)], wantCodes[size_t(at + i)]) << at + i;
                    ASSERT_TRUE(Same(got[size_t(i)], want[size_t(at + i)])) << at + i;
                }
            }
        }
    }
}

// Random formulas over the channel functions that have block forms and the
// built-ins: whatever passes the check evaluates alike.
TEST_F(CalcBlockTest, RandomFormulasAsSampleBySample)
{
    std::mt19937 rng(2024);
    auto pick = [&rng](int n) { return int(rng() % uint32_t(n)); };
    std::function<std::string(int)> expr = [&](int depth) -> std::string {
        auto atom = [&]() -> std::string {
            switch (pick(depth > 2 ? 5 : 11)) {
            case 0: return std::to_string(pick(20)) + (pick(2) ? "." + std::to_string(pick(100)) : "");
            case 1: return "pi";
            case 2: return "reg" + std::to_string(pick(8));
            case 3: return "pos()";
            case 4: return "val(" + std::to_string(1 + pick(2)) + "," + std::to_string(1 + pick(3)) + ")";
            case 5: return "val2(1," + std::to_string(1 + pick(3)) + "," + std::to_string(pick(9) - 4) + ")";
            case 6: return std::string(pick(2) ? "dif" : "ddif") + "(" + std::to_string(1 + pick(2)) + ",1)";
            case 7: {
                static const char* one[] = {"sin", "cos", "abs", "sqrt", "ln", "rint", "cbrt", "rms", "floor", "exp"};
                return std::string(one[pick(10)]) + "(" + expr(depth + 1) + ")";
            }
            case 8: {
                static const char* two[] = {"mod", "pow"};
                return std::string(two[pick(2)]) + "(" + expr(depth + 1) + "," + expr(depth + 1) + ")";
            }
            case 9: return "val(1," + expr(depth + 1) + ")"; // a channel that varies, or none
            default: return "(" + expr(depth + 1) + ")";
            }
        };
        std::string s = atom();
        for (int k = pick(3); k > 0; --k)
            s += std::string(1, "+-*/^"[pick(5)]) + atom();
        return s;
    };
    int sound = 0;
    for (int i = 0; i < 300; ++i) {
        const std::string f = (pick(4) == 0 ? "-" : "") + expr(0);
        if (!Use(f))
            continue;
        ++sound;
        ExpectBlocksAsSamples(f, -2, 400);
        ExpectBlocksAsSamples(f, kShort - 50, kShort + 20);
        if (HasFatalFailure())
            return;
    }
    EXPECT_GT(sound, 200);
}

} // namespace

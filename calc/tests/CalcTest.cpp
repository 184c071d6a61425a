/*
 * Drives the calculated-channel manager CCalc against in-memory devices whose samples come from a
 * known formula, so expected results can be worked out independently. The fixture attaches a
 * message target and one device. A typical test then adds channels, calls ResetCalc so that
 * formulas are parsed, and compares DoCalc's value and result code with its own. Adding appends at
 * the end and numbers start at 1, so a table-driven loop that deletes its channel after each row
 * gives the next row the same number. Tests of the record type CALC_INF, its older layouts and the
 * cache run without the fixture.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "framework/tests/TempIni.h"
#include "platform/core/MessageTarget.h"
#include "testing/fakes/FakeMemoryDevice.h"

namespace {

constexpr uint32_t kNotice = platform::WM_USER + 101;
constexpr int64_t kSamples = 1000;
// Must agree with the SetSamplingRate(1000) call in SetUp: the expected derivatives divide by this
// value and the expected integrals multiply by it.
constexpr double kDt = 0.001; // sampling interval of 1000 microseconds

// A closed form lets a test compute any sample without asking the device. The added ch gives each
// channel its own level: at sample 0 channel 1 reads 1 and channel 3 reads 3.
double Signal(int ch, int64_t i) { return std::sin(0.013 * double(i) * ch) * 3.0 + ch; }

// The record's device index counts from 0, while the device argument inside a formula text counts
// from 1: index 0 and val(1,...) mean the same device.
CALC_INF Formula(const char* text, int device = 0)
{
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
    inf.SetFormula(text);
    inf.SetDeviceIndex(device);
    return inf;
}

// Members are destroyed in reverse order, so calc, declared last, goes before the devices and the
// target it refers to. Keep it last when adding members.
class CalcTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        device = std::make_unique<FakeMemoryDevice>(3, kSamples, Signal);
        calc.SetDecimalPoint(2);
        // Init comes before AddDevice because it empties the device list; the other way round the
        // tests would run without a device.
        calc.Init(&target, kNotice);
        calc.AddDevice(device.get());
        calc.SetSamplingRate(1000);
    }
    // Detaches the target and lets go of the devices while they are all still alive.
    void TearDown() override { calc.Init(nullptr, 0); }

    // The new channel goes to the end of the list, so the channel count after adding is also its
    // number.
    int AddFormula(const char* text)
    {
        CALC_INF inf = Formula(text);
        EXPECT_EQ(calc.AddCalcCh(&inf, 1), 1);
        return calc.GetCalcChNum();
    }

    TempIni ini;
    platform::QueueTarget target;
    std::unique_ptr<FakeMemoryDevice> device;
    std::unique_ptr<FakeMemoryDevice> second; // a test's second device, alive until TearDown
    CCalc calc;
};

double V(int ch, int64_t i) { return Signal(ch, i); }

// Rectangle sum that includes both sample 0 and sample p. At p = 0 it is already f(0) * kDt, for
// example 0.001 for channel 1, and not zero.
double IntSum(const std::function<double(int64_t)>& f, int64_t p)
{
    double s = 0.0;
    for (int64_t i = 0; i <= p; ++i)
        s += f(i) * kDt;
    return s;
}

// Adds up the running sums, so sample j counts p - j + 1 times. With f constantly 1 and p = 1,
// inner goes 1e-6, 2e-6 and outer ends at 3e-6.
double DintSum(const std::function<double(int64_t)>& f, int64_t p)
{
    double outer = 0.0, inner = 0.0;
    for (int64_t j = 0; j <= p; ++j) {
        inner += f(j) * kDt * kDt;
        outer += inner;
    }
    return outer;
}

TEST_F(CalcTest, ChannelFunctionsAgreeWithIndependentSums)
{
    AddFormula("val(1,3)*2"); // channel 1, read by the x-functions
    auto f1 = [](int64_t i) { return 2.0 * V(3, i); };
    auto v1 = [](int64_t i) { return V(1, i); };
    struct Case {
        const char* formula;
        std::function<double(int64_t)> expected;
    };
    // The rows fix the edge rules as well as the middle. dif gives 0 at the first sample and ddif
    // at the first two, while val2 gives 0 when its shifted position falls outside the data: at
    // 995 a shift of 5 asks for sample 1000, one past the last.
    const Case cases[] = {
        {"val(1,2)", [](int64_t p) { return V(2, p); }},
        {"val2(1,2,-1)", [](int64_t p) { return p >= 1 ? V(2, p - 1) : 0.0; }},
        {"val2(1,2,5)", [](int64_t p) { return p + 5 < kSamples ? V(2, p + 5) : 0.0; }},
        {"movavg(1,1,4)",
         [](int64_t p) {
             // The window shrinks at the start of the data: at p = 2 it holds samples 0 to 2 and
             // the sum is divided by 3, not by 4.
             double s = 0;
             int64_t n = 0;
             for (int64_t i = std::max<int64_t>(0, p - 3); i <= p; ++i)
                 s += V(1, i), ++n;
             return s / double(n);
         }},
        {"dif(1,1)", [](int64_t p) { return p <= 0 ? 0.0 : (V(1, p) - V(1, p - 1)) / kDt; }},
        {"ddif(1,1)",
         [](int64_t p) { return p < 2 ? 0.0 : ((V(1, p) - V(1, p - 1)) - (V(1, p - 1) - V(1, p - 2))) / (kDt * kDt); }},
        {"int(1,1)", [v1](int64_t p) { return IntSum(v1, p); }},
        {"dint(1,1)", [v1](int64_t p) { return DintSum(v1, p); }},
        {"pos()*2", [](int64_t p) { return 2.0 * double(p); }},
        {"rmsx(1,1,3)",
         [](int64_t p) {
             // A count of 3 covers the sample itself and the three after it, hence the division by
             // 4. The largest position tested, 995, reads up to 998 and stays inside the 1000
             // samples.
             double s = 0;
             for (int64_t i = p; i <= p + 3; ++i)
                 s += V(1, i) * V(1, i);
             return std::sqrt(s / 4.0);
         }},
        {"func(1)+1", [f1](int64_t p) { return f1(p) + 1.0; }},
        {"difx(1)", [f1](int64_t p) { return p <= 0 ? 0.0 : (f1(p) - f1(p - 1)) / kDt; }},
        {"ddifx(1)",
         [f1](int64_t p) { return p < 2 ? 0.0 : ((f1(p) - f1(p - 1)) - (f1(p - 1) - f1(p - 2))) / (kDt * kDt); }},
        {"intx(1)", [f1](int64_t p) { return IntSum(f1, p); }},
        {"dintx(1)", [f1](int64_t p) { return DintSum(f1, p); }},
        {"intx(1)-int(1,3)*2", [](int64_t) { return 0.0; }},
    };
    // In order, then backwards (answered from the caches), then forwards again.
    const int64_t positions[] = {0, 1, 2, 5, 100, 990, 500, 3, 0, 995};
    for (const Case& c : cases) {
        const int n = AddFormula(c.formula);
        // The formula has just been added and DoCalc refuses it until ResetCalc has parsed it.
        ASSERT_EQ(calc.ResetCalc(), 0) << c.formula;
        for (int64_t p : positions) {
            double value = 0.0;
            ASSERT_EQ(calc.DoCalc(n, p, &value, 0, 0), 0) << c.formula << " at " << p;
            const double want = c.expected(p);
            // The tolerance is relative for large values and absolute below 1, because derivatives
            // are divided by kDt or its square and grow large, while other results are near zero.
            EXPECT_NEAR(value, want, 1e-9 * std::max(1.0, std::fabs(want))) << c.formula << " at " << p;
        }
        // Removing the last channel leaves channel 1, which the x-functions read, under its
        // number.
        calc.DeleteCalcCh(n);
    }
}

TEST_F(CalcTest, ResultCodes)
{
    // Turns off channel 2 of an existing device, which sets CALC_ERROR_CHANNEL apart from the
    // CALC_ERROR_DEVICE of a device number that is not in the list.
    device->SetEnabled(2, false);
    struct Case {
        const char* formula;
        int64_t position;
        int code;
    };
    // Running past the end has three outcomes. val and int at the end itself give
    // CALC_ERROR_SAMPLE, val2 gives 0 with CALC_OK, and rmsx at 998 with a count of 5 starts on a
    // valid sample but needs 1003, which gives CALC_ERROR_DATA.
    const Case cases[] = {
        {"func(1)", 0, CALC_ERROR_RECURSIVE}, // channel 1 reads itself
        {"val(5,1)", 0, CALC_ERROR_DEVICE},
        {"val(1,2)", 0, CALC_ERROR_CHANNEL},
        {"movavg(1,2,3)", 0, CALC_ERROR_CHANNEL},
        {"val(1,1)", kSamples, CALC_ERROR_SAMPLE},
        {"val(1,1)", -1, CALC_ERROR_SAMPLE}, // never asked before: nothing remembered to answer
        {"val2(1,1,1)", kSamples - 1, CALC_OK}, // past the end: 0 without error
        {"func(99)", 0, CALC_ERROR_FUNCCH},
        {"int(1,1)", kSamples, CALC_ERROR_SAMPLE},
        {"rmsx(1,1,5)", kSamples - 2, CALC_ERROR_DATA},
        {"1+", 0, FORMULA_ERR_TRAILING_OPERATOR},
    };
    // Each row's channel is deleted again, so every formula here becomes channel 1. The
    // self-reading row func(1) depends on that.
    for (const Case& c : cases) {
        const int n = AddFormula(c.formula);
        // The result is not asserted because the table also holds a formula that does not parse;
        // its code is expected from DoCalc.
        calc.ResetCalc();
        double value = 1.0;
        EXPECT_EQ(calc.DoCalc(n, c.position, &value, 0, 0), c.code) << c.formula;
        calc.DeleteCalcCh(n);
    }
    double values[2];
    // The form with a count fills an array from a start position. Channel 7 is reported as
    // missing, and below a null array gives CALC_ERROR_MEMORY.
    EXPECT_EQ(calc.DoCalc(7, 0, 1, values, 0, 0), CALC_ERROR_FUNCCH);
    AddFormula("1");
    calc.ResetCalc();
    EXPECT_EQ(calc.DoCalc(1, 0, 2, nullptr, 0, 0), CALC_ERROR_MEMORY);

    // A read that fails in the device.
    FakeMemoryDevice failing(1, kSamples, Signal);
    failing.FailReadAt(500);
    CCalc other;
    other.AddDevice(&failing);
    CALC_INF inf = Formula("val(1,1)");
    other.AddCalcCh(&inf, 1);
    other.ResetCalc();
    double value = 0.0;
    // Position 500 lies inside the 1000 samples, so the failed read is reported as CALC_ERROR_DATA
    // and not as a position error.
    EXPECT_EQ(other.DoCalc(1, 500, &value, 0, 0), CALC_ERROR_DATA);
}

TEST_F(CalcTest, SumsOfChannelsEndWhereTheChannelsOwnDataEnds)
{
    // A second, shorter device: the one the channels key their own caches by.
    constexpr int64_t kShort = 10;
    second = std::make_unique<FakeMemoryDevice>(1, kShort, Signal);
    calc.AddDevice(second.get());
    AddFormula("val(1,3)"); // 1: the long device
    AddFormula("pos()");    // 2: no device at all
    AddFormula("val(2,1)"); // 3: the short device
    auto f1 = [](int64_t i) { return V(3, i); };
    auto f2 = [](int64_t i) { return double(i); };
    // An empty expected function marks the rows that must fail; the loop then checks the code
    // alone.
    struct Case {
        const char* formula;
        int64_t position;
        int code;
        std::function<double(int64_t)> expected;
    };
    const Case cases[] = {
        {"intx(1)", 500, CALC_OK, [f1](int64_t p) { return IntSum(f1, p); }},
        {"dintx(1)", kSamples - 1, CALC_OK, [f1](int64_t p) { return DintSum(f1, p); }},
        {"intx(1)", kSamples, CALC_ERROR_SAMPLE, nullptr},
        {"intx(2)", 3 * kSamples, CALC_OK, [f2](int64_t p) { return IntSum(f2, p); }},
        {"dintx(2)", 2 * kSamples, CALC_OK, [f2](int64_t p) { return DintSum(f2, p); }},
        {"intx(3)", kShort - 1, CALC_OK, [](int64_t p) { return IntSum([](int64_t i) { return V(1, i); }, p); }},
        {"intx(3)", kShort, CALC_ERROR_SAMPLE, nullptr},
        {"dintx(3)", 500, CALC_ERROR_SAMPLE, nullptr},
    };
    for (const Case& c : cases) {
        const int n = AddFormula(c.formula);
        ASSERT_EQ(calc.ResetCalc(), 0);
        // Makes sure the rows test what they should: the channel's cache belongs to the 10-sample
        // device, yet intx(1) must still answer at 500 because channel 1 reads the long one.
        // Channel 2 reads no device and so has no end at all.
        ASSERT_EQ(calc.GetCalcCh(n)->GetCacheDeviceIndex(), 1); // the shorter device
        double value = 1.0;
        EXPECT_EQ(calc.DoCalc(n, c.position, &value, 0, 0), c.code) << c.formula << " at " << c.position;
        if (c.expected) {
            const double want = c.expected(c.position);
            EXPECT_NEAR(value, want, 1e-9 * std::max(1.0, std::fabs(want))) << c.formula << " at " << c.position;
        }
        calc.DeleteCalcCh(n);
    }
}

TEST_F(CalcTest, SumsReportTheFirstFaultInReadingOrder)
{
    // With channel 2 off, int(1,2) meets the disabled channel before it can run out of samples, so
    // the position beyond the end must not decide the code.
    device->SetEnabled(2, false);
    // Long enough that the reader's read-ahead from sample 0 stops short of the fault.
    constexpr int64_t kLong = 100000, kFault = 50000;
    second = std::make_unique<FakeMemoryDevice>(1, kLong, Signal);
    second->FailReadAt(kFault);
    calc.AddDevice(second.get());
    struct Case {
        const char* formula;
        int64_t position;
        int code;
    };
    // Every position but the last lies beyond the samples: what is met first is reported.
    const Case cases[] = {
        {"int(1,2)", kSamples + 5, CALC_ERROR_CHANNEL},
        {"dint(1,2)", kSamples + 5, CALC_ERROR_CHANNEL},
        {"int(2,1)", kLong + 5, CALC_ERROR_DATA},
        {"dint(2,1)", kLong + 5, CALC_ERROR_DATA},
        {"int(1,1)", kSamples + 5, CALC_ERROR_SAMPLE},
        {"dint(1,1)", kSamples + 5, CALC_ERROR_SAMPLE},
        {"int(2,1)", kFault / 2, CALC_OK},
    };
    for (const Case& c : cases) {
        const int n = AddFormula(c.formula);
        calc.ResetCalc();
        double value = 1.0;
        EXPECT_EQ(calc.DoCalc(n, c.position, &value, 0, 0), c.code) << c.formula << " at " << c.position;
        calc.DeleteCalcCh(n);
    }
    // The sums before the fault stay: asking below it again answers them.
    const int n = AddFormula("int(2,1)");
    calc.ResetCalc();
    double value = 0.0;
    // Position 100000 is one past the last sample, but summing from 0 meets the failing read at
    // 50000 first.
    EXPECT_EQ(calc.DoCalc(n, kLong, &value, 0, 0), CALC_ERROR_DATA);
    second->FailReadAt(0); // any new read would fail now
    // Sample 0 now fails, so summing afresh could not succeed; CALC_OK shows that the sums kept
    // from the failed call are used.
    EXPECT_EQ(calc.DoCalc(n, 20, &value, 0, 0), CALC_OK);
    EXPECT_NEAR(value, IntSum([](int64_t i) { return V(1, i); }, 20), 1e-12);
}

TEST_F(CalcTest, NegativeRmsCountIsABadArgument)
{
    struct Case {
        const char* formula;
        int code;
    };
    const Case cases[] = {
        {"rmsx(1,1,-1)", CALC_ERROR_SYNTAX},
        {"rmsx(1,1,-1000)", CALC_ERROR_SYNTAX},
        {"rmsx(1,1,sqrt(-1))", CALC_ERROR_SYNTAX}, // no number at all
        {"rmsx(1,1,0)", CALC_OK},                  // one sample: its own magnitude
    };
    for (const Case& c : cases) {
        const int n = AddFormula(c.formula);
        calc.ResetCalc();
        double value = 1.0;
        EXPECT_EQ(calc.DoCalc(n, 10, &value, 0, 0), c.code) << c.formula;
        // The value starts at 1.0 so that the 0 written on failure is visible. With a count of 0
        // the result is the root of one square, which is exactly the sample's magnitude.
        EXPECT_EQ(value, c.code == CALC_OK ? std::fabs(V(1, 10)) : 0.0) << c.formula;
        calc.DeleteCalcCh(n);
    }
    int error = 0;
    // The same refusal must hold when DoCalcRMS is called directly on a channel object that was
    // never added to the manager.
    CCalcCh channel(&calc, CALC_TYPE_RMS);
    EXPECT_EQ(channel.DoCalcRMS(10, 0, 1, -2, &error, 0), 0.0);
    EXPECT_EQ(error, CALC_ERROR_SYNTAX);
}

TEST_F(CalcTest, FormulaAnswersNotCheckedUntilReset)
{
    ASSERT_EQ(calc.AddCalcCh(CALC_TYPE_FORMULA), 1);
    double value = 0.0;
    EXPECT_EQ(calc.DoCalc(1, 0, &value, 0, 0), FORMULA_NOT_CHECKED);
    // A stored record that says "checked" has still not been parsed here.
    AddFormula("2+3");
    EXPECT_EQ(calc.GetCalcInfPtr(2)->GetSubType(), 1099);
    CALC_INF inf = Formula("2+3");
    // A sub-kind of 0 in the incoming record is not accepted as a verdict: channel 3 still answers
    // FORMULA_NOT_CHECKED until ResetCalc has run.
    inf.SetSubType(0);
    calc.AddCalcCh(&inf, 1);
    EXPECT_EQ(calc.DoCalc(3, 0, &value, 0, 0), FORMULA_NOT_CHECKED);
    EXPECT_EQ(calc.ResetCalc(), 0); // the empty formula of channel 1 is sound
    EXPECT_EQ(calc.DoCalc(3, 0, &value, 0, 0), 0);
    EXPECT_EQ(value, 5.0);
}

TEST_F(CalcTest, FailedEvaluationPostsPackedNotice)
{
    device->SetEnabled(2, false);
    AddFormula("1");
    AddFormula("2");
    AddFormula("val(1,2)");
    calc.ResetCalc();
    // Drops whatever is queued so far, so the notice awaited below can only come from the
    // evaluation.
    target.Clear();
    double value = 0.0;
    EXPECT_EQ(calc.DoCalc(3, 0, &value, 0, 0), CALC_ERROR_CHANNEL);
    auto notice = target.WaitFor(kNotice, 1000);
    ASSERT_TRUE(notice.has_value());
    EXPECT_EQ(notice->wParam, CCalc::kNoticeFailed);
    EXPECT_EQ(notice->lParam & 0xFFFF, 3);
    // lParam holds the channel number in its low 16 bits and the low 16 bits of the result code
    // above them. 0xFFFC is -4 as a signed 16-bit number, so the receiver must extend the sign to
    // get the code back; the mask here removes sign bits brought in by the shift.
    EXPECT_EQ((notice->lParam >> 16) & 0xFFFF, 0xFFFC);
    // The block form posts nothing.
    double values[3];
    EXPECT_EQ(calc.DoCalc(3, 0, 3, values, 0, 0), CALC_ERROR_CHANNEL);
    EXPECT_EQ(target.Count(), 0u);
}

TEST_F(CalcTest, RememberedPositionEvaluatesOnce)
{
    AddFormula("val(1,1)");
    AddFormula("func(1)*2");
    calc.ResetCalc();
    double a = 0.0, b = 0.0;
    calc.DoCalc(2, 7, &a, 0, 0);
    // Zeroes the count after the first evaluation, so what is read later comes from the repeats
    // alone. Asking for position 7 again must not reach channel 1, and moving to 8 must reach it
    // exactly once.
    calc.GetCalcCh(1)->ClearCalcCount();
    calc.DoCalc(2, 7, &b, 0, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(calc.GetCalcCh(1)->GetCalcCount(), 0);
    calc.DoCalc(2, 8, &b, 0, 0);
    EXPECT_EQ(calc.GetCalcCh(1)->GetCalcCount(), 1);
}

TEST_F(CalcTest, FixedKinds)
{
    // At position 10 these are about 1.39 and 2.77, both positive, so the square root and
    // logarithm rows have real results.
    const double v = V(1, 10), w = V(2, 10);
    // The role of the coefficients depends on the kind. a scales the signal, b is the second
    // signal's factor, the exponent or the offset, and c is the offset for arithmetic and power.
    // The absolute value ignores them: with a = 0 it still gives the plain magnitude.
    struct Case {
        CALC_TYPE type;
        int sub;
        double a, b, c;
        double expected;
    };
    // In the zero-divisor row the division is left out and the dividend stands: 1 + 2 * 1.39 is
    // about 3.78, not infinity.
    const Case cases[] = {
        {CALC_TYPE_ARITHMETIC, 0, 2, 3, 1, 1 + 2 * v + 3 * w},
        {CALC_TYPE_ARITHMETIC, 1, 2, 3, 1, 1 + 2 * v - 3 * w},
        {CALC_TYPE_ARITHMETIC, 2, 2, 3, 1, 1 + (2 * v) * (3 * w)},
        {CALC_TYPE_ARITHMETIC, 3, 2, 3, 1, 1 + (2 * v) / (3 * w)},
        {CALC_TYPE_ARITHMETIC, 3, 2, 0, 1, 1 + 2 * v}, // a zero divisor
        {CALC_TYPE_POWER, 0, 2, 3, 1, 2 * std::pow(v, 3) + 1},
        {CALC_TYPE_SQRT, 0, 2, 5, 0, 2 * std::sqrt(v) + 5},
        {CALC_TYPE_ABS, 0, 0, 0, 0, std::fabs(v)},
        {CALC_TYPE_LOG10, 0, 2, 5, 0, 2 * std::log10(v) + 5},
        {CALC_TYPE_EXP, 0, 2, 5, 0, 2 * std::exp(v) + 5},
        {CALC_TYPE_RMS, 0, 2, 5, 0, 2 * v / std::sqrt(2.0) + 5},
        {CALC_TYPE_TRIG, 1, 2, 5, 0, 2 * std::cos(v) + 5},
        {CALC_TYPE_TRIG, 5, 2, 5, 0, 2 * std::atan(v) + 5},
    };
    for (const Case& c : cases) {
        CALC_INF inf = CALC_INF::MakeDefault(c.type);
        inf.SetSubType(c.sub);
        inf.SetA(c.a);
        inf.SetB(c.b);
        inf.SetC(c.c);
        inf.SetChannel(1);
        inf.SetChannel2(2);
        ASSERT_EQ(calc.AddCalcCh(&inf, 1), 1);
        double value = 0.0;
        // No ResetCalc is needed here: unlike a formula, a fixed kind can be evaluated as soon as
        // it is added.
        EXPECT_EQ(calc.DoCalc(calc.GetCalcChNum(), 10, &value, 0, 0), 0);
        EXPECT_NEAR(value, c.expected, 1e-12) << c.type << "/" << c.sub;
    }
    CALC_INF average = CALC_INF::MakeDefault(CALC_TYPE_MOVING_AVERAGE);
    average.SetPoints(3);
    calc.AddCalcCh(&average, 1);
    double value = 0.0;
    EXPECT_EQ(calc.DoCalc(calc.GetCalcChNum(), 10, &value, 0, 0), 0);
    EXPECT_NEAR(value, (V(1, 8) + V(1, 9) + V(1, 10)) / 3.0, 1e-12);

    // A device index outside the list answers 0 without error.
    CALC_INF nowhere = CALC_INF::MakeDefault(CALC_TYPE_ABS);
    // Only one device is attached. A fixed kind with an unknown device counts as 0 with success,
    // whereas the formula val(5,1) reports CALC_ERROR_DEVICE.
    nowhere.SetDeviceIndex(4);
    calc.AddCalcCh(&nowhere, 1);
    value = 1.0;
    EXPECT_EQ(calc.DoCalc(calc.GetCalcChNum(), 10, &value, 0, 0), 0);
    EXPECT_EQ(value, 0.0);
}

TEST_F(CalcTest, StoredRecordTakesTheManagersDecimalPlaces)
{
    CALC_INF inf = Formula("1");
    inf.SetDecimalPlaces(4);
    calc.AddCalcCh(&inf, 1);
    // The record asked for 4 places, but the 2 set on the manager in SetUp wins. A channel that
    // does not exist gives -1.
    EXPECT_EQ(calc.GetDecPoint(1), 2);
    EXPECT_EQ(calc.GetDecPoint(2), -1);
}

TEST_F(CalcTest, QueryDeleteFindsReadersInTheFormulas)
{
    AddFormula("func(2)+1");   // 1 reads 3 through 2
    AddFormula("ddifx(3)");    // 2 reads 3; at position 0 it would read nothing
    AddFormula("val(1,1)");    // 3
    AddFormula("difx(1+1)");   // 4 reads 2
    AddFormula("pos()");       // 5 is read by nobody
    AddFormula("func(val(1,1))"); // 6 may read anything
    // The answer is the lowest-numbered other channel that reads the given one, directly or
    // through further channels, or 0 if there is none. Channel 3 is read by 2 directly and by 1
    // through 2, so the answer is 1.
    EXPECT_EQ(calc.QueryDeleteCalcCh(3), 1);
    EXPECT_EQ(calc.QueryDeleteCalcCh(2), 1);
    // Channel 6 takes its channel number from a sample, so it counts as a possible reader of any
    // other channel, here 4. It is not counted as a reader of itself.
    EXPECT_EQ(calc.QueryDeleteCalcCh(4), 6);
    EXPECT_EQ(calc.QueryDeleteCalcCh(6), 0);
    calc.DeleteCalcCh(6);
    EXPECT_EQ(calc.QueryDeleteCalcCh(5), 0);
    EXPECT_EQ(calc.QueryDeleteCalcCh(99), 0);
}

TEST_F(CalcTest, InsertRenumbersAndDeleteCloses)
{
    for (uint32_t i = 1; i <= 3; ++i) {
        calc.AddCalcCh(CALC_TYPE_ABS);
        // The item data tags each channel, so the checks below can tell which one moved where.
        calc.SetItemData(int(i), i);
    }
    calc.InsertCalcCh(2, CALC_TYPE_SQRT);
    ASSERT_EQ(calc.GetCalcChNum(), 4);
    EXPECT_EQ(calc.GetItemData(3), 2u);
    EXPECT_EQ(calc.GetItemData(4), 3u);
    // Kinds added without a record read the device channel with their own number, and the
    // insertion shifts that along: the old channel 2 is now 3 and reads channel 3.
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(calc.GetCalcCh(k)->GetChannel(), k);
    calc.DeleteCalcCh(1);
    EXPECT_EQ(calc.GetCalcChNum(), 3);
    EXPECT_EQ(calc.GetCalcCh(1)->GetCalcInfPtr()->GetType(), CALC_TYPE_SQRT);
    // Numbers start at 1, so 0 is as invalid as one past the end. Lookups answer null, and item
    // data answers all bits set.
    EXPECT_EQ(calc.GetCalcCh(0), nullptr);
    EXPECT_EQ(calc.GetCalcInfPtr(4), nullptr);
    EXPECT_EQ(calc.GetItemData(9), uint32_t(-1));
    calc.DeleteCalcCh(9); // nothing happens
    EXPECT_EQ(calc.GetCalcChNum(), 3);
}

TEST_F(CalcTest, AddingRecords)
{
    // The cast selects the record overload. A null list counts as success and adds nothing, even
    // with a count of 3.
    EXPECT_EQ(calc.AddCalcCh(static_cast<const CALC_INF*>(nullptr), 3), 1);
    EXPECT_EQ(calc.GetCalcChNum(), 0);
    CALC_INF records[3] = {Formula("1"), CALC_INF::MakeDefault(CALC_TYPE_TRIG), Formula("2")};
    records[1].SetSubType(9); // no such function
    // Records are added in order up to the first invalid one. The call reports failure, but the
    // first record stays and the third is never added, so a caller cannot take 0 to mean that
    // nothing changed.
    EXPECT_EQ(calc.AddCalcCh(records, 3), 0);
    EXPECT_EQ(calc.GetCalcChNum(), 1);
    EXPECT_EQ(calc.AddCalcCh(records, -1), 0);
    EXPECT_EQ(calc.AddCalcCh(CALC_TYPE(12)), 0);
}

TEST(CalcInfRecord, RefusesDamagedRecords)
{
    auto base = [] { return CALC_INF::MakeDefault(CALC_TYPE_FORMULA); };
    EXPECT_TRUE(base().IsValid());
    // Each entry spoils one aspect of an otherwise valid record. Filling a whole text field leaves
    // no room for the terminating zero, which is enough to make the record invalid.
    std::vector<std::function<void(CALC_INF&)>> damage = {
        [](CALC_INF& r) { r.SetType(10); },
        [](CALC_INF& r) { r.SetType(-1); },
        [](CALC_INF& r) { r.SetType(0), r.SetSubType(4); },
        [](CALC_INF& r) { r.SetType(8), r.SetPoints(0); },
        [](CALC_INF& r) { r.SetType(8), r.SetPoints(1001); },
        [](CALC_INF& r) { r.SetDecimalPlaces(5); },
        [](CALC_INF& r) { std::memset(r.data() + CALC_INF::kFormulaOffset, 'x', CALC_INF::kFormulaSize); },
        [](CALC_INF& r) { std::memset(r.data() + CALC_INF::kCommentOffset, 'x', CALC_INF::kCommentSize); },
        [](CALC_INF& r) { std::memset(r.data() + CALC_INF::kUnitOffset, 'x', CALC_INF::kUnitSize); },
    };
    for (size_t i = 0; i < damage.size(); ++i) {
        CALC_INF r = base();
        damage[i](r);
        EXPECT_FALSE(r.IsValid()) << i;
    }
}

// An older record built field by field at its own offsets.
template <typename Old>
Old OldRecord(const char* formula, const char* comment, const char* unit)
{
    Old r;
    // The fields up to offset 44 lie at the same place in both older layouts; the later ones need
    // each layout's own constants. Doubles at 20, 28 and 36 are not on multiples of 8, so the
    // fields are packed.
    r.SetI32(0, CALC_TYPE_FORMULA);
    r.SetI32(4, 1);  // device index
    r.SetI32(8, 3);  // channel
    r.SetI32(12, 7); // unit code
    r.SetI32(16, 0); // sub-kind
    r.SetF64(20, 1.5);
    r.SetF64(28, 2.5);
    r.SetF64(36, 3.5);
    r.SetI32(44, 2);
    // strncpy fills the rest of the field with zeros, but writes no terminator if the text is as
    // long as the field.
    std::strncpy(reinterpret_cast<char*>(r.data() + Old::kFormulaOffset), formula, Old::kFormulaSize);
    std::strncpy(reinterpret_cast<char*>(r.data() + Old::kCommentOffset), comment, CALC_INF::kCommentSize);
    std::strncpy(reinterpret_cast<char*>(r.data() + Old::kUnitOffset), unit, CALC_INF::kUnitSize);
    r.SetF64(Old::kScaleMaxOffset, 100.0);
    r.SetF64(Old::kScaleMinOffset, -100.0);
    r.SetU32(Old::kColourOffset, 0x00FF00);
    return r;
}

template <typename Old>
void ExpectConverted(const CALC_INF& r, const char* formula)
{
    EXPECT_EQ(r.GetReserved(), 0);
    EXPECT_EQ(r.GetType(), CALC_TYPE_FORMULA);
    EXPECT_EQ(r.GetDeviceIndex(), 1);
    EXPECT_EQ(r.GetChannel(), 3);
    EXPECT_EQ(r.GetUnitCode(), 7);
    EXPECT_EQ(r.GetA(), 1.5);
    EXPECT_EQ(r.GetB(), 2.5);
    EXPECT_EQ(r.GetC(), 3.5);
    EXPECT_EQ(r.GetChannel2(), 2);
    EXPECT_EQ(r.GetFormula(), formula);
    EXPECT_EQ(r.GetComment(), "comment");
    EXPECT_EQ(r.GetUnit(), "mV");
    EXPECT_EQ(r.GetScaleMax(), 100.0);
    EXPECT_EQ(r.GetScaleMin(), -100.0);
    EXPECT_EQ(r.GetColour(), 0x00FF00u);
    // OldRecord sets no decimal places, and the converted record must read 0.
    EXPECT_EQ(r.GetDecimalPlaces(), 0);
}

TEST(CalcInfRecord, ConvertsOlderRecords)
{
    TempIni ini;
    CCalc calc;
    const auto v24 = OldRecord<CALC_INF_V24>("val(2,3)*2", "comment", "mV");
    const auto v17 = OldRecord<CALC_INF_V17>("val(2,1)+1", "comment", "mV");
    CALC_INF converted;
    // ConvCalcInf signals refusal with a null result, so this check must pass before the converted
    // record is looked at.
    ASSERT_NE(calc.ConvCalcInf(&v24, &converted), nullptr);
    ExpectConverted<CALC_INF_V24>(converted, "val(2,3)*2");
    ASSERT_NE(calc.ConvCalcInf(&v17, &converted), nullptr);
    ExpectConverted<CALC_INF_V17>(converted, "val(2,1)+1");

    const CALC_INF_V24 list24[2] = {v24, v24};
    EXPECT_EQ(calc.AddCalcCh(list24, 2), 1);
    EXPECT_EQ(calc.AddCalcCh(&v17, 1), 1);
    ASSERT_EQ(calc.GetCalcChNum(), 3);
    ExpectConverted<CALC_INF_V17>(*calc.GetCalcInfPtr(3), "val(2,1)+1");

    // A 79-character formula fills the old field; an unterminated one is refused.
    const std::string longest(79, '1');
    const auto full = OldRecord<CALC_INF_V17>(longest.c_str(), "comment", "mV");
    ASSERT_NE(calc.ConvCalcInf(&full, &converted), nullptr);
    EXPECT_EQ(converted.GetFormula(), longest);
    auto broken = OldRecord<CALC_INF_V17>("1", "comment", "mV");
    // Overwrites the entire field, terminator included; conversion and adding must both refuse
    // such a record.
    std::memset(broken.data() + CALC_INF_V17::kFormulaOffset, '1', CALC_INF_V17::kFormulaSize);
    EXPECT_EQ(calc.ConvCalcInf(&broken, &converted), nullptr);
    EXPECT_EQ(calc.AddCalcCh(&broken, 1), 0);
    auto badKind = OldRecord<CALC_INF_V24>("1", "comment", "mV");
    badKind.SetI32(0, 77);
    EXPECT_EQ(calc.AddCalcCh(&badKind, 1), 0);
    // The two refused additions have left the list as it was.
    EXPECT_EQ(calc.GetCalcChNum(), 3);
}

TEST(CalcInfRecord, LoadsStoredBytesOfEachVersion)
{
    const auto v24 = OldRecord<CALC_INF_V24>("val(2,3)*2", "comment", "mV");
    const auto v17 = OldRecord<CALC_INF_V17>("val(2,1)+1", "comment", "mV");
    CALC_INF current = Formula("pos()");
    CALC_INF loaded;
    ASSERT_TRUE(LoadCalcInf(v24.data(), v24.size(), loaded));
    ExpectConverted<CALC_INF_V24>(loaded, "val(2,3)*2");
    ASSERT_TRUE(LoadCalcInf(v17.data(), v17.size(), loaded));
    ExpectConverted<CALC_INF_V17>(loaded, "val(2,1)+1");
    ASSERT_TRUE(LoadCalcInf(current.data(), current.size(), loaded));
    EXPECT_EQ(loaded, current);

    // The copy shows that a failed load leaves its output untouched, whether the length, the
    // pointer or the content was at fault.
    const CALC_INF before = loaded;
    EXPECT_FALSE(LoadCalcInf(current.data(), 511, loaded));
    EXPECT_FALSE(LoadCalcInf(current.data(), 0, loaded));
    EXPECT_FALSE(LoadCalcInf(nullptr, 512, loaded));
    CALC_INF damaged = current;
    damaged.SetType(42);
    EXPECT_FALSE(LoadCalcInf(damaged.data(), damaged.size(), loaded));
    EXPECT_EQ(loaded, before);
}

TEST_F(CalcTest, MaxMinKeepsFirstPositionAndIgnoresNaN)
{
    AddFormula("5");
    AddFormula("sqrt(pos()-3)"); // NaN for the first three positions
    calc.ResetCalc();
    double hi = 0, lo = 0;
    int64_t hiPos = -1, loPos = -1;
    // The arguments are a start and a count, so this covers 10 to 59. On a constant signal both
    // extremes stay at the first position, as equal values do not replace an earlier one.
    ASSERT_EQ(calc.GetMaxMinVal(1, 10, 50, &hi, &hiPos, &lo, &loPos, 0, 0), 0);
    EXPECT_EQ(hi, 5.0);
    EXPECT_EQ(lo, 5.0);
    EXPECT_EQ(hiPos, 10);
    EXPECT_EQ(loPos, 10);
    // Covers 0 to 19. The NaN results at 0 to 2 are skipped, so the minimum is sqrt(0) at 3 and
    // the maximum is sqrt(16) = 4 at 19.
    ASSERT_EQ(calc.GetMaxMinVal(2, 0, 20, &hi, &hiPos, &lo, &loPos, 0, 0), 0);
    EXPECT_EQ(hi, 4.0);
    EXPECT_EQ(hiPos, 19);
    EXPECT_EQ(lo, 0.0);
    EXPECT_EQ(loPos, 3);
    EXPECT_EQ(calc.GetMaxMinVal(9, 0, 20, &hi, &hiPos, &lo, &loPos, 0, 0), CALC_ERROR_FUNCCH);
    EXPECT_EQ(calc.GetMaxMinVal(1, 0, 0, &hi, &hiPos, &lo, &loPos, 0, 0), CALC_ERROR_SAMPLE);
    // Longer than one piece of the evaluation; the extremes lie in the last piece.
    const int n = AddFormula("range(pos(),5000,5000)*7-range(pos(),6000,6000)*3");
    calc.ResetCalc();
    ASSERT_EQ(calc.GetMaxMinVal(n, 0, 8000, &hi, &hiPos, &lo, &loPos, 0, 0), 0);
    EXPECT_EQ(hi, 7.0);
    EXPECT_EQ(hiPos, 5000);
    EXPECT_EQ(lo, -3.0);
    EXPECT_EQ(loPos, 6000);
}

TEST_F(CalcTest, CallbacksPostNotices)
{
    calc.SetIdentifier(42);
    target.Clear();
    EXPECT_EQ(CCalc::CalcCallBackFunc(2, CALC_TYPE_ABS, &calc), 0);
    EXPECT_EQ(calc.GetCalcChNum(), 1);
    CALC_INF inf = Formula("1");
    EXPECT_EQ(CCalc::CalcCallBackFunc(3, reinterpret_cast<intptr_t>(&inf), &calc), 0);
    EXPECT_EQ(calc.GetCalcChNum(), 2);
    EXPECT_EQ(CCalc::CalcCallBackFunc(3, 0, &calc), 0);
    calc.GetCalcCh(2)->DoCallBackFunc(5, 0);
    calc.GetCalcCh(1)->DoCallBackFunc(1, 0);
    std::vector<std::pair<uintptr_t, intptr_t>> seen;
    while (auto m = target.Pop())
        seen.emplace_back(m->wParam, m->lParam);
    // Five calls leave four notices. The three static calls account for two, both (2, 0); the two
    // made on channels pass on their own code together with the identifier 42 set above.
    const std::vector<std::pair<uintptr_t, intptr_t>> want = {{2, 0}, {2, 0}, {5, 42}, {1, 42}};
    EXPECT_EQ(seen, want);
}

TEST_F(CalcTest, ExpressionTexts)
{
    device->SetName("REC-1");
    CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_ABS);
    inf.SetChannel(2);
    calc.AddCalcCh(&inf, 1);
    // Index 3 is outside the list of one device, so the text names no device. A valid index is
    // shown counting from 1, and the channel is padded to two digits.
    inf.SetDeviceIndex(3);
    calc.AddCalcCh(&inf, 1);
    std::string text;
    EXPECT_STREQ(calc.GetCalcCh(1)->GetCalcFormula(text), "|No.1:REC-1:CH02|");
    EXPECT_STREQ(calc.GetCalcCh(2)->GetCalcFormula(text), "|Device None:CH02|");
    EXPECT_STREQ(calc.GetCalcCh(1)->GetFuncTitle(text), "Absolute value");
}

TEST(CalcCache, GrowsInChunks)
{
    CCalcCacheData column(0, 1);
    EXPECT_TRUE(column.Write(1000000000, 2.5)); // one chunk, not a slot per sample
    // The filled length is the highest written position plus one, no matter how many slots below
    // it were written.
    EXPECT_EQ(column.GetFilled(), 1000000001);
    double v = 1.0;
    EXPECT_TRUE(column.Read(1000000000, v));
    EXPECT_EQ(v, 2.5);
    // A slot below the filled length that was never written reads as 0 with success, so a true
    // result does not prove that a value was stored there.
    EXPECT_TRUE(column.Read(5, v));
    EXPECT_EQ(v, 0.0);
    EXPECT_FALSE(column.Read(1000000001, v));
    // kMaxEntries is itself already out of range.
    EXPECT_FALSE(column.Write(CCalcCacheData::kMaxEntries, 1.0));
    EXPECT_FALSE(column.Write(-1, 1.0));

    CCalcCache cache;
    EXPECT_EQ(cache.GetLastPosition(0, 0), 0);
    EXPECT_TRUE(cache.Write(0, 0, 3, 1.0));
    // The answer is the position after the last one written, 4 after a write at 3, and 0 when
    // there is no column yet.
    EXPECT_EQ(cache.GetLastPosition(0, 0), 4);
    cache.Clear();
    EXPECT_EQ(cache.GetColumnCount(), 0u);
}

TEST_F(CalcTest, DevicesComeAndGo)
{
    FakeMemoryDevice second(2, 10, Signal);
    EXPECT_EQ(calc.AddDevice(nullptr), 1);
    // Inserting at 0 puts the new device in front. The returned number is the device count, and
    // the null added before left it at 1.
    EXPECT_EQ(calc.InsertDevice(0, &second), 2);
    EXPECT_EQ(second.LiveReaders(), 1u);
    calc.DeleteDevice(0);
    EXPECT_EQ(second.LiveReaders(), 0u);
    EXPECT_EQ(calc.GetDeviceCount(), 1);
    CDevice* list[] = {&second, nullptr, &second};
    // The null entry is skipped but the repeated device is taken twice: 1 + 2 = 3.
    EXPECT_EQ(calc.AddDevice(list, 3), 3);
    // Init releases the readers on the local device, which is destroyed at the end of this test,
    // before TearDown runs.
    calc.Init(&target, kNotice);
    EXPECT_EQ(calc.GetDeviceCount(), 0);
    EXPECT_EQ(second.LiveReaders(), 0u);
    EXPECT_EQ(device->LiveReaders(), 0u);
}

} // namespace

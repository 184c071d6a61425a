// Fuzz target of the formula language and the calculation channels. The
// first byte chooses the decimal mark of the language's own checks and the
// kind of values read; the rest is the formula, and a second formula after a
// line feed.
//
// The language alone: every text is checked with either decimal mark; what
// the check accepts must become a program whose every operation finds its
// operands; any text evaluates without fault, over a block as one at a time.
//
// The calculation channels: the formulas become channels 2 and 3 of two
// calculation groups over the devices of a recording as the program makes
// them (a TW8400, a TW2200 and a generic device, see FuzzRecording.h;
// channel 1 reads them too, for the functions that read other channels). The channel functions are the program's own
// (val, MovAvg, dif, int, func, intx, RMSx, ...). One group evaluates the
// positions one at a time, the other in blocks: every value and result code
// must be the same; and nothing may crash or run away however the formula
// names its devices, channels, windows and other channels.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/Function.h"
#include "framework/Device.h"
#include "framework/MeasureFile.h"
#include "fuzz/FuzzInput.h"
#include "fuzz/FuzzRecording.h"

namespace {

void Require(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "formula broken: %s\n", what);
        std::abort();
    }
}

bool Same(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)); }

// ---- the language alone ----------------------------------------------------------------

// What a function of the channels answers in the language's own checks:
// their real forms run in the channels below.
double Constant(int, const double*, void*, int*) { return 1.0; }

void CheckLanguage(char mark, std::string_view formula)
{
    // The language's words include the channel functions: they are known by
    // name and argument count as the channels' reference check knows them.
    CFunction f(mark);
    for (const char* name : {"func", "difx", "ddifx", "intx", "dintx"})
        f.AddFunc(name, 1, Constant, nullptr);
    for (const char* name : {"val", "dif", "ddif", "int", "dint"})
        f.AddFunc(name, 2, Constant, nullptr);
    for (const char* name : {"val2", "movavg", "rmsx"})
        f.AddFunc(name, 3, Constant, nullptr);
    f.AddFunc("pos", 0, Constant, nullptr);
    int position = -1;
    const FORMULA_ERROR_CODE code = f.FormulaCheck(formula, &position);
    Require(position >= 0 && size_t(position) <= formula.size(), "an error position outside the text");
    Require(code == FORMULA_OK || (code >= 1001 && code <= 1019), "an unknown check result");
    std::string text;
    Require(!f.GetErrorStr(code, text).empty(), "a check result without a text");

    // The NUL-terminated form sees the formula up to its first NUL.
    const std::string upToNul(formula.substr(0, formula.find('\0')));
    int position2 = -1;
    const FORMULA_ERROR_CODE code2 = f.FormulaCheck(upToNul.c_str(), &position2);
    if (upToNul.size() == formula.size())
        Require(code2 == code && position2 == position, "the two forms of the check disagree");

    // Any text may be parsed and run; a checked one must be well formed.
    f.Analize(std::string(formula));
    int error = 0;
    f.SetReg(1, 2.5);
    const double value = f.Calc(&error);
    if (f.CanCalcBlock()) {
        double values[3] = {};
        int errors[3] = {};
        Require(f.CalcBlock(3, values, errors), "a block refused");
        for (int i = 0; i < 3; ++i)
            Require(errors[i] == error && Same(values[i], value), "a block differs from one evaluation");
    }
    if (code == FORMULA_OK)
        Require(f.IsProgramWellFormed(), "a checked formula became a broken program");
    (void)f.CallsWithArgument({"func", "difx", "ddifx", "intx", "dintx"}, 3);
}

// ---- the calculation channels ----------------------------------------------------------

// The program's devices of a recording of three (FuzzRecording.h): a
// TW8400 device of 40 samples, a TW2200 device of 30 and a generic one of
// 50, in that order.
struct Recordings {
    fuzzing::Scratch scratch{"formula-fuzz-", "unused"};
    CDevice* devices[3] = {};
    Recordings()
    {
        fuzzing::LoadDevicePlugins();
        const std::string path = fuzzing::MakeRecording(scratch.dir);
        CMeasureFile file;
        if (!file.Open(path.c_str(), devices, 3, nullptr, 0) || !devices[2])
            fuzzing::Broken("the recording does not open");
    }
};

const Recordings& TheRecordings()
{
    static const Recordings recordings;
    return recordings;
}

// Channel 1 reads the recordings; channels 2 and 3 are the formulas.
void Fill(CCalc& calc, std::string_view formula2, std::string_view formula3)
{
    while (calc.GetCalcChNum() > 0)
        calc.DeleteCalcCh(calc.GetCalcChNum());
    for (std::string_view text : {std::string_view("val(1,2)*2+val(3,1)"), formula2, formula3}) {
        CALC_INF inf = CALC_INF::MakeDefault(CALC_TYPE_FORMULA);
        inf.SetFormula(std::string(text).c_str());
        calc.AddCalcCh(&inf, 1);
    }
    calc.ResetCalc();
}

void CheckChannels(std::string_view formula2, std::string_view formula3, int valueKind)
{
    const Recordings& r = TheRecordings();
    CCalc reference, blocks;
    for (CCalc* calc : {&reference, &blocks}) {
        calc->SetDecimalPoint(2);
        for (CDevice* device : r.devices)
            calc->AddDevice(device);
        calc->SetSamplingRate(1000);
        Fill(*calc, formula2, formula3);
    }
    for (int number = 2; number <= 3; ++number) {
        if (CCalcCh* ch = reference.GetCalcCh(number)) {
            int position = -1;
            const int code = ch->CheckFormula(&position);
            std::string text;
            Require(code == 0 || !ch->GetFormulaErrorStr(code, text).empty(), "a channel's fault without a text");
            std::vector<int> numbers;
            ch->GetChannelReferences(numbers);
            ch->RefersToChannel(1);
        }
    }
    Fill(reference, formula2, formula3);

    // Positions before the recordings, at the start, and over the end of each.
    const int64_t starts[] = {-3, 26, 36, 46};
    constexpr int kCount = 8;
    for (int number = 2; number <= 3; ++number) {
        std::vector<double> want(std::size(starts) * kCount);
        std::vector<int> wantCodes(want.size());
        for (size_t s = 0; s < std::size(starts); ++s)
            for (int i = 0; i < kCount; ++i)
                wantCodes[s * kCount + size_t(i)] =
                    reference.DoCalc(number, starts[s] + i, &want[s * kCount + size_t(i)], valueKind, 0);
        Fill(blocks, formula2, formula3); // from the start: random numbers too
        for (size_t s = 0; s < std::size(starts); ++s) {
            double got[kCount];
            int codes[kCount];
            Require(blocks.DoCalcValues(number, starts[s], kCount, got, codes, valueKind, 0) == 0, "a block refused");
            for (int i = 0; i < kCount; ++i) {
                Require(codes[i] == wantCodes[s * kCount + size_t(i)], "a block's result code differs");
                Require(Same(got[i], want[s * kCount + size_t(i)]), "a block's value differs");
            }
        }
        double mx = 0, mn = 0;
        int64_t px = -1, pn = -1;
        blocks.GetMaxMinVal(number, 0, kCount * 4, &mx, &px, &mn, &pn, valueKind, 0);
        Fill(reference, formula2, formula3);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char mark = (data[0] & 1) ? ',' : '.';
    const int valueKind = (data[0] >> 1) & 1;
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t split = text.find('\n');
    const std::string_view formula = text.substr(0, split);
    const std::string_view second = split == std::string_view::npos ? std::string_view("func(2)+1") : text.substr(split + 1);

    CheckLanguage(mark, formula);
    // A channel's formula is a text of at most the record's field: the
    // channels see it up to its first NUL, as they store it.
    CheckChannels(formula.substr(0, formula.find('\0')), second.substr(0, second.find('\0')), valueKind);
    return 0;
}

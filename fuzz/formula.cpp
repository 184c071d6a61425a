// Fuzz target of the formula language: every input is checked with both
// decimal marks; whatever the check accepts must become a program whose
// every operation finds its operands, and must evaluate without fault; any
// text run over a block of samples must give each sample what one run gives.
// The first byte chooses the decimal mark, the rest is the formula.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "calc/Function.h"

namespace {

double Sum(int count, const double* args, void*, int* error)
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += args[i];
    if (count > 0 && TruncateArgument(args[0], 0) == 13)
        *error = -5;
    return s;
}

int SumBlock(int count, const CFunction::BlockArgs& args, int samples, double* out, int* error, void*)
{
    int stopped = 0;
    for (int i = 0; i < samples; ++i) {
        if (error[i] != 0)
            continue;
        double s = 0.0;
        for (int k = 0; k < count; ++k)
            s += args.At(k, i);
        if (count > 0 && TruncateArgument(args.At(0, i), 0) == 13)
            error[i] = -5, ++stopped;
        out[i] = s;
    }
    return stopped;
}

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

void RegisterChannelFunctions(CFunction& f)
{
    const struct {
        const char* name;
        int args;
    } functions[] = {{"val", 2}, {"val2", 3}, {"func", 1}, {"MovAvg", 3}, {"dif", 2}, {"ddif", 2}, {"int", 2},
                     {"dint", 2}, {"pos", 0}, {"intx", 1}, {"dintx", 1}, {"difx", 1}, {"ddifx", 1}, {"RMSx", 3}};
    for (const auto& fn : functions)
        f.AddFunc(fn.name, fn.args, Sum, nullptr, SumBlock);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const char mark = (data[0] & 1) ? ',' : '.';
    const std::string_view formula(reinterpret_cast<const char*>(data + 1), size - 1);

    CFunction f(mark);
    RegisterChannelFunctions(f);
    int position = -1;
    const FORMULA_ERROR_CODE code = f.FormulaCheck(formula, &position);
    Require(position >= 0 && size_t(position) <= formula.size());
    Require(code == FORMULA_OK || (code >= 1001 && code <= 1019));
    std::string text;
    Require(!f.GetErrorStr(code, text).empty());

    // The NUL-terminated form sees the formula up to its first NUL.
    const std::string upToNul(formula.substr(0, formula.find('\0')));
    int position2 = -1;
    const FORMULA_ERROR_CODE code2 = f.FormulaCheck(upToNul.c_str(), &position2);
    if (upToNul.size() == formula.size())
        Require(code2 == code && position2 == position);

    // Any text may be parsed and run; a checked one must be well formed.
    f.Analize(std::string(formula));
    int error = 0;
    f.SetReg(1, 2.5);
    const double value = f.Calc(&error);
    if (f.CanCalcBlock()) {
        double values[3] = {};
        int errors[3] = {};
        Require(f.CalcBlock(3, values, errors));
        for (int i = 0; i < 3; ++i)
            Require(errors[i] == error && (std::memcmp(&values[i], &value, sizeof value) == 0 ||
                                           (std::isnan(values[i]) && std::isnan(value))));
    }
    if (code == FORMULA_OK)
        Require(f.IsProgramWellFormed());
    (void)f.CallsWithArgument({"func", "difx", "ddifx", "intx", "dintx"}, 3);
    return 0;
}

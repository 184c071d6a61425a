/*
 * Builds the word lists and the faulty character patterns for checking formulas, and reads the
 * numbers in them. The lists are written once, with "." as decimal mark and "," as separator; the
 * comma form is derived from them by exchanging characters, so both keep the same rows in the same
 * order. FormulaVocabulary::For builds the two forms on first use and then hands out the same
 * objects. ScanFormulaNumber works without the lists and turns to DecimalMagnitude only when a
 * number does not fit a double.
 */
#include "calc/FormulaVocabulary.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace {

// The 33 function names of the digit-before-name and empty-argument patterns.
const char* const kMulFuncNames[] = {
    "sin", "cos", "tan", "asin", "acos", "atan", "abs", "ceil", "floor", "mod", "rint",
    "exp", "ln", "log10", "sqrt", "cbrt", "pow", "rms", "rand", "range", "val", "val2",
    "func", "movavg", "dif", "ddif", "int", "dint", "difx", "ddifx", "intx", "dintx", "rmsx",
};

// Function names in reserve and func1 to func3 include their "(", so a bare name does not match. A
// name in func1 to func3 also stands in reserve; "func(" and "pos(" are in reserve alone.
FormulaVocabulary MakeDotVocabulary()
{
    FormulaVocabulary v;
    v.reserve = {"(", ")", ",", "+", "-", "*", "/", "^", "sin(", "cos(", "tan(", "asin(", "acos(", "atan(",
                 "abs(", "ceil(", "floor(", "mod(", "rint(", "exp(", "ln(", "log10(", "sqrt(", "cbrt(", "pow(",
                 "rms(", "rand(", "range(", "val(", "val2(", "func(", "movavg(", "dif(", "ddif(", "int(",
                 "dint(", "pos(", "intx(", "dintx(", "difx(", "ddifx(", "pi", "rmsx(", "reg0", "reg1", "reg2",
                 "reg3", "reg4", "reg5", "reg6", "reg7"};
    v.func1 = {"asin(", "acos(", "atan(", "abs(", "sin(", "cos(", "tan(", "ceil(", "floor(", "rint(", "exp(",
               "ln(", "log10(", "sqrt(", "cbrt(", "rms(", "rand(", "intx(", "dintx(", "difx(", "ddifx("};
    v.func2 = {"pow(", "mod(", "val(", "dif(", "ddif(", "int(", "dint("};
    v.func3 = {"val2(", "range(", "movavg(", "rmsx("};
    const char ops[] = "+-*/^";
    // All 25 pairs of two operators, "+-" and "--" included.
    for (char a : std::string_view(ops))
        for (char b : std::string_view(ops))
            v.multiOperator.push_back(std::string{a, b});
    for (char after : std::string_view("),."))
        for (char op : std::string_view(ops))
            v.multiOperator2.push_back(std::string{op, after});
    // A digit, "." or ")" directly before a name, as in "2sin" or ")cos".
    for (const char* name : kMulFuncNames)
        for (char before : std::string_view("0123456789.)"))
            v.mulFunc.push_back(std::string(1, before) + name);
    // asin, acos and atan come first so that their faults are not reported
    // as those of sin, cos and tan found inside them.
    std::vector<std::string> order = {"asin", "acos", "atan"};
    for (const char* name : kMulFuncNames) {
        std::string_view n(name);
        if (n != "asin" && n != "acos" && n != "atan")
            order.emplace_back(name);
    }
    // "+" and "-" are left out because an argument may begin with a sign: "sin(*" is a fault,
    // "sin(-" is not.
    for (const std::string& name : order)
        for (char after : std::string_view("),*/^."))
            v.mulFunc2.push_back(name + "(" + after);
    v.mulStr = {"(,", "(*", "(/", "(^", ")(", ",)", "(.", ")."};
    for (char d = '0'; d <= '9'; ++d)
        v.mulStr.push_back(std::string{')', d});
    // 0 and 2 are missing because "log10(" and "val2(" end that way; with them in the list, those
    // two functions would be reported as faults.
    for (char d : std::string_view("13456789"))
        v.mulStr.push_back(std::string{d, '('});
    v.mulStr2 = {",,", ",*", ",/", ",^"};
    v.mulStr3 = {".+", ".-", ".*", "./", ".^", "..", ",.", ".(", ".)", ".,"};
    return v;
}

// Both exchanges happen in one step per character, so ",." becomes ";,". Replacing "." first and
// "," afterwards would turn it into ";;".
void ToCommaForm(std::vector<std::string>& rows)
{
    for (std::string& row : rows)
        for (char& c : row)
            c = c == '.' ? ',' : c == ',' ? ';' : c;
}

FormulaVocabulary MakeCommaVocabulary()
{
    FormulaVocabulary v = MakeDotVocabulary();
    v.decimalMark = ',';
    v.separator = ';';
    // A list not named here would keep its dot spelling in the comma form.
    for (auto* rows : {&v.reserve, &v.func1, &v.func2, &v.func3, &v.multiOperator, &v.multiOperator2, &v.mulFunc,
                       &v.mulFunc2, &v.mulStr, &v.mulStr2, &v.mulStr3})
        ToCommaForm(*rows);
    return v;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Roughly log10 of a decimal number written with '.': positive for a number
// of 1 or more, zero or negative below. Used only to classify out-of-range
// numbers, whose magnitude is far from both ends.
long DecimalMagnitude(const std::string& number)
{
    const size_t e = number.find_first_of("eE");
    const std::string mantissa = number.substr(0, e);
    long exponent = 0;
    if (e != std::string::npos) {
        const char* first = number.data() + e + 1;
        // from_chars accepts a leading "-" but no "+".
        if (*first == '+')
            ++first;
        long parsed = 0;
        auto [ptr, ec] = std::from_chars(first, number.data() + number.size(), parsed);
        (void)ptr;
        // Far beyond any double either way; bounded so that the sums below
        // cannot overflow for an exponent written near the integer limit.
        exponent = ec == std::errc::result_out_of_range ? (*first == '-' ? -100000 : 100000)
                                                        : std::clamp(parsed, -100000L, 100000L);
    }
    const size_t dot = mantissa.find('.');
    const std::string whole = mantissa.substr(0, dot);
    // Leading zeros do not count: "00123.4e5" has 3 whole digits and gives 3 + 5 = 8.
    const size_t firstNonZero = whole.find_first_not_of('0');
    if (firstNonZero != std::string::npos)
        return long(whole.size() - firstNonZero) + exponent;
    if (dot == std::string::npos)
        return -100000;
    const std::string fraction = mantissa.substr(dot + 1);
    // Zeros after the mark lower the result: "0.001e400" gives -2 + 400 = 398. A number of zeros
    // alone gives -100000.
    const size_t lead = fraction.find_first_not_of('0');
    return lead == std::string::npos ? -100000 : -long(lead) + exponent;
}

} // namespace

// Any mark other than "," selects the dot form. The references stay good for the life of the
// process.
const FormulaVocabulary& FormulaVocabulary::For(char decimalMark)
{
    static const FormulaVocabulary dot = MakeDotVocabulary();
    static const FormulaVocabulary comma = MakeCommaVocabulary();
    return decimalMark == ',' ? comma : dot;
}

// Returns how many characters at the start of text form a number, or 0 for none, in which case
// value and overflow are not written. Either pointer may be null. A sign in front is not part of
// the number.
size_t ScanFormulaNumber(std::string_view text, char decimalMark, double* value, bool* overflow)
{
    size_t i = 0;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i]))
        ++i, ++digits;
    if (i < text.size() && text[i] == decimalMark) {
        ++i;
        while (i < text.size() && IsDigit(text[i]))
            ++i, ++digits;
    }
    // A mark alone is no number, while "5." and ".5" both are.
    if (digits == 0)
        return 0;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-'))
            ++j;
        size_t expDigits = 0;
        while (j < text.size() && IsDigit(text[j]))
            ++j, ++expDigits;
        // The exponent counts only if it has digits: in "2exp(" the number is just "2", and the
        // "e" stays with the name.
        if (expDigits > 0)
            i = j;
    }
    if (value || overflow) {
        std::string copy(text.substr(0, i));
        // from_chars knows only "." as decimal mark.
        for (char& c : copy)
            if (c == decimalMark)
                c = '.';
        double result = 0.0;
        auto [end, ec] = std::from_chars(copy.data(), copy.data() + copy.size(), result, std::chars_format::general);
        bool tooLarge = false;
        if (ec == std::errc::result_out_of_range) {
            // from_chars leaves the value alone: tell a huge number from a tiny
            // one by the decimal exponent of its first significant digit.
            tooLarge = DecimalMagnitude(copy) > 0;
            result = 0.0;
        }
        (void)end;
        // "1e400" gives HUGE_VAL with overflow set; "1e-400" gives 0 without it.
        if (value)
            *value = tooLarge ? HUGE_VAL : result;
        if (overflow)
            *overflow = tooLarge || !std::isfinite(result);
    }
    return i;
}

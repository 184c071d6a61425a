/*
 * Tests CFunction from both sides: FormulaCheck, which gives a code and a position for a text, and
 * Analize followed by Calc, which turns a text into a program and runs it. Two tables carry most
 * cases, and each row gets a new instance with its own decimal mark. The other tests cover shared
 * vocabularies, messages, very long or broken input, registered functions, block runs and the
 * search for channel references. FormulaCheck knows names such as val without registration, but
 * the tests register them with AddFunc before Analize when they need values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>

#include "calc/FormulaVocabulary.h"
#include "calc/Function.h"
#include "platform/core/Strings.h"

namespace {

struct CheckCase {
    const char* formula;
    char mark;
    int code;
    // Zero-based offset into the text, blanks included: in "1 + abc" the unknown word starts at 4.
    // It is also 0 for an accepted formula, so only the code tells whether there is a fault.
    int position;
};

// Every check result, with both decimal marks in the one process.
const CheckCase kCheckCases[] = {
    {"", '.', 0, 0},
    {"-3+1", '.', 0, 0},
    {" Sin (1) + LOG10(100)", '.', 0, 0},
    {"val2(1,2,3)*val(1,2)", '.', 0, 0},
    {"1e-5+2.5E+3", '.', 0, 0},
    {"pos()+func(2)+difx(1)", '.', 0, 0},
    {"sin1", '.', 1001, 0},
    {"1 + abc", '.', 1001, 4},
    {"0x10", '.', 1001, 1},
    {"inf", '.', 1001, 0},
    {"nan+1", '.', 1001, 0},
    {"1e", '.', 1001, 1},
    {"1e999", '.', 1001, 0},
    {"1e9223372036854775807", '.', 1001, 0},
    {"0.1e-9223372036854775808", '.', 0, 0},
    {"2+\xc3\xa9", '.', 1001, 2},
    {"*2", '.', 1002, 0},
    {"2+(*3)", '.', 1002, 3},
    {",5", '.', 1003, 0},
    {".5", '.', 1003, 0},
    {"2*(,1)", '.', 1003, 3},
    {"2*-3", '.', 1004, 1},
    {"(2+)", '.', 1005, 2},
    {"(1))", '.', 1006, 3},
    {"2*(1+(3)", '.', 1007, 2},
    {"val(1,1)*(2+3", '.', 1007, 9}, // the bracket left open, not the first one
    {"(1)+((2)", '.', 1007, 4},
    {"2sin(1)", '.', 1008, 1},
    {"10(2)", '.', 1009, 1},
    {"reg2(1)", '.', 1009, 3},
    {"(1)2", '.', 1009, 2},
    {"val(1,,2)", '.', 1010, 5},
    {"1..2", '.', 1011, 1},
    {"1.+2", '.', 1011, 1},
    {"1.", '.', 1012, 1},
    {"sin()", '.', 1013, 0},
    {"val(,1)", '.', 1003, 4},
    {"rint(2.5)+dint(1,2)+intx(1)", '.', 0, 0},
    {"sqrt(1,2)", '.', 1014, 0},
    {"difx(1,2)", '.', 1014, 0},
    {"pow(2)", '.', 1015, 0},
    {"range(1,2)", '.', 1016, 0},
    {"1,2", '.', 1017, 1},
    {"1 +", '.', 1018, 2},
    {"1.2.3", '.', 1019, 3},
    // atoms side by side, empty brackets and stray separators, which the
    // evaluator would otherwise read as something else
    {"pi2", '.', 1008, 2},
    {"2pi", '.', 1008, 1},
    {"reg10", '.', 1008, 4},
    {"1e3.5", '.', 1008, 3},
    {"pi(2)", '.', 1009, 2},
    {"(1)pi", '.', 1009, 3},
    {"1+()", '.', 1009, 3},
    {"(1,2)", '.', 1017, 2},
    {"sin((1,2))", '.', 1017, 6},
    {"func(1,2)", '.', 1014, 6},
    {"pos(1)", '.', 1013, 4},
    // comma as decimal mark
    {"val(1;2)+1,5", ',', 0, 0},
    {"1.5", ',', 1001, 1},
    {"val(1,2)", ',', 1015, 0},
    {"1,", ',', 1012, 1},
    {";5", ',', 1003, 0},
    {"1,,2", ',', 1011, 1},
    {"val(1;;2)", ',', 1010, 5},
    {"1;2", ',', 1017, 1},
    {"1,2,3", ',', 1019, 3},
    {"1e-5*2,5", ',', 0, 0},
};

TEST(FormulaCheck, TableOfCodesAndPositions)
{
    for (const CheckCase& c : kCheckCases) {
        CFunction f(c.mark);
        // Starts at a value no row expects, so the rows with position 0 also prove that
        // FormulaCheck writes the position when it accepts a text.
        int position = -1;
        const int code = f.FormulaCheck(c.formula, &position);
        // EXPECT rather than ASSERT, so one bad row does not hide the others. The mark is printed
        // because a text can change meaning with it: "val(1,2)" passes with '.' but has too few
        // arguments with ','.
        EXPECT_EQ(code, c.code) << "'" << c.formula << "' mark " << c.mark;
        EXPECT_EQ(position, c.position) << "'" << c.formula << "' mark " << c.mark;
    }
}

TEST(FormulaCheck, MarksAreChosenPerInstance)
{
    CFunction dot('.');
    CFunction comma(',');
    EXPECT_EQ(dot.FormulaCheck("1.5+val(1,2)"), FORMULA_OK);
    EXPECT_EQ(comma.FormulaCheck("1,5+val(1;2)"), FORMULA_OK);
    // Made after the comma instance has been used; it would refuse this text if that instance had
    // changed a vocabulary both share.
    CFunction dotAgain('.');
    EXPECT_EQ(dotAgain.FormulaCheck("1.5+val(1,2)"), FORMULA_OK);
    EXPECT_EQ(FormulaVocabulary::For(',').mulStr3.front(), ",+");
    EXPECT_EQ(FormulaVocabulary::For('.').mulStr3.front(), ".+");
}

TEST(FormulaCheck, VocabularyTablesHaveTheirRows)
{
    // The counts pin the tables: a row added or lost by accident fails here even if no formula in
    // the tests uses it.
    const FormulaVocabulary& v = FormulaVocabulary::For('.');
    EXPECT_EQ(v.reserve.size(), 51u);
    EXPECT_EQ(v.func1.size(), 21u);
    EXPECT_EQ(v.func2.size(), 7u);
    EXPECT_EQ(v.func3.size(), 4u);
    EXPECT_EQ(v.multiOperator.size(), 25u);
    EXPECT_EQ(v.multiOperator2.size(), 15u);
    EXPECT_EQ(v.mulFunc.size(), 396u);
    EXPECT_EQ(v.mulFunc2.size(), 198u);
    EXPECT_EQ(v.mulStr.size(), 26u);
    EXPECT_EQ(v.mulStr2.size(), 4u);
    EXPECT_EQ(v.mulStr3.size(), 10u);
    EXPECT_EQ(v.mulFunc2.front(), "asin()");
}

TEST(FormulaCheck, MessagesFollowTheInstanceMark)
{
    CFunction dot('.');
    CFunction comma(',');
    std::string text;
    EXPECT_EQ(dot.GetErrorStr(FORMULA_OK, text), "Syntax checking is finished in an orderly manner.");
    EXPECT_EQ(dot.GetErrorStr(FORMULA_ERR_LEADING_SEPARATOR, text),
              "There is \",\" or \".\" in front of arithmetic expression.");
    // With ',' as decimal mark the argument separator becomes ';', so both characters in the
    // message change.
    EXPECT_EQ(comma.GetErrorStr(FORMULA_ERR_LEADING_SEPARATOR, text),
              "There is \";\" or \",\" in front of arithmetic expression.");
    EXPECT_EQ(dot.GetErrorStr(FORMULA_NOT_CHECKED, text), "Other errors");
    EXPECT_EQ(CFunction::ErrorStringId(FORMULA_ERR_ARGUMENT_FORMAT, '.'), 3618u);
    EXPECT_EQ(CFunction::ErrorStringId(FORMULA_ERR_TWO_MARKS, ','), 3671u);
    // The check table uses each code from 1001 to 1019, and each one needs a text to show.
    for (int code = 1001; code <= 1019; ++code)
        EXPECT_FALSE(dot.GetErrorStr(FORMULA_ERROR_CODE(code), text).empty()) << code;

    platform::SetLanguage(platform::Language::Japanese);
    EXPECT_EQ(comma.GetErrorStr(FORMULA_ERR_TRAILING_OPERATOR, text), "演算式の最後に演算子があります。");
    // The language is not part of the instance, so it is put back for other tests that compare
    // English text. A failed EXPECT above does not leave the test, so this line is still reached.
    platform::SetLanguage(platform::Language::English);
}

TEST(FormulaCheck, ReplaceDelimiterRewritesMarksAndSeparators)
{
    // An array, not a pointer to a literal, because the text is rewritten in place. It holds both
    // characters on purpose: turning '.' into ',' first and then every ',' into ';' would wrongly
    // give "1;5".
    char text[] = "val(1,2)+1.5";
    CFunction::ReplaceDelimiter(text, ',');
    EXPECT_STREQ(text, "val(1;2)+1,5");
}

TEST(FormulaCheck, HostileInputIsRefusedWithoutHarm)
{
    CFunction f('.');
    // Grows by two characters from one, so it ends at 10001 characters: 5001 ones joined by 5000
    // plus signs.
    std::string longSum = "1";
    while (longSum.size() < 10000)
        longSum += "+1";
    EXPECT_EQ(f.FormulaCheck(longSum.c_str()), FORMULA_OK);

    // Code that recursed once per bracket could run out of call stack at this depth, so the text
    // goes through the check, Analize and Calc.
    const std::string nested = std::string(10000, '(') + "1" + std::string(10000, ')');
    EXPECT_EQ(f.FormulaCheck(nested.c_str()), FORMULA_OK);
    f.Analize(nested);
    int error = 0;
    EXPECT_EQ(f.Calc(&error), 1.0);
    EXPECT_TRUE(f.IsProgramWellFormed());

    // With nothing closed, the outermost open bracket is reported, hence position 0.
    const std::string unclosed = std::string(10000, '(') + "1";
    int position = -1;
    EXPECT_EQ(f.FormulaCheck(unclosed.c_str(), &position), FORMULA_ERR_NO_CLOSE);
    EXPECT_EQ(position, 0);

    // These bytes are negative where char is signed, so using one unconverted as a table index or
    // in a ctype call would go out of range.
    std::string high;
    for (int b = 0x80; b <= 0xFF; ++b)
        high.push_back(char(b));
    EXPECT_EQ(f.FormulaCheck(high.c_str(), &position), FORMULA_ERR_UNKNOWN_WORD);
    EXPECT_EQ(position, 0);

    // The literal is split so that the 2 does not become part of the octal escape. As a view of
    // four characters the NUL is an unknown word at 2; as a C string the text ends there and
    // leaves "1+".
    const std::string_view withNul("1+\0" "2", 4);
    EXPECT_EQ(f.FormulaCheck(withNul, &position), FORMULA_ERR_UNKNOWN_WORD);
    EXPECT_EQ(position, 2);
    EXPECT_EQ(f.FormulaCheck(withNul.data(), &position), FORMULA_ERR_TRAILING_OPERATOR);
}

struct EvalCase {
    const char* formula;
    char mark;
    double value;
};

// The rows pin choices that could go either way. Powers group from the left, so 2^3^2 is 8^2 = 64,
// not 512; a leading minus binds more loosely than ^, so -2^2 is -4. rint takes halves upwards
// (2.5 to 3, -2.5 to -2), range includes both bounds, and mod keeps the sign of its first
// argument.
const EvalCase kEvalCases[] = {
    {"", '.', 0.0},
    {"1-2-3", '.', -4.0},
    {"2^3^2", '.', 64.0},
    {"2*3^2", '.', 36.0},
    {"8/2/2", '.', 2.0},
    {"1+2*3", '.', 7.0},
    {"(1+2)*3", '.', 9.0},
    {"-3+1", '.', -2.0},
    {"-2^2", '.', -4.0},
    {"-2*3", '.', -6.0},
    {"(-2)*3", '.', -6.0},
    {"2*(-3)", '.', -6.0},
    {"+4", '.', 4.0},
    {"pi", '.', 3.1415926535},
    {"2*pi", '.', 6.283185307},
    {"cbrt(-8)", '.', -2.0},
    {"cbrt(27)", '.', 3.0},
    {"rint(2.5)", '.', 3.0},
    {"rint(-2.5)", '.', -2.0},
    {"range(5,1,5)", '.', 1.0},
    {"range(6,1,5)", '.', 0.0},
    {"range(-1,-1,0)", '.', 1.0},
    {"mod(7,3)", '.', 1.0},
    {"mod(-7,3)", '.', -1.0},
    {"pow(2,10)", '.', 1024.0},
    {"abs(-3)+sqrt(16)+log10(1000)", '.', 10.0},
    {"ln(exp(2))", '.', 2.0},
    {"sin(0)+cos(0)+tan(0)+asin(0)+acos(1)+atan(0)", '.', 1.0},
    {"ceil(1.2)+floor(1.8)", '.', 3.0},
    {"rms(2)", '.', 1.4142135623730951},
    {"reg3*2+reg0", '.', 3.0},
    {"1e-5", '.', 1e-5},
    {"2.5E+3", '.', 2500.0},
    {"val(1,2)", '.', 3.0},
    {"val2(1,2,-3)*2", '.', 0.0},
    {"1,5*2", ',', 3.0},
    {"pow(2;3)+val(1;2)", ',', 11.0},
    {"-(1,5)", ',', -1.5},
};

double SumArgs(int count, const double* args, void*, int*)
{
    double s = 0.0;
    for (int i = 0; i < count; ++i)
        s += args[i];
    return s;
}

TEST(FormulaEvaluation, TableOfValues)
{
    for (const EvalCase& c : kEvalCases) {
        CFunction f(c.mark);
        f.AddFunc("val", 2, SumArgs, nullptr);
        f.AddFunc("val2", 3, SumArgs, nullptr);
        // Makes "reg3*2+reg0" come to 3.0, which also needs reg0, never set here, to read as 0.
        f.SetReg(3, 1.5);
        // A refused formula ends the whole test, later rows included, while a wrong value below
        // only marks its own row.
        ASSERT_EQ(f.FormulaCheck(c.formula), FORMULA_OK) << c.formula;
        f.Analize(c.formula);
        EXPECT_TRUE(f.IsProgramWellFormed()) << c.formula;
        int error = 0;
        // The tolerance covers the table's ten-decimal pi, which is about 9e-11 below the full
        // value.
        EXPECT_NEAR(f.Calc(&error), c.value, 1e-9) << c.formula;
        EXPECT_EQ(error, 0);
    }
}

// Counts its calls through context and returns 100 even when it sets the error, so a test can see
// whether a failed result was used.
double Failing(int, const double* args, void* context, int* error)
{
    ++*static_cast<int*>(context);
    if (args[0] > 1)
        *error = -5;
    return 100.0;
}

TEST(FormulaEvaluation, RegisteredFunctionErrorStopsTheRun)
{
    CFunction f('.');
    int calls = 0;
    ASSERT_EQ(f.AddFunc("Boom", 1, Failing, &calls), 1);
    // Traced: 7 is pushed, boom(2) sets -5 and the run stops, so neither the multiplication nor
    // boom(0) happens and calls stays at 1. The name was registered as "Boom", so case does not
    // matter.
    f.Analize("7+boom(2)*3+boom(0)");
    int error = 0;
    EXPECT_EQ(f.Calc(&error), 7.0); // the value on top of the stack when it stopped
    EXPECT_EQ(error, -5);
    EXPECT_EQ(calls, 1);

    // The caller clears the code; Calc does not.
    f.Analize("boom(0)");
    error = 0;
    EXPECT_EQ(f.Calc(&error), 100.0);
    EXPECT_EQ(error, 0);
}

// A sample's index, for runs over blocks: the one-run form answers the
// index set before the run.
int g_sample = 0;
double SampleIndex(int, const double*, void*, int*) { return double(g_sample); }
int SampleIndexBlock(int, const CFunction::BlockArgs&, int count, double* out, int* error, void*)
{
    for (int i = 0; i < count; ++i)
        if (error[i] == 0)
            out[i] = double(i);
    return 0;
}
// Returns how many samples failed in this call; those with a code already set are skipped and not
// counted.
int FailingBlock(int, const CFunction::BlockArgs& args, int count, double* out, int* error, void* context)
{
    int stopped = 0;
    for (int i = 0; i < count; ++i)
        if (error[i] == 0) {
            // Argument 0 of sample i. A step of 0 makes all samples read the same element.
            out[i] = Failing(1, &args.values[0][args.steps[0] * i], context, &error[i]);
            stopped += error[i] != 0;
        }
    return stopped;
}

TEST(FormulaEvaluation, BlockRunsGiveEachSampleWhatOneRunGives)
{
    CFunction f('.');
    int calls = 0;
    f.AddFunc("idx", 0, SampleIndex, nullptr, SampleIndexBlock);
    f.AddFunc("boom", 1, Failing, &calls, FailingBlock);
    f.AddFunc("plain", 1, SumArgs, nullptr); // no block form
    f.SetReg(2, 0.5);
    // In the first formula samples 0 and 1 give 7+300+100 = 407, while samples 2 to 4 stop with -5
    // and keep 7, so one block mixes finished and stopped samples.
    for (const char* formula : {"7+boom(idx())*3+boom(0)", "reg2*idx()^2-pi", "cbrt(-idx())+mod(idx(),2)", "",
                                "boom(idx())", "-(idx()+1)/boom(idx()*0)"}) {
        SCOPED_TRACE(formula);
        f.Analize(formula);
        ASSERT_TRUE(f.CanCalcBlock());
        constexpr int kSamples = 5;
        double values[kSamples];
        int errors[kSamples] = {};
        ASSERT_TRUE(f.CalcBlock(kSamples, values, errors));
        for (int i = 0; i < kSamples; ++i) {
            g_sample = i;
            int error = 0;
            // Compared exactly, without a tolerance: both ways of running must give the same
            // double.
            EXPECT_EQ(values[i], f.Calc(&error)) << i;
            EXPECT_EQ(errors[i], error) << i;
        }
    }
    // A sample whose code is set on entry is left alone.
    f.Analize("idx()+1");
    // idx()+1 can only give 1 or 2 here, so a -1.0 left afterwards proves that the sample was not
    // written.
    double values[2] = {-1.0, -1.0};
    int errors[2] = {0, 9};
    ASSERT_TRUE(f.CalcBlock(2, values, errors));
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], -1.0);
    EXPECT_EQ(errors[1], 9);
    // Random numbers, and functions without a block form, run one by one.
    for (const char* formula : {"rand(2)+idx()", "plain(idx())"}) {
        f.Analize(formula);
        EXPECT_FALSE(f.CanCalcBlock()) << formula;
        // CalcBlock refuses by itself as well, so a caller that did not ask CanCalcBlock still
        // learns that it must run Calc for each sample.
        EXPECT_FALSE(f.CalcBlock(2, values, errors)) << formula;
    }
}

TEST(FormulaEvaluation, AddFuncRefusesBadRegistrations)
{
    CFunction f('.');
    EXPECT_EQ(f.AddFunc(nullptr, 1, SumArgs, nullptr), 0);
    EXPECT_EQ(f.AddFunc("x", 1, nullptr, nullptr), 0);
    EXPECT_EQ(f.AddFunc("x", CFunction::kMaxArgs + 1, SumArgs, nullptr), 0);
    // Accepted, but only the first eight characters count, which is why the formula below calls
    // longname.
    EXPECT_EQ(f.AddFunc("LongNameBeyondEight", 1, SumArgs, nullptr), 1);
    f.Analize("longname(2)");
    int error = 0;
    EXPECT_EQ(f.Calc(&error), 2.0);
}

TEST(FormulaEvaluation, UncheckedTextNeverCrashes)
{
    CFunction f('.');
    for (const char* text : {"*", ")))", "(((", "1e", ",,,", "2pi", "sin", "+-*/^"}) {
        f.Analize(text);
        int error = 0;
        const double v = f.Calc(&error);
        (void)v;
        // The code stays 0 for malformed text, so Calc does not report such faults; FormulaCheck
        // has to find them beforehand.
        EXPECT_EQ(error, 0) << text;
    }
}

TEST(FormulaEvaluation, FindsChannelReferencesWithoutRunning)
{
    CFunction f('.');
    // The string_view makes this compare characters; two plain char pointers would compare
    // addresses.
    for (const char* name : {"func", "difx", "ddifx", "val"})
        f.AddFunc(name, name == std::string_view("val") ? 2 : 1, SumArgs, nullptr);
    f.Analize("1+difx(1+2)*2");
    // The argument 1+2 is constant and is worked out to 3, so the search does not depend on a
    // literal number in the text.
    EXPECT_TRUE(f.CallsWithArgument({"func", "difx"}, 3));
    EXPECT_FALSE(f.CallsWithArgument({"func", "difx"}, 2));
    EXPECT_FALSE(f.CallsWithArgument({"func"}, 3));
    f.Analize("func(val(1,1))");
    EXPECT_TRUE(f.CallsWithArgument({"func"}, 7)); // cannot be known: counts as a reference
    f.Analize("val(3,3)");
    EXPECT_FALSE(f.CallsWithArgument({"func"}, 3));
}

} // namespace

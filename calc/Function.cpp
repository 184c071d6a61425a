/*
 * Turns formula text into a postfix program and runs it, either for one set of inputs or for a
 * block of samples at once. FormulaCheck judges the text and changes no state; Analize does not
 * call it and reads whatever it is given, so faults are reported only to a caller that checks
 * first. Analize fills m_program with numbers and pointers to token records and sizes the stack
 * for it. Calc and CalcBlock walk that same program, with registers read at run time. Functions
 * must be registered before Analize, because names are looked up during conversion. CalcBlock
 * answers false for programs it cannot run, and Calc handles those sample by sample.
 */
#include "calc/Function.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "calc/CalcStrings.h"
#include "calc/FormulaVocabulary.h"
#include "platform/core/Strings.h"

namespace {

// The place of the "," record in s_tknTokn, counted from 0. It has to follow if records are put in
// front of it, since LookUp answers this record for the separator of either decimal mark.
constexpr int32_t kSeparatorRecord = 2;

// Plain ASCII, so the result does not depend on the locale; other bytes pass through unchanged.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }
// Only blanks and tabs are dropped from a formula. A line break stays in the text and is judged
// like any other character.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsOperatorChar(char c) { return c == '+' || c == '-' || c == '*' || c == '/' || c == '^'; }

// How deep the value stack of a program gets. Every node pushes and pops the
// same number of values whatever they are (popping an empty stack gives 0),
// so this bound holds for every run.
size_t MaxDepth(const std::vector<CFunction::SCalc>& program)
{
    // For "1+2*3" the program is 1 2 3 * +: the numbers raise depth to 3, "*" takes two and gives
    // one (2), "+" does the same (1), and the answer is 3.
    size_t depth = 0, deepest = 0;
    for (const CFunction::SCalc& node : program) {
        if (node.type == 2 && node.token) {
            const int kind = node.token->kind;
            // Tokens of other kinds touch no value when the program runs, so they must not count
            // here either.
            if (kind != CFunction::kOperator && kind != CFunction::kFunction && kind != CFunction::kConstant &&
                kind != CFunction::kRegister)
                continue;
            const size_t takes = kind == CFunction::kOperator || kind == CFunction::kFunction
                                     ? size_t(std::clamp(int(node.token->argCount), 0, int(CFunction::kMaxArgs)))
                                     : 0;
            // Depth is unsigned and a run never goes below an empty stack, so what is taken is cut
            // to what is there.
            depth -= std::min(depth, takes);
        } else if (node.type != 0) {
            continue;
        }
        deepest = std::max(deepest, ++depth);
    }
    return deepest;
}

// The operator of index (+ - * / ^) on two values.
double Operate(int index, double a, double b)
{
    // The index comes from the operator records of s_tknTokn, and whatever is not 0 to 3 is a
    // power. Division by zero raises no error code; it gives the infinity or NaN of floating-point
    // arithmetic.
    switch (index) {
    case 0: return a + b;
    case 1: return a - b;
    case 2: return a * b;
    case 3: return a / b;
    default: return std::pow(a, b);
    }
}

// Two values in one register: the compiler's own operators on them, each
// the operation on each value alone.
typedef double Two __attribute__((vector_size(16)));

// One operator over a block: each operand a row, or (its row null) one value.
// The result has a row of its own, which no operand's overlaps. Operators
// that have a form over two values at once take four values at a time.
template <typename Op>
void ApplyOperator(int count, const double* a, double aValue, const double* b, double bValue, double* out, Op op)
{
    // A generic lambda, so each pairing of row and single value gets a loop of its own and the
    // choice between them is made once, not for every sample.
    auto run = [count, out, op](auto x, auto y) {
        int i = 0;
        // The power lambda takes plain doubles and cannot be called with Two, so it goes straight
        // to the loop over single values. For the others a count of 10 runs two rounds of four
        // here and leaves samples 8 and 9 to that loop.
        if constexpr (std::is_invocable_v<Op, Two, Two>) {
            for (; i + 4 <= count; i += 4) {
                const Two low = op(x.Pair(i), y.Pair(i)), high = op(x.Pair(i + 2), y.Pair(i + 2));
                // Copying through memcpy asks no 16-byte alignment of the rows, which start at
                // arbitrary multiples of count.
                std::memcpy(out + i, &low, sizeof low);
                std::memcpy(out + i + 2, &high, sizeof high);
            }
        }
        for (; i < count; ++i)
            out[i] = op(x.One(i), y.One(i));
    };
    struct Row {
        const double* r;
        double One(int i) const { return r[i]; }
        Two Pair(int i) const
        {
            Two v;
            std::memcpy(&v, r + i, sizeof v);
            return v;
        }
    };
    struct Same {
        double v;
        double One(int) const { return v; }
        Two Pair(int) const { return Two{v, v}; }
    };
    // At least one operand must be a row: with both null the last branch would read through a null
    // b. CalcBlock works out two single values itself before it gets here.
    if (a && b)
        run(Row{a}, Row{b});
    else if (a)
        run(Row{a}, Same{bValue});
    else
        run(Same{aValue}, Row{b});
}

// The index is that of the function's record, and a must hold as many values as the record's
// argument count. Arguments outside a function's domain give NaN, not an error code. Index 18
// (rand) needs the generator's state and is worked out in Calc; here it would fall to the default
// and give 0.
double BuiltIn(int index, const double* a)
{
    switch (index) {
    case 0: return std::sin(a[0]);
    case 1: return std::cos(a[0]);
    case 2: return std::tan(a[0]);
    case 3: return std::asin(a[0]);
    case 4: return std::acos(a[0]);
    case 5: return std::atan(a[0]);
    case 6: return std::fabs(a[0]);
    case 7: return std::ceil(a[0]);
    case 8: return std::floor(a[0]);
    case 9: return std::fmod(a[0], a[1]);
    // Halves go upward, not away from zero or to the even neighbour: 2.5 gives 3 and -2.5 gives
    // -2.
    case 10: return std::floor(a[0] + 0.5);
    case 11: return std::exp(a[0]);
    case 12: return std::log(a[0]);
    case 13: return std::log10(a[0]);
    case 14: return std::sqrt(a[0]);
    case 15: {
        // std::pow gives NaN for a negative base with a fractional exponent, so the root is taken
        // of the magnitude and the sign put back: -8 becomes 8, about 2, then about -2.
        const double r = std::pow(std::fabs(a[0]), 0.3333333333333333);
        return a[0] < 0 ? -r : r;
    }
    case 16: return std::pow(a[0], a[1]);
    // Turns the peak of a sine into its effective value: 10 gives about 7.07.
    case 17: return a[0] / std::sqrt(2.0);
    // The order is value, low, high, and both bounds belong to the range: range(5,1,5) gives 1. A
    // NaN fails both comparisons and gives 0.
    case 19: return (a[1] <= a[0] && a[0] <= a[2]) ? 1.0 : 0.0;
    default: return 0.0;
    }
}

} // namespace

// Name, kind, priority, index, argument count. The "," record stands for the
// separator of whichever decimal mark a formula uses.
const CFunction::STokn CFunction::s_tknTokn[] = {
    {"(", kOpen, 0, 0, 0, nullptr, nullptr},      {")", kClose, 0, 0, 0, nullptr, nullptr},
    {",", kSeparator, 0, 0, 0, nullptr, nullptr}, {"+", kOperator, 0, 0, 2, nullptr, nullptr},
    {"-", kOperator, 0, 1, 2, nullptr, nullptr},  {"*", kOperator, 1, 2, 2, nullptr, nullptr},
    {"/", kOperator, 1, 3, 2, nullptr, nullptr},  {"^", kOperator, 1, 4, 2, nullptr, nullptr},
    {"sin", kFunction, 0, 0, 1, nullptr, nullptr},    {"cos", kFunction, 0, 1, 1, nullptr, nullptr},
    {"tan", kFunction, 0, 2, 1, nullptr, nullptr},    {"asin", kFunction, 0, 3, 1, nullptr, nullptr},
    {"acos", kFunction, 0, 4, 1, nullptr, nullptr},   {"atan", kFunction, 0, 5, 1, nullptr, nullptr},
    {"abs", kFunction, 0, 6, 1, nullptr, nullptr},    {"ceil", kFunction, 0, 7, 1, nullptr, nullptr},
    {"floor", kFunction, 0, 8, 1, nullptr, nullptr},  {"mod", kFunction, 0, 9, 2, nullptr, nullptr},
    {"rint", kFunction, 0, 10, 1, nullptr, nullptr},  {"exp", kFunction, 0, 11, 1, nullptr, nullptr},
    {"ln", kFunction, 0, 12, 1, nullptr, nullptr},    {"log10", kFunction, 0, 13, 1, nullptr, nullptr},
    {"sqrt", kFunction, 0, 14, 1, nullptr, nullptr},  {"cbrt", kFunction, 0, 15, 1, nullptr, nullptr},
    {"pow", kFunction, 0, 16, 2, nullptr, nullptr},   {"rms", kFunction, 0, 17, 1, nullptr, nullptr},
    {"rand", kFunction, 0, 18, 1, nullptr, nullptr},  {"range", kFunction, 0, 19, 3, nullptr, nullptr},
    {"pi", kConstant, 0, 0, 0, nullptr, nullptr},
    {"reg0", kRegister, 0, 0, 0, nullptr, nullptr},   {"reg1", kRegister, 0, 1, 0, nullptr, nullptr},
    {"reg2", kRegister, 0, 2, 0, nullptr, nullptr},   {"reg3", kRegister, 0, 3, 0, nullptr, nullptr},
    {"reg4", kRegister, 0, 4, 0, nullptr, nullptr},   {"reg5", kRegister, 0, 5, 0, nullptr, nullptr},
    {"reg6", kRegister, 0, 6, 0, nullptr, nullptr},   {"reg7", kRegister, 0, 7, 0, nullptr, nullptr},
    {"", 0, 0, 0, 0, nullptr, nullptr},
};

// Held to ten decimals, so sin(pi) comes out near 9e-11, not at the smaller remainder a full
// double would leave. Evaluation reads entry 0 for every constant record, so a second constant
// needs changes there as well.
const double CFunction::s_fConstant[] = {3.1415926535};

// The vocabulary is shared and held by pointer, so its object has to outlive this one. Anything
// but ',' selects the '.' form.
CFunction::CFunction(int decimalMark) : m_vocabulary(&FormulaVocabulary::For(char(decimalMark)))
{
    RegisterCalcStrings();
    // This only reserves room and creates no elements; Analize gives the stack its real size.
    m_stack.reserve(64);
}

CFunction::~CFunction() = default;

char CFunction::GetDecimalMark() const { return m_vocabulary->decimalMark; }
char CFunction::GetSeparator() const { return m_vocabulary->separator; }

// Rewrites a text from the '.' form in place; with ',' as mark "mod(1.5,2)" becomes "mod(1,5;2)".
// Both replacements happen in one pass with an else, because a second pass would turn the new
// decimal commas into semicolons. The commas are replaced whatever the mark is.
void CFunction::ReplaceDelimiter(char* text, int decimalMark)
{
    if (!text)
        return;
    for (char* p = text; *p; ++p) {
        if (*p == '.')
            *p = char(decimalMark);
        else if (*p == ',')
            *p = ';';
    }
}

// Codes 1001 to 1016 map in order to 3601 to 3616, the named cases have ids of their own, and an
// unknown code gets the general text. The comma form's texts lie 50 higher: code 1003 gives 3603,
// or 3653 with the comma. New texts must keep that distance.
uint32_t CFunction::ErrorStringId(FORMULA_ERROR_CODE code, char decimalMark)
{
    uint32_t id = 3617; // "Other errors"
    switch (code) {
    case FORMULA_OK: id = 3600; break;
    case FORMULA_ERR_ARGUMENT_FORMAT: id = 3618; break;
    case FORMULA_ERR_SEPARATOR_USE: id = 3619; break;
    case FORMULA_ERR_TRAILING_OPERATOR: id = 3620; break;
    case FORMULA_ERR_TWO_MARKS: id = 3621; break;
    default:
        if (code >= 1001 && code <= 1016)
            id = 3600 + uint32_t(code - 1000);
        break;
    }
    return decimalMark == ',' ? id + 50 : id;
}

// Fills the caller's string and answers a reference to that same string, so the result lives as
// long as the argument does.
std::string& CFunction::GetErrorStr(FORMULA_ERROR_CODE code, std::string& text) const
{
    text = platform::LoadString(kCalcStringModule, ErrorStringId(code, GetDecimalMark()));
    return text;
}

// ---- syntax check ----

struct CFunction::Word {
    enum Kind { Open, Close, Separator, Operator, Function, Constant, Register, Number };
    // Counted in the copy without blanks, not in the formula as given; FormulaCheck translates it
    // before reporting.
    size_t start = 0;
    size_t length = 0;
    Kind kind = Number;
    // Has a meaning for functions only; 0 there stands for a function whose brackets must stay
    // empty.
    int arity = 0;
};

// Cuts the text into words from left to right. A function word includes its bracket, so "sin(2)"
// gives "sin(", "2" and ")". What no vocabulary row matches must be a number. Functions added by
// AddFunc are not consulted: a name passes only if the vocabulary holds it.
FORMULA_ERROR_CODE CFunction::CheckWords(const std::string& work, std::vector<Word>& words, size_t& fault) const
{
    const FormulaVocabulary& v = *m_vocabulary;
    auto arityOf = [&v](const std::string& name) {
        auto in = [&name](const std::vector<std::string>& t) { return std::find(t.begin(), t.end(), name) != t.end(); };
        if (in(v.func1) || name == "func(")
            return 1;
        if (in(v.func2))
            return 2;
        if (in(v.func3))
            return 3;
        return 0; // "pos("
    };
    size_t i = 0;
    while (i < work.size()) {
        const std::string* match = nullptr;
        for (const std::string& row : v.reserve) {
            // The first matching row wins, not the longest, so a longer word has to stand before
            // any word it begins with. A row must not be empty: it would match everywhere and i
            // would never advance.
            if (work.compare(i, row.size(), row) == 0) {
                match = &row;
                break;
            }
        }
        Word w;
        w.start = i;
        if (match) {
            w.length = match->size();
            const char c = (*match)[0];
            // Among one-character words, whatever is neither bracket nor separator counts as an
            // operator; a new single-character word of another sort would need its own case here.
            if (match->size() == 1)
                w.kind = c == '(' ? Word::Open : c == ')' ? Word::Close : c == v.separator ? Word::Separator : Word::Operator;
            else if (match->back() == '(')
                w.kind = Word::Function, w.arity = arityOf(*match);
            else
                w.kind = *match == "pi" ? Word::Constant : Word::Register;
        } else {
            bool overflow = false;
            // A number too large for a double, such as 1e999, is refused in the same way as an
            // unknown word, with its start as the fault.
            w.length = ScanFormulaNumber(std::string_view(work).substr(i), v.decimalMark, nullptr, &overflow);
            if (w.length == 0 || overflow) {
                fault = i;
                return FORMULA_ERR_UNKNOWN_WORD;
            }
            w.kind = Word::Number;
        }
        words.push_back(w);
        i += w.length;
    }
    return FORMULA_OK;
}

// The check of the language's patterns lets through atoms written side by
// side ("2pi", "reg10", "pi(2)"), empty brackets and separators outside an
// argument list, which the evaluator would silently read as something else.
// This pass follows the words as a grammar with an explicit stack of open
// brackets, so no nesting depth can exhaust the call stack.
FORMULA_ERROR_CODE CFunction::CheckGrammar(const std::vector<Word>& words, size_t& fault) const
{
    // One frame for each open bracket. args counts the separators already passed, so the argument
    // being read is number args + 1.
    struct Frame {
        bool function;
        int arity;
        int args;
    };
    // The code tells the user how many arguments the function wants, not how many were given.
    auto arityCode = [](int arity) {
        switch (arity) {
        case 1: return FORMULA_ERR_ONE_ARGUMENT;
        case 2: return FORMULA_ERR_TWO_ARGUMENTS;
        case 3: return FORMULA_ERR_THREE_ARGUMENTS;
        default: return FORMULA_ERR_ARGUMENT_FORMAT;
        }
    };
    std::vector<Frame> frames;
    // The whole grammar state besides the frames: whether an operand or an operator comes next,
    // and whether a sign may still stand before the operand. A sign is allowed at the start, after
    // an opening bracket and after a separator, and only one: "-3" passes, "--3" and "2*-3" do
    // not.
    bool expectOperand = true;
    bool signAllowed = true;
    const Word* previous = nullptr;
    for (const Word& w : words) {
        // Set before the word is judged, so every return inside the loop already points at the
        // refused word.
        fault = w.start;
        // A function without arguments has to be closed by the very next word.
        const bool afterZeroArgFunction = previous && previous->kind == Word::Function && previous->arity == 0;
        if (afterZeroArgFunction && w.kind != Word::Close)
            return FORMULA_ERR_ARGUMENT_FORMAT;
        if (expectOperand) {
            switch (w.kind) {
            case Word::Number:
            case Word::Constant:
            case Word::Register:
                expectOperand = false;
                break;
            case Word::Open:
                frames.push_back({false, 0, 0});
                signAllowed = true;
                break;
            case Word::Function:
                frames.push_back({true, w.arity, 0});
                signAllowed = true;
                break;
            case Word::Operator:
                if (!signAllowed)
                    return FORMULA_ERR_OPERATOR_PAIR;
                signAllowed = false;
                break;
            case Word::Close:
                // A closing bracket where an operand is due means empty brackets or a dangling
                // operator, as in "()" or "(2+)". Only a function without arguments may close
                // here, and the frame popped is the one its word has just pushed, so the stack
                // cannot be empty.
                if (!afterZeroArgFunction)
                    return FORMULA_ERR_BRACKET;
                frames.pop_back();
                expectOperand = false;
                break;
            case Word::Separator:
                return FORMULA_ERR_SEPARATOR;
            }
        } else {
            switch (w.kind) {
            case Word::Operator:
                expectOperand = true;
                signAllowed = false;
                break;
            case Word::Close:
                if (frames.empty())
                    return FORMULA_ERR_CLOSE_AHEAD;
                // The argument ending here has had no separator counted for it, hence the + 1:
                // "mod(5,3)" closes with args 1 and matches arity 2, while "mod(5)" closes with
                // args 0 and is refused.
                if (frames.back().function && frames.back().args + 1 != frames.back().arity)
                    return arityCode(frames.back().arity);
                frames.pop_back();
                break;
            case Word::Separator:
                // The innermost bracket decides. In "mod((1,2),3)" the first separator stands in
                // plain brackets and is refused although a function lies further out.
                if (frames.empty() || !frames.back().function)
                    return FORMULA_ERR_SEPARATOR_USE;
                // One separator too many is refused where it stands instead of at the closing
                // bracket: in "mod(1,2,3)" the second one finds args 1, and 1 + 1 already reaches
                // the arity.
                if (frames.back().args + 1 >= frames.back().arity)
                    return arityCode(frames.back().arity);
                ++frames.back().args;
                expectOperand = true;
                signAllowed = true;
                break;
            case Word::Open:
                return FORMULA_ERR_BRACKET;
            default:
                // An operand directly after another operand. After a closing bracket, as in
                // "(1)2", it is reported as a bracket fault, otherwise, as in "2pi", as a missing
                // operator.
                return previous && previous->kind == Word::Close ? FORMULA_ERR_BRACKET : FORMULA_ERR_MISSING_OPERATOR;
            }
        }
        previous = &w;
    }
    // Comes before the test for a missing operand, so "(2+" is reported as an unclosed bracket.
    if (!frames.empty()) {
        fault = words.empty() ? 0 : words.back().start;
        return FORMULA_ERR_NO_CLOSE;
    }
    // No words at all is no fault here: an empty formula passes.
    if (expectOperand && !words.empty()) {
        fault = words.back().start;
        return FORMULA_ERR_TRAILING_OPERATOR;
    }
    return FORMULA_OK;
}

// A null pointer is read as an empty formula, which passes the check.
FORMULA_ERROR_CODE CFunction::FormulaCheck(const char* formula, int* position) const
{
    return FormulaCheck(std::string_view(formula ? formula : ""), position);
}

// The order of the steps is part of the result: a formula with several faults reports the one
// whose step comes first, not the one furthest left. position counts from 0 in the formula as
// given and is 0 on success too, so the code must be read first.
FORMULA_ERROR_CODE CFunction::FormulaCheck(std::string_view formula, int* position) const
{
    const FormulaVocabulary& v = *m_vocabulary;
    const char sep = v.separator;
    const char dm = v.decimalMark;

    // The working copy loses its blanks; map[w] is where its character w
    // stands in the formula as given, which is what positions report.
    std::string work;
    // For "1 + 2" the copy is "1+2" and the map 0, 2, 4, so a fault at the "+" is reported at 2.
    std::vector<size_t> map;
    work.reserve(formula.size());
    map.reserve(formula.size());
    for (size_t i = 0; i < formula.size(); ++i) {
        if (!IsBlank(formula[i])) {
            work.push_back(Lower(formula[i]));
            map.push_back(i);
        }
    }
    const size_t n = work.size();
    // A place past the last character maps to the length of the formula, so no index runs off the
    // map.
    auto at = [&](size_t w) { return w < n ? map[w] : formula.size(); };
    auto answer = [&](FORMULA_ERROR_CODE code, size_t where) {
        // Positions are int for the caller, so a place beyond that range is cut to INT_MAX.
        if (position)
            *position = code == FORMULA_OK ? 0 : int(std::min<size_t>(where, INT_MAX));
        return code;
    };
    // Looks for the rows in table order and answers the first place of the first row found, even
    // if another row occurs further left. where keeps its old value when nothing is found.
    auto firstRow = [&](const std::vector<std::string>& rows, size_t& where) {
        for (const std::string& row : rows) {
            const size_t w = work.find(row);
            if (w != std::string::npos) {
                where = w;
                return true;
            }
        }
        return false;
    };

    // 1. words
    std::vector<Word> words;
    size_t where = 0;
    if (FORMULA_ERROR_CODE code = CheckWords(work, words, where))
        return answer(code, at(where));
    // 2. leading operator, 3. leading separator or mark
    auto isHeadOperator = [](char c) { return c == '*' || c == '/' || c == '^'; };
    // "+" and "-" are left out because they may stand in front as signs.
    if (n > 0 && isHeadOperator(work[0]))
        return answer(FORMULA_ERR_LEADING_OPERATOR, at(0));
    for (size_t i = 0; i + 1 < n; ++i)
        if (work[i] == '(' && isHeadOperator(work[i + 1]))
            return answer(FORMULA_ERR_LEADING_OPERATOR, at(i + 1));
    if (n > 0 && (work[0] == sep || work[0] == dm))
        return answer(FORMULA_ERR_LEADING_SEPARATOR, at(0));
    for (size_t i = 0; i + 1 < n; ++i)
        if (work[i] == '(' && (work[i + 1] == sep || work[i + 1] == dm))
            return answer(FORMULA_ERR_LEADING_SEPARATOR, at(i + 1));
    // 4.-8. forbidden pairs
    if (firstRow(v.multiOperator, where))
        return answer(FORMULA_ERR_OPERATOR_PAIR, at(where));
    if (firstRow(v.multiOperator2, where))
        return answer(FORMULA_ERR_OPERATOR_BEFORE_CLOSE, at(where));
    // The rows start with the character before the function name, so the place moves on by one to
    // show the name: "2sin(1)" is reported at 1.
    if (firstRow(v.mulFunc, where))
        return answer(FORMULA_ERR_MISSING_OPERATOR, at(where + 1));
    if (firstRow(v.mulFunc2, where))
        return answer(FORMULA_ERR_ARGUMENT_FORMAT, at(where));
    if (firstRow(v.mulStr, where))
        return answer(FORMULA_ERR_BRACKET, at(where));
    // 9. "0(" only in "log10(", "2(" only in "val2("
    for (size_t i = 0; i + 1 < n; ++i)
        if (work[i] == '0' && work[i + 1] == '(' && !(i >= 4 && work.compare(i - 4, 4, "log1") == 0))
            return answer(FORMULA_ERR_BRACKET, at(i));
    // The length test comes first so that i - 3 cannot wrap below 0. In "3+2(4)" the "2" stands at
    // 2, too early for "val" to fit before it, and is refused.
    for (size_t i = 0; i + 1 < n; ++i)
        if (work[i] == '2' && work[i + 1] == '(' && !(i >= 3 && work.compare(i - 3, 3, "val") == 0))
            return answer(FORMULA_ERR_BRACKET, at(i));
    // 10., 11.
    if (firstRow(v.mulStr2, where))
        return answer(FORMULA_ERR_SEPARATOR, at(where));
    if (firstRow(v.mulStr3, where))
        return answer(FORMULA_ERR_DECIMAL_MARK, at(where));
    // 12. digits round each decimal mark
    for (size_t i = 1; i < n; ++i)
        if (work[i] == dm && !(IsDigit(work[i - 1]) && i + 1 < n && IsDigit(work[i + 1])))
            return answer(FORMULA_ERR_DIGITS_AROUND_MARK, at(i));
    // 13. argument counts
    struct CountTable {
        // A function with k arguments has k - 1 separators at its own bracket level; the three
        // tables stand for k from 1 to 3.
        const std::vector<std::string>* names;
        int separators;
        FORMULA_ERROR_CODE code;
    };
    for (const CountTable& t : {CountTable{&v.func1, 0, FORMULA_ERR_ONE_ARGUMENT},
                                CountTable{&v.func2, 1, FORMULA_ERR_TWO_ARGUMENTS},
                                CountTable{&v.func3, 2, FORMULA_ERR_THREE_ARGUMENTS}}) {
        for (const std::string& name : *t.names) {
            // The search resumes one character after the last hit, so every call of the name is
            // looked at, nested ones included.
            for (size_t w = work.find(name); w != std::string::npos; w = work.find(name, w + 1)) {
                // A name inside a longer one ("int(" in "rint(") is that one's
                // business; counting it would refuse every rint.
                if (w > 0 && work[w - 1] >= 'a' && work[w - 1] <= 'z')
                    continue;
                size_t j = w + name.size();
                // The formula ends right after the function's opening bracket. With one argument
                // wanted, this is left to the bracket balance below; with more, the missing
                // arguments are reported here.
                if (j == n) {
                    if (t.separators > 0)
                        return answer(t.code, at(w));
                    continue;
                }
                // Depth counts brackets opened after the function's own, so separators of inner
                // calls do not count: "range(mod(7,4),1,5)" has three commas, but only two at
                // depth 0, as range requires.
                int depth = 0;
                int separators = 0;
                bool closed = false;
                for (; j < n; ++j) {
                    const char c = work[j];
                    if (c == '(') {
                        ++depth;
                    } else if (c == ')') {
                        if (depth == 0) {
                            closed = true;
                            break;
                        }
                        --depth;
                    } else if (c == sep && depth == 0) {
                        ++separators;
                    }
                }
                // A call that never closes is judged here only if an inner bracket is open too, or
                // if a one-argument function has a separator. Otherwise its separators are not
                // counted against it and the balance check reports the missing bracket.
                const bool bad = (!closed && depth > 0) ||
                                 (t.separators == 0 ? separators > 0 : closed && separators != t.separators);
                if (bad)
                    return answer(t.code, at(w));
            }
        }
    }
    // 14. bracket balance; the bracket reported open is the outermost one
    // that nothing closed, not merely the first one of the formula.
    {
        // Holds the places of the brackets still open. In "sin((1+2)" the places 3 and 4 go in,
        // the closing bracket removes 4, and the front, 3, is reported.
        std::vector<size_t> open;
        for (size_t i = 0; i < n; ++i) {
            if (work[i] == '(') {
                open.push_back(i);
            } else if (work[i] == ')') {
                if (open.empty())
                    return answer(FORMULA_ERR_CLOSE_AHEAD, at(i));
                open.pop_back();
            } else if (work[i] == sep && open.empty()) {
                return answer(FORMULA_ERR_SEPARATOR_USE, at(i));
            }
        }
        if (!open.empty())
            return answer(FORMULA_ERR_NO_CLOSE, at(open.front()));
    }
    // 15. trailing operator
    if (n > 0 && IsOperatorChar(work[n - 1]))
        return answer(FORMULA_ERR_TRAILING_OPERATOR, at(n - 1));
    // 16. two decimal marks in one number
    {
        // Counts marks since the last character that was neither digit nor mark. "1.5+2.5" starts
        // again at the "+", while "1.2.3" reaches 2 at place 3.
        int marks = 0;
        for (size_t i = 1; i < n; ++i) {
            if (work[i] == dm) {
                if (++marks == 2)
                    return answer(FORMULA_ERR_TWO_MARKS, at(i));
            } else if (!IsDigit(work[i])) {
                marks = 0;
            }
        }
    }
    // Whatever the patterns let through must still read as one expression.
    if (FORMULA_ERROR_CODE code = CheckGrammar(words, where))
        return answer(code, at(where));
    return answer(FORMULA_OK, 0);
}

// ---- registered functions ----

int CFunction::AddFunc(const char* name, int argCount, Evaluator evaluator, void* context, BlockEvaluator block)
{
    // Answers 0 and registers nothing if the name, evaluator or argument count is unusable. The
    // bound on the count matters because runs collect arguments in arrays of kMaxArgs. context is
    // kept as a bare pointer and handed back at each call, so it must stay valid as long as
    // programs use the function.
    if (!name || !*name || !evaluator || argCount < 0 || argCount > kMaxArgs)
        return 0;
    // Each record has its own allocation, so its address stays the same while m_functions grows.
    // Programs already converted keep pointing at these records.
    auto record = std::make_unique<STokn>();
    std::memset(record->name, 0, sizeof record->name);
    // A longer name is cut to kMaxNameLength characters and can then be found only in its cut
    // form. Lower case is needed because Analize lowers the formula before looking words up.
    for (size_t i = 0; i < kMaxNameLength && name[i]; ++i)
        record->name[i] = Lower(name[i]);
    record->kind = kFunction;
    record->priority = 0;
    record->index = kRegisteredIndex;
    record->argCount = argCount;
    record->evaluator = evaluator;
    record->context = context;
    m_functions.push_back(std::move(record));
    // Pushed together with the record, as BlockFormOf pairs the two lists by index. An empty block
    // form is allowed, but it keeps programs that call the function out of CalcBlock.
    m_blockForms.push_back(block);
    return 1;
}

// Programs hold the register's number and not its value, so a new value counts from the next run
// on without another Analize. Numbers out of range are ignored.
void CFunction::SetReg(int n, double value)
{
    if (n >= 0 && n < kRegisterCount)
        m_registers[n] = value;
}

double CFunction::GetReg(int n) const { return n >= 0 && n < kRegisterCount ? m_registers[n] : 0.0; }

// ---- postfix conversion ----

const CFunction::STokn* CFunction::LookUp(std::string_view word) const
{
    if (word.size() == 1 && word[0] == GetSeparator())
        return &s_tknTokn[kSeparatorRecord];
    // The separator record is skipped so that its literal "," is not found when the separator is
    // ";". The record with the empty name ends the table.
    for (const STokn* t = s_tknTokn; t->name[0]; ++t)
        if (t->kind != kSeparator && word == t->name)
            return t;
    // Searched after the built-in table and in order of registration: a built-in name cannot be
    // replaced, and of two equal names the first one registered is used.
    for (const auto& f : m_functions)
        if (word == f->name)
            return f.get();
    return nullptr;
}

bool CFunction::Analize(const char* formula) { return Analize(std::string(formula ? formula : "")); }

// Converts infix to postfix with a stack of waiting operators, functions and brackets: "2*(3+4)"
// becomes 2 3 4 + *. The result is true for every input, so it says nothing about the formula;
// FormulaCheck and IsProgramWellFormed do. The former program is dropped, and an empty formula
// leaves an empty one, for which Calc gives 0.
bool CFunction::Analize(const std::string& formula)
{
    m_formula = formula;
    m_program.clear();
    std::string work;
    work.reserve(formula.size());
    for (char c : formula)
        if (!IsBlank(c))
            work.push_back(Lower(c));

    const char sep = GetSeparator();
    const char dm = GetDecimalMark();
    auto isDelimiter = [sep](char c) { return IsOperatorChar(c) || c == '(' || c == ')' || c == sep; };

    std::vector<const STokn*> stack;
    // The length of the program at the last opening bracket or separator. As long as the program
    // has not grown since, no operand has been read there, and a "+" or "-" is a sign: "(-3)"
    // becomes 0 3 -.
    size_t mark = 0;
    auto appendToken = [this](const STokn* t) { m_program.push_back({2, 0.0, t}); };
    size_t i = 0;
    while (i < work.size()) {
        std::string_view rest = std::string_view(work).substr(i);
        double number = 0.0;
        const STokn* token = nullptr;
        size_t length = 0;
        if (IsDigit(rest[0]) || rest[0] == dm) {
            length = ScanFormulaNumber(rest, dm, &number);
            if (length == 0)
                length = 1; // a lone mark reads as 0
        } else if (isDelimiter(rest[0])) {
            length = 1;
            token = LookUp(rest.substr(0, 1));
        } else {
            // A word runs to the next delimiter, and at least one character is taken, so the loop
            // advances. A word nobody knows goes into the program as a number, which keeps an
            // operand in its place.
            while (length < rest.size() && !isDelimiter(rest[length]))
                ++length;
            token = LookUp(rest.substr(0, length));
            if (!token)
                ScanFormulaNumber(rest.substr(0, length), dm, &number);
        }
        i += length;
        if (!token) {
            m_program.push_back({0, number, nullptr});
            continue;
        }
        switch (token->kind) {
        case kConstant:
        case kRegister:
            appendToken(token);
            break;
        case kOpen:
            stack.push_back(token);
            mark = m_program.size();
            break;
        case kClose:
            // Writes out what waits inside the brackets. A function in front of the bracket stays
            // on the stack and goes out with the next operator, closing bracket, separator or the
            // end: "sin(1)+2" gives 1 sin 2 +.
            while (!stack.empty() && stack.back()->kind != kOpen) {
                appendToken(stack.back());
                stack.pop_back();
            }
            // Removes the opening bracket itself; a closing bracket without a partner finds the
            // stack empty and is passed over.
            if (!stack.empty())
                stack.pop_back();
            break;
        case kSeparator:
            while (!stack.empty() && stack.back()->kind != kOpen) {
                appendToken(stack.back());
                stack.pop_back();
            }
            // The next argument starts here, so a sign at its start gets a 0 of its own, as in
            // "mod(7,-4)".
            mark = m_program.size();
            break;
        case kOperator:
            // A sign with nothing before it, at the start or after "(" or a
            // separator, works on 0.
            if (stack.empty() && m_program.size() == mark)
                m_program.push_back({0, 0.0, nullptr});
            while (!stack.empty()) {
                const STokn* top = stack.back();
                if (top->kind == kOpen) {
                    if (m_program.size() == mark)
                        m_program.push_back({0, 0.0, nullptr});
                    break;
                }
                // Only an operator of lower priority keeps waiting: in "1+2*3" the "+" stays below
                // the "*". Equal priority goes out first, which groups from the left, so "8-3-2"
                // is 3. Functions fail the test and go out before any operator.
                if (top->kind == kOperator && top->priority < token->priority)
                    break;
                appendToken(top);
                stack.pop_back();
            }
            stack.push_back(token);
            break;
        case kFunction:
            // A function still on top has had its brackets closed or never had any, so it is
            // complete and goes out before the new one.
            if (!stack.empty() && stack.back()->kind == kFunction) {
                appendToken(stack.back());
                stack.pop_back();
            }
            stack.push_back(token);
            break;
        default:
            break;
        }
    }
    while (!stack.empty()) {
        if (stack.back()->kind != kOpen)
            appendToken(stack.back());
        stack.pop_back();
    }
    m_maxDepth = MaxDepth(m_program);
    // One place more than needed, so the stack has an element even for an empty program.
    m_stack.assign(m_maxDepth + 1, 0.0);
    return true;
}

// ---- evaluation ----

double CFunction::Calc(int* error)
{
    // Gives evaluators a valid place to write to when the caller wants no code. The caller's code
    // is not cleared here: if it is nonzero on entry, the run ends at the first registered
    // function unless that evaluator clears it.
    int localError = 0;
    if (!error)
        error = &localError;
    if (m_stack.size() < m_maxDepth + 1)
        m_stack.assign(m_maxDepth + 1, 0.0);
    // The stack lives in locals so that the calls out to registered
    // functions do not force it back to memory at every step.
    double* const stack = m_stack.data();
    size_t depth = 0;
    // Too few values are no fault at run time: an empty stack gives 0 and depth stays at 0.
    // MaxDepth counts by the same rule, which keeps the unchecked pushes below inside the stack.
    auto pop = [stack, &depth]() { return depth > 0 ? stack[--depth] : 0.0; };
    double args[kMaxArgs];
    for (const SCalc& node : m_program) {
        if (node.type == 0) {
            stack[depth++] = node.number;
            continue;
        }
        if (node.type != 2 || !node.token)
            continue;
        const STokn& t = *node.token;
        switch (t.kind) {
        case kOperator: {
            // The right operand was pushed last and comes off first; for "7-2" b is 2 and a is 7.
            const double b = pop();
            const double a = pop();
            stack[depth++] = Operate(t.index, a, b);
            break;
        }
        case kConstant:
            stack[depth++] = s_fConstant[0];
            break;
        case kRegister:
            // The mask keeps the index within the eight registers whatever the record holds.
            stack[depth++] = m_registers[t.index & 7];
            break;
        case kFunction: {
            const int count = std::clamp(int(t.argCount), 0, int(kMaxArgs));
            // Filled from the back, so that args[0] is the first argument as written.
            for (int k = count; k-- > 0;)
                args[k] = pop();
            if (t.index != kRegisteredIndex) {
                // rand(x) draws one of 32768 steps from 0 to x, both ends included. Each
                // evaluation moves the generator on, so equal calls differ.
                stack[depth++] = t.index == 18 ? double(m_random() % 32768) * args[0] / 32767.0 : BuiltIn(t.index, args);
                break;
            }
            const double r = t.evaluator ? t.evaluator(count, args, t.context, error) : 0.0;
            // The arguments are already off the stack, so the answer is the value below them: in
            // "5+f(1)" with f failing, the run answers 5. If nothing lies below, it is 0. The
            // function's own result is dropped.
            if (*error != 0)
                return depth > 0 ? stack[depth - 1] : 0.0;
            stack[depth++] = r;
            break;
        }
        default:
            break;
        }
    }
    return depth > 0 ? stack[depth - 1] : 0.0;
}

// ---- evaluation over blocks of samples ----

const CFunction::BlockEvaluator* CFunction::BlockFormOf(const STokn& token) const
{
    // Compares addresses, not names, so a second function registered under the same name is not
    // mixed up with the first. Null means a token that is not registered here or has no block
    // form.
    for (size_t i = 0; i < m_functions.size(); ++i)
        if (m_functions[i].get() == &token)
            return m_blockForms[i] ? &m_blockForms[i] : nullptr;
    return nullptr;
}

bool CFunction::CanCalcBlock() const
{
    for (const SCalc& node : m_program) {
        if (node.type != 2 || !node.token || node.token->kind != kFunction)
            continue;
        const STokn& t = *node.token;
        // rand draws a new number for every sample in the order of the runs, which a pass over
        // whole operations would not reproduce.
        if (t.index == 18) // rand
            return false;
        // A record without an evaluator may pass, since CalcBlock gives 0 for it as Calc does.
        // CalcBlock relies on this test when it follows the block form's pointer without looking.
        if (t.index == kRegisteredIndex && t.evaluator && !BlockFormOf(t))
            return false;
    }
    return true;
}

bool CFunction::AnyError(const int* errors, int count)
{
    // Eight codes at a time, in four independent words.
    uint64_t any = 0;
    int i = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t w[4];
        // Four 64-bit words hold eight 32-bit codes; memcpy reads them without asking more
        // alignment than an int has. With 19 codes two rounds run here and three codes are left
        // for the loop below.
        std::memcpy(w, errors + i, sizeof w);
        any |= (w[0] | w[1]) | (w[2] | w[3]);
    }
    for (; i < count; ++i)
        any |= uint32_t(errors[i]);
    return any != 0;
}

// Each operation runs over every sample before the next one does; the
// stack's depth at each operation is the same for all samples, so the value
// at which a sample's run stops is the one Calc would return for it.
bool CFunction::CalcBlock(int count, double* values, int* errors, bool* anyError, bool errorsClear)
{
    // Refused before anything is written: values, errors and anyError are then as the caller left
    // them.
    if (!CanCalcBlock())
        return false;
    if (anyError)
        *anyError = false;
    if (count < 1)
        return true;
    // Rows: one per place of the stack that holds a row, one more for a
    // result while its operands are still read.
    const size_t rows = m_maxDepth + 2;
    // The storage only grows and is kept for later calls. It must have its final size before
    // rowData is taken, as a resize may move it.
    if (m_blockValues.size() < rows * size_t(count))
        m_blockValues.resize(rows * size_t(count));
    double* const rowData = m_blockValues.data();
    // The last operation of a program writes its row straight into values
    // while no sample has stopped (none can stop after it).
    constexpr int kValuesRow = -2;
    auto row = [rowData, count, values](int r) {
        return r == kValuesRow ? values : rowData + size_t(r) * size_t(count);
    };
    // Row numbers not in use. They go in from high to low and come off the back, so row 0 is
    // handed out first and released rows are used again soon.
    std::vector<int>& freeRows = m_blockFreeRows;
    freeRows.clear();
    for (int r = int(rows); r-- > 0;)
        freeRows.push_back(r);
    // Which samples' runs have stopped, kept once one has.
    bool anyStopped = !errorsClear && AnyError(errors, count);
    // A sample that arrives with an error code counts as stopped from the start, and its entry in
    // values stays as the caller gave it. errorsClear is the caller's promise that all codes are 0
    // and saves the scan.
    if (anyStopped) {
        m_blockStopped.resize(size_t(count));
        for (int i = 0; i < count; ++i)
            m_blockStopped[size_t(i)] = errors[i] != 0 ? 1 : 0;
    }

    // A slot is either one value shared by all samples or the number of a row. Numbers, constants
    // and registers stay single values until they meet a row, so work on them alone is done once
    // per block.
    std::vector<BlockSlot>& stack = m_blockStack;
    stack.assign(m_maxDepth + 1, BlockSlot{});
    size_t depth = 0;
    auto pop = [&stack, &depth]() { return depth > 0 ? stack[--depth] : BlockSlot{}; };
    // Only storage rows go back to the list; the negative row numbers, for no row and for values
    // itself, must not get in.
    auto release = [&freeRows](const BlockSlot& s) {
        if (!s.same && s.row >= 0)
            freeRows.push_back(s.row);
    };
    auto at = [&row](const BlockSlot& s, int i) { return s.same ? s.value : row(s.row)[i]; };
    auto pushSame = [&stack, &depth](double v) { stack[depth++] = BlockSlot{true, v, -1}; };
    auto pushRow = [&stack, &depth](int r) { stack[depth++] = BlockSlot{false, 0.0, r}; };
    auto take = [&freeRows]() {
        const int r = freeRows.back();
        freeRows.pop_back();
        return r;
    };

    BlockSlot args[kMaxArgs];
    double one[kMaxArgs];
    for (const SCalc& node : m_program) {
        if (node.type == 0) {
            pushSame(node.number);
            continue;
        }
        if (node.type != 2 || !node.token)
            continue;
        const STokn& t = *node.token;
        switch (t.kind) {
        case kOperator: {
            const BlockSlot b = pop();
            const BlockSlot a = pop();
            if (a.same && b.same) {
                pushSame(Operate(t.index, a.value, b.value));
                break;
            }
            const int r = &node == &m_program.back() && !anyStopped ? kValuesRow : take();
            double* out = row(r);
            // A null row tells ApplyOperator to use the single value passed beside it.
            const double* pa = a.same ? nullptr : row(a.row);
            const double* pb = b.same ? nullptr : row(b.row);
            switch (t.index) {
            case 0: ApplyOperator(count, pa, a.value, pb, b.value, out, [](auto x, auto y) { return x + y; }); break;
            case 1: ApplyOperator(count, pa, a.value, pb, b.value, out, [](auto x, auto y) { return x - y; }); break;
            case 2: ApplyOperator(count, pa, a.value, pb, b.value, out, [](auto x, auto y) { return x * y; }); break;
            case 3: ApplyOperator(count, pa, a.value, pb, b.value, out, [](auto x, auto y) { return x / y; }); break;
            default:
                ApplyOperator(count, pa, a.value, pb, b.value, out, [](double x, double y) { return std::pow(x, y); });
                break;
            }
            // Released only after the result is written. Earlier, take could have handed out an
            // operand's row for the result, and the two would overlap.
            release(a);
            release(b);
            pushRow(r);
            break;
        }
        case kConstant:
            pushSame(s_fConstant[0]);
            break;
        case kRegister:
            pushSame(m_registers[t.index & 7]);
            break;
        case kFunction: {
            const int n = std::clamp(int(t.argCount), 0, int(kMaxArgs));
            bool allSame = true;
            for (int k = n; k-- > 0;) {
                args[k] = pop();
                allSame = allSame && args[k].same;
            }
            if (t.index != kRegisteredIndex || !t.evaluator) {
                // A built-in function (rand never comes here), or a
                // registered one without an evaluator, which gives 0.
                auto eval = [&t](const double* a) { return t.index == kRegisteredIndex ? 0.0 : BuiltIn(t.index, a); };
                // With every argument the same for all samples, one evaluation serves the whole
                // block and no row is taken.
                if (allSame) {
                    for (int k = 0; k < n; ++k)
                        one[k] = args[k].value;
                    pushSame(eval(one));
                } else {
                    const int r = take();
                    double* out = row(r);
                    for (int i = 0; i < count; ++i) {
                        for (int k = 0; k < n; ++k)
                            one[k] = at(args[k], i);
                        out[i] = eval(one);
                    }
                    for (int k = 0; k < n; ++k)
                        release(args[k]);
                    pushRow(r);
                }
                break;
            }
            BlockArgs blockArgs{};
            for (int k = 0; k < n; ++k) {
                // Step 0 makes the evaluator read the same value for each sample, step 1 walks
                // along the row. The pointer may lead into args itself, so args must not change
                // before the call returns.
                blockArgs.values[k] = args[k].same ? &args[k].value : row(args[k].row);
                blockArgs.steps[k] = args[k].same ? 0 : 1;
            }
            const int r = take();
            double* out = row(r);
            // The block form covers every sample, stopped ones included. Its codes are looked
            // through only when it answers more than 0, so an evaluator that sets a code must also
            // say so in its result.
            if ((*BlockFormOf(t))(n, blockArgs, count, out, errors, t.context) > 0) {
                // A sample whose run stops here answers the value then on top.
                if (!anyStopped)
                    m_blockStopped.assign(size_t(count), 0);
                anyStopped = true;
                uint8_t* const stopped = m_blockStopped.data();
                for (int i = 0; i < count; ++i) {
                    // Samples that stopped earlier keep the value of their first stop, just as
                    // Calc would have returned at that point.
                    if (stopped[i] || errors[i] == 0)
                        continue;
                    stopped[i] = 1;
                    // The arguments are off the stack here, so this is the value below the call,
                    // or 0 if there is none, as in Calc.
                    values[i] = depth > 0 ? at(stack[depth - 1], i) : 0.0;
                }
            }
            for (int k = 0; k < n; ++k)
                release(args[k]);
            pushRow(r);
            break;
        }
        default:
            break;
        }
    }
    if (anyError)
        *anyError = anyStopped;
    const BlockSlot top = depth > 0 ? stack[depth - 1] : BlockSlot{};
    if (!anyStopped && !top.same) {
        // If the last operator wrote into values directly, the result is already in place.
        if (top.row != kValuesRow)
            std::copy(row(top.row), row(top.row) + count, values);
        return true;
    }
    // Reached with a single value for all samples, or after stops; stopped samples keep the value
    // stored when they stopped.
    for (int i = 0; i < count; ++i)
        if (!anyStopped || !m_blockStopped[size_t(i)])
            values[i] = at(top, i);
    return true;
}

// Stricter than a run, which fills missing values with 0: each operation must find all its
// arguments and exactly one value must be left. "1+" fails because "+" finds one value of two, and
// "2 3" because two values remain. An empty program counts as well formed.
bool CFunction::IsProgramWellFormed() const
{
    long depth = 0;
    for (const SCalc& node : m_program) {
        int takes = 0;
        if (node.type == 2 && node.token) {
            if (node.token->kind == kOperator || node.token->kind == kFunction)
                takes = node.token->argCount;
            else if (node.token->kind != kConstant && node.token->kind != kRegister)
                return false;
        }
        if (depth < takes)
            return false;
        depth = depth - takes + 1;
    }
    return m_program.empty() ? depth == 0 : depth == 1;
}

// If some argument cannot be known before the run, the answer is true: the value might occur. Only
// false is a definite statement.
bool CFunction::CallsWithArgument(std::initializer_list<std::string_view> names, int value) const
{
    std::vector<int> values;
    if (!CollectArguments(names, values))
        return true;
    return std::find(values.begin(), values.end(), value) != values.end();
}

// Collects the first argument of each call of the named registered functions, as far as it follows
// from the formula alone; "f(2*3+1)" gives 7. New values are added to those already in the list.
// The result is false when at least one such argument depends on outside values; the known ones
// are in the list even then.
bool CFunction::CollectArguments(std::initializer_list<std::string_view> names, std::vector<int>& values) const
{
    // Runs the program over "known or not" values: a number or pi is known,
    // anything read from outside (registers, registered functions, rand) is not.
    struct Slot {
        bool known;
        double value;
    };
    bool allKnown = true;
    std::vector<Slot> stack;
    // An empty stack gives a known 0, the same value a run would use.
    auto pop = [&stack]() {
        if (stack.empty())
            return Slot{true, 0.0};
        const Slot s = stack.back();
        stack.pop_back();
        return s;
    };
    for (const SCalc& node : m_program) {
        if (node.type == 0) {
            stack.push_back({true, node.number});
            continue;
        }
        if (node.type != 2 || !node.token)
            continue;
        const STokn& t = *node.token;
        if (t.kind == kConstant) {
            stack.push_back({true, s_fConstant[0]});
        } else if (t.kind == kRegister) {
            stack.push_back({false, 0.0});
        } else if (t.kind == kOperator || t.kind == kFunction) {
            const int count = std::clamp(int(t.argCount), 0, int(kMaxArgs));
            Slot in[kMaxArgs];
            bool known = true;
            for (int k = count; k-- > 0;) {
                in[k] = pop();
                known = known && in[k].known;
            }
            if (t.kind == kFunction && t.index == kRegisteredIndex) {
                for (std::string_view name : names) {
                    // A function without arguments has nothing to collect and does not make the
                    // answer uncertain.
                    if (name != t.name || count == 0)
                        continue;
                    if (in[0].known)
                        values.push_back(TruncateArgument(in[0].value, INT_MIN));
                    else
                        allKnown = false;
                }
                // The result of a registered function is unknown even if its arguments are known,
                // so in "f(g(1))" the argument of f counts as unknown.
                stack.push_back({false, 0.0});
                continue;
            }
            // One unknown operand makes the result unknown, even where the value could not matter,
            // as in "0*reg1".
            if (!known || (t.kind == kFunction && t.index == 18)) {
                stack.push_back({false, 0.0});
                continue;
            }
            double args[kMaxArgs];
            for (int k = 0; k < count; ++k)
                args[k] = in[k].value;
            double r = 0.0;
            if (t.kind == kFunction) {
                r = BuiltIn(t.index, args);
            } else {
                // Reads two values without asking count, which holds because every operator record
                // in s_tknTokn has an argument count of 2.
                r = Operate(t.index, args[0], args[1]);
            }
            stack.push_back({true, r});
        }
    }
    return allKnown;
}

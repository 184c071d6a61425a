#pragma once
// CFunction: one formula of a calculation channel. It checks a formula
// against the language (FormulaCheck), turns a sound one into a postfix
// program (Analize) and runs that program on a stack of doubles (Calc). The
// functions that read devices and other channels are registered by the
// owning channel (AddFunc) and called back during evaluation, so the
// language itself knows nothing of devices.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

struct FormulaVocabulary;

enum FORMULA_ERROR_CODE : int32_t {
    FORMULA_OK = 0,
    FORMULA_ERR_UNKNOWN_WORD = 1001,
    FORMULA_ERR_LEADING_OPERATOR = 1002,
    FORMULA_ERR_LEADING_SEPARATOR = 1003,
    FORMULA_ERR_OPERATOR_PAIR = 1004,
    FORMULA_ERR_OPERATOR_BEFORE_CLOSE = 1005,
    FORMULA_ERR_CLOSE_AHEAD = 1006,
    FORMULA_ERR_NO_CLOSE = 1007,
    FORMULA_ERR_MISSING_OPERATOR = 1008,
    FORMULA_ERR_BRACKET = 1009,
    FORMULA_ERR_SEPARATOR = 1010,
    FORMULA_ERR_DECIMAL_MARK = 1011,
    FORMULA_ERR_DIGITS_AROUND_MARK = 1012,
    FORMULA_ERR_ARGUMENT_FORMAT = 1013,
    FORMULA_ERR_ONE_ARGUMENT = 1014,
    FORMULA_ERR_TWO_ARGUMENTS = 1015,
    FORMULA_ERR_THREE_ARGUMENTS = 1016,
    FORMULA_ERR_SEPARATOR_USE = 1017,
    FORMULA_ERR_TRAILING_OPERATOR = 1018,
    FORMULA_ERR_TWO_MARKS = 1019,
    FORMULA_NOT_CHECKED = 1099, // a new formula channel before its first check
};

class CFunction {
public:
    static constexpr int kMaxArgs = 16;

    // A registered function: called with its argument count, the arguments
    // (first at index 0), its context and the caller's error code, which it
    // sets non-zero to stop the evaluation.
    using Evaluator = double (*)(int argCount, const double* args, void* context, int* error);

    // The arguments of a registered function over a block of samples:
    // argument k of sample i is At(k, i); Same(k) when it is one value for
    // every sample.
    struct BlockArgs {
        const double* values[kMaxArgs];
        int steps[kMaxArgs]; // 1, or 0 where every sample has the same value
        double At(int k, int i) const { return values[k][steps[k] * i]; }
        bool Same(int k) const { return steps[k] == 0; }
    };
    // A registered function's form over a block of samples: for each sample
    // i whose error[i] is 0 it does what the Evaluator does for that sample,
    // writing the value to out[i] and a non-zero code to error[i] where it
    // stops that sample's run; other samples it leaves alone. It returns the
    // number of samples whose runs it stopped.
    using BlockEvaluator = int (*)(int argCount, const BlockArgs& args, int count, double* out, int* error,
                                   void* context);

    enum TokenKind : int32_t { kOpen = 1, kClose = 2, kSeparator = 3, kOperator = 4, kConstant = 5, kRegister = 6,
                               kFunction = 7 };

    struct STokn {
        char name[12];
        int32_t kind;
        int32_t priority;
        int32_t index;
        int32_t argCount;
        Evaluator evaluator;
        void* context;
    };

    struct SCalc {
        int32_t type; // 0 a number, 2 a token
        double number;
        const STokn* token;
    };

    static constexpr int kRegisterCount = 8;
    static constexpr int kRegisteredIndex = 20; // index of every registered function record
    static constexpr size_t kMaxNameLength = 8;

    static const STokn s_tknTokn[];   // built-in tokens, ended by an empty name
    static const double s_fConstant[]; // "pi"

    // decimalMark ',' reads "," as decimal mark and ";" between arguments;
    // any other value reads "." and ",".
    explicit CFunction(int decimalMark = '.');
    ~CFunction();
    CFunction(const CFunction&) = delete;
    CFunction& operator=(const CFunction&) = delete;

    char GetDecimalMark() const;
    char GetSeparator() const;

    // Checks a formula; position (when given) receives the index, blanks
    // counted, of the character at which the fault lies, 0 when sound. The
    // const char* form ends at the first NUL; the string_view form reads
    // every byte, so an embedded NUL is an unknown character.
    FORMULA_ERROR_CODE FormulaCheck(const char* formula, int* position = nullptr) const;
    FORMULA_ERROR_CODE FormulaCheck(std::string_view formula, int* position = nullptr) const;
    FORMULA_ERROR_CODE CheckReserveWord(const char*, int*) const { return FORMULA_OK; }

    // The message of a check result in the current language.
    std::string& GetErrorStr(FORMULA_ERROR_CODE code, std::string& text) const;
    static uint32_t ErrorStringId(FORMULA_ERROR_CODE code, char decimalMark);

    // Rewrites text in place: "." becomes decimalMark and "," becomes ";".
    static void ReplaceDelimiter(char* text, int decimalMark);

    // 1 when registered; 0 for a null name or evaluator, an empty name or
    // more than kMaxArgs arguments. The name is lower-cased and cut to 8.
    int AddFunc(const char* name, int argCount, Evaluator evaluator, void* context,
                BlockEvaluator block = nullptr);

    // Builds the postfix program of a formula, replacing the previous one.
    // Any text is accepted; run FormulaCheck first.
    bool Analize(const std::string& formula);
    bool Analize(const char* formula);
    const std::string& GetFormula() const { return m_formula; }

    // Runs the program once. error is not cleared here; a registered
    // function that sets it stops the run.
    double Calc(int* error);

    // Whether CalcBlock can run the program: every registered function it
    // calls has a block form, and it draws no random numbers (those would
    // come in another order than run after run).
    bool CanCalcBlock() const;
    // Runs the program for count samples at once, operation by operation over
    // all of them: values[i] and errors[i] become what Calc returns and leaves
    // for sample i, run after run. errors[i] must be 0 on entry (a sample
    // whose code is not is left alone). The registered functions' block forms
    // know which sample is which; see BlockEvaluator. False, with nothing
    // done, when the program cannot run so (CanCalcBlock). anyError (when
    // given) tells whether some errors[i] is not 0 afterwards. errorsClear:
    // the caller has every errors[i] 0, so they need not be looked at.
    bool CalcBlock(int count, double* values, int* errors, bool* anyError = nullptr, bool errorsClear = false);
    // Whether some of count result codes is not 0.
    static bool AnyError(const int* errors, int count);

    void SetReg(int n, double value);
    double GetReg(int n) const;

    // True when every operation of the program finds its operands and one
    // value is left at the end (none for an empty program).
    bool IsProgramWellFormed() const;
    size_t GetProgramSize() const { return m_program.size(); }

    // True when the program calls one of the named registered functions with
    // a first argument that equals value (truncated), or that cannot be known
    // without running the program.
    bool CallsWithArgument(std::initializer_list<std::string_view> names, int value) const;
    // The first arguments (truncated) of every call of the named registered
    // functions; false when one of them cannot be known without running.
    bool CollectArguments(std::initializer_list<std::string_view> names, std::vector<int>& values) const;

private:
    struct Word;
    FORMULA_ERROR_CODE CheckWords(const std::string& work, std::vector<Word>& words, size_t& fault) const;
    FORMULA_ERROR_CODE CheckGrammar(const std::vector<Word>& words, size_t& fault) const;
    const STokn* LookUp(std::string_view word) const;

    // One place of the value stack over a block: one value for every
    // sample, or a row of values (one per sample) in CalcBlock's rows.
    struct BlockSlot {
        bool same = true;
        double value = 0.0;
        int row = -1;
    };

    const FormulaVocabulary* m_vocabulary;
    std::string m_formula;
    std::vector<SCalc> m_program;
    std::vector<double> m_stack; // sized at Analize to the program's deepest point
    std::vector<double> m_blockValues; // CalcBlock's value rows, kept between runs
    std::vector<uint8_t> m_blockStopped;
    std::vector<BlockSlot> m_blockStack; // and its stack and unused rows
    std::vector<int> m_blockFreeRows;
    size_t m_maxDepth = 0;
    double m_registers[kRegisterCount] = {};
    const BlockEvaluator* BlockFormOf(const STokn& token) const;

    std::vector<std::unique_ptr<STokn>> m_functions;
    std::vector<BlockEvaluator> m_blockForms; // of m_functions, in their order; null where none
    std::minstd_rand m_random;
};

// Converts an argument to the whole number it names, or fallback when it is
// not a finite value within the range of int.
inline int TruncateArgument(double value, int fallback)
{
    if (!(value > -2147483649.0 && value < 2147483648.0))
        return fallback;
    return int(value);
}

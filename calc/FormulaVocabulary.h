#pragma once
// The words, delimiters and fault patterns of the formula language for one
// decimal mark. With the comma as decimal mark every "." of the tables reads
// "," and every "," reads ";". Both vocabularies exist side by side, so each
// CFunction reads with its own mark and no table is ever rewritten.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

struct FormulaVocabulary {
    char decimalMark = '.';
    char separator = ',';
    std::vector<std::string> reserve;        // every word a formula may contain, in match order
    std::vector<std::string> func1;          // one-argument function names with "("
    std::vector<std::string> func2;
    std::vector<std::string> func3;
    std::vector<std::string> multiOperator;  // two operators in a row
    std::vector<std::string> multiOperator2; // an operator before ")", separator or mark
    std::vector<std::string> mulFunc;        // a digit, mark or ")" before a function name
    std::vector<std::string> mulFunc2;       // a function's "(" followed by a bad character
    std::vector<std::string> mulStr;         // bracket faults
    std::vector<std::string> mulStr2;        // separator faults
    std::vector<std::string> mulStr3;        // decimal-mark faults

    // The vocabulary of a mark: ',' gives the comma form, anything else the '.' form.
    static const FormulaVocabulary& For(char decimalMark);
};

// Reads one decimal number at the start of text: digits, an optional decimal
// mark with digits, an optional exponent ("e", optional sign, digits). Only
// decimal forms are numbers: no hexadecimal, "inf" or "nan". Answers the
// length read (0 when no number starts here); value receives the number, and
// overflow is set when it lies outside the range of a double.
size_t ScanFormulaNumber(std::string_view text, char decimalMark, double* value = nullptr, bool* overflow = nullptr);

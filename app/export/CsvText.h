#pragma once
// Number texts of the CSV files, appended to a line being built: fixed-point
// as "%.Nf" prints it and integers as "%lld" does, without the cost of a
// printf per value. The decimal mark is the caller's: '.' in files the program
// reads back itself, the locale's in CSV written for people (CsvStyle).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace csvtext {

// How CSV written for people and their spreadsheets (the data export, the
// statistics table) writes fields: numbers with the locale's decimal mark,
// and a separator that a spreadsheet of that locale splits on: a tab when
// asked for, else ',' or, where the decimal mark is a comma, ';'.
struct CsvStyle {
    char separator = ',';
    char mark = '.';

    static CsvStyle ForPeople(bool tab = false);
};

// The most bytes WriteFixed writes: "%f" of the largest double has 309
// digits before the point.
inline constexpr size_t kMaxFixedText = 400;

// "%.<precision>f" of value with mark as its decimal mark, padded on the left
// with blanks to width.
void AppendFixed(std::string& out, double value, int precision, int width = 0, char mark = '.');
// The same text unpadded, written at out, which has room for kMaxFixedText
// bytes; the end of the text. For rows built in place, a value at a time.
char* WriteFixed(char* out, double value, int precision, char mark = '.');
void AppendInt(std::string& out, int64_t value);
// "%lld" of value at out, which has room for 20 bytes; the end.
char* WriteInt(char* out, int64_t value);

// A text field (a name, a heading, a value as shown) of a file split on
// separator: in double quotes, its own quotes doubled, when it holds the
// separator, a quote or a line break, so that a spreadsheet reads it whole.
void AppendTextField(std::string& out, std::string_view text, char separator);
// The fields joined by separator, each as AppendTextField writes it, and "\n".
std::string TextLine(const std::vector<std::string>& fields, char separator);

} // namespace csvtext

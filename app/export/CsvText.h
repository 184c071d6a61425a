#pragma once
// Number texts of the CSV files, appended to a line being built: fixed-point
// as "%.Nf" prints it and integers as "%lld" does, always with '.' whatever
// the locale (std::to_chars), and without the cost of a printf per value.

#include <cstdint>
#include <string>

namespace csvtext {

// "%.<precision>f" of value, padded on the left with blanks to width.
void AppendFixed(std::string& out, double value, int precision, int width = 0);
void AppendInt(std::string& out, int64_t value);

} // namespace csvtext

#pragma once
// What a conversion of a foreign data file has to tell its user besides
// its result: the file was converted, but not quite as it stands (records
// missing from a cut file, times that had to be placed anew). A converter
// adds its notices while it converts, on the thread it runs on; ConvToSmf
// clears them before it hands a file to a converter, and whoever opens the
// converted file takes them and shows them. The device plug-ins reach it
// through this library, which they link, so their entry points keep their
// signatures.

#include <string>
#include <string_view>

// Appends a notice (UTF-8, one paragraph) for the conversion running on this
// thread.
void AddConvNotice(std::string_view text);
// The notices added on this thread since they were last taken or cleared,
// one paragraph a notice separated by blank lines; empty when there is none.
std::string TakeConvNotice();
void ClearConvNotice();

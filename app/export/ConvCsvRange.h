#pragma once
// The range of a CSV conversion as the dialog shows and reads it: sample
// positions, times in us, ms or s from the recording's head, or a date and
// time with milliseconds. A time is carried in whole microseconds and a typed
// one is rounded to the nearest microsecond (0.249 ms is 249 us, never 248)
// before it becomes the position of the sample that holds it. Texts use the
// locale's decimal mark, as a user reads and types numbers; '.' is accepted too.

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

namespace csvrange {

enum Kind : int { kPoints = 0, kMicro = 1, kMilli = 2, kSeconds = 3, kDate = 4 };

// The interval of one sample in microseconds, at least 1.
int64_t SampleUs(int64_t intervalUs);
// The text of a position in a kind 0 to 3.
std::string PositionText(int kind, int64_t position, int64_t intervalUs);
// "(first - last)" in a kind 0 to 3.
std::string AvailableText(int kind, int64_t first, int64_t last, int64_t intervalUs);
// Reads a typed text of a kind 0 to 3; false when it is not a number.
bool ParsePosition(int kind, const std::string& text, int64_t intervalUs, int64_t& position);

// Kind 4, from the recording's start in local calendar seconds (negative
// before 1970; none when the recording names no start). The local date and
// time of the whole seconds of position's time from start and the
// milliseconds beyond them; false when the time cannot be shown.
bool SplitDate(std::optional<int64_t> start, int64_t position, int64_t intervalUs, std::tm& local, double& ms);
// The milliseconds as shown: "%.3f" with the locale's mark.
std::string MillisecondText(double ms);
// "%Y/%m/%d %H:%M:%S:<ms>" of a position.
std::string DateText(std::optional<int64_t> start, int64_t position, int64_t intervalUs);
// The position of a date and time (local) with a milliseconds text; false
// when either cannot be read.
bool ParseDate(std::optional<int64_t> start, std::tm local, const std::string& msText, int64_t intervalUs,
               int64_t& position);

} // namespace csvrange

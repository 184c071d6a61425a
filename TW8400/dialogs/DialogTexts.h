#pragma once
// The small text routines the instrument's dialogs share: a control's
// number as the user typed it (in the locale's marks), the texts of
// durations, byte counts and long numbers, and the longest text a field
// takes.

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class Dialog;
}

// The marks a user types a number with: the locale's decimal point and
// minus sign, '.' and '-' where the locale names none.
char LocaleDecimalChar();
char LocaleMinusChar();

// The number at the start of text (after blanks), as the C library reads
// it; 0 when it starts with none. The locale's decimal mark is taken.
int64_t LeadingInteger(std::string_view text);
double LeadingDouble(std::string_view text);

// The whole of text (blanks around it allowed) as a number typed with the
// locale's marks (or '.' and '-'); false, value untouched, for anything
// that is not one number.
bool ParseTypedNumber(std::string_view text, double& value);

// A control's text as a number; a text that is no number reads as 0.
int GetWindowInt(const platform::Dialog& dialog, int id);
double GetWindowDouble(const platform::Dialog& dialog, int id);
// Writes "%d" of value into the control, unchecked.
void SetWindowInt(platform::Dialog& dialog, int id, int value);

// seconds in whole ticks of 1 / perSecond s, cut toward zero. A value
// typed as 0.29 is 28.999.. hundredths in binary: the cut keeps what the
// text says, not its rounding error.
int64_t TicksOfSeconds(double seconds, int perSecond);

// A count of hundredths of a second as days'hours:minutes:seconds
// ("0'00:03:20.00"), appended to out; 0 appends "--'--:--:--.--".
void FormatDuration(int64_t hundredths, std::string& out);
// "1.50kB", "2.00MB", "512B".
std::string FormatByteSize(int64_t bytes);
// "1,234,567", padded on the left with blanks to minWidth.
std::string FormatThousands(int64_t value, int minWidth);

// At most chars characters can be typed into the edit (or the combo's edit) id.
void LimitText(platform::Dialog& dialog, int id, int chars);

#pragma once
// Numbers as the dialogs show and read them: in a printf format with the
// locale's decimal mark (the user reads them), and read back with either
// mark.

#include <string>
#include <string_view>

// value in format (one floating conversion; anything else is "%f"), with
// the locale's decimal mark.
std::string FormatDialogNumber(double value, const char* format);
// True when text is one number, blanks around it allowed.
bool ParseWholeNumber(std::string_view text, double& value);
// The number at the start of text (after blanks); 0 when there is none.
double ParseLeadingNumber(std::string_view text);

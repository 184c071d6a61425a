#pragma once
// Rules of binary answers shared by the transports.

#include <cstring>

#include "TW8400/InstrumentModel.h"

namespace tw8400 {

// The data read of one unit in its two answer forms.
constexpr int kRrbShortAnswer = 26;
constexpr int kRrbLongAnswer = 28;

inline bool IsRrbCommand(const char* command)
{
    return command && std::strncmp(command, "RRB", 3) == 0;
}

// A data read may end before its full length where a short answer says "no
// data": the 28-byte form's "*" and status byte with bit 0x04, and, in a
// family that answers so, the 26-byte form's "*" and status byte with bit
// 0x40. In the 26-byte form of the other family bit 0x04 is a flag of valid
// data and the answer always comes whole.
inline bool MayEndEarly(const char* command, int wantedLength, const CInstrumentModel& model)
{
    if (!IsRrbCommand(command))
        return false;
    return wantedLength == kRrbLongAnswer || (wantedLength == kRrbShortAnswer && model.shortNoDataAnswer);
}

// The length of the short "no data" answer of a form: "*" and the status
// byte (26-byte form), "*", two status bytes and CR (28-byte form).
inline int NoDataAnswerLength(int wantedLength) { return wantedLength == kRrbShortAnswer ? 2 : 4; }

inline bool IsNoDataAnswer(const char* held, int length, int minLength, int wantedLength)
{
    const unsigned bit = wantedLength == kRrbShortAnswer ? 0x40 : 0x04;
    return length >= minLength && held[0] == '*' && (static_cast<unsigned char>(held[1]) & bit) != 0;
}

// True when text ends an answer of the model: CR, or CR LF where answers end so.
inline bool IsAnswerEnd(const char* held, int length, const CInstrumentModel& model)
{
    if (length < 1)
        return false;
    if (!model.answerEndsWithLineFeed)
        return held[length - 1] == '\r';
    return length >= 2 && held[length - 2] == '\r' && held[length - 1] == '\n';
}

// True when the bytes that follow a whole answer at once are more than a
// stray line feed: the answer was longer than the form asked for.
inline bool IsMoreThanLineFeed(const char* following, int n)
{
    return n >= 2 || (n == 1 && following[0] != '\n');
}

// The "no data" answer the serial transport makes up when the instrument
// stays silent, in the form the caller asked for.
inline void MakeNoDataAnswer(int wantedLength, char out[4])
{
    out[0] = '*';
    out[1] = wantedLength == kRrbShortAnswer ? char(0x40) : char(0x04);
    out[2] = 0;
    out[3] = '\r';
}

} // namespace tw8400

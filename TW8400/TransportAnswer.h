#pragma once
// Rules of binary answers shared by the transports.

#include <cstring>

namespace tw8400 {

// The data read of one unit in its two answer forms.
constexpr int kRrbShortAnswer = 26;
constexpr int kRrbLongAnswer = 28;

inline bool IsRrbCommand(const char* command)
{
    return command && std::strncmp(command, "RRB", 3) == 0;
}

// Only the 28-byte form marks "no valid data" with bit 0x04 of its second
// byte, so only there may a short answer end the exchange early; in the
// 26-byte form that bit is a flag of valid data.
inline bool MayEndEarly(const char* command, int wantedLength)
{
    return wantedLength == kRrbLongAnswer && IsRrbCommand(command);
}

inline bool IsNoDataAnswer(const char* held, int length, int minLength)
{
    return length >= minLength && held[0] == '*' && (static_cast<unsigned char>(held[1]) & 0x04) != 0;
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

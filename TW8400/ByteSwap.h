#pragma once
// Byte order of the instrument's binary values.

#include <cstdint>

// Swaps the two bytes of each of n 16-bit values in place.
inline void SwapBytes16(uint16_t* values, int32_t n)
{
    for (int32_t i = 0; values && i < n; ++i)
        values[i] = uint16_t((values[i] >> 8) | (values[i] << 8));
}

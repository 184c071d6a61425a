#pragma once
// Byte order of the instrument's binary values.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Swaps the two bytes of each of n 16-bit values in place.
inline void SwapBytes16(uint16_t* values, int32_t n)
{
    for (int32_t i = 0; values && i < n; ++i)
        values[i] = uint16_t((values[i] >> 8) | (values[i] << 8));
}

// n big-endian 16-bit values at from into host order at to (the two do not
// overlap). Eight values at a step where the processor has SSE2 (every
// x86-64); a count that is no multiple of eight ends with a step over the
// last eight, which puts some of them twice.
inline void SwapWordsTo(uint8_t* to, const uint8_t* from, size_t n)
{
    size_t i = 0;
#if defined(__SSE2__)
    static_assert(std::endian::native == std::endian::little);
    const auto step = [&](size_t k) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 2 * k));
        const __m128i swapped = _mm_or_si128(_mm_slli_epi16(v, 8), _mm_srli_epi16(v, 8));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 2 * k), swapped);
    };
    if (n >= 8) {
        for (; i + 8 <= n; i += 8)
            step(i);
        if (i < n)
            step(n - 8);
        return;
    }
#endif
    for (; i < n; ++i) {
        uint16_t w;
        std::memcpy(&w, from + 2 * i, 2);
        if constexpr (std::endian::native == std::endian::little)
            w = uint16_t((w << 8) | (w >> 8));
        std::memcpy(to + 2 * i, &w, 2);
    }
}

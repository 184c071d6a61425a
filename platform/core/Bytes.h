/*
 * Converts between integers or floating point numbers and their stored bytes, one byte at a time,
 * so the result does not depend on the byte order or alignment rules of the machine. The unsigned
 * functions do the shifting; the signed and floating point ones pass the same bits through them.
 * ByteRecord puts little-endian accessors with bounds assertions on top of a fixed array. The free
 * functions take a bare pointer and check nothing, so their caller must make sure that the full
 * width of the value lies within the buffer.
 */
#pragma once
// Little- and big-endian access to fields of stored records at byte offsets.
// Stored records are byte arrays: fields are often unaligned, so never overlay
// a struct or take a typed pointer into one.

#include <array>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

// The bytes 34 12 give 0x1234. Both are promoted to int before the shift, so the high byte is not
// lost.
inline uint16_t GetU16LE(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t GetU32LE(const uint8_t* p)
{
    // Each byte is widened to unsigned before shifting: a byte of 0x80 or more moved up 24 places
    // as a plain int would reach the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
// The low half comes first in memory, the high half four bytes on.
inline uint64_t GetU64LE(const uint8_t* p) { return uint64_t(GetU32LE(p)) | (uint64_t(GetU32LE(p + 4)) << 32); }
// Reinterprets the 16 bits as two's complement: FF FF reads as 65535 and becomes -1.
inline int16_t GetI16LE(const uint8_t* p) { return int16_t(GetU16LE(p)); }
inline int32_t GetI32LE(const uint8_t* p) { return int32_t(GetU32LE(p)); }
inline int64_t GetI64LE(const uint8_t* p) { return int64_t(GetU64LE(p)); }

// The casts to uint8_t keep the low eight bits, so 0x1234 is stored as 34 12.
inline void PutU16LE(uint8_t* p, uint16_t v) { p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); }
inline void PutU32LE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v); p[1] = uint8_t(v >> 8); p[2] = uint8_t(v >> 16); p[3] = uint8_t(v >> 24);
}
inline void PutU64LE(uint8_t* p, uint64_t v) { PutU32LE(p, uint32_t(v)); PutU32LE(p + 4, uint32_t(v >> 32)); }
// The cast to unsigned keeps the bit pattern, so -2 is stored as FE FF and GetI16LE gives -2 back.
inline void PutI16LE(uint8_t* p, int16_t v) { PutU16LE(p, uint16_t(v)); }
inline void PutI32LE(uint8_t* p, int32_t v) { PutU32LE(p, uint32_t(v)); }
inline void PutI64LE(uint8_t* p, int64_t v) { PutU64LE(p, uint64_t(v)); }

// Most significant byte first: 12 34 gives 0x1234, where the little-endian reader would give
// 0x3412.
inline uint16_t GetU16BE(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
inline uint32_t GetU32BE(const uint8_t* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
// Here the high half lies at the lower address, the reverse of GetU64LE.
inline uint64_t GetU64BE(const uint8_t* p) { return (uint64_t(GetU32BE(p)) << 32) | GetU32BE(p + 4); }
inline int16_t GetI16BE(const uint8_t* p) { return int16_t(GetU16BE(p)); }
inline int32_t GetI32BE(const uint8_t* p) { return int32_t(GetU32BE(p)); }
inline int64_t GetI64BE(const uint8_t* p) { return int64_t(GetU64BE(p)); }

inline void PutU16BE(uint8_t* p, uint16_t v) { p[0] = uint8_t(v >> 8); p[1] = uint8_t(v); }
inline void PutU32BE(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24); p[1] = uint8_t(v >> 16); p[2] = uint8_t(v >> 8); p[3] = uint8_t(v);
}
// Writes the high half first; the order of the two halves must match GetU64BE or a value would
// come back with them swapped.
inline void PutU64BE(uint8_t* p, uint64_t v) { PutU32BE(p, uint32_t(v >> 32)); PutU32BE(p + 4, uint32_t(v)); }
inline void PutI16BE(uint8_t* p, int16_t v) { PutU16BE(p, uint16_t(v)); }
inline void PutI32BE(uint8_t* p, int32_t v) { PutU32BE(p, uint32_t(v)); }
inline void PutI64BE(uint8_t* p, int64_t v) { PutU64BE(p, uint64_t(v)); }

// memcpy moves the bits without changing them. A cast of the value would convert the number
// instead, and a cast of the pointer would break the aliasing rules. Float is taken to be 4 bytes
// wide and double 8.
inline float GetF32LE(const uint8_t* p) { uint32_t u = GetU32LE(p); float f; std::memcpy(&f, &u, 4); return f; }
inline double GetF64LE(const uint8_t* p) { uint64_t u = GetU64LE(p); double d; std::memcpy(&d, &u, 8); return d; }
inline void PutF32LE(uint8_t* p, float f) { uint32_t u; std::memcpy(&u, &f, 4); PutU32LE(p, u); }
inline void PutF64LE(uint8_t* p, double d) { uint64_t u; std::memcpy(&u, &d, 8); PutU64LE(p, u); }
inline float GetF32BE(const uint8_t* p) { uint32_t u = GetU32BE(p); float f; std::memcpy(&f, &u, 4); return f; }
inline double GetF64BE(const uint8_t* p) { uint64_t u = GetU64BE(p); double d; std::memcpy(&d, &u, 8); return d; }
inline void PutF32BE(uint8_t* p, float f) { uint32_t u; std::memcpy(&u, &f, 4); PutU32BE(p, u); }
inline void PutF64BE(uint8_t* p, double d) { uint64_t u; std::memcpy(&u, &d, 8); PutU64BE(p, u); }

// A stored record of N bytes with little-endian accessors at offsets. Record
// classes hold one and name their fields on top of it:
//     int32_t GetRangeIndex() const { return m_rec.I32(70); }
template <size_t N>
struct ByteRecord {
    static constexpr size_t kSize = N;
    // The braces zero the array, so a new record starts as all zero bytes, the state that Clear
    // brings back.
    std::array<uint8_t, N> bytes{};

    uint8_t* data() { return bytes.data(); }
    const uint8_t* data() const { return bytes.data(); }
    static constexpr size_t size() { return N; }

    // The bounds checks are assertions: they stop a debug build and vanish under NDEBUG, so
    // offsets must be right by construction.
    uint8_t U8(size_t off) const { assert(off < N); return bytes[off]; }
    int8_t I8(size_t off) const { return int8_t(U8(off)); }
    // The whole field has to fit, not just its first byte: in a record of 8 bytes, offset 6 is the
    // last one allowed here and offset 4 the last for a 32-bit field.
    uint16_t U16(size_t off) const { assert(off + 2 <= N); return GetU16LE(bytes.data() + off); }
    int16_t I16(size_t off) const { assert(off + 2 <= N); return GetI16LE(bytes.data() + off); }
    uint32_t U32(size_t off) const { assert(off + 4 <= N); return GetU32LE(bytes.data() + off); }
    int32_t I32(size_t off) const { assert(off + 4 <= N); return GetI32LE(bytes.data() + off); }
    int64_t I64(size_t off) const { assert(off + 8 <= N); return GetI64LE(bytes.data() + off); }
    uint64_t U64(size_t off) const { assert(off + 8 <= N); return GetU64LE(bytes.data() + off); }
    float F32(size_t off) const { assert(off + 4 <= N); return GetF32LE(bytes.data() + off); }
    double F64(size_t off) const { assert(off + 8 <= N); return GetF64LE(bytes.data() + off); }

    void SetU8(size_t off, uint8_t v) { assert(off < N); bytes[off] = v; }
    // No assertion of its own, as SetU8 checks the offset.
    void SetI8(size_t off, int8_t v) { SetU8(off, uint8_t(v)); }
    void SetU16(size_t off, uint16_t v) { assert(off + 2 <= N); PutU16LE(bytes.data() + off, v); }
    void SetI16(size_t off, int16_t v) { assert(off + 2 <= N); PutI16LE(bytes.data() + off, v); }
    void SetU32(size_t off, uint32_t v) { assert(off + 4 <= N); PutU32LE(bytes.data() + off, v); }
    void SetI32(size_t off, int32_t v) { assert(off + 4 <= N); PutI32LE(bytes.data() + off, v); }
    void SetI64(size_t off, int64_t v) { assert(off + 8 <= N); PutI64LE(bytes.data() + off, v); }
    void SetU64(size_t off, uint64_t v) { assert(off + 8 <= N); PutU64LE(bytes.data() + off, v); }
    void SetF32(size_t off, float v) { assert(off + 4 <= N); PutF32LE(bytes.data() + off, v); }
    void SetF64(size_t off, double v) { assert(off + 8 <= N); PutF64LE(bytes.data() + off, v); }

    // Raw byte ranges (text fields keep their CP932 bytes; see Text.h).
    void GetBytes(size_t off, void* out, size_t len) const { assert(off + len <= N); std::memcpy(out, bytes.data() + off, len); }
    // Bytes of the field beyond len keep their old content; a shorter text written over a longer
    // one leaves its tail behind. The source must not overlap the record's target range, as memcpy
    // requires.
    void SetBytes(size_t off, const void* in, size_t len) { assert(off + len <= N); std::memcpy(bytes.data() + off, in, len); }
    void Clear() { bytes.fill(0); }

    // Compares the stored bytes, not the fields' values: floating point fields holding 0.0 and
    // -0.0 make two records differ, and unused bytes count too.
    bool operator==(const ByteRecord&) const = default;
};

} // namespace platform

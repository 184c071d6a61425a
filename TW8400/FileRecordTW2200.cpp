/*
 * Builds, fills and checks one record in its on-disk byte layout, so that it can go to the file
 * without conversion. Renew writes a fresh header, PutSamples lays samples behind it, and the
 * caller then raises the count, on which UsedBytes and GetSample rely. Integers are stored
 * little-endian whatever the host.
 */
#include "TW8400/FileRecordTW2200.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace {
// One little-endian store of a whole value (the byte-wise helpers are not
// merged into one store here).
template <class T>
void StoreLE(uint8_t* p, T v)
{
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(p, &v, sizeof v);
    } else {
        for (size_t i = 0; i < sizeof v; ++i)
            p[i] = uint8_t(std::make_unsigned_t<T>(v) >> (8 * i));
    }
}
} // namespace

// Fields not set here, such as count, time and next, start as zero.
void CFileRecordTW2200::PutHeader(uint8_t* rec, int32_t number, int32_t slot, int32_t capacity, int32_t channels)
{
    std::memset(rec, 0, kHeaderSize);
    platform::PutI32LE(rec + kNumberAt, number);
    platform::PutI32LE(rec + kSlotAt, slot);
    platform::PutI32LE(rec + kCapacityAt, capacity);
    platform::PutI32LE(rec + kChannelsAt, channels);
}

void CFileRecordTW2200::Renew(int32_t number, int32_t slot, int32_t capacity, int32_t channels)
{
    PutHeader(m_rec.data(), number, slot, capacity, channels);
}

// Ten samples of 4 channels give 64 + 10 x 16 = 224. Negative counts are taken as 0 and the result
// is held to kSize, so a damaged header cannot lead ClearStale out of the record.
int32_t CFileRecordTW2200::UsedBytes() const
{
    const int64_t used = kHeaderSize + int64_t(std::max(GetCount(), 0)) * std::max(SampleBytes(), 0);
    return int32_t(std::min<int64_t>(used, kSize));
}

void CFileRecordTW2200::ClearStale(int32_t end)
{
    const int32_t from = UsedBytes();
    end = std::min(end, kSize);
    if (end > from)
        std::memset(m_rec.data() + from, 0, size_t(end - from));
}

// values may be null to get the time alone. Sample 2 of 4 channels starts at 64 + 2 x 16 = 96 and
// its values at 104.
bool CFileRecordTW2200::GetSample(int32_t k, DATE_TIME& time, int16_t* values) const
{
    if (k < 0 || k >= GetCount())
        return false;
    const size_t off = size_t(kHeaderSize) + size_t(k) * size_t(SampleBytes());
    time = {m_rec.I32(off), m_rec.I32(off + 4)};
    for (int32_t c = 0; values && c < GetChannels(); ++c)
        values[c] = m_rec.I16(off + 8 + size_t(c) * 2);
    return true;
}

// Leaves the count as it is; the caller sets it afterwards. A sample without values is stored as
// zeros.
void CFileRecordTW2200::PutSamples(int32_t first, const UNEVEN_DATA0* samples, int32_t n)
{
    const int32_t channels = GetChannels();
    const size_t bytes = size_t(SampleBytes());
    assert(first >= 0 && n >= 0 && size_t(kHeaderSize) + (size_t(first) + size_t(n)) * bytes <= size_t(kSize));
    uint8_t* p = m_rec.data() + kHeaderSize + size_t(first) * bytes;
    for (int32_t k = 0; k < n; ++k, p += bytes) {
        // Read before the byte stores, which the compiler must assume may
        // change the sample.
        const int32_t time = samples[k].time, day = samples[k].day;
        const int16_t* values = samples[k].values;
        PutSampleTime(p, time, day);
        if (!values) {
            std::memset(p + 8, 0, size_t(channels) * 2);
        } else if (std::endian::native == std::endian::little && channels >= 16) {
            std::memcpy(p + 8, values, size_t(channels) * 2);
        } else {
            // A call of memcpy costs more than a few stores.
            for (int32_t c = 0; c < channels; ++c)
                StoreLE(p + 8 + size_t(c) * 2, values[c]);
        }
    }
}

// Must hold before GetSample is used on bytes read from a file, as that method checks k only
// against the count.
bool CFileRecordTW2200::IsSound(int32_t capacity, int32_t channels, int32_t recordSize) const
{
    if (GetChannels() != channels || GetCapacity() != capacity || GetCount() < 0 || GetCount() > capacity)
        return false;
    return int64_t(capacity) * SampleBytes() <= std::min(recordSize, kSize) - kHeaderSize;
}

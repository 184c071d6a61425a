#pragma once
// CFileRecordTW2200: one record of a record file in memory: a 64-byte
// header, then time-stamped samples of 8 + 2 x channels bytes each. It has
// room for the largest record of the families (10,240 bytes); a file of
// smaller records uses its head.

#include <bit>
#include <cstdint>
#include <cstring>

#include "TW8400/DataList.h"
#include "TW8400/DateTime.h"
#include "platform/core/Bytes.h"

class CFileRecordTW2200 {
public:
    static constexpr int kSize = 10240;
    static constexpr int kHeaderSize = 64;
    // What the formula of the capacity divides; the sample area itself holds
    // kSize - kHeaderSize bytes.
    static constexpr int kCapacityBytes = 10112;

    // Offsets of the header fields.
    enum : size_t {
        kNumberAt = 0, kTimeAt = 8, kCountAt = 16, kSlotAt = 20, kNextAt = 24, kCapacityAt = 28, kChannelsAt = 32
    };
    // The header of an empty record, written over the 64 bytes at rec (a
    // record built in place).
    static void PutHeader(uint8_t* rec, int32_t number, int32_t slot, int32_t capacity, int32_t channels);
    // A sample's time into its first 8 bytes at sample, in one store (the
    // byte-wise helpers are not merged into one where samples are copied).
    static void PutSampleTime(uint8_t* sample, int32_t time, int32_t day)
    {
        if constexpr (std::endian::native == std::endian::little) {
            const int32_t both[2] = {time, day};
            std::memcpy(sample, both, sizeof both);
        } else {
            platform::PutI32LE(sample, time);
            platform::PutI32LE(sample + 4, day);
        }
    }

    // Makes this an empty record with its number, slot, capacity and
    // channels. Only the header is cleared: the samples of the record held
    // before are overwritten as samples come, and ClearStale zeroes what is
    // left of them (the bytes from UsedBytes() on are zero already).
    void Renew(int32_t number, int32_t slot, int32_t capacity, int32_t channels);
    // Bytes up to the end of the last sample held.
    int32_t UsedBytes() const;
    // Zeroes the bytes from UsedBytes() up to end.
    void ClearStale(int32_t end);

    int32_t GetNumber() const { return m_rec.I32(kNumberAt); }
    DATE_TIME GetTime() const { return {m_rec.I32(kTimeAt), m_rec.I32(kTimeAt + 4)}; }
    void SetTime(const DATE_TIME& t) { m_rec.SetI32(kTimeAt, t.time); m_rec.SetI32(kTimeAt + 4, t.day); }
    int32_t GetCount() const { return m_rec.I32(kCountAt); }
    void SetCount(int32_t v) { m_rec.SetI32(kCountAt, v); }
    int32_t GetSlot() const { return m_rec.I32(kSlotAt); }
    int32_t GetNext() const { return m_rec.I32(kNextAt); }
    void SetNext(int32_t v) { m_rec.SetI32(kNextAt, v); }
    int32_t GetCapacity() const { return m_rec.I32(kCapacityAt); }
    int32_t GetChannels() const { return m_rec.I32(kChannelsAt); }
    bool IsFull() const { return GetCount() >= GetCapacity(); }

    int SampleBytes() const { return 8 + 2 * GetChannels(); }
    // Sample k: its time, and its values into values (room for the channels).
    bool GetSample(int32_t k, DATE_TIME& time, int16_t* values) const;
    // Samples first to first + n - 1 (within the capacity).
    void PutSamples(int32_t first, const UNEVEN_DATA0* samples, int32_t n);
    // True when the header read from a file fits a record of recordSize
    // bytes and the file's channel count and capacity.
    bool IsSound(int32_t capacity, int32_t channels, int32_t recordSize = kSize) const;

    uint8_t* data() { return m_rec.data(); }
    const uint8_t* data() const { return m_rec.data(); }

private:
    platform::ByteRecord<kSize> m_rec;
};
// The record file keeps its write cache as one array, so that records of
// neighbouring slots are neighbouring bytes and go out in one write.
static_assert(sizeof(CFileRecordTW2200) == CFileRecordTW2200::kSize);

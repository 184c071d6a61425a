#include "TW8400/FileRecordTW2200.h"

CFileRecordTW2200::CFileRecordTW2200(int32_t number, int32_t slot, int32_t capacity, int32_t channels)
{
    m_rec.SetI32(0, number);
    m_rec.SetI32(20, slot);
    m_rec.SetI32(28, capacity);
    m_rec.SetI32(32, channels);
}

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

void CFileRecordTW2200::PutSample(int32_t k, const UNEVEN_DATA0& sample)
{
    const size_t off = size_t(kHeaderSize) + size_t(k) * size_t(SampleBytes());
    m_rec.SetI32(off, sample.time);
    m_rec.SetI32(off + 4, sample.day);
    for (int32_t c = 0; c < GetChannels(); ++c)
        m_rec.SetI16(off + 8 + size_t(c) * 2, sample.values ? sample.values[c] : int16_t(0));
}

bool CFileRecordTW2200::IsSound(int32_t capacity, int32_t channels) const
{
    if (GetChannels() != channels || GetCapacity() != capacity || GetCount() < 0 || GetCount() > capacity)
        return false;
    return int64_t(capacity) * SampleBytes() <= kSize - kHeaderSize;
}

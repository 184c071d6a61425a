/*
 * Keeps a sliding window of one channel's samples in a ring. Init picks the arrays by data type,
 * Read restarts the window, and Append extends it; both go through Fill, which does the reading
 * from the device data. The accessors turn a window index into a ring slot, so callers never see
 * the wrap. The arrays share one slot numbering, so a sample's value and status sit at the same
 * index.
 */
#include "app/acquisition/ChannelReadBuffer.h"

#include "framework/Device.h"
#include "framework/DeviceData.h"

#include <algorithm>
#include <new>

namespace {

bool IsRawType(int type) { return type >= 1 && type <= 4; }

template <typename T>
std::unique_ptr<T[]> Allocate()
{
    // nothrow gives a null pointer instead of an exception, which Init checks; the trailing ()
    // sets the elements to zero.
    return std::unique_ptr<T[]>(new (std::nothrow) T[ChannelReadBuffer::kCapacity]());
}

} // namespace

void ChannelReadBuffer::Init(int channel, CDevice* device, CDeviceData* data, bool pairFormat)
{
    m_device = device;
    m_data = data;
    m_channel = channel;
    m_dataType = data ? data->GetDataType(channel) : -1;
    // Init may run again with another type, so arrays of the old type must go first.
    Free();
    if (m_dataType == 0) {
        m_status = Allocate<int32_t>();
        m_value = Allocate<double>();
        if (pairFormat)
            m_second = Allocate<double>();
    } else if (IsRawType(m_dataType)) {
        m_status = Allocate<int32_t>();
        m_raw = Allocate<uint16_t>();
        if (pairFormat)
            m_raw2 = Allocate<uint16_t>();
    } else {
        m_dataType = -1;
    }
    // A buffer that could not be had makes the channel one that is not read.
    if (m_dataType != -1 && (!m_status || (!m_value && !m_raw))) {
        Free();
        m_dataType = -1;
    }
}

void ChannelReadBuffer::Free()
{
    m_status.reset();
    m_value.reset();
    m_second.reset();
    m_raw.reset();
    m_raw2.reset();
    m_first = 0;
    m_count = 0;
    m_head = 0;
}

void ChannelReadBuffer::Clear()
{
    m_first = 0;
    m_count = 0;
    m_head = 0;
}

int ChannelReadBuffer::Read(int64_t start, int count)
{
    m_first = start;
    m_count = 0;
    m_head = 0;
    if (count <= 0 || start < 0)
        return 0;
    if (count > kCapacity) {
        // The newest samples win: 20000 from 0 become 16384 from 3616.
        m_first = start + (count - kCapacity);
        count = kCapacity;
    }
    // The window is empty and m_first is the start, so Append's start == End() test holds.
    return Append(m_first, count);
}

int ChannelReadBuffer::Append(int64_t start, int count)
{
    // A gap or overlap is refused, because sample i must stay number First() + i.
    if (!m_device || !m_data || m_dataType == -1 || count <= 0 || start != End())
        return 0;
    if (count >= kCapacity) {
        // Only the newest fill the window: nothing older stays.
        start += count - kCapacity;
        count = kCapacity;
        m_first = start;
        m_count = 0;
        m_head = 0;
    }
    const int at = Slot(m_count);
    const int result = Fill(start, at, count);
    // Counts what was asked for, not what was read; samples that failed are in the window with
    // kNoDataStatus, which keeps the numbering intact.
    m_count += count;
    if (m_count > kCapacity) {
        // With head 0, 16000 held and 500 appended, 116 are too many: Fill has already overwritten
        // slots 0 to 115, so the head moves to 116.
        const int dropped = m_count - kCapacity;
        m_head = Slot(dropped);
        m_first += dropped;
        m_count = kCapacity;
    }
    return result;
}

int ChannelReadBuffer::Fill(int64_t start, int at, int count)
{
    const int format = m_device->GetDataFormat();
    const bool pair = format == 1;
    if (pair && m_dataType == 0 && !m_second)
        m_second = Allocate<double>();
    if (pair && m_dataType != 0 && !m_raw2)
        m_raw2 = Allocate<uint16_t>();
    int result = 0;
    bool first = true;
    while (count > 0) {
        // Stops at the array's end. In that same example 384 go to slot 16000 and the other 116 to
        // slot 0.
        const int n = std::min(count, kCapacity - at);
        int got;
        if (m_dataType == 0) {
            got = m_data->GetValues(start, m_channel, m_value.get() + at, m_status.get() + at, n, 0);
            if (pair && m_second)
                m_data->GetValues(start, m_channel, m_second.get() + at, m_status.get() + at, n, 1);
        } else {
            got = m_data->GetValues(start, m_channel, m_raw.get() + at, m_status.get() + at, n, 0);
            if (pair && m_raw2)
                m_data->GetValues(start, m_channel, m_raw2.get() + at, m_status.get() + at, n, 1);
        }
        // What the reader could not give is marked, never left from an
        // earlier pass of the ring.
        for (int i = std::max(got, 0); i < n; ++i) {
            m_status[size_t(at + i)] = kNoDataStatus;
            if (m_value)
                m_value[size_t(at + i)] = 0.0;
            if (m_raw)
                m_raw[size_t(at + i)] = 0;
        }
        // Parts add up; the first error, once met, replaces the sum and stays.
        if (first)
            result = got;
        else if (result >= 0)
            result = got < 0 ? got : result + got;
        first = false;
        start += n;
        count -= n;
        at = (at + n) % kCapacity;
    }
    return result;
}

double ChannelReadBuffer::Value(int i, int kind) const
{
    if (i < 0 || i >= m_count)
        return 0.0;
    const double* values = kind == 1 ? m_second.get() : m_value.get();
    return values ? values[size_t(Slot(i))] : 0.0;
}

uint16_t ChannelReadBuffer::Raw(int i, int kind) const
{
    if (i < 0 || i >= m_count)
        return 0;
    const uint16_t* values = kind == 1 ? m_raw2.get() : m_raw.get();
    return values ? values[size_t(Slot(i))] : 0;
}

int32_t ChannelReadBuffer::Status(int i) const
{
    if (i < 0 || i >= m_count || !m_status)
        return kNoDataStatus;
    return m_status[size_t(Slot(i))];
}

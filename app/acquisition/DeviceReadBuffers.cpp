/*
 * Keeps the channels of one device on a common window. ReadNew compares the device's sample count
 * with m_end and reads the difference, or everything again if the count fell. After a restart of
 * the count, Reset puts the window back to sample 0.
 */
#include "app/acquisition/DeviceReadBuffers.h"

#include "framework/Device.h"

#include <algorithm>
#include <new>

DeviceReadBuffers::DeviceReadBuffers(CDevice* device, CDeviceData* data) : m_device(device), m_data(data)
{
    const int n = device ? device->GetAmpNum() : 0;
    if (n < 1)
        return;
    m_channels.reset(new (std::nothrow) ChannelReadBuffer[size_t(n)]);
    if (!m_channels)
        return;
    // Set only once the array exists; until then the count is 0, so the loops do nothing and
    // Channel gives null.
    m_count = n;
    const bool pair = device->GetDataFormat() == 1;
    for (int i = 0; i < n; ++i)
        m_channels[size_t(i)].Init(i + 1, device, data, pair);
}

DeviceReadBuffers::~DeviceReadBuffers() = default;

const ChannelReadBuffer* DeviceReadBuffers::Channel(int ch) const
{
    return ch >= 1 && ch <= m_count ? &m_channels[size_t(ch - 1)] : nullptr;
}

void DeviceReadBuffers::Read(int64_t start, int64_t count, int channel)
{
    if (count > ChannelReadBuffer::kCapacity)
        count = ChannelReadBuffer::kCapacity;
    if (channel < 0 || channel > m_count || count < 0)
        return;
    if (channel > 0) {
        m_channels[size_t(channel - 1)].Read(start, int(count));
        // A single-channel read leaves the shared window bounds alone.
        return;
    }
    for (int i = 0; i < m_count; ++i)
        if (m_channels[size_t(i)].GetDataType() != -1)
            m_channels[size_t(i)].Read(start, int(count));
    m_first = start;
    m_end = start + count;
}

int64_t DeviceReadBuffers::ReadNew(int64_t sampleCount)
{
    if (sampleCount <= m_end) {
        if (sampleCount == m_end)
            return 0;
        // The device counts from the start again: the window is read anew.
        const int64_t start = std::max<int64_t>(0, sampleCount - ChannelReadBuffer::kCapacity);
        Read(start, sampleCount - start);
        return sampleCount - start;
    }
    // From m_end 1000 to 1250 samples, start is 1000 and 250 are read; at 20000, start is 3616 and
    // the samples between are skipped.
    const int64_t start = std::max(m_end, sampleCount - ChannelReadBuffer::kCapacity);
    const int count = int(sampleCount - start);
    for (int i = 0; i < m_count; ++i) {
        ChannelReadBuffer& c = m_channels[size_t(i)];
        if (c.GetDataType() == -1)
            continue;
        // A channel whose own window ends elsewhere, after a gap or a single-channel read, cannot
        // be appended to and starts anew.
        if (c.End() == start)
            c.Append(start, count);
        else
            c.Read(start, count);
    }
    // More new samples than the window holds leave a gap: the window starts
    // anew at the oldest kept.
    m_first = start > m_end ? start : std::max(m_first, sampleCount - ChannelReadBuffer::kCapacity);
    m_end = sampleCount;
    return count;
}

void DeviceReadBuffers::Reset()
{
    for (int i = 0; i < m_count; ++i)
        m_channels[size_t(i)].Clear();
    m_first = 0;
    m_end = 0;
}

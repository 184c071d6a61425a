/*
 * Computes sample lines on demand from a callback instead of storing them. Read packs one double
 * per channel into the caller's buffer, and both GetValue overloads rely on that same layout to
 * take a channel back out of a line. Read also keeps the call and line counters, which tests
 * query.
 */
#include "testing/fakes/FakeMemoryDevice.h"

#include <algorithm>
#include <cstring>

#include "framework/DeviceData.h"

FakeMemoryDevice::FakeMemoryDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value)
    : m_channels(channels), m_samples(samples), m_value(std::move(value)), m_enabled(size_t(channels), true)
{
}

FakeMemoryDevice::~FakeMemoryDevice()
{
    for (CDeviceData* data : m_deviceData)
        delete data;
    m_deviceData.clear();
}

int FakeMemoryDevice::Read(int64_t pos, int count, int16_t* out, int)
{
    ++m_readCalls;
    if (pos < 0 || count < 0 || !out)
        return -1;
    // Clips the request to the samples that exist: with 10 samples, pos 8 and count 5 give 2
    // lines, and pos 12 gives 0, which is not an error.
    const int64_t n = std::min<int64_t>(count, std::max<int64_t>(0, m_samples - pos));
    if (m_failAt >= pos && m_failAt < pos + n)
        return -1;
    auto* bytes = reinterpret_cast<uint8_t*>(out);
    for (int64_t i = 0; i < n; ++i) {
        for (int c = 0; c < m_channels; ++c) {
            const double v = m_value(c + 1, pos + i);
            std::memcpy(bytes + (i * m_channels + c) * int64_t(sizeof(double)), &v, sizeof v);
        }
    }
    m_linesRead += n;
    m_largestRead = std::max(m_largestRead, int64_t(count));
    return int(n);
}

int FakeMemoryDevice::GetValue(void* line, int ch, double& value, int)
{
    if (!line || ch < 1 || ch > m_channels)
        return -1;
    std::memcpy(&value, static_cast<const uint8_t*>(line) + (ch - 1) * sizeof(double), sizeof value);
    return 0;
}

int FakeMemoryDevice::GetValue(void* line, int ch, uint16_t& raw, int second)
{
    double v = 0.0;
    const int r = GetValue(line, ch, v, second);
    // Going through int64_t keeps negative samples defined: -1.0 becomes 65535, where a direct
    // conversion to uint16_t would be undefined.
    raw = uint16_t(int64_t(v));
    return r;
}

int FakeMemoryDevice::GetAmpEnable(int ch)
{
    return ch >= 1 && ch <= m_channels && m_enabled[size_t(ch) - 1] ? 1 : 0;
}

void FakeMemoryDevice::SetEnabled(int ch, bool on)
{
    if (ch >= 1 && ch <= m_channels)
        m_enabled[size_t(ch) - 1] = on;
}

void FakeMemoryDevice::GetDeviceCommonInf(DEVICE_COMMON& common)
{
    common.Clear();
    common.SetComment(m_name);
}

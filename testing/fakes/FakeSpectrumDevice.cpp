/*
 * Adds to the memory device what describes its channels: amplifiers, display range, type text and
 * sampling time.
 */
#include "testing/fakes/FakeSpectrumDevice.h"

#include <algorithm>

FakeSpectrumDevice::FakeSpectrumDevice(int channels, int64_t samples, std::function<double(int, int64_t)> value)
    : FakeMemoryDevice(channels, samples, std::move(value))
{
    // Each channel gets a distinct type: channel 2 has 102, which GetAmpTypeStr turns into
    // "TYPE102".
    for (int ch = 1; ch <= channels; ++ch)
        m_fakeAmps.push_back(std::make_unique<FakeSpectrumAmp>(ch, 100 + ch, "Range 10V"));
}

CAmp* FakeSpectrumDevice::GetAmpPtr(int ch)
{
    return ch >= 1 && ch <= m_channels ? m_fakeAmps[size_t(ch) - 1].get() : nullptr;
}

int FakeSpectrumDevice::GetAmpDispInf(int ch, DISP_RANGE& range)
{
    // A disabled or out-of-range channel leaves the caller's range unchanged.
    if (!GetAmpEnable(ch))
        return 0;
    range.upper = 10.0;
    range.lower = -10.0;
    range.unit = m_unit;
    return 1;
}

std::string FakeSpectrumDevice::GetAmpTypeStr(int type) { return "TYPE" + std::to_string(type); }

int FakeSpectrumDevice::GetDataChannelCount()
{
    return int(std::count(m_enabled.begin(), m_enabled.end(), true));
}

void FakeSpectrumDevice::GetDeviceSamplingTime(MONITOR_SAMPLING& sampling)
{
    sampling.time = m_samplingTime;
    sampling.unit = 3;
}

// CDevTW2200: the scans a run takes while it waits for its start trigger,
// kept for the windows so that the user sees the values the trigger waits on.

#include <algorithm>
#include <mutex>

#include "TW8400/DevTW2200.h"

void CDevTW2200::KeepWaitingSample(const int16_t* values, int channels)
{
    if (!values || channels <= 0)
        return;
    std::lock_guard lock(m_waitingLock);
    m_waitingSample.assign(values, values + channels);
    ++m_waitingTaken;
}

void CDevTW2200::ForgetWaitingSample()
{
    std::lock_guard lock(m_waitingLock);
    m_waitingSample.clear();
    m_waitingTaken = 0;
}

bool CDevTW2200::GetWaitingValues(std::vector<double>& values, int64_t& taken)
{
    if (!IsStartTriggerWaiting())
        return false;
    std::vector<int16_t> raw;
    {
        std::lock_guard lock(m_waitingLock);
        if (m_waitingTaken == 0)
            return false;
        raw = m_waitingSample;
        taken = m_waitingTaken;
    }
    // Converted here, on the window's thread, as the recorded samples are.
    const int channels = GetAmpNum();
    values.assign(size_t(std::max(channels, 0)), 0.0);
    for (int ch = 1; ch <= channels && size_t(ch) <= raw.size(); ++ch)
        values[size_t(ch - 1)] = Calc(ch, int32_t(raw[size_t(ch - 1)]), nullptr);
    return true;
}

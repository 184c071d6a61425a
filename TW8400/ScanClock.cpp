#include "TW8400/ScanClock.h"

#include <algorithm>

#include "TW8400/DateTime.h"
#include "TW8400/InstrumentModel.h"
#include "platform/core/Clock.h"

CScanClock::CScanClock(int64_t runStart, const CInstrumentModel& model)
    : m_runStart(runStart), m_bound(runStart), m_madeTicks(Now(model)), m_madeMs(platform::MonotonicMs()),
      m_model(model)
{
}

int64_t CScanClock::TicksNow() const
{
    const int64_t since = (platform::MonotonicMs() - m_madeMs) * m_model.ticksPerSecond / 1000;
    return m_madeTicks + since - At(0);
}

int64_t CScanClock::Now(const CInstrumentModel& model)
{
    const DATE_TIME now = GetCurrentDateTime(model);
    return int64_t(now.day) * model.TicksPerDay() + now.time;
}

void CScanClock::Note(int64_t ticks)
{
    if (!m_fixed)
        m_bound = std::min(m_bound, Now(m_model) - ticks);
}

/*
 * Forwards alarm hold timers to the shared platform timer thread through a single object without
 * state, created when System() is first called.
 */
#include "framework/AlarmTimerSource.h"

namespace {

class SystemTimerSource : public CAlarmTimerSource {
public:
    platform::TimerId StartOneShot(uint32_t delayMs, std::function<void()> callback) override
    {
        return platform::TimerThread::Shared().Add(delayMs, std::move(callback), true);
    }
    void Stop(platform::TimerId id) override { platform::TimerThread::Shared().Remove(id); }
};

} // namespace

CAlarmTimerSource& CAlarmTimerSource::System()
{
    static SystemTimerSource source;
    return source;
}

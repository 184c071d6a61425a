#pragma once
// Where channel alarm hold timers come from. The program uses the shared
// platform timer thread; tests put in a source whose timers they fire
// themselves, so hold times need no waiting on a real clock.

#include <cstdint>
#include <functional>

#include "platform/core/TimerThread.h"

class CAlarmTimerSource {
public:
    virtual ~CAlarmTimerSource() = default;
    // A one-shot timer that calls callback after delayMs on another thread; 0
    // when none could be started.
    virtual platform::TimerId StartOneShot(uint32_t delayMs, std::function<void()> callback) = 0;
    // After this returns the callback is not running and will not run (unless
    // called from inside that callback).
    virtual void Stop(platform::TimerId id) = 0;

    // The platform timer thread.
    static CAlarmTimerSource& System();
};

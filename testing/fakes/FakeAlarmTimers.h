#pragma once
// Alarm hold timers that run only when the test fires them, so that hold
// times are tested without a real clock.

#include <functional>
#include <map>
#include <mutex>

#include "framework/AlarmTimerSource.h"

class FakeAlarmTimers : public CAlarmTimerSource {
public:
    platform::TimerId StartOneShot(uint32_t delayMs, std::function<void()> callback) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const platform::TimerId id = ++m_next;
        m_timers[id] = {delayMs, std::move(callback)};
        return id;
    }
    void Stop(platform::TimerId id) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_timers.erase(id);
        ++m_stops;
    }
    // Fires every pending timer whose delay is at most elapsedMs, as the
    // timer thread would once that time has passed.
    int Advance(uint32_t elapsedMs)
    {
        std::map<platform::TimerId, Timer> due;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            for (auto it = m_timers.begin(); it != m_timers.end();) {
                if (it->second.delay <= elapsedMs) {
                    due.insert(*it);
                    it = m_timers.erase(it);
                } else {
                    it->second.delay -= elapsedMs;
                    ++it;
                }
            }
        }
        for (auto& [id, timer] : due)
            timer.callback();
        return int(due.size());
    }
    size_t Pending() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timers.size();
    }
    uint32_t DelayOfOnly() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_timers.size() == 1 ? m_timers.begin()->second.delay : 0;
    }

private:
    struct Timer {
        uint32_t delay = 0;
        std::function<void()> callback;
    };
    mutable std::mutex m_mutex;
    std::map<platform::TimerId, Timer> m_timers;
    platform::TimerId m_next = 0;
    int m_stops = 0;
};

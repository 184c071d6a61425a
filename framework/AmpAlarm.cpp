// Alarm conditions of a channel and their hold timers.

#include "framework/AlarmTimerSource.h"
#include "framework/Amp.h"

// Keeps a channel's alarm conditions and tests samples against them, holding a tripped state for
// the entry's delay. An entry's id is its index plus one, so a removal must not shift the entries
// after it. CheckAlarmCondition sets the states and, on a side's first trip since a reset, has
// StartHoldTimer start a one-shot timer; while that timer's key stands in timerId, the entry is
// not tested. The timer's callback ends in EndHoldTimer, and KillEntryTimer ends a timer early.
// Both clear timerId and m_runningTimers under m_timerLock, but call Stop outside it.
tAlarmCond CAmp::MakeAlarm(int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    tAlarmCond a;
    a.inUse = 1;
    a.upperLevel = upper;
    a.upperOn = upperOn != 0 ? 1 : 0;
    a.lowerLevel = lower;
    a.lowerOn = lowerOn != 0 ? 1 : 0;
    a.delay = delay;
    return a;
}

void CAmp::SetAlarmTimerSource(CAlarmTimerSource* source) { m_timerSource = source; }

int CAmp::GetAlarmCount() const
{
    int count = 0;
    for (const tAlarmCond& a : m_alarms)
        if (a.inUse)
            ++count;
    return count;
}

// n counts from 0 over the slots in use: with slots 1 and 3 in use, n = 1 gives id 3. A negative
// n, or one past the last entry, gives -1.
int CAmp::GetAlarmId(int n) const
{
    int seen = 0;
    for (size_t i = 0; i < m_alarms.size(); ++i) {
        if (!m_alarms[i].inUse)
            continue;
        if (seen == n)
            return int(i) + 1;
        ++seen;
    }
    return -1;
}

int CAmp::IsAlarmEnable(int id) const
{
    if (id < 1 || size_t(id) > m_alarms.size())
        return 0;
    return m_alarms[size_t(id) - 1].inUse ? 1 : 0;
}

// Takes the first empty slot before growing the list: with ids 1 to 3 and 2 removed, the next
// entry gets id 2 again.
int CAmp::AddAlarmInf(int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    const tAlarmCond entry = MakeAlarm(upperOn, upper, lowerOn, lower, delay);
    size_t index = 0;
    {
        platform::Lock lock(m_timerLock);
        while (index < m_alarms.size() && m_alarms[index].inUse)
            ++index;
        if (index == m_alarms.size())
            m_alarms.push_back(entry);
        else
            m_alarms[index] = entry;
    }
    const int id = int(index) + 1;
    // Called once the lock is left, since KillEntryTimer, which this reaches, takes it itself.
    ResetAlarmCondition(id);
    return id;
}

// An id below 1 removes every entry. Timers are killed before their entries go, because the
// timerId that finds them goes too.
int CAmp::RemoveAlarmInf(int id)
{
    if (id < 1) {
        for (size_t i = 0; i < m_alarms.size(); ++i)
            KillEntryTimer(i);
        platform::Lock lock(m_timerLock);
        m_alarms.clear();
        return 1;
    }
    if (size_t(id) > m_alarms.size())
        return 0;
    const size_t index = size_t(id) - 1;
    KillEntryTimer(index);
    platform::Lock lock(m_timerLock);
    // Emptied in place so that higher ids stay valid; only a last slot is dropped from the list.
    // Removing 2 of 3 leaves id 3 as it was.
    m_alarms[index] = tAlarmCond{};
    if (index + 1 == m_alarms.size())
        m_alarms.pop_back();
    return 1;
}

// Also accepts the id of an emptied slot, which is then in use again. States and latches start
// afresh.
int CAmp::SetAlarmInf(int id, int upperOn, double upper, int lowerOn, double lower, int32_t delay)
{
    if (id < 1 || size_t(id) > m_alarms.size())
        return 0;
    const size_t index = size_t(id) - 1;
    // The old entry's timer would otherwise run on with no entry to end.
    KillEntryTimer(index);
    {
        platform::Lock lock(m_timerLock);
        m_alarms[index] = MakeAlarm(upperOn, upper, lowerOn, lower, delay);
    }
    ResetAlarmCondition(id);
    return 1;
}

int CAmp::GetAlarmInf(int id, int& upperOn, double& upper, int& lowerOn, double& lower, int32_t& delay) const
{
    if (id < 1 || size_t(id) > m_alarms.size())
        return 0;
    const tAlarmCond& a = m_alarms[size_t(id) - 1];
    if (!a.inUse)
        return 0;
    upperOn = a.upperOn == 1 ? 1 : 0;
    upper = a.upperLevel;
    lowerOn = a.lowerOn == 1 ? 1 : 0;
    lower = a.lowerLevel;
    delay = a.delay;
    return 1;
}

// The pointer leads into the list itself, so it must not be kept across calls that add or remove
// entries.
tAlarmCond* CAmp::GetAlarmCondPtr(int id)
{
    if (id < 1 || size_t(id) > m_alarms.size() || !m_alarms[size_t(id) - 1].inUse)
        return nullptr;
    return &m_alarms[size_t(id) - 1];
}

uint32_t CAmp::GetAlarmTimerID(int id) const
{
    platform::Lock lock(m_timerLock);
    if (id < 1 || size_t(id) > m_alarms.size())
        return 0;
    return m_alarms[size_t(id) - 1].timerId;
}

void CAmp::SetAlarmTimerID(int id, uint32_t timer)
{
    platform::Lock lock(m_timerLock);
    if (id < 1 || size_t(id) > m_alarms.size())
        return;
    m_alarms[size_t(id) - 1].timerId = timer;
}

// Falls back on the system source when none was set. A delay of 0 or less becomes 1.
platform::TimerId CAmp::SetAmpTimer(int32_t delay, std::function<void()> proc, unsigned kind)
{
    CAlarmTimerSource& source = m_timerSource ? *m_timerSource : CAlarmTimerSource::System();
    return source.StartOneShot(uint32_t(delay > 0 ? delay : 1), std::move(proc));
}

void CAmp::KillEntryTimer(size_t index)
{
    platform::TimerId running = 0;
    {
        platform::Lock lock(m_timerLock);
        if (index >= m_alarms.size() || m_alarms[index].timerId == 0)
            return;
        const uint32_t key = m_alarms[index].timerId;
        m_alarms[index].timerId = 0;
        auto it = m_runningTimers.find(key);
        // Absent while StartHoldTimer has yet to record the timer; that method then finds timerId
        // changed and stops the timer itself.
        if (it != m_runningTimers.end()) {
            running = it->second;
            m_runningTimers.erase(it);
        }
    }
    // Outside the lock: stopping waits for a callback in progress, and that
    // callback takes the lock.
    if (running)
        (m_timerSource ? *m_timerSource : CAlarmTimerSource::System()).Stop(running);
}

// Runs on the timer thread. Not virtual, and nothing of this object is used
// once the lock is left: a channel being deleted waits only for a timer whose
// entry it still finds, so once this call has cleared the entry the channel
// may go at any moment.
void CAmp::OnHoldTimer(uint32_t key) { EndHoldTimer(key); }

void CAmp::AlarmDelayEnd(uint32_t timerId) { EndHoldTimer(timerId); }

void CAmp::EndHoldTimer(uint32_t key)
{
    if (key == 0)
        return;
    platform::TimerId running = 0;
    CAlarmTimerSource* source = nullptr;
    {
        platform::Lock lock(m_timerLock);
        for (tAlarmCond& a : m_alarms)
            if (a.timerId == key)
                a.timerId = 0;
        auto it = m_runningTimers.find(key);
        if (it != m_runningTimers.end()) {
            running = it->second;
            m_runningTimers.erase(it);
        }
        // Fetched under the lock, as the members may be gone by the time Stop is called.
        source = m_timerSource ? m_timerSource : &CAlarmTimerSource::System();
    }
    if (running)
        source->Stop(running);
}

void CAmp::CheckAlarmCondition(int32_t raw) { CheckAlarmCondition(Calc(raw)); }

// With an upper level of 10 and a delay of 500, a first value of 12 sets state and latch and
// starts the timer. A 5 arriving meanwhile changes nothing; once the timer has ended, a 5 clears
// the state but not the latch, so another 12 sets the state without a new timer.
void CAmp::CheckAlarmCondition(double value)
{
    for (size_t i = 0; i < m_alarms.size(); ++i) {
        tAlarmCond& a = m_alarms[i];
        if (!a.inUse || GetAlarmTimerID(int(i) + 1) != 0)
            continue; // a running hold timer keeps the states as they are
        bool startTimer = false;
        if (a.upperOn) {
            if (value >= a.upperLevel) { // false for NaN: not tripped
                a.upperState = 1;
                startTimer = !(a.upperLatched & 1) && a.delay > 0;
                a.upperLatched |= 1;
            } else {
                a.upperState = 0;
            }
        }
        if (startTimer)
            StartHoldTimer(i);
        startTimer = false;
        if (a.lowerOn) {
            if (value <= a.lowerLevel) {
                a.lowerState = 1;
                startTimer = !(a.lowerLatched & 1) && a.delay > 0;
                a.lowerLatched |= 1;
            } else {
                a.lowerState = 0;
            }
        }
        if (startTimer)
            StartHoldTimer(i);
    }
}

void CAmp::StartHoldTimer(size_t index)
{
    uint32_t key = 0;
    int32_t delay = 0;
    {
        platform::Lock lock(m_timerLock);
        // 0 marks an entry without a timer, so the counter skips it on wrapping.
        if (++m_nextTimerKey == 0)
            ++m_nextTimerKey;
        key = m_nextTimerKey;
        // The entry is marked before the timer exists, so a timer that ends at
        // once still finds it.
        m_alarms[index].timerId = key;
        delay = m_alarms[index].delay;
    }
    // The callback carries the key because the platform's id is known only when this call returns,
    // by which time the timer may have ended.
    const platform::TimerId running = SetAmpTimer(delay, [this, key] { OnHoldTimer(key); }, 0);
    bool stopAgain = false;
    {
        platform::Lock lock(m_timerLock);
        const bool stillRunning = index < m_alarms.size() && m_alarms[index].timerId == key;
        if (running == 0) {
            if (stillRunning)
                m_alarms[index].timerId = 0; // no timer: do not hold the entry for good
        } else if (stillRunning) {
            m_runningTimers[key] = running;
        } else {
            stopAgain = true; // it already ended or was reset
        }
    }
    if (stopAgain)
        (m_timerSource ? *m_timerSource : CAlarmTimerSource::System()).Stop(running);
}

// id 0 resets every entry, while id 3 covers index 2 alone. Clearing the latches lets the next
// trip start a hold timer again.
void CAmp::ResetAlarmCondition(int id)
{
    if (id < 0 || size_t(id) > m_alarms.size())
        return;
    const size_t first = id == 0 ? 0 : size_t(id) - 1;
    const size_t last = id == 0 ? m_alarms.size() : size_t(id);
    for (size_t i = first; i < last; ++i) {
        tAlarmCond& a = m_alarms[i];
        a.upperLatched = 0;
        a.upperState = 0;
        a.lowerLatched = 0;
        a.lowerState = 0;
        KillEntryTimer(i);
    }
}

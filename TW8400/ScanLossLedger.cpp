#include "TW8400/ScanLossLedger.h"

void CScanLossLedger::Reset()
{
    std::lock_guard lock(m_lock);
    m_totals = {};
    m_pending = false;
    m_pendingCause = Cause::Overflow;
    m_pendingSilentMs = 0;
}

void CScanLossLedger::AddLocked(int64_t scans, Cause cause)
{
    if (scans <= 0)
        return;
    switch (cause) {
    case Cause::Overflow: m_totals.overflowed += scans; break;
    case Cause::Silence: m_totals.silent += scans; break;
    case Cause::Unread: m_totals.unread += scans; break;
    case Cause::Unusable: m_totals.unusable += scans; break;
    }
}

void CScanLossLedger::CountGap(int64_t lost, int64_t flagged)
{
    std::lock_guard lock(m_lock);
    if (flagged > 0)
        m_totals.flagged += flagged;
    if (m_pending) {
        // A silence is told by how long it lasted where it lost scans.
        if (m_pendingCause == Cause::Silence && lost > 0)
            m_totals.silentMs += m_pendingSilentMs;
        AddLocked(lost, m_pendingCause);
        m_pending = false;
        m_pendingSilentMs = 0;
        return;
    }
    AddLocked(lost, Cause::Overflow);
}

void CScanLossLedger::CountFlagged(int64_t flagged)
{
    std::lock_guard lock(m_lock);
    if (flagged > 0)
        m_totals.flagged += flagged;
}

void CScanLossLedger::SilenceEnded(int64_t ms)
{
    std::lock_guard lock(m_lock);
    if (m_pending && m_pendingCause != Cause::Silence)
        return; // what came first keeps the gap
    m_pending = true;
    m_pendingCause = Cause::Silence;
    m_pendingSilentMs += ms > 0 ? ms : 0;
}

void CScanLossLedger::UnusableEnded()
{
    std::lock_guard lock(m_lock);
    if (m_pending)
        return;
    m_pending = true;
    m_pendingCause = Cause::Unusable;
}

void CScanLossLedger::CountTail(int64_t scans, Cause cause, int64_t silentMs)
{
    std::lock_guard lock(m_lock);
    if (scans <= 0)
        return;
    if (cause == Cause::Silence)
        m_totals.silentMs += (silentMs > 0 ? silentMs : 0) + (m_pending ? m_pendingSilentMs : 0);
    AddLocked(scans, cause);
    m_pending = false;
    m_pendingSilentMs = 0;
}

CDevice::ScanLosses CScanLossLedger::Totals() const
{
    std::lock_guard lock(m_lock);
    return m_totals;
}

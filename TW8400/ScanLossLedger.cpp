/*
 * Keeps one running total per cause under a single lock, so a copy from Totals never holds half of
 * an Add.
 */
#include "TW8400/ScanLossLedger.h"

void CScanLossLedger::Reset()
{
    std::lock_guard lock(m_lock);
    m_totals = {};
}

void CScanLossLedger::Add(const CDevice::ScanLosses& l)
{
    std::lock_guard lock(m_lock);
    Accumulate(m_totals, l);
}

// Takes no lock itself: Add calls it with m_lock already held.
void CScanLossLedger::Accumulate(CDevice::ScanLosses& to, const CDevice::ScanLosses& from)
{
    to.overflowed += from.overflowed;
    to.silent += from.silent;
    to.silentMs += from.silentMs;
    to.unread += from.unread;
    to.unusable += from.unusable;
    to.flagged += from.flagged;
    to.tooSlow += from.tooSlow;
}

CDevice::ScanLosses CScanLossLedger::Totals() const
{
    std::lock_guard lock(m_lock);
    return m_totals;
}

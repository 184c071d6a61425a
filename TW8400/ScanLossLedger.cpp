#include "TW8400/ScanLossLedger.h"

void CScanLossLedger::Reset()
{
    std::lock_guard lock(m_lock);
    m_totals = {};
}

void CScanLossLedger::Add(const CDevice::ScanLosses& l)
{
    std::lock_guard lock(m_lock);
    m_totals.overflowed += l.overflowed;
    m_totals.silent += l.silent;
    m_totals.silentMs += l.silentMs;
    m_totals.unread += l.unread;
    m_totals.unusable += l.unusable;
    m_totals.flagged += l.flagged;
    m_totals.tooSlow += l.tooSlow;
}

CDevice::ScanLosses CScanLossLedger::Totals() const
{
    std::lock_guard lock(m_lock);
    return m_totals;
}

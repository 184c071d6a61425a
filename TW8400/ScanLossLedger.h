#pragma once
// CScanLossLedger: what a run did not record, by cause, as the reception
// learns it. A gap between two recorded samples is the instrument's
// overflow (the PC read more slowly than it scans) unless something else
// came before it: a silence of the instrument (or a connection made anew,
// on which an instrument may drop what it held), or answers that could not
// be used; the gap then belongs to that. What lies after the last recorded
// sample when the run ends is counted by the cause that held then. The
// worker writes it; the windows read its totals from their own thread.

#include <cstdint>
#include <mutex>

#include "framework/Device.h"

class CScanLossLedger {
public:
    enum class Cause { Overflow, Silence, Unread, Unusable };

    void Reset();

    // The scans no sample holds before a recorded sample: lost ones by the
    // cause pending (an overflow when none is), flagged ones apart.
    void CountGap(int64_t lost, int64_t flagged);
    // Scans the instrument flagged invalid outside any gap's reckoning.
    void CountFlagged(int64_t flagged);
    // A silence of ms ended (the instrument answers again): the next gap
    // is its.
    void SilenceEnded(int64_t ms);
    // Answers that could not be used gave way to usable ones: the next gap
    // is theirs.
    void UnusableEnded();
    // Scans after the last recorded sample as the run ends.
    void CountTail(int64_t scans, Cause cause, int64_t silentMs = 0);

    CDevice::ScanLosses Totals() const;

private:
    void AddLocked(int64_t scans, Cause cause);

    mutable std::mutex m_lock;
    CDevice::ScanLosses m_totals;
    bool m_pending = false;
    Cause m_pendingCause = Cause::Overflow;
    int64_t m_pendingSilentMs = 0;
};

#pragma once
// CScanLossLedger: what a run did not record, by cause, as the reception
// counts it (CReceptionCore tells every gap's cause). The worker adds to
// it; the windows read its totals from their own thread.

#include <mutex>

#include "framework/Device.h"

class CScanLossLedger {
public:
    void Reset();
    void Add(const CDevice::ScanLosses& losses);
    CDevice::ScanLosses Totals() const;
    // Adds every cause's count of `from` to `to`.
    static void Accumulate(CDevice::ScanLosses& to, const CDevice::ScanLosses& from);

private:
    mutable std::mutex m_lock;
    CDevice::ScanLosses m_totals;
};

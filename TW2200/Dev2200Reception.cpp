// CDev2200: what this family's reception does differently. Its one unit
// (0) hands out a counter in tenths of a second since the instrument began
// measuring and ten values. A PC recording or monitoring takes each
// sample's time from the counter; the instrument's own recording, followed
// on the PC, takes the PC's clock and the instrument's state every pass.
// The pre-trigger ring holds the pre-trigger count of samples at half the
// interval (half a second from a second on), and room to spare. A count
// the instrument begins anew is told to the user.

#include <algorithm>

#include "TW2200/Dev2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/ReceptionCore.h"

namespace {

constexpr int kMinRingSlots = 1024;

} // namespace

void CDev2200::PlanReception(ReceptionPlan& plan, bool& statusCheck)
{
    plan.units = {0};
    plan.aligned = true;
    plan.counterTiming = (m_recordMode == 2 || m_recKind != 0) && !m_internalMonitor;
    statusCheck = !plan.counterTiming;
}

bool CDev2200::TakeInstrumentState(const MEM_REC_COND_TW& cond, CFileTW2200&, bool& started)
{
    const bool recording = cond.devState != 4 && cond.devState != 5;
    started = started || recording;
    return recording;
}

int32_t CDev2200::RingSlots(int32_t p, int32_t t, uint32_t viewRate) const
{
    if (p <= 0)
        return kMinRingSlots;
    const uint32_t intervalUs = uint32_t(std::max(t, 0)) * 1000u;
    const double half = t < 1000 ? std::max(intervalUs / 2.0, 1.0) : 500000.0;
    return int32_t(std::clamp(double(p) * viewRate / half + 10.0, double(kMinRingSlots), 1e7));
}

void CDev2200::OnCountRestarted() { PostShowMessage(IDS_TW2200_COUNT_RESTARTED); }

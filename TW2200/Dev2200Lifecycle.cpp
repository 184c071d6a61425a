// CDev2200: preparing the instrument for a measurement, what a start sends
// for the instrument's own recording, initial balance and the live values
// outside a measurement. The reception loop is in Dev2200Reception.cpp.

#include <algorithm>
#include <mutex>

#include "TW2200/Dev2200.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/FileTW2200.h"
#include "platform/core/Clock.h"

bool CDev2200::InitialProc()
{
    m_scanStartKnown = false;
    if (!m_driver)
        return false;
    const bool monitorRun = m_recKind != 0;
    // Measuring mode ends before it starts again, unless the instrument
    // records by itself.
    if (m_recordMode == 2 || !m_internalMonitor) {
        if (!m_driver->StopMeasureMode(m_recordMode == 2 ? 1 : 0))
            return false;
    }
    if (!monitorRun) {
        // The fixed interval of the instrument's own recording was set
        // before the worker started (MeasureStart).
        int32_t count = 0;
        int64_t size = 0;
        m_driver->GetFileCount(1, count, size);
    }
    if (!m_internalMonitor) {
        // Without a fixed scan interval the recording's own interval is taken.
        TakeApplicationScanInterval();
        if (!SendScanSettings())
            return false;
    }
    if (!monitorRun && !DoSettingInternalRecordProc())
        return false;
    if (m_internalMonitor)
        return true;
    // The instrument counts its samples from here: the counter's time base.
    const DATE_TIME before = GetCurrentDateTime(m_model);
    const int64_t beforeUs = platform::MonotonicUs();
    if (!m_driver->StartMeasureMode(monitorRun ? 1 : 0))
        return false;
    // A data answer that came late to the run before, kept for the next
    // read of its unit, is a scan of the count that ended.
    m_driver->ForgetKeptDataAnswers();
    m_scanStartKnown = true;
    m_scanStartTicks = int64_t(before.day) * m_model.TicksPerDay() + before.time;
    m_scanStartUs = beforeUs;
    return true;
}

void CDev2200::SendRecordSettingsAtStart()
{
    // This family's start goes on whatever the instrument made of these.
    if (GetTriggerState() == 2)
        SetTriggerInf_TW(0);
    else
        SetIntervalInf_TW2200();
}

void CDev2200::SendWaitCommand()
{
    // The reception owns the instrument: a balance asked for meanwhile is
    // dropped, never sent between two data reads.
    std::lock_guard lock(m_requestLock);
    m_requestsTaken += int64_t(m_requests.size());
    m_requests.clear();
}

int CDev2200::BalanceUnit(int, int, bool)
{
    constexpr int32_t kUnit = 0;
    if (!m_driver)
        return 0;
    // The balance and its results are one exchange with the instrument.
    platform::Lock exchange(m_driver->ExchangeLock());
    if (!m_driver->InitialBalance(kUnit, 0))
        return 0;
    int32_t values[kUnitChannels] = {};
    if (!m_driver->ReadBalanceResult(kUnit, values))
        return 0;
    for (int ch = 1; ch <= kChannels; ++ch)
        if (CAmpTW2200General* amp = GetAmp(ch))
            amp->SetBalance(std::clamp(values[ch - 1], CAmp2200::kBalanceMin, CAmp2200::kBalanceMax));
    return 1;
}

// The one unit's values; an instrument not measuring is told to.
void CDev2200::ServeLiveValues(int)
{
    int32_t values[kUnitChannels] = {};
    const int read = DMY_GetInstantVal(0, values);
    if (read == 0) {
        KeepInstantValues(values);
        HandValuesToList(values);
    } else if (read == 12) {
        DMY_OpenDevice();
    }
}

int CDev2200::DMY_IsRecording()
{
    if (!m_driver || m_openMode != 1 || GetRecState() != 0 || GetDeviceStatus() == 3)
        return 0;
    int32_t status[3] = {};
    if (!m_driver->InquireLoggingStatus(status))
        return 0;
    return IsRecordingStatus(status[0]) ? 0 : 1;
}

bool CDev2200::DMY_OpenDevice()
{
    return m_driver && m_driver->StartMeasureMode(1) != 0;
}

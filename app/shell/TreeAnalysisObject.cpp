/*
 * Adapts an analysis device to the object interface used by the tree. The device is created and
 * initialised in the constructor and owned until destruction; the other methods pass calls on to
 * it, turning byte records into its structures, and its structures back into bytes.
 */
#include "app/shell/TreeAnalysisObject.h"

#include "analysis/AnaChannelInf.h"
#include "analysis/AnaInf.h"
#include "analysis/AnalysisDevice.h"

#include <algorithm>
#include <cstring>

CTreeAnalysisObject::CTreeAnalysisObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings,
                                         int mode)
    : m_analysis(std::make_unique<CAnalysisDevice>())
{
    // No size comes with settings, so the caller must supply at least ANA_INF::kSize bytes; null
    // starts the device without stored settings.
    if (settings) {
        ANA_INF inf;
        inf.SetBytes(0, settings, ANA_INF::kSize);
        m_analysis->Init(owner, notice, &inf, mode);
    } else {
        m_analysis->Init(owner, notice, nullptr, mode);
    }
}

CTreeAnalysisObject::~CTreeAnalysisObject() = default;

// The object must have been created with new, and no pointer to it may be used after this call.
void CTreeAnalysisObject::Destroy() { delete this; }

int CTreeAnalysisObject::GetChannelCount() { return m_analysis->GetChannelCount(); }
std::string CTreeAnalysisObject::GetDeviceName() { return m_analysis->GetDeviceName(); }

bool CTreeAnalysisObject::GetSettings(uint8_t* out, size_t size)
{
    if (!out)
        return false;
    const ANA_INF inf = m_analysis->GetInfo();
    CopyObjectRecord(out, size, inf.data(), inf.size());
    return true;
}

bool CTreeAnalysisObject::GetChannelRecord(int ch, uint8_t* out, size_t size)
{
    const ANA_CHANNEL_INF* inf = m_analysis->GetChannelInfo(ch);
    if (!inf || !out)
        return false;
    CopyObjectRecord(out, size, inf->data(), inf->size());
    return true;
}

int CTreeAnalysisObject::AddStoredChannel(const uint8_t* record, size_t size)
{
    // A short record is refused before it is read; of a longer one, only the first kSize bytes
    // count.
    if (!record || size < ANA_CHANNEL_INF::kSize)
        return 0;
    ANA_CHANNEL_INF inf;
    inf.SetBytes(0, record, ANA_CHANNEL_INF::kSize);
    // The analysis object answers 0 for a channel added; the tree counts non-zero as done.
    return m_analysis->AddChannel(&inf) == 0 ? 1 : 0;
}

int CTreeAnalysisObject::AddDevice(CDevice* device) { return m_analysis->AddDevice(device); }
void CTreeAnalysisObject::RemoveDevice(int number) { m_analysis->DeleteDevice(number); }
void CTreeAnalysisObject::SetSamplingRate(uint32_t intervalUs) { m_analysis->SetSamplingRate(intervalUs); }

void CTreeAnalysisObject::DoProcess(int64_t position) { m_analysis->DoProcess(position); }

bool CTreeAnalysisObject::GetThumbnailRange(int64_t& start, int64_t& end, int32_t& averages)
{
    // When this returns false, the three outputs keep their old values.
    if (!m_analysis->GetAnalysisDispThumbNail())
        return false;
    start = m_analysis->GetAnalysisStartPoint(1);
    end = m_analysis->GetAnalysisEndPoint(1);
    averages = m_analysis->GetAnalysisAverageCount(1);
    return true;
}

#include "app/shell/TreeDisplayObject.h"

#include "analysis/AnalysisDevice.h"
#include "graph/DispSpectInf.h"
#include "graph/DisplayDevice.h"
#include "platform/ui/GdiTypes.h"

#include <algorithm>

CTreeDisplayObject::CTreeDisplayObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings,
                                       CAnalysisDevice* analysis, int number)
    : m_display(std::make_unique<CDisplayDevice>())
{
    if (settings) {
        // Values a stored block cannot use are replaced by the display's
        // defaults; the sheet is still made.
        DISP_SPECT_INF inf;
        inf.SetBytes(0, settings, DISP_SPECT_INF::kSize);
        m_display->Init(owner, notice, &inf, analysis, number);
    } else {
        m_display->Init(owner, notice, nullptr, analysis, number);
    }
}

CTreeDisplayObject::~CTreeDisplayObject() = default;

void CTreeDisplayObject::Destroy() { delete this; }

int CTreeDisplayObject::GetChannelCount() { return m_display->GetChannelCount(); }

bool CTreeDisplayObject::GetSettings(uint8_t* out, size_t size)
{
    if (!out)
        return false;
    const DISP_SPECT_INF inf = m_display->GetInfo();
    CopyObjectRecord(out, size, inf.data(), inf.size());
    return true;
}

bool CTreeDisplayObject::GetChannelRecord(int ch, uint8_t* out, size_t size)
{
    const DISP_SPECT_CHANNEL_INF* inf = m_display->GetChannelInfo(ch);
    if (!inf || !out)
        return false;
    CopyObjectRecord(out, size, inf->data(), inf->size());
    return true;
}

int CTreeDisplayObject::AddStoredChannel(const uint8_t* record, size_t size)
{
    if (!record || size < DISP_SPECT_CHANNEL_INF::kSize)
        return 0;
    DISP_SPECT_CHANNEL_INF inf;
    inf.SetBytes(0, record, DISP_SPECT_CHANNEL_INF::kSize);
    const int before = m_display->GetChannelCount();
    m_display->AddChannel(&inf);
    // A record with unusable values is added with their defaults (the
    // display answers -1 for it too); only a full display adds nothing.
    return m_display->GetChannelCount() > before ? 1 : 0;
}

int CTreeDisplayObject::AddDefaultChannel()
{
    const int before = m_display->GetChannelCount();
    m_display->AddChannel();
    return m_display->GetChannelCount() > before ? 1 : 0;
}

void CTreeDisplayObject::SetDefaultDecimals(int n)
{
    // The axis numbers know 0 to 4 decimals; more would be refused as a
    // stored value, so the program's default is kept inside that range.
    const int decimals = std::clamp(n, 0, int(DISP_SPECT_INF::kMaxFormat));
    DISP_SPECT_INF* inf = m_display->GetInfo2();
    inf->SetXFormat(decimals);
    inf->SetYFormat(decimals);
}

bool CTreeDisplayObject::GetChannelRect(int ch, int32_t* rect4)
{
    if (!rect4 || ch < 1 || ch > m_display->GetChannelCount() || !m_display->GetCanvas().IsLaidOut())
        return false;
    platform::Rect r;
    m_display->GetChannelRect(ch, r);
    rect4[0] = r.left;
    rect4[1] = r.top;
    rect4[2] = r.right;
    rect4[3] = r.bottom;
    return true;
}

void CTreeDisplayObject::OnDrawGraph(CDrawInfo* info)
{
    if (info)
        m_display->OnDraw(info);
}

void CTreeDisplayObject::DoProcess(int64_t position)
{
    if (CAnalysisDevice* analysis = m_display->GetAnalysisDevice())
        analysis->DoProcess(position);
}

/*
 * Adapts one map sheet panel to the interface the tree uses for its objects. The constructor
 * initialises the panel, and the other calls are passed on to it, with settings and channel
 * records crossing as raw bytes.
 */
#include "app/shell/TreeMapObject.h"

#include "sheet/SheetRecords.h"
#include "sheet/mappanel/Mappanel.h"

CTreeMapObject::CTreeMapObject(platform::MessageTarget* owner, uint32_t notice, const uint8_t* settings, int number)
    : m_sheet(std::make_unique<CMappanel>())
{
    if (settings) {
        SHEET_INFO info;
        // No length comes with settings, so the caller must make sure it holds at least kSize
        // bytes.
        info.SetBytes(0, settings, SHEET_INFO::kSize);
        m_sheet->Init(nullptr, owner, notice, &info, number);
    } else {
        m_sheet->Init(nullptr, owner, notice, nullptr, number);
    }
}

// Defaulted here because the header only declares CMappanel, and unique_ptr needs the complete
// type to delete it.
CTreeMapObject::~CTreeMapObject() = default;

void CTreeMapObject::Destroy() { delete this; }

int CTreeMapObject::GetChannelCount() { return m_sheet->GetChannelCount(); }

bool CTreeMapObject::GetSettings(uint8_t* out, size_t size)
{
    if (!out)
        return false;
    const SHEET_INFO* info = m_sheet->GetInfoPtr();
    // A larger buffer gets a zeroed tail and a smaller one a cut record; both count as success.
    CopyObjectRecord(out, size, info->data(), info->size());
    return true;
}

bool CTreeMapObject::GetChannelRecord(int ch, uint8_t* out, size_t size)
{
    // Channels count from 1 here, from 0 in the sheet.
    const SHEET_CHANNEL_INF* inf = m_sheet->GetChannelInfo(ch - 1);
    if (!inf || !out)
        return false;
    CopyObjectRecord(out, size, inf->data(), inf->size());
    return true;
}

int CTreeMapObject::AddStoredChannel(const uint8_t* record, size_t size)
{
    // A short record is refused whole, not padded; bytes beyond kSize are ignored.
    if (!record || size < SHEET_CHANNEL_INF::kSize)
        return 0;
    SHEET_CHANNEL_INF inf;
    inf.SetBytes(0, record, SHEET_CHANNEL_INF::kSize);
    m_sheet->AddChannel(&inf);
    return 1;
}

void CTreeMapObject::SetDevices(CDevice* const* devices, int count) { m_sheet->SetDeviceList(devices, count); }

void CTreeMapObject::OnDrawSheet(CSheetDrawInfo* info)
{
    if (info)
        m_sheet->OnDraw(info);
}

int CTreeMapObject::ShowSetting(int index, platform::MessageTarget* parent)
{
    return m_sheet->ShowSetting(index, parent);
}

int CTreeMapObject::GetSettingChannel() { return m_sheet->GetSettingChannel(); }
int CTreeMapObject::HideSetting() { return m_sheet->HideSetting(); }

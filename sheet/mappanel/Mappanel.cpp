#include "sheet/mappanel/Mappanel.h"

#include <algorithm>
#include <string>

#include "framework/Device.h"
#include "platform/core/Paths.h"
#include "platform/ui/DrawContext.h"
#include "sheet/mappanel/MappanelExports.h"
#include "sheet/mappanel/MappanelSetDlg.h"
#include "sheet/mappanel/MappanelStrings.h"

namespace {

// "MAP %d" with the sheet's number.
std::string DefaultName(int number)
{
    std::string pattern = LoadMappanelString(IDS_MAP_SHEET_NAME);
    const size_t at = pattern.find("%d");
    if (at == std::string::npos)
        return pattern;
    return pattern.replace(at, 2, std::to_string(number));
}

} // namespace

CMappanel::CMappanel() = default;

CMappanel::~CMappanel()
{
    if (m_control) {
        // The sheet's objects go with it; the rest of the map is the product's.
        if (!m_layerName.empty())
            m_control->RemoveAllObjects(m_layerName);
        m_control.reset();
    }
}

int CMappanel::GetSheetID() { return kSheetId; }

int CMappanel::Init(platform::MessageTarget* parent, platform::MessageTarget* owner, uint32_t message,
                    const SHEET_INFO* info, int number)
{
    CSheet::Init(parent, owner, message, info, number);
    if (!info)
        Record().SetDefaults(DefaultName(number));
    SetDatumName(Record().GetDatum());
    m_notInstalled = IsSetup() == 0;
    if (!m_notInstalled)
        StartMap(parent);
    return 0;
}

void CMappanel::StartMap(platform::MessageTarget* parent)
{
    CMapEngine* engine = CMapEngine::Get();
    m_control = engine ? engine->CreateControl(parent) : nullptr;
    if (!m_control)
        return;
    m_mapAvailable = m_control->Initialize(kEdition) != 0 ? 1 : 0;
    if (!m_mapAvailable)
        return;
    m_layerName = m_control->AddLayer();
    m_control->AttachLineBuilder();
    FindMarkerSymbol();
    setupMapSettings();
    m_workBitmap.Create(m_workWidth, m_workHeight);
    m_memDC = std::make_unique<platform::DrawContext>(m_workBitmap);
}

void CMappanel::FindMarkerSymbol()
{
    m_markerSymbol.clear();
    for (const std::string& name : m_control->GetSymbolNames())
        if (m_control->GetSymbolFile(name).find(kMarkerFile) != std::string::npos) {
            m_markerSymbol = name;
            break;
        }
    if (m_markerSymbol.empty())
        m_markerSymbol = m_control->AddSymbol(platform::JoinPath(platform::ExecutableDir(), kMarkerFile));
    m_control->SetMarkerSymbol(m_layerName, m_markerSymbol);
}

// ---- settings -------------------------------------------------------------------------------

void CMappanel::SetDatumName(int32_t datum)
{
    const std::string name(MapDatumName(datum));
    if (name != m_datumName)
        ForgetTrackRange();
    m_datumName = name;
}

void CMappanel::ForgetTrackRange()
{
    m_cachedFirst = -1;
    m_cachedEnd = -1;
}

void CMappanel::setupMapSettings()
{
    // The datum's name is the record's even while there is no map to tell.
    CMapSheetInfo record = Record();
    SetDatumName(record.GetDatum());
    if (!m_mapAvailable)
        return;
    m_control->SetScale(record.GetScale());
    m_control->SetZoom(record.IsCentering() ? record.GetZoomFactor() : 1.0);
    if (!m_markerName.empty())
        m_control->SetObjectVisible(m_layerName, m_markerName, record.IsMarkerShown());

    const std::vector<std::string> styles = m_control->GetStyleNames();
    const int32_t style = record.GetStyle();
    if (style >= 0 && size_t(style) < styles.size())
        m_control->SetStyle(styles[size_t(style)]);

    const std::vector<std::string> layers = m_control->GetLayerNames();
    if (!layers.empty())
        m_control->SetLayerVisible(layers.front(), true);
    record.SetLayerCount(int32_t(layers.size()));
    // The record has a flag for the first 16 layers; any further layer is
    // left as the map shows it.
    const size_t flagged = std::min(layers.size(), size_t(CMapSheetInfo::kLayerFlags));
    for (size_t i = 0; i < flagged; ++i)
        m_control->SetLayerVisible(layers[i], record.IsLayerShown(int(i)));
}

void CMappanel::remakeWorkBMP(int width, int height)
{
    // Always larger than asked, in whole steps, and never smaller than before.
    const int w = std::max(m_workWidth, (std::max(width, 0) / kWorkStep) * kWorkStep + kWorkStep);
    const int h = std::max(m_workHeight, (std::max(height, 0) / kWorkStep) * kWorkStep + kWorkStep);
    platform::Bitmap bitmap;
    if (!bitmap.Create(w, h))
        return;
    m_workBitmap = bitmap;
    m_workWidth = w;
    m_workHeight = h;
    if (m_memDC)
        m_memDC->SelectBitmap(m_workBitmap);
}

// ---- devices --------------------------------------------------------------------------------

bool CMappanel::IsUsableDevice(CDevice* device)
{
    return device && (device->GetDeviceDataType() & CDevice::kPositionDataType) != 0;
}

CDevice* CMappanel::SelectDevice(int index)
{
    CDevice* device = CSheet::SelectDevice(index);
    if (device) {
        Record().SetDeviceIndex(index);
        m_chosen = device;
    }
    return device;
}

void CMappanel::OnChangeDevice(CDevice* oldDevice, CDevice* newDevice)
{
    // Another device's records are another track, whatever their range.
    if (newDevice != oldDevice)
        ForgetTrackRange();
    if (!newDevice)
        return;
    const int32_t datum = newDevice->GetPositionDatum();
    if (datum != Record().GetDatum()) {
        Record().SetDatum(datum);
        ForgetTrackRange();
    }
    SetDatumName(datum);
}

void CMappanel::OnChangeDeviceList()
{
    const int count = GetUsableDeviceCount();
    if (count == 0)
        return;
    // A device once chosen stays chosen while the project has it, wherever
    // it now stands in the list; the record's index follows it.
    if (m_chosen) {
        int at = -1;
        for (int i = 0; i < count; ++i)
            if (GetUsableDevice(i) == m_chosen)
                at = i;
        if (at >= 0) {
            if (GetSelectedDevice() != m_chosen)
                SelectDevice(at);
            else if (Record().GetDeviceIndex() != at)
                Record().SetDeviceIndex(at);
            return;
        }
        // The chosen device left: the sheet shows the one now selected.
        m_chosen = GetSelectedDevice();
        if (m_chosen)
            Record().SetDeviceIndex(GetSelectedDeviceIndex());
        return;
    }
    // Nothing chosen yet (a sheet given back from a project): the record's
    // index picks the device.
    const int32_t stored = Record().GetDeviceIndex();
    if (stored >= 0 && stored < count)
        SelectDevice(stored);
}

// ---- the owner's notices --------------------------------------------------------------------

int CMappanel::CallBackProc(uint32_t event, int32_t value)
{
    if (event == SHEET_EVENT_ADD_CHANNEL)
        AddChannel();
    else if (event == SHEET_EVENT_APPLIED)
        setupMapSettings();
    PostToOwner(event, value);
    return 0;
}

CSheetSetDlg* CMappanel::CreateSheetSetDlg(platform::MessageTarget* parent) { return new CMappanelSetDlg(parent); }

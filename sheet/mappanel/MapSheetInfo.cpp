/*
 * Writes a new map sheet's defaults into its record and guards the reads that could go wrong: the
 * zoom factor, the layer flags and the datum code.
 */
#include "sheet/mappanel/MapSheetInfo.h"

#include <algorithm>
#include <cmath>

void CMapSheetInfo::SetDefaults(std::string_view name)
{
    m_info.Clear();
    m_info.SetSetting1(100);
    m_info.SetSetting2(1);
    m_info.SetSetting3(0);
    m_info.SetName(name);
    SetDeviceIndex(0);
    SetDatum(MAP_DATUM_TOKYO);
    SetScale(kDefaultScale);
    SetCentering(true);
    SetZoom(1.0);
    SetMarkerShown(true);
    SetTrackShown(true);
    SetStyle(0);
    // Layers 0 to 11 start shown, 12 to 15 hidden.
    for (int i = 0; i < kLayerFlags; ++i)
        SetLayerShown(i, i < kDefaultLayers);
    SetLayerCount(kDefaultLayers);
}

double CMapSheetInfo::GetZoomFactor() const
{
    const double zoom = GetZoom();
    // clamp would hand a NaN back unchanged, since its comparisons with the limits are false.
    if (std::isnan(zoom))
        return 1.0;
    return std::clamp(zoom, kMinZoom, kMaxZoom);
}

bool CMapSheetInfo::IsLayerShown(int layer) const
{
    // Without the range check, layer 16 would read byte 104, the layer count.
    return layer >= 0 && layer < kLayerFlags && m_info.U8(kLayerShown + size_t(layer)) != 0;
}

void CMapSheetInfo::SetLayerShown(int layer, bool on)
{
    if (layer >= 0 && layer < kLayerFlags)
        m_info.SetU8(kLayerShown + size_t(layer), on ? 1 : 0);
}

std::string_view MapDatumName(int32_t datum)
{
    switch (datum) {
    case MAP_DATUM_TOKYO: return "tokyo";
    case MAP_DATUM_WGS84: return "wgs840";
    case MAP_DATUM_JGD2000: return "jgd2000";
    default: return {};
    }
}

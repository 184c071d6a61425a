#pragma once
// CMapSheetInfo: the map sheet's layout of its SHEET_INFO record, read and
// written in place. The record is stored whole with the sheet's node, so
// reading never rewrites it: values that cannot be used are mended where
// they are used (GetZoomFactor), not in the record.

#include <cstdint>
#include <string_view>

#include "sheet/SheetRecords.h"

class CMapSheetInfo {
public:
    static constexpr size_t kDeviceIndex = 56; // int32: the chosen device in the usable list
    static constexpr size_t kDatum = 60;       // int32: 0 Tokyo, 1 WGS84, 2 JGD2000
    static constexpr size_t kScale = 64;       // int32: the map scale (1:n)
    static constexpr size_t kCentering = 68;   // int32: 1 keep the position centred, 0 fit the track
    static constexpr size_t kZoom = 72;        // double: zoom factor while centring
    static constexpr size_t kMarker = 80;      // byte
    static constexpr size_t kTrack = 81;       // byte
    static constexpr size_t kStyle = 84;       // int32: index of the map style
    static constexpr size_t kLayerShown = 88;  // one byte per layer
    static constexpr int kLayerFlags = 16;
    static constexpr size_t kLayerCount = 104; // int32
    static constexpr int kDefaultLayers = 12;
    static constexpr int32_t kDefaultScale = 70000;
    static constexpr double kMinZoom = 0.25;
    static constexpr double kMaxZoom = 16.0;

    explicit CMapSheetInfo(SHEET_INFO& info) : m_info(info) {}

    // The defaults of a new map sheet, named name.
    void SetDefaults(std::string_view name);

    int32_t GetDeviceIndex() const { return m_info.I32(kDeviceIndex); }
    void SetDeviceIndex(int32_t v) { m_info.SetI32(kDeviceIndex, v); }
    int32_t GetDatum() const { return m_info.I32(kDatum); }
    void SetDatum(int32_t v) { m_info.SetI32(kDatum, v); }
    int32_t GetScale() const { return m_info.I32(kScale); }
    void SetScale(int32_t v) { m_info.SetI32(kScale, v); }
    bool IsCentering() const { return m_info.I32(kCentering) == 1; }
    void SetCentering(bool on) { m_info.SetI32(kCentering, on ? 1 : 0); }
    // The stored factor as it is.
    double GetZoom() const { return m_info.F64(kZoom); }
    void SetZoom(double v) { m_info.SetF64(kZoom, v); }
    // The factor to use: the stored one held to 0.25..16 (1 when it is not
    // a number), so that a zero or damaged record still zooms sensibly.
    double GetZoomFactor() const;
    bool IsMarkerShown() const { return m_info.U8(kMarker) != 0; }
    void SetMarkerShown(bool on) { m_info.SetU8(kMarker, on ? 1 : 0); }
    bool IsTrackShown() const { return m_info.U8(kTrack) != 0; }
    void SetTrackShown(bool on) { m_info.SetU8(kTrack, on ? 1 : 0); }
    int32_t GetStyle() const { return m_info.I32(kStyle); }
    void SetStyle(int32_t v) { m_info.SetI32(kStyle, v); }
    // Layers 0..15; any other gives 0 and takes nothing.
    bool IsLayerShown(int layer) const;
    void SetLayerShown(int layer, bool on);
    int32_t GetLayerCount() const { return m_info.I32(kLayerCount); }
    void SetLayerCount(int32_t v) { m_info.SetI32(kLayerCount, v); }

private:
    SHEET_INFO& m_info;
};

// Datum codes of a position-capable device, and the names the map control
// knows them by ("tokyo", "wgs840", "jgd2000"; empty for any other code).
enum MapDatum : int32_t { MAP_DATUM_TOKYO = 0, MAP_DATUM_WGS84 = 1, MAP_DATUM_JGD2000 = 2 };
std::string_view MapDatumName(int32_t datum);

#pragma once
// CMappanel: the map sheet. It shows the positions a position-capable
// device records as a track on a map, with a marker at the current
// position: the latest 1024 samples while monitoring or recording, the
// analysis window's range with its D-cursor as the current position. The
// map itself comes from an outside map control (CGeoFramework), fed with
// points, a track line and a marker on a layer of the sheet's own and
// rendered into a work bitmap that is copied into the sheet.
//
// Without the mapping product (always on Linux) the sheet is a plain
// sheet, frame, title bar and background, that says the map product is not
// installed; its settings are kept and edited all the same.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Bitmap.h"
#include "sheet/Sheet.h"
#include "sheet/mappanel/GeoFramework.h"
#include "sheet/mappanel/MapSheetInfo.h"

namespace platform { class DrawContext; }

class CMappanel : public CSheet {
public:
    static constexpr int kSheetId = 1;
    // Derived event: the user asked for the sheet to be deleted (lParam 0).
    static constexpr uint32_t kEventDeleteSheet = 7;
    // Samples shown while the recording goes on, and records read at a time.
    static constexpr int64_t kLiveSamples = 1024;
    static constexpr int64_t kReadChunk = 1024;
    // The work bitmap grows in steps of this many pixels.
    static constexpr int kWorkStep = 500;
    // The track's line: opaque red (0xAABBGGRR), solid.
    static constexpr uint32_t kTrackColour = 0xFF0000FF;
    // The icon file of the marker, in the program's folder.
    static constexpr const char* kMarkerFile = "GPS_MARKER.ico";
    // What the control's start is told the product's edition is.
    static constexpr const char* kEdition = "Korundex";

    CMappanel();
    ~CMappanel() override;

    int GetSheetID() override;
    // The base Init; the map sheet's defaults without a record; then, with
    // the mapping product, the control and its layer, marker and settings.
    int Init(platform::MessageTarget* parent, platform::MessageTarget* owner, uint32_t message,
             const SHEET_INFO* info, int number) override;
    // The base selection; the chosen index is kept in the record.
    CDevice* SelectDevice(int index) override;
    // Event 4 applies the record to the map first; every event goes to the owner.
    int CallBackProc(uint32_t event, int32_t value) override;

    // Applies the record's datum, scale, zoom, marker, style and layers to
    // the map (only while it is available).
    void setupMapSettings();
    // Grows the work bitmap to hold a client of width x height.
    void remakeWorkBMP(int width, int height);

    // The map can be drawn: the product is installed and its control started.
    bool IsMapAvailable() const { return m_mapAvailable != 0; }
    // The product is not installed (what the sheet then says on itself).
    bool IsNotInstalled() const { return m_notInstalled; }
    CMapSheetInfo Record() { return CMapSheetInfo(*GetInfoPtr()); }
    platform::Size GetWorkBitmapSize() const { return {m_workWidth, m_workHeight}; }
    const std::string& GetDatumName() const { return m_datumName; }
    const std::string& GetTrackName() const { return m_trackName; }
    const std::string& GetMarkerName() const { return m_markerName; }
    // The cached track range; first -1 while none is known.
    int64_t GetCachedFirstRecord() const { return m_cachedFirst; }
    int64_t GetCachedEndRecord() const { return m_cachedEnd; }

protected:
    CSheetSetDlg* CreateSheetSetDlg(platform::MessageTarget* parent) override;
    bool IsUsableDevice(CDevice* device) override;
    void OnClientDraw(CSheetDrawInfo* info, platform::Rect* client) override;
    void OnChangeDevice(CDevice* oldDevice, CDevice* newDevice) override;
    void OnChangeDeviceList() override;

private:
    void StartMap(platform::MessageTarget* parent);
    void FindMarkerSymbol();
    void SetDatumName(int32_t datum);
    void ForgetTrackRange();
    // The track and marker of the selected device for info's range.
    void UpdateTrack(CDevice& device, CSheetDrawInfo& info);
    // Reads the records [first, first + count) into the line builder;
    // false when the device gave none.
    void BuildTrack(CDevice& device, int64_t first, int64_t count);
    std::optional<MapPoint> ReadCurrentPoint(CDevice& device, int64_t record);
    void DrawNotInstalled(CSheetDrawInfo& info, const platform::Rect& client);
    void CopyWorkBitmap(CSheetDrawInfo& info, const platform::Rect& client);

    int32_t m_mapAvailable = 0;
    bool m_notInstalled = true;
    std::unique_ptr<CGeoFramework> m_control;
    int64_t m_cachedFirst = -1;
    int64_t m_cachedEnd = -1;
    std::string m_layerName;
    std::string m_trackName;
    std::string m_markerName;
    std::string m_markerSymbol;
    std::unique_ptr<platform::DrawContext> m_memDC;
    platform::Bitmap m_workBitmap;
    int m_workWidth = kWorkStep;
    int m_workHeight = kWorkStep;
    int m_drawnWidth = 0;
    int m_drawnHeight = 0;
    std::string m_datumName;
    std::vector<uint8_t> m_records;
    // The device the sheet (or its user) chose, followed by identity when
    // the device list changes; null until one was chosen.
    CDevice* m_chosen = nullptr;
};

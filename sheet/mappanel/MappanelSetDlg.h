#pragma once
// CMappanelSetDlg: the settings page of a map sheet in the program's
// settings pane. It edits the sheet's record: name, device, datum, scale,
// centring or automatic scale, zoom factor, marker, track, map style and the
// layers shown. Every change is applied at once (the name with Enter): the
// record is written, the sheet re-applies its map settings and the owner
// repaints. Without a device the map's controls are disabled.

#include <cstdint>

#include "sheet/SheetSetDlg.h"

class CMappanel;

class CMappanelSetDlg : public CSheetSetDlg {
public:
    static constexpr uint32_t IDD = 5000;
    static constexpr int IDC_DEVICE = 7000;
    static constexpr int IDC_DATUM = 7001;
    static constexpr int IDC_CENTERING = 7002;
    static constexpr int IDC_AUTOSCALE = 7003;
    static constexpr int IDC_MARKER = 7004;
    static constexpr int IDC_TRACKS = 7005;
    static constexpr int IDC_ZOOM = 7007;
    static constexpr int IDC_SCALE = 7008;
    static constexpr int IDC_ZOOM_LABEL = 7010;
    static constexpr int IDC_NAME = 7011;
    static constexpr int IDC_LAYER = 7012;
    static constexpr int IDC_STYLE = 7013;
    static constexpr int IDC_LAYER_ON = 7014;
    static constexpr int IDC_SHEET_DELETE = 1011;
    // The slider runs from a quarter to sixteen times, 100 steps a doubling.
    static constexpr int kZoomLow = -200;
    static constexpr int kZoomHigh = 400;
    static constexpr int kZoomTicks = 10;
    static constexpr int kNameBytes = 43;

    explicit CMappanelSetDlg(platform::MessageTarget* parent = nullptr);
    ~CMappanelSetDlg() override;

    // Non-zero: controls to the record (SaveControls); 0: record to
    // controls (LoadControls). 1.
    int UpdateDlgData(int toData) override;
    virtual void SaveControls();
    virtual void LoadControls();
    // Enter applies the page (the name typed above all), then goes on as usual.
    void PressEnter() override;

    // The slider position of a zoom factor and back.
    static int ZoomToPosition(double factor);
    static double PositionToZoom(int position);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    CMappanel* Map() const;
    void FillLists();
    void FillLayerList(int count);
    void EnableControls();
    void ShowZoomFactor();
    // Selects the entry of list id whose item data is value; false (the
    // selection left alone) when none has it.
    bool SelectByData(int id, int32_t value);
    void OnDeviceChanged();
    void OnLayerChanged();
    void OnModeClicked();
    // What most handlers end with: the page applied (not while loading).
    void ApplyChange();

    bool m_loading = false;
};

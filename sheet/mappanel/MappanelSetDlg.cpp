/*
 * Builds the page's controls, fills their lists and carries values between them and the sheet's
 * record. OnCreateControls ties each control to a handler, and OnInitDialog fills the lists before
 * LoadControls selects entries in them. After that a change usually runs through ApplyChange to
 * Apply, and UpdateDlgData picks SaveControls or LoadControls by its argument. The m_loading flag
 * is shared by the handlers, so that values set by the code are not taken for the user's changes.
 * Without a map sheet behind the page, loading and saving do nothing.
 */
#include "sheet/mappanel/MappanelSetDlg.h"

#include <QSlider>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "framework/Device.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/core/Text.h"
#include "platform/ui/Ui.h"
#include "sheet/mappanel/MapSheetInfo.h"
#include "sheet/mappanel/Mappanel.h"
#include "sheet/mappanel/MappanelStrings.h"

using platform::ControlKind;
using platform::Notify;

namespace {

// Captions and frames without a role of their own.
constexpr int IDC_NAME_GROUP = 7100;
constexpr int IDC_SETTINGS_GROUP = 7101;
constexpr int IDC_INFO_GROUP = 7102;
constexpr int IDC_DEVICE_LABEL = 7103;
constexpr int IDC_DATUM_LABEL = 7104;
constexpr int IDC_SCALE_LABEL = 7105;
constexpr int IDC_STYLE_LABEL = 7106;
constexpr int IDC_LAYER_LABEL = 7107;

// The scale list: the map's scales (1:n), in the order the list shows them.
// The two 1:5,000 maps are told apart by their values.
constexpr int32_t kScales[kMapScaleCount] = {417399670, 83479934, 26000000, 5000000, 3000000, 1000000, 500000,
                                             250000,    70000,    25000,    10000,   5001,    5000};

std::string S(uint32_t id) { return LoadMappanelString(id); }

} // namespace

CMappanelSetDlg::CMappanelSetDlg(platform::MessageTarget* parent) : CSheetSetDlg(IDD, parent) {}

// The handlers capture this, so the window is destroyed while this class's part of the object
// still exists.
CMappanelSetDlg::~CMappanelSetDlg() { Dialog::DestroyWindow(); }

// Null both when no sheet is set and when the sheet is of another class, so callers have to test
// the result.
CMappanel* CMappanelSetDlg::Map() const { return dynamic_cast<CMappanel*>(m_sheet); }

// The scale is logarithmic: factor 2 gives 100, 16 gives 400 and a quarter gives -200. NaN is
// taken as 1 and lands on 0, because clamp would let it through to lround.
int CMappanelSetDlg::ZoomToPosition(double factor)
{
    const double f = std::isnan(factor) ? 1.0 : std::clamp(factor, CMapSheetInfo::kMinZoom, CMapSheetInfo::kMaxZoom);
    return int(std::lround(std::log2(f) * 100.0));
}

double CMappanelSetDlg::PositionToZoom(int position)
{
    return std::clamp(std::pow(2.0, position / 100.0), CMapSheetInfo::kMinZoom, CMapSheetInfo::kMaxZoom);
}

// Rectangles are given as left, top, right and bottom within a page of 440 by 402. kGroup on the
// centring button starts the radio group that the automatic scale button belongs to.
void CMappanelSetDlg::OnCreateControls()
{
    AddControls(
        *this,
        {{IDC_NAME_GROUP, ControlKind::GroupBox, S(IDS_MAP_SHEET_NAME_GROUP), {8, 6, 432, 56}},
         {IDC_NAME, ControlKind::Edit, {}, {18, 24, 422, 48}},
         {IDC_SETTINGS_GROUP, ControlKind::GroupBox, S(IDS_MAP_DISPLAY_SETTINGS), {8, 62, 432, 226}},
         {IDC_DEVICE_LABEL, ControlKind::Static, S(IDS_MAP_DEVICE), {18, 82, 118, 104}},
         {IDC_DEVICE, ControlKind::DropList, {}, {124, 80, 422, 104}},
         {IDC_DATUM_LABEL, ControlKind::Static, S(IDS_MAP_DATUM), {18, 110, 118, 132}},
         {IDC_DATUM, ControlKind::DropList, {}, {124, 108, 300, 132}},
         {IDC_SCALE_LABEL, ControlKind::Static, S(IDS_MAP_ZOOM), {18, 138, 118, 160}},
         {IDC_SCALE, ControlKind::DropList, {}, {124, 136, 300, 160}},
         {IDC_CENTERING, ControlKind::Radio, S(IDS_MAP_CENTERING), {18, 166, 150, 188}, kGroup},
         {IDC_AUTOSCALE, ControlKind::Radio, S(IDS_MAP_AUTOSCALE), {160, 166, 300, 188}},
         {IDC_ZOOM, ControlKind::Slider, {}, {18, 194, 350, 218}},
         {IDC_ZOOM_LABEL, ControlKind::Static, {}, {358, 196, 422, 216}},
         {IDC_INFO_GROUP, ControlKind::GroupBox, S(IDS_MAP_DISPLAY_INFO), {8, 232, 432, 342}},
         {IDC_MARKER, ControlKind::CheckBox, S(IDS_MAP_MARKER), {18, 252, 150, 274}},
         {IDC_TRACKS, ControlKind::CheckBox, S(IDS_MAP_TRACKS), {160, 252, 300, 274}},
         {IDC_STYLE_LABEL, ControlKind::Static, S(IDS_MAP_STYLE), {18, 282, 118, 304}},
         {IDC_STYLE, ControlKind::DropList, {}, {124, 280, 300, 304}},
         {IDC_LAYER_LABEL, ControlKind::Static, S(IDS_MAP_LAYER), {18, 310, 118, 332}},
         {IDC_LAYER, ControlKind::DropList, {}, {124, 308, 300, 332}},
         {IDC_LAYER_ON, ControlKind::CheckBox, S(IDS_MAP_LAYER_ON), {310, 310, 422, 332}},
         {IDC_SHEET_DELETE, ControlKind::Button, S(IDS_MAP_SHEET_DELETE), {8, 350, 110, 394}},
         {platform::IDOK, ControlKind::Button, S(IDS_MAP_OK), {262, 360, 342, 384}},
         {platform::IDCANCEL, ControlKind::Button, S(IDS_MAP_CANCEL), {352, 360, 432, 384}}},
        {440, 402});

    On(IDC_DEVICE, Notify::SelChange, [this] { OnDeviceChanged(); });
    for (int id : {IDC_DATUM, IDC_SCALE, IDC_STYLE})
        On(id, Notify::SelChange, [this] { ApplyChange(); });
    for (int id : {IDC_MARKER, IDC_TRACKS, IDC_LAYER_ON})
        On(id, Notify::Clicked, [this] { ApplyChange(); });
    On(IDC_CENTERING, Notify::Clicked, [this] { OnModeClicked(); });
    On(IDC_AUTOSCALE, Notify::Clicked, [this] { OnModeClicked(); });
    // The label is refreshed before applying, and even while loading, since ApplyChange alone
    // looks at m_loading.
    On(IDC_ZOOM, Notify::Change, [this] {
        ShowZoomFactor();
        ApplyChange();
    });
    On(IDC_LAYER, Notify::SelChange, [this] { OnLayerChanged(); });
    On(IDC_SHEET_DELETE, Notify::Clicked, [this] { DoCallBackFunc(CMappanel::kEventDeleteSheet, 0); });
}

bool CMappanelSetDlg::OnInitDialog()
{
    m_loading = true;
    CSheetSetDlg::OnInitDialog();
    FillLists();
    SetRange(IDC_ZOOM, kZoomLow, kZoomHigh);
    SetPos(IDC_ZOOM, 10);
    if (auto* slider = qobject_cast<QSlider*>(Control(IDC_ZOOM))) {
        slider->setTickInterval(kZoomTicks);
        slider->setTickPosition(QSlider::TicksBelow);
    }
    // Cleared before LoadControls, which returns early when there is no map and would then leave
    // every handler switched off.
    m_loading = false;
    LoadControls();
    return true;
}

void CMappanelSetDlg::FillLists()
{
    ResetContent(IDC_SCALE);
    // Entry i joins text IDS_MAP_SCALE_FIRST + i to kScales[i], so both tables must keep the same
    // order; entry 8, for instance, is the 1/70,000 map in both.
    for (int i = 0; i < kMapScaleCount; ++i) {
        AddString(IDC_SCALE, S(IDS_MAP_SCALE_FIRST + uint32_t(i)));
        SetItemData(IDC_SCALE, i, uintptr_t(uint32_t(kScales[i])));
    }
    SetCurSel(IDC_SCALE, 0);
    ResetContent(IDC_DATUM);
    for (int i = 0; i < kMapDatumCount; ++i) {
        AddString(IDC_DATUM, S(IDS_MAP_DATUM_FIRST + uint32_t(i)));
        SetItemData(IDC_DATUM, i, uintptr_t(i));
    }
    SetCurSel(IDC_DATUM, MAP_DATUM_TOKYO);
    ResetContent(IDC_STYLE);
    for (int i = 0; i < kMapStyleCount; ++i)
        AddString(IDC_STYLE, S(IDS_MAP_STYLE_FIRST + uint32_t(i)));
    SetCurSel(IDC_STYLE, 0);
    CMappanel* map = Map();
    // Before a map is set the list shows the default number of layers; LoadControls fills it again
    // from the record.
    FillLayerList(map ? map->Record().GetLayerCount() : CMapSheetInfo::kDefaultLayers);
}

void CMappanelSetDlg::FillLayerList(int count)
{
    ResetContent(IDC_LAYER);
    // The record's count may exceed the names there are texts for, so the list stops at
    // kMapLayerNameCount. An empty list gets no selection.
    const int n = std::clamp(count, 0, kMapLayerNameCount);
    for (int i = 0; i < n; ++i)
        AddString(IDC_LAYER, S(IDS_MAP_LAYER_FIRST + uint32_t(i)));
    SetCurSel(IDC_LAYER, n > 0 ? 0 : -1);
}

int CMappanelSetDlg::UpdateDlgData(int toData)
{
    if (toData)
        SaveControls();
    else
        LoadControls();
    return 1;
}

bool CMappanelSetDlg::SelectByData(int id, int32_t value)
{
    // Item data was stored through uint32_t, so the same casts bring the signed value back for
    // comparing. The first match wins.
    for (int i = 0; i < GetCount(id); ++i)
        if (int32_t(uint32_t(GetItemData(id, i))) == value) {
            SetCurSel(id, i);
            return true;
        }
    return false;
}

void CMappanelSetDlg::LoadControls()
{
    CMappanel* map = Map();
    if (!map || !IsCreated())
        return;
    // Setting the controls below may raise their notifications; with the flag up, a half-loaded
    // page is not written back to the record.
    m_loading = true;
    CMapSheetInfo record = map->Record();
    SetText(IDC_NAME, map->GetInfoPtr()->GetName());

    ResetContent(IDC_DEVICE);
    for (int i = 0; i < map->GetUsableDeviceCount(); ++i)
        AddString(IDC_DEVICE, map->GetUsableDevice(i)->GetDevComment());
    SetCurSel(IDC_DEVICE, map->GetSelectedDeviceIndex());

    SelectByData(IDC_DATUM, record.GetDatum());
    SelectByData(IDC_SCALE, record.GetScale());
    CheckRadioButton(IDC_CENTERING, IDC_AUTOSCALE, record.IsCentering() ? IDC_CENTERING : IDC_AUTOSCALE);
    SetPos(IDC_ZOOM, ZoomToPosition(record.GetZoom()));
    ShowZoomFactor();
    SetCheck(IDC_MARKER, record.IsMarkerShown() ? 1 : 0);
    SetCheck(IDC_TRACKS, record.IsTrackShown() ? 1 : 0);
    // The style is kept as a plain list index, so a value outside the list shows as no selection,
    // and SaveControls then leaves the record's style alone.
    SetCurSel(IDC_STYLE, record.GetStyle() >= 0 && record.GetStyle() < kMapStyleCount ? record.GetStyle() : -1);
    FillLayerList(record.GetLayerCount());
    // FillLayerList has just selected the first layer, so the check box shows the state of layer
    // 0.
    SetCheck(IDC_LAYER_ON, record.IsLayerShown(0) ? 1 : 0);
    EnableControls();
    m_loading = false;
}

void CMappanelSetDlg::SaveControls()
{
    CMappanel* map = Map();
    if (!map || !IsCreated())
        return;
    // Only what the controls changed is written, so that a record that came
    // from elsewhere keeps its other bytes as they are.
    SHEET_INFO* info = map->GetInfoPtr();
    const std::string name = GetText(IDC_NAME);
    if (name != info->GetName()) {
        // The limit of kNameBytes counts CP932 bytes, so the name is cut in that encoding and
        // turned back to UTF-8. A kanji takes two bytes there: 21 of them make 42 and fit, 22 make
        // 44 and do not.
        const std::string cp932 = platform::Utf8ToCp932(name);
        info->SetName(platform::Cp932ToUtf8(cp932.substr(0, platform::Cp932FitLength(cp932, kNameBytes))));
    }
    const int device = GetCurSel(IDC_DEVICE);
    if (device >= 0)
        map->SelectDevice(device);

    CMapSheetInfo record = map->Record();
    if (const int datum = GetCurSel(IDC_DATUM); datum >= 0)
        record.SetDatum(int32_t(uint32_t(GetItemData(IDC_DATUM, datum))));
    if (const int scale = GetCurSel(IDC_SCALE); scale >= 0)
        record.SetScale(int32_t(uint32_t(GetItemData(IDC_SCALE, scale))));
    record.SetCentering(GetCheck(IDC_AUTOSCALE) == 0);
    // Compared as slider positions, because the slider is coarser than the stored factor. A zoom
    // of 1.5 sits at position 58, which converts back to about 1.495; written each time, it would
    // drift without the user touching it.
    if (const int position = GetPos(IDC_ZOOM); position != ZoomToPosition(record.GetZoom()))
        record.SetZoom(PositionToZoom(position));
    record.SetMarkerShown(GetCheck(IDC_MARKER) != 0);
    record.SetTrackShown(GetCheck(IDC_TRACKS) != 0);
    if (const int style = GetCurSel(IDC_STYLE); style >= 0)
        record.SetStyle(style);
    const int layer = GetCurSel(IDC_LAYER);
    // The check box speaks only for the layer selected in the list, so the flags of the other
    // layers are not touched.
    if (layer >= 0 && layer < record.GetLayerCount())
        record.SetLayerShown(layer, GetCheck(IDC_LAYER_ON) != 0);
}

void CMappanelSetDlg::EnableControls()
{
    CMappanel* map = Map();
    const bool device = map && map->GetSelectedDevice();
    for (int id : {IDC_DEVICE, IDC_DATUM, IDC_SCALE, IDC_CENTERING, IDC_AUTOSCALE, IDC_MARKER, IDC_TRACKS})
        Enable(id, device);
    // The zoom slider is usable only with a device and in centring mode, so this must run again
    // whenever the mode changes.
    const bool zoom = device && GetCheck(IDC_AUTOSCALE) == 0;
    Enable(IDC_ZOOM, zoom);
    Enable(IDC_ZOOM_LABEL, zoom);
}

void CMappanelSetDlg::ShowZoomFactor()
{
    char text[32];
    // The format comes from the string table and must keep exactly one conversion for a double;
    // position 100 shows as x2.00.
    std::snprintf(text, sizeof text, S(IDS_MAP_ZOOM_FACTOR).c_str(), PositionToZoom(GetPos(IDC_ZOOM)));
    SetText(IDC_ZOOM_LABEL, text);
}

void CMappanelSetDlg::ApplyChange()
{
    if (!m_loading)
        Apply();
}

void CMappanelSetDlg::OnDeviceChanged()
{
    CMappanel* map = Map();
    if (m_loading || !map)
        return;
    if (CDevice* device = map->SelectDevice(GetCurSel(IDC_DEVICE))) {
        const int32_t datum = device->GetPositionDatum();
        // The new device brings its own datum. The list is set along with the record, since
        // SaveControls reads the datum from the list and would otherwise put the former one back.
        map->Record().SetDatum(datum);
        SelectByData(IDC_DATUM, datum);
    }
    Apply();
}

void CMappanelSetDlg::OnModeClicked()
{
    if (m_loading)
        return;
    EnableControls();
    Apply();
}

void CMappanelSetDlg::OnLayerChanged()
{
    CMappanel* map = Map();
    if (m_loading || !map)
        return;
    // Choosing another layer changes only which layer the check box stands for, not the map, so
    // nothing is applied here.
    SetCheck(IDC_LAYER_ON, map->Record().IsLayerShown(GetCurSel(IDC_LAYER)) ? 1 : 0);
}

void CMappanelSetDlg::PressEnter()
{
    Apply();
    CSheetSetDlg::PressEnter();
}

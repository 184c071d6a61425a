#include "app/settings/DlgSheetCamInfr.h"

#include "app/draw/ChannelDocument.h"
#include "app/draw/ObjectLayout.h"
#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"

#include <algorithm>

using platform::ControlKind;
using platform::Notify;

CDlgSheetCamInfr::CDlgSheetCamInfr(CTreeData& sheet, platform::MessageTarget* owner)
    : CDlgSettingsPage(sheet, owner, owner, SettingsString(IDS_SET_CAMERA_PAGE), true)
{
    Create();
}

CDlgSheetCamInfr::~CDlgSheetCamInfr() { DestroyWindow(); }

void CDlgSheetCamInfr::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_THERMAL_IMAGE_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_CAMERA_LABEL, K::Static, S(IDS_SET_DISPLAY_CAMERA), {6, 59, 120, 77}},
        {IDC_CAMERA, K::DropList, {}, {124, 56, 314, 80}},
        {IDC_STYLE_LABEL, K::Static, S(IDS_SET_DISPLAY_STYLE), {6, 91, 120, 109}},
        {IDC_STYLE, K::DropList, {}, {124, 88, 314, 112}},
        {IDC_DELETE, K::Button, S(IDS_SET_IMAGE_DELETE), {6, 120, 110, 160}},
    }, {320, 166});
    On(IDC_NAME, Notify::KillFocus, [this] { WriteName(IDC_NAME, TreeKind::kCameraSheet); });
    On(IDC_CAMERA, Notify::SelChange, [this] {
        Rec().SetI32(LayoutField::kCameraDevice, std::max(GetCurSel(IDC_CAMERA), 0));
        PageNode().MarkDocumentModified();
    });
    On(IDC_STYLE, Notify::SelChange, [this] {
        Rec().SetI32(LayoutField::kCameraSizing, std::max(GetCurSel(IDC_STYLE), 0));
        PageNode().MarkDocumentModified();
    });
    On(IDC_DELETE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kDeleteSelected, 0); });
}

bool CDlgSheetCamInfr::OnInitDialog()
{
    // The document's camera devices: those that describe a picture.
    ResetContent(IDC_CAMERA);
    if (ChannelDocument* doc = ChannelDocumentOf(PageNode()))
        for (int d = 0; d < doc->GetDeviceCount(); ++d) {
            CTreeData* node = doc->GetDeviceNode(d);
            CDevice* device = node ? node->FindDevice() : nullptr;
            DEVICE_IMAGE_INFO info{};
            if (device && device->GetImageInfo(&info) != 0)
                AddString(IDC_CAMERA, node->Name());
        }
    // A stored camera the list does not hold stays in the record.
    const int32_t camera = Rec().I32(LayoutField::kCameraDevice);
    if (camera >= 0 && camera < GetCount(IDC_CAMERA))
        SetCurSel(IDC_CAMERA, camera);
    FillCombo(IDC_STYLE, {IDS_SET_PROPORTIONAL, IDS_SET_SHEET_SIZE, IDS_SET_CAM_RESOLUTION});
    SelectClamped(IDC_STYLE, Rec().I32(LayoutField::kCameraSizing));
    SetText(IDC_NAME, PageNode().Name());
    return true;
}

void CDlgSheetCamInfr::OnOK() { WriteName(IDC_NAME, TreeKind::kCameraSheet); }

/*
 * Runs a modal dialog that edits one sheet group of the tree in place. A table with one row per
 * graph kind ties the controls to a sheet kind and to two fields of the group's record, and the
 * handlers find their row by control id. Title and frame boxes mirror the record, while show boxes
 * are worked out from the check state of the child sheets. Handlers write to the tree first, then
 * ask the owner for a new preview, which the paint handler takes from the shared system data.
 */
#include "app/settings/DlgSheet.h"

#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/SettingsStrings.h"
#include "app/sheetview/SheetFields.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "platform/ui/DrawContext.h"

#include <QLabel>

#include <algorithm>

namespace {

using namespace TreeKind;
using platform::ControlKind;
using platform::Notify;
namespace G = SheetGroupField;

// One kind of sheet: its show box, add button, channel kind and its title
// and frame boxes with their fields.
struct KindRow {
    int show, add;
    int32_t sheetKind;
    int title, frame;
    // Offsets into the group's record. The stored sense is the reverse of the boxes: 0 means the
    // title or frame is shown, anything else means it is off.
    size_t titleField, frameField;
};
// Rows are looked up by control id, so their order carries no meaning. A new kind needs a row here
// as well as its four controls in OnCreateControls.
constexpr KindRow kRows[] = {
    {CDlgSheet::IDC_SHOW_YT, CDlgSheet::IDC_ADD_YT, kYtSheet, CDlgSheet::IDC_TITLE_YT, CDlgSheet::IDC_FRAME_YT,
     G::kYtTitleOff, G::kYtFrameOff},
    {CDlgSheet::IDC_SHOW_XY, CDlgSheet::IDC_ADD_XY, kXySheet, CDlgSheet::IDC_TITLE_XY, CDlgSheet::IDC_FRAME_XY,
     G::kXyTitleOff, G::kXyFrameOff},
    {CDlgSheet::IDC_SHOW_DIGITAL, CDlgSheet::IDC_ADD_DIGITAL, kDigitalSheet, CDlgSheet::IDC_TITLE_DIGITAL,
     CDlgSheet::IDC_FRAME_DIGITAL, G::kDigitalTitleOff, G::kDigitalFrameOff},
    {CDlgSheet::IDC_SHOW_FFT, CDlgSheet::IDC_ADD_FFT, kFftSheet, CDlgSheet::IDC_TITLE_FFT, CDlgSheet::IDC_FRAME_FFT,
     G::kFftTitleOff, G::kFftFrameOff},
    {CDlgSheet::IDC_SHOW_BAR, CDlgSheet::IDC_ADD_BAR, kBarSheet, CDlgSheet::IDC_TITLE_BAR, CDlgSheet::IDC_FRAME_BAR,
     G::kBarTitleOff, G::kBarFrameOff},
};

// Compared for equality in FftAllowed: the count serves as the mark of a mode, not as an upper
// limit.
constexpr int kConnectionModeOneSlots = 300;

} // namespace

CDlgSheet::CDlgSheet(platform::MessageTarget* parent, platform::MessageTarget* owner, CTreeData& group)
    : CDlgSettingsPage(group, parent, owner, SettingsString(IDS_SET_DISPLAY_SETTINGS), false)
{
}

// The window goes while this part of the object still exists, because the control handlers and the
// paint handler capture this.
CDlgSheet::~CDlgSheet() { DestroyWindow(); }

void CDlgSheet::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    // The show boxes have no caption of their own; the add button beside each one names the kind.
    Place({
        {IDC_SPECIFY, K::Static, S(IDS_SET_SPECIFY_GRAPH), {10, 8, 630, 26}},
        {IDC_INSTRUCTION, K::Static, S(IDS_SET_INSTRUCTION), {10, 28, 630, 64}},
        {IDC_SELECTION_GROUP, K::GroupBox, S(IDS_SET_OBJECT_SELECTION), {10, 70, 222, 252}},
        {IDC_SHOW_YT, K::CheckBox, {}, {20, 92, 40, 112}},
        {IDC_ADD_YT, K::Button, S(IDS_SET_KIND_YT), {44, 90, 212, 114}},
        {IDC_SHOW_XY, K::CheckBox, {}, {20, 124, 40, 144}},
        {IDC_ADD_XY, K::Button, S(IDS_SET_KIND_XY), {44, 122, 212, 146}},
        {IDC_SHOW_DIGITAL, K::CheckBox, {}, {20, 156, 40, 176}},
        {IDC_ADD_DIGITAL, K::Button, S(IDS_SET_KIND_DIGITAL), {44, 154, 212, 178}},
        {IDC_SHOW_FFT, K::CheckBox, {}, {20, 188, 40, 208}},
        {IDC_ADD_FFT, K::Button, S(IDS_SET_KIND_FFT), {44, 186, 212, 210}},
        {IDC_SHOW_BAR, K::CheckBox, {}, {20, 220, 40, 240}},
        {IDC_ADD_BAR, K::Button, S(IDS_SET_KIND_BAR), {44, 218, 212, 242}},
        {IDC_TITLE_GROUP, K::GroupBox, S(IDS_SET_SHOW_TITLE), {230, 70, 424, 252}},
        {IDC_TITLE_YT, K::CheckBox, S(IDS_SET_KIND_YT), {240, 92, 414, 112}},
        {IDC_TITLE_XY, K::CheckBox, S(IDS_SET_KIND_XY), {240, 124, 414, 144}},
        {IDC_TITLE_DIGITAL, K::CheckBox, S(IDS_SET_KIND_DIGITAL), {240, 156, 414, 176}},
        {IDC_TITLE_FFT, K::CheckBox, S(IDS_SET_KIND_FFT), {240, 188, 414, 208}},
        {IDC_TITLE_BAR, K::CheckBox, S(IDS_SET_KIND_BAR), {240, 220, 414, 240}},
        {IDC_FRAME_GROUP, K::GroupBox, S(IDS_SET_SHOW_FRAME), {432, 70, 630, 252}},
        {IDC_FRAME_YT, K::CheckBox, S(IDS_SET_KIND_YT), {442, 92, 620, 112}},
        {IDC_FRAME_XY, K::CheckBox, S(IDS_SET_KIND_XY), {442, 124, 620, 144}},
        {IDC_FRAME_DIGITAL, K::CheckBox, S(IDS_SET_KIND_DIGITAL), {442, 156, 620, 176}},
        {IDC_FRAME_FFT, K::CheckBox, S(IDS_SET_KIND_FFT), {442, 188, 620, 208}},
        {IDC_FRAME_BAR, K::CheckBox, S(IDS_SET_KIND_BAR), {442, 220, 620, 240}},
        {IDC_PREVIEW_LABEL, K::Static, S(IDS_SET_LAYOUT_PREVIEW), {10, 260, 300, 278}},
        {IDC_PREVIEW_GROUP, K::GroupBox, S(IDS_SET_PREVIEW_GROUP), {10, 280, 630, 522}},
        {IDC_PREVIEW, K::Static, {}, {15, 296, 625, 517}},
        {platform::IDOK, K::DefaultButton, S(IDS_SET_CLOSE), {540, 532, 630, 558}},
    }, {640, 568});
    // A QLabel keeps its text on one line unless told to wrap. The cast gives null for another
    // widget type, and then the step is skipped.
    if (auto* label = qobject_cast<QLabel*>(Control(IDC_INSTRUCTION)))
        label->setWordWrap(true);
    // Each lambda holds its own copy of the control id, which is how the shared handlers tell
    // which row was clicked.
    for (const KindRow& row : kRows) {
        On(row.show, Notify::Clicked, [this, id = row.show] { OnShowKind(id); });
        On(row.add, Notify::Clicked, [this, id = row.add] { OnAddSheet(id); });
        On(row.title, Notify::Clicked, [this, id = row.title] { OnTitleOrFrame(id); });
        On(row.frame, Notify::Clicked, [this, id = row.frame] { OnTitleOrFrame(id); });
    }
    On(platform::IDOK, Notify::Clicked, [this] { EndDialog(platform::IDOK); });
    // The image is fetched anew at each paint, so invalidating the control is enough to show a new
    // preview.
    SetOwnerDraw(IDC_PREVIEW, [this](platform::DrawContext& dc, const platform::DrawItemInfo& item) {
        const platform::Bitmap& image = SysData().m_layoutPreview;
        // No view has drawn yet: the preview stays empty.
        if (image.IsNull() || image.Width() <= 0 || image.Height() <= 0)
            return;
        // PreviewPlace answers in the dialog's coordinates, but drawing happens in those of
        // item.rect. Each edge is moved by the difference: with the control at left 15 and
        // item.rect.left 0, a place.left of 124 becomes 109.
        platform::Rect place = PreviewPlace(m_preview, image.GetSize());
        const platform::Rect control = GetControlRect(IDC_PREVIEW);
        place.left -= control.left - item.rect.left;
        place.right -= control.left - item.rect.left;
        place.top -= control.top - item.rect.top;
        place.bottom -= control.top - item.rect.top;
        dc.DrawBitmap(place, image);
    });
}

bool CDlgSheet::OnInitDialog()
{
    LoadFlags();
    LoadKinds();
    // Insets the group box to clear its caption and border. The placed box {10, 280, 630, 522}
    // becomes {15, 296, 625, 517}, the same rectangle IDC_PREVIEW is placed at, so the two must be
    // changed together.
    platform::Rect r = GetControlRect(IDC_PREVIEW_GROUP);
    r.left += 5;
    r.right -= 5;
    r.bottom -= 5;
    r.top += 16;
    // Set before the refresh, since the paint handler fits the image into this rectangle.
    m_preview = r;
    RefreshPreview();
    // Only adding and showing are blocked; the FFT title and frame boxes stay usable.
    if (!FftAllowed()) {
        Enable(IDC_ADD_FFT, false);
        Enable(IDC_SHOW_FFT, false);
    }
    return true;
}

bool CDlgSheet::FftAllowed() const
{
    // Connection mode 1 (the wide channel table) has no FFT graph sheets.
    return PageNode().Host().MaxChannelCount() != kConnectionModeOneSlots;
}

platform::Rect CDlgSheet::PreviewPlace(const platform::Rect& rect, platform::Size image)
{
    const int32_t w = rect.Width(), h = rect.Height();
    // An empty image or area gives an empty rectangle at the corner, which also keeps the
    // divisions below away from zero.
    if (image.cx <= 0 || image.cy <= 0 || w <= 0 || h <= 0)
        return {rect.left, rect.top, rect.left, rect.top};
    // Never enlarges. A 200 x 100 image in {15, 296, 625, 517} lands at {220, 356, 420, 456}.
    if (w >= image.cx && h >= image.cy) {
        const int32_t left = rect.left + (w - image.cx) / 2, top = rect.top + (h - image.cy) / 2;
        return {left, top, left + image.cx, top + image.cy};
    }
    const double a = double(image.cx) / double(image.cy);
    const double ratio = double(w) / double(h);
    // The area is wider in shape than the image, so height is the limit. For 1920 x 1080 in 610 x
    // 221 the width is 392 after truncation, and left is 15 + 109 = 124.
    if (ratio > a) {
        const int32_t width = int32_t(a * h);
        const int32_t left = rect.left + (w - width) / 2;
        return {left, rect.top, left + width, rect.top + h};
    }
    // Here width is the limit. For 1000 x 200 in 610 x 221 the height is 122, and top is 296 + 49
    // = 345.
    const int32_t height = int32_t(w / a);
    const int32_t top = rect.top + (h - height) / 2;
    return {rect.left, top, rect.left + w, top + height};
}

void CDlgSheet::LoadFlags()
{
    const CTreeRecord& r = Rec();
    for (const KindRow& row : kRows) {
        SetCheck(row.title, r.I32(row.titleField) == 0 ? 1 : 0);
        SetCheck(row.frame, r.I32(row.frameField) == 0 ? 1 : 0);
    }
}

// One checked sheet is enough to tick its kind, so a mix of shown and hidden sheets reads as
// shown. A kind without sheets reads as not shown.
void CDlgSheet::LoadKinds()
{
    for (const KindRow& row : kRows) {
        bool shown = false;
        for (CTreeData* n = PageNode().FirstChild(); n && !shown; n = n->Next())
            shown = n->Kind() == row.sheetKind && n->GetCheck() != 0;
        SetCheck(row.show, shown ? 1 : 0);
    }
}

void CDlgSheet::OnShowKind(int id)
{
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [id](const KindRow& r) { return r.show == id; });
    if (row == std::end(kRows))
        return;
    const int state = GetCheck(id) != 0 ? 1 : 0;
    for (CTreeData* n = PageNode().FirstChild(); n; n = n->Next()) {
        if (n->Kind() != row->sheetKind)
            continue;
        n->SetCheck(state);
        if (row->sheetKind == kYtSheet) {
            // The array lives on this stack frame, so the receiver must not keep its address after
            // the call. The dialog is cast to MessageTarget first because a base class pointer may
            // differ in value from a pointer to the whole object.
            const intptr_t request[3] = {reinterpret_cast<intptr_t>(static_cast<platform::MessageTarget*>(this)),
                                         reinterpret_cast<intptr_t>(Owner()), reinterpret_cast<intptr_t>(n)};
            SendRequest(Owner(), kOpenAdvanced, reinterpret_cast<intptr_t>(request));
        }
    }
    PageNode().MarkDocumentModified();
    LoadFlags();
    // Takes back a tick made for a kind that has no sheets, as no child was there to be checked.
    LoadKinds();
    RefreshPreview();
}

void CDlgSheet::OnTitleOrFrame(int id)
{
    CTreeRecord& r = Rec();
    for (const KindRow& row : kRows) {
        if (row.title != id && row.frame != id)
            continue;
        const bool title = row.title == id;
        // Turns the box into the stored "off" flag: ticked writes 0, cleared writes 1.
        const int32_t hidden = GetCheck(id) != 0 ? 0 : 1;
        r.SetI32(title ? row.titleField : row.frameField, hidden);
        // Bar sheets keep the two flags in their own records too.
        if (row.sheetKind == kBarSheet)
            for (CTreeData* n = PageNode().FirstChild(); n; n = n->Next())
                if (n->Kind() == kBarSheet)
                    n->Record().SetI32(title ? SheetField::kBarTitleOff : SheetField::kBarFrameOff, hidden);
    }
    PageNode().MarkDocumentModified();
    RefreshPreview();
}

void CDlgSheet::OnAddSheet(int id)
{
    const auto row = std::find_if(std::begin(kRows), std::end(kRows), [id](const KindRow& r) { return r.add == id; });
    if (row == std::end(kRows))
        return;
    // The dialog gets the number that follows the sheet kind, so the numbering in TreeKind must
    // keep such pairs together.
    CDisplayObjSetDlg dialog(PageNode(), row->sheetKind + 1, this, Owner());
    dialog.DoModal();
    // Runs however the dialog ended, since its result is not looked at.
    RefreshPreview();
    LoadKinds();
}

// The request goes out before the control is invalidated, so that the repaint finds the new image
// and not the previous one.
void CDlgSheet::RefreshPreview()
{
    SendTo(Owner(), kPreviewRequest, 0, 0);
    Invalidate(IDC_PREVIEW);
}

// CDevSetTW2200Dlg: making the window (both families' forms), loading it
// from the device, saving it into the device and applying it to the
// instrument. What the controls do is in DevSetTW2200DlgControls.cpp.

#include "TW8400/dialogs/DevSetTW2200Dlg.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "TW8400/dialogs/InstrumentBitmaps.h"
#include "TW8400/dialogs/ScanIntervalRules.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/RevisionValDlg.h"

using platform::ControlKind;
using platform::Rect;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr int kWidth = 640;
// Top of both the memory group and the hidden revision frame. MakeRevisionPage moves down every
// control whose top is at or below this height, so controls of the upper groups must keep their
// tops above it.
constexpr int kMemoryTop = 184;
// The longest scan interval each family takes, in seconds.
constexpr double kMaxScan8400 = 300;
// Both limits reach the interval field through SetIntervalRules in FillScanIntervalCombo, in
// seconds. The device holds ticks instead: 3600 s is 36000 tenths on the TW2200 family, 300 s is
// 30000 hundredths on the TW8400.
constexpr double kMaxScan2200 = 3600;
// A/D integral time code when the window has no such list.
constexpr int32_t kNoAdList = 166;
// Notice to the owner: the device's settings changed.
constexpr uintptr_t kNoticeSettingsChanged = 12;
// Second argument of DoCallBackFunc when just the comment was stored; Apply passes 0 in its place.
constexpr uint32_t kNoValueRequest = 108;

} // namespace

// No device is passed here and m_enable starts at 0. If it is still 0 when the window is made,
// OnInitDialog disables the dialog and skips UpdateRecordModeControls.
CDevSetTW2200Dlg::CDevSetTW2200Dlg(platform::MessageTarget* parent, CDriverTW2200* driver)
    : CDevSetDlg(kTemplate, parent, S(IDS_TW8400_DEVSET_CAPTION)), m_driver(driver)
{
}

// Enable goes to the base class and is also kept here, because OnInitDialog needs it once the
// controls exist. m_modal makes PlaceOkCancel show OK and Cancel on the TW8400 form. The driver
// stays null until SetDriver is called.
CDevSetTW2200Dlg::CDevSetTW2200Dlg(int enable, CDevice* device, uint32_t pcSamplingUs,
                                   platform::MessageTarget* parent, uint32_t ownerMsg,
                                   platform::MessageTarget* ownerWnd)
    : CDevSetDlg(kTemplate, enable, device, parent, ownerMsg, ownerWnd, S(IDS_TW8400_DEVSET_CAPTION)),
      m_enable(enable), m_pcSamplingUs(pcSamplingUs), m_modal(true)
{
}

// The window goes first, while the field objects bound to its controls and the child pages are
// still alive; members are destroyed only after this body. Virtual calls made from here also still
// reach this class's overrides, which they would not from a base destructor.
CDevSetTW2200Dlg::~CDevSetTW2200Dlg() { Dialog::DestroyWindow(); }

// Gives null both when there is no device and when the device is of another class, so each caller
// checks the result before using it.
CDevTW2200* CDevSetTW2200Dlg::Dev() const { return dynamic_cast<CDevTW2200*>(m_device); }

bool CDevSetTW2200Dlg::IsReducedForm() const
{
    // Without a device the answer is false, so such a window gets the TW8400 form.
    const CDevTW2200* dev = Dev();
    return dev && dev->GetModel().IsTW2200();
}

CDevSetTW8400MultiScanDlg* CDevSetTW2200Dlg::GetMultiScanPage(int group) const
{
    // m_pagesMade is set only after all the pages and tabs exist, so a set that was made in part
    // is never handed out. Callers get null for a group outside 0 to 2, on the TW2200 form and
    // after the window is destroyed.
    return group >= 0 && group < kGroups && m_pagesMade ? m_pages[size_t(group)].get() : nullptr;
}

// ---- the window ----

void CDevSetTW2200Dlg::OnCreateControls() { CreateTemplate(IsReducedForm()); }

// Makes the controls in two steps: a shared table first, then the ones only one form has. The
// reduced form is 380 high, the other 550, and the memory group's bottom edge follows (336 or
// 506).
void CDevSetTW2200Dlg::CreateTemplate(bool reduced)
{
    // What both forms have. The memory recording's second row holds the
    // storage and write mode (TW8400) or the file size and data count
    // (TW2200, which the TW8400 form has hidden in the same place).
    const uint32_t hiddenIn8400 = reduced ? 0 : kHidden;
    // The file size field has to exist in both forms, hidden or not, because OnInitDialog binds
    // m_fileSize to it and loading and saving use it without asking for the family.
    AddControls(*this,
                {{IDC_INSTRUMENT_GROUP, ControlKind::GroupBox, S(IDS_TW8400_INSTRUMENT_SETTINGS), {8, 6, 632, 88}},
                 {IDC_ADDRESS_LABEL, ControlKind::Static, S(IDS_TW8400_ACCESS_POINT_LABEL), {20, 28, 150, 50}},
                 {IDC_ADDRESS, ControlKind::Edit, {}, {156, 26, 620, 50}, kReadOnly},
                 {IDC_COMMENT_LABEL, ControlKind::Static, S(IDS_TW8400_COMMENT_LABEL), {20, 58, 150, 80}},
                 {IDC_COMMENT, ControlKind::Edit, {}, {156, 56, 620, 80}},
                 {IDC_SAMPLING_GROUP, ControlKind::GroupBox, S(IDS_TW8400_SAMPLING_SETTINGS), {8, 94, 632, 178}},
                 {IDC_AD_TIME_LABEL, ControlKind::Static, S(IDS_TW8400_AD_TIME_LABEL), {20, 116, 150, 138}},
                 {IDC_AD_TIME, ControlKind::DropList, {}, {156, 114, 286, 138}},
                 {IDC_INDIVIDUAL_INTERVAL, ControlKind::CheckBox, S(IDS_TW8400_INDIVIDUAL_INTERVAL),
                  {306, 114, 620, 138}},
                 {IDC_SCAN_INTERVAL_LABEL, ControlKind::Static, S(IDS_TW8400_SCAN_INTERVAL_LABEL),
                  {20, 146, 150, 168}},
                 {IDC_SCAN_INTERVAL, ControlKind::Combo, {}, {156, 144, 246, 168}},
                 {IDC_SECONDS, ControlKind::Static, S(IDS_TW8400_SECONDS), {252, 146, 300, 168}},
                 {IDC_REVISION_FRAME, ControlKind::Static, {}, {8, kMemoryTop, 432, kMemoryTop + 68}, kHidden},
                 {IDC_MEMORY_GROUP, ControlKind::GroupBox, S(IDS_TW8400_MEMORY_CONDITIONS),
                  {8, kMemoryTop, 632, reduced ? 336 : 506}},
                 {IDC_FILE_NAME_LABEL, ControlKind::Static, S(IDS_TW8400_FILE_NAME_LABEL), {20, 208, 120, 230}},
                 {IDC_FILE_NAME, ControlKind::Edit, {}, {126, 206, 296, 230}},
                 {IDC_DAT, ControlKind::Static, S(IDS_TW8400_DAT_EXTENSION), {300, 208, 340, 230}},
                 {IDC_FILE_NAME_LENGTH, ControlKind::Static,
                  S(reduced ? IDS_TW8400_FILE_NAME_LENGTH_2200 : IDS_TW8400_FILE_NAME_LENGTH), {344, 208, 540, 230}},
                 {IDC_TRANSFER, ControlKind::Button, S(IDS_TW8400_TRANSFER_BUTTON), {548, 204, 620, 262}},
                 {IDC_FILE_SIZE_LABEL, ControlKind::Static, S(IDS_TW8400_FILE_SIZE_LABEL), {20, 240, 120, 262},
                  hiddenIn8400},
                 {IDC_FILE_SIZE, ControlKind::Edit, {}, {126, 238, 196, 262}, hiddenIn8400},
                 {IDC_FILE_SIZE_RANGE, ControlKind::Static, S(IDS_TW8400_FILE_SIZE_RANGE), {200, 240, 320, 262},
                  hiddenIn8400},
                 {IDC_MAX_DATA_LABEL, ControlKind::Static, S(IDS_TW8400_MAX_DATA_LABEL), {326, 240, 490, 262},
                  hiddenIn8400},
                 {IDC_MAX_DATA, ControlKind::Static, "0", {494, 240, 540, 262}, hiddenIn8400},
                 {IDC_ITERATIONS_LABEL, ControlKind::Static, S(IDS_TW8400_ITERATIONS_LABEL), {20, 270, 120, 292}},
                 {IDC_ITERATIONS, ControlKind::Edit, {}, {126, 268, 186, 292}},
                 {IDC_ITERATIONS_RANGE, ControlKind::Static,
                  S(reduced ? IDS_TW8400_ITERATIONS_RANGE_2200 : IDS_TW8400_ITERATIONS_RANGE), {190, 270, 330, 292}},
                 {IDC_FREE_SPACE_LABEL, ControlKind::Static, S(IDS_TW8400_FREE_SPACE_LABEL), {336, 270, 420, 292}},
                 {IDC_FREE_SPACE, ControlKind::Static, "0", {424, 270, 540, 292}}},
                {kWidth, reduced ? 380 : 550});
    // The reduced form ends here. It has no storage, write mode, multi-scan, OK or Cancel
    // controls, so code touching those must first check the form or use HasControl.
    if (reduced) {
        AddControls(*this,
                    {{IDC_AUTO_RECORD, ControlKind::Button, S(IDS_TW8400_SET_AUTO_RECORD), {20, 300, 200, 326}},
                     {IDC_RECORD_CONDITIONS, ControlKind::Button, S(IDS_TW8400_RECORD_CONDITIONS),
                      {210, 300, 390, 326}, kHidden},
                     {IDC_APPLY, ControlKind::Button, S(IDS_TW8400_APPLY), {542, 344, 632, 372}},
                     {IDC_UNDO, ControlKind::Button, S(IDS_TW8400_UNDO), {446, 344, 536, 372}, kHidden}},
                    {kWidth, 380});
        return;
    }
    // OK and Cancel start hidden; PlaceOkCancel shows them later if the window is modal.
    AddControls(*this,
                {{IDC_STORAGE_LABEL, ControlKind::Static, S(IDS_TW8400_STORAGE_LABEL), {20, 240, 120, 262}},
                 {IDC_STORAGE, ControlKind::DropList, {}, {126, 238, 276, 262}},
                 {IDC_WRITE_MODE_LABEL, ControlKind::Static, S(IDS_TW8400_WRITE_MODE_LABEL), {290, 240, 386, 262}},
                 {IDC_WRITE_MODE, ControlKind::DropList, {}, {390, 238, 540, 262}},
                 {IDC_MULTI_SCAN_GROUP, ControlKind::GroupBox, {}, {20, 300, 620, 460}},
                 {IDC_MULTI_SCAN, ControlKind::CheckBox, S(IDS_TW8400_MULTI_SCAN_ENABLE), {32, 316, 260, 340}},
                 {IDC_GROUP_SETTINGS, ControlKind::Button, S(IDS_TW8400_GROUP_SETTINGS), {468, 314, 608, 340}},
                 {IDC_TABS, ControlKind::Tab, {}, {32, 346, 608, 370}},
                 {IDC_AUTO_RECORD, ControlKind::Button, S(IDS_TW8400_SET_AUTO_RECORD), {20, 470, 200, 496}},
                 {IDC_RECORD_CONDITIONS, ControlKind::Button, S(IDS_TW8400_RECORD_CONDITIONS), {210, 470, 390, 496},
                  kHidden},
                 {IDC_UNDO, ControlKind::Button, S(IDS_TW8400_UNDO), {254, 514, 344, 542}, kHidden},
                 {IDC_APPLY, ControlKind::Button, S(IDS_TW8400_APPLY), {350, 514, 440, 542}},
                 {IDC_OK, ControlKind::Button, S(IDS_TW8400_OK), {446, 514, 536, 542}, kHidden},
                 {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {542, 514, 632, 542}, kHidden}},
                {kWidth, 550});
}

// Prepares the controls in an order that matters: lists and limits first, then the child pages,
// then the device's values, and enabling last. Loading only selects entries that are already in
// the lists, and it fills the multi-scan pages only if they have been made.
bool CDevSetTW2200Dlg::OnInitDialog()
{
    CDevSetDlg::OnInitDialog();
    CDevTW2200* dev = Dev();
    const bool reduced = IsReducedForm();
    // Another integral time brings another list of intervals and other limits, so the interval
    // combo is rebuilt for the new code.
    On(IDC_AD_TIME, platform::Notify::SelChange, [this] { FillScanIntervalCombo(SelectedAdCode()); });
    On(IDC_SCAN_INTERVAL, platform::Notify::SelChange, [this] { OnOK(); });
    // A typed change stores the whole window in the device, not the interval alone, before the
    // sampling check runs.
    On(IDC_SCAN_INTERVAL, platform::Notify::Change, [this] {
        UpdateDlgData(1);
        SamplingCheck();
    });
    On(IDC_COMMENT, platform::Notify::KillFocus, [this] { OnCommentKillFocus(); });
    On(IDC_FILE_NAME, platform::Notify::KillFocus, [this] { OnFileNameKillFocus(); });
    On(IDC_INDIVIDUAL_INTERVAL, platform::Notify::Clicked, [this] { UpdateScanIntervalField(); });
    On(IDC_TRANSFER, platform::Notify::Clicked, [this] { OnTransfer(); });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { OnApplyButton(); });
    On(IDC_AUTO_RECORD, platform::Notify::Clicked, [this] { OnFinishAutoRecord(); });
    On(IDC_RECORD_CONDITIONS, platform::Notify::Clicked, [this] { OnRecordConditions(); });
    // These controls exist only in the TW8400 form.
    if (!reduced) {
        On(IDC_TABS, platform::Notify::SelChange, [this] { ShowMultiScanPage(); });
        On(IDC_GROUP_SETTINGS, platform::Notify::Clicked, [this] { OnGroupSettings(); });
        On(IDC_MULTI_SCAN, platform::Notify::Clicked, [this] { OnMultiScanSwitch(); });
        On(IDC_STORAGE, platform::Notify::SelChange, [this] { UpdateFreeSpace(); });
        On(IDC_OK, platform::Notify::Clicked, [this] { OnOkButton(); });
        On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
    }

    LimitText(*this, IDC_COMMENT, 30);
    SetText(IDC_ADDRESS, dev ? dev->GetDevAddrStr() : std::string());
    FillIntegralTimeCombo();
    m_scanInterval.SubclassDlgItem(IDC_SCAN_INTERVAL, *this);
    m_scanInterval.SetAllowDecimal(true);
    m_scanInterval.SetAllowMinus(false);
    // Four characters are enough for the longest interval, 3600, and for a decimal such as 0.25.
    m_scanInterval.SetLimitText(4);
    LimitText(*this, IDC_FILE_NAME, reduced ? 8 : 16);
    m_fileSize.SubclassDlgItem(IDC_FILE_SIZE, *this);
    m_fileSize.SetAllowDecimal(false);
    m_fileSize.SetAllowMinus(false);
    m_fileSize.SetIntMin(5);
    // Only the TW2200 form shows this field, so only there does it get an upper limit; six
    // characters hold 156250 whole. The minimum of 5 applies to both and is repeated in
    // SaveToDevice.
    if (reduced) {
        m_fileSize.SetIntMax(156250);
        m_fileSize.SetLimitText(6);
    } else {
        FillStorageCombos();
    }
    m_iterations.SubclassDlgItem(IDC_ITERATIONS, *this);
    m_iterations.SetAllowDecimal(false);
    m_iterations.SetAllowMinus(false);
    m_iterations.SetIntRange(1, reduced ? 99 : 9999);
    // One digit more than the range holds: a count too large is typed
    // whole and refused as such, never cut to its first digits.
    m_iterations.SetLimitText(reduced ? 3 : 5);
    // The number stays in the field until SaveToDevice tests it. On the TW2200 form 100 can be
    // typed although the range ends at 99, and it is then reported and replaced by the device's
    // count.
    m_iterations.SetKeepOutOfRange(true);
    m_transfer.AutoLoad(IDC_TRANSFER, *this);
    m_transfer.LoadImg(IDB_TW8400_TRANSFER, 32, 24, &LoadInstrumentBitmap);
    // This has to come before the multi-scan pages are set up: it moves the tabs and their group
    // box down, and those pages take their place from the moved rectangles.
    if (dev && dev->GetOpenMode() == 2)
        MakeRevisionPage();
    if (!reduced) {
        SetUpMultiScanPages();
        PlaceOkCancel();
    }
    UpdateDlgData(0);
    SetEnableDialog(m_enable);
    // Follows SetEnableDialog, and only in an enabled window, because it enables controls by
    // record mode.
    if (m_enable)
        UpdateRecordModeControls();
    return true;
}

void CDevSetTW2200Dlg::FillIntegralTimeCombo() { FillAdTimeList(*this, IDC_AD_TIME); }

// Each entry carries the device's own code as item data: 1 and 2 for the storage, 0 and 1 for the
// write mode. Loading and saving go by these codes, not by position, so entries can be reordered
// but their codes must stay.
void CDevSetTW2200Dlg::FillStorageCombos()
{
    ResetContent(IDC_STORAGE);
    SetItemData(IDC_STORAGE, AddString(IDC_STORAGE, S(IDS_TW8400_STORAGE_MAIN)), 1);
    SetItemData(IDC_STORAGE, AddString(IDC_STORAGE, S(IDS_TW8400_STORAGE_CARD)), 2);
    SetCurSel(IDC_STORAGE, 0);
    ResetContent(IDC_WRITE_MODE);
    SetItemData(IDC_WRITE_MODE, AddString(IDC_WRITE_MODE, S(IDS_TW8400_WRITE_KEEP)), 0);
    SetItemData(IDC_WRITE_MODE, AddString(IDC_WRITE_MODE, S(IDS_TW8400_WRITE_OVERWRITE)), 1);
    SetCurSel(IDC_WRITE_MODE, 0);
}

// Puts the time-correction page between the sampling and memory groups and makes the window taller
// by the same amount. If the page cannot be created, the layout is left as it was and m_revision
// stays null.
void CDevSetTW2200Dlg::MakeRevisionPage()
{
    auto page = std::make_unique<CRevisionValDlg>(this);
    if (!page->Create(this))
        return;
    // The page takes the frame's place; what was below it moves down by its height.
    const Rect frame = GetControlRect(IDC_REVISION_FRAME);
    const platform::Size size = page->GetChildClientSize();
    // The extra 8 is the gap below the page. A page 100 high gives a shift of 108: it covers 184
    // to 284 and the memory group starts at 292.
    const int shift = size.cy + 8;
    // The frame stays because it marks the page's place, and the page is skipped because it is
    // positioned separately below.
    for (int id : ControlIds()) {
        if (id == IDC_REVISION_FRAME || id == page->IdInParent())
            continue;
        // The memory group starts at exactly the frame's top, so the test has to include equality
        // or the group box would stay behind its own controls.
        const Rect rc = GetControlRect(id);
        if (rc.top >= frame.top)
            MoveControl(id, Rect{rc.left, rc.top + shift, rc.right, rc.bottom + shift});
    }
    page->MoveChild(Rect{frame.left, frame.top, frame.left + size.cx, frame.top + size.cy});
    page->ShowChild(true);
    if (QWidget* w = Widget())
        w->setFixedSize(w->width(), w->height() + shift);
    m_revision = std::move(page);
}

// Creates one page per scan group and the tabs that choose between them. Any failure returns
// before m_pagesMade is set, and GetMultiScanPage then gives null for every group, so loading and
// saving pass over them.
void CDevSetTW2200Dlg::SetUpMultiScanPages()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    SetCheck(IDC_MULTI_SCAN, dev->GetMScanIntervalCheck() ? 1 : 0);
    for (int g = 0; g < kGroups; ++g) {
        auto page = std::make_unique<CDevSetTW8400MultiScanDlg>();
        if (!page->Create(dev, g, m_ownerMessage, this, m_ownerWindow))
            return;
        // The dialog owns the page from here on; OnDestroyChild releases it, even if a later group
        // fails.
        m_pages[size_t(g)] = std::move(page);
    }
    // The pages sit under the tabs, all in one place.
    const Rect tabs = GetControlRect(IDC_TABS);
    // The pages fill the space from just under the tabs to just inside the box. In the unshifted
    // layout the tabs end at 370 and the box at 460, so a page covers 372 to 454.
    const Rect box = GetControlRect(IDC_MULTI_SCAN_GROUP);
    for (auto& page : m_pages)
        page->MoveChild(Rect{tabs.left, tabs.bottom + 2, tabs.right, box.bottom - 6});
    ResetContent(IDC_TABS);
    for (uint32_t id : {IDS_TW8400_GROUP_0, IDS_TW8400_GROUP_1, IDS_TW8400_GROUP_2})
        if (AddString(IDC_TABS, S(id)) < 0)
            return;
    m_pagesMade = true;
    // The stored group is limited to the last tab, so 5 would select tab 2. A negative group
    // leaves the tab selection alone.
    if (dev->GetOpenMode() == 2 && dev->GetMScanIntervalGroup() >= 0)
        SetCurSel(IDC_TABS, std::min(dev->GetMScanIntervalGroup(), kGroups - 1));
    ShowMultiScanPage();
}

void CDevSetTW2200Dlg::PlaceOkCancel()
{
    // Only the modal window closes: the settings pane keeps its page, with Apply.
    Show(IDC_OK, m_modal);
    Show(IDC_CANCEL, m_modal);
}

// Releases the child pages together with the window. Clearing the flag makes GetMultiScanPage
// return null instead of reaching for pages that are gone.
void CDevSetTW2200Dlg::OnDestroyChild()
{
    m_revision.reset();
    for (auto& page : m_pages)
        page.reset();
    m_pagesMade = false;
}

// ---- between the window and the device ----

int CDevSetTW2200Dlg::UpdateDlgData(int save)
{
    // Without a window there are no controls to read or fill. The result is 1 on every path, so it
    // does not tell a caller whether a value was refused.
    if (!IsCreated())
        return 1;
    if (save)
        SaveToDevice();
    else
        LoadFromDevice();
    return 1;
}

int32_t CDevSetTW2200Dlg::SelectedAdCode() const
{
    if (!HasControl(IDC_AD_TIME))
        return kNoAdList;
    const int sel = GetCurSel(IDC_AD_TIME);
    // A negative index means that nothing is selected, and there is no item data to read for it.
    return sel < 0 ? kNoAdList : int32_t(intptr_t(GetItemData(IDC_AD_TIME, sel)));
}

int32_t CDevSetTW2200Dlg::SelectedStorage() const
{
    // The reduced form has no storage list, so the answer there is 1, the main unit.
    if (IsReducedForm() || !HasControl(IDC_STORAGE))
        return 1;
    const int sel = GetCurSel(IDC_STORAGE);
    return sel < 0 ? 1 : int32_t(GetItemData(IDC_STORAGE, sel));
}

int32_t CDevSetTW2200Dlg::ScanIntervalTicks() const
{
    // The tick depends on the family: 2.5 s is 25 tenths on the TW2200 form and 250 hundredths on
    // the other. The clamp is done in 64 bits so that the narrowing to int32_t cannot overflow,
    // and a negative number becomes 0.
    return int32_t(std::clamp<int64_t>(TicksOfSeconds(GetWindowDouble(*this, IDC_SCAN_INTERVAL),
                                                      IsReducedForm() ? 10 : 100),
                                       0, INT32_MAX));
}

// Rebuilds the interval list for an integral time code and carries the current interval over,
// fitted to the new rules. It is used both when the user picks another integral time and while
// loading.
void CDevSetTW2200Dlg::FillScanIntervalCombo(int32_t adCode)
{
    CDevTW2200* dev = Dev();
    const bool reduced = IsReducedForm();
    // Read first, because refilling the list can disturb the text in the field.
    const double before = GetWindowDouble(*this, IDC_SCAN_INTERVAL);
    FillScanIntervalList(*this, IDC_SCAN_INTERVAL, adCode, reduced, dev ? dev->GetEnableScannerCount() : 0);
    SetIntervalRules(m_scanInterval, adCode, reduced, dev && dev->IsExtendModule(),
                     reduced ? kMaxScan2200 : kMaxScan8400);
    // The rules must be set by now, since the fitting is given the field that holds them.
    m_scanInterval.SetValue(FitIntervalToAdCode(before, m_scanInterval, adCode));
}

// Goes from the integral time to the interval, because the interval's list and limits depend on
// the selected code. Without a device the controls keep what they show.
void CDevSetTW2200Dlg::LoadFromDevice()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    const bool reduced = IsReducedForm();
    SetText(IDC_ADDRESS, dev->GetDevAddrStr() + " [" + dev->GetDeviceTypeStr() + "]");
    SetText(IDC_COMMENT, dev->GetDevComment());
    // If the device's code is not in the list, the first entry is selected.
    int adIndex = 0;
    for (int i = 0; i < GetCount(IDC_AD_TIME); ++i)
        if (int32_t(intptr_t(GetItemData(IDC_AD_TIME, i))) == dev->GetScanIntervalKind())
            adIndex = i;
    SetCurSel(IDC_AD_TIME, adIndex);
    // Has to come before the device's interval is set, as it writes a fitted copy of the field's
    // former value.
    FillScanIntervalCombo(SelectedAdCode());
    // The device's interval is shown only if its individual interval is switched on; otherwise the
    // field keeps what the refill left there. Tenths or hundredths become seconds: 25 / 10.0 and
    // 250 / 100.0 both show 2.5.
    if (dev->GetScanIntervalCheck()) {
        m_scanInterval.SetValue(reduced ? dev->GetScanIntervalTenths() / 10.0 : dev->GetScanInterval100() / 100.0);
        SetCheck(IDC_INDIVIDUAL_INTERVAL, 1);
    } else {
        SetCheck(IDC_INDIVIDUAL_INTERVAL, 0);
    }
    UpdateScanIntervalField();
    if (!reduced) {
        // Selects by the device's code. A code that is not in the list gives -1, which leaves the
        // combo with no selection rather than a wrong one.
        auto select = [&](int id, int32_t data) {
            int found = -1;
            for (int i = 0; i < GetCount(id); ++i)
                if (int32_t(GetItemData(id, i)) == data)
                    found = i;
            SetCurSel(id, found);
        };
        select(IDC_STORAGE, dev->GetOutDevice());
        select(IDC_WRITE_MODE, dev->GetAddMode());
    }
    m_fileSize.SetValue(int(dev->GetMemoryFileSize()));
    // The field's range starts at 1, so a count of 0 in the device is shown as 1.
    m_iterations.SetValue(int(dev->GetRepeatCount() == 0 ? 1 : dev->GetRepeatCount()));
    SetText(IDC_FILE_NAME, dev->GetBodyFileName());
    for (int g = 0; g < kGroups; ++g)
        if (CDevSetTW8400MultiScanDlg* page = GetMultiScanPage(g))
            page->Load();
}

// Copies the controls into the device object; sending to the instrument is left to Apply. Both
// families share the first part, and the record mode and multi-scan groups follow for the TW8400
// only.
void CDevSetTW2200Dlg::SaveToDevice()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    const bool reduced = IsReducedForm();
    dev->ClearDeviceAlreadySet();
    dev->SetDeviceComment(GetText(IDC_COMMENT).c_str());
    dev->SetScanIntervalKind(SelectedAdCode());
    // In the unit of the getter it is compared with below, tenths or hundredths, so an unchanged
    // interval is not set again. On the TW8400 the interval of an internal file is never replaced.
    const int32_t scan = ScanIntervalTicks();
    if (reduced) {
        if (scan != dev->GetScanIntervalTenths())
            dev->SetScanInterval(scan);
    } else if (!dev->IsInternalFile() && scan != dev->GetScanInterval100()) {
        dev->SetScanInterval_TW8(scan);
    }
    dev->SetScanIntervalCheck(GetCheck(IDC_INDIVIDUAL_INTERVAL) ? 1 : 0);
    dev->SetBodyFileName(GetText(IDC_FILE_NAME));
    // A number below 5 is raised to the field's minimum. On the TW8400 form the field is hidden
    // and hands back what loading put there.
    dev->SetMemoryFileSize(std::max(GetWindowInt(*this, IDC_FILE_SIZE), 5));
    if (!reduced) {
        // The index is tested before its item data is read, since loading can leave a combo
        // without a selection.
        const int storage = GetCurSel(IDC_STORAGE);
        const int mode = GetCurSel(IDC_WRITE_MODE);
        dev->SetOutDevice(int16_t(storage < 0 ? 1 : GetItemData(IDC_STORAGE, storage)));
        dev->SetAddMode(int16_t(mode < 0 ? 1 : GetItemData(IDC_WRITE_MODE, mode)));
    }
    // A count outside the range is reported and not stored, while the other settings are still
    // saved. With 10 in the device and 100 typed on the TW2200 form, the device keeps 10 and the
    // field returns to it.
    if (TellIfOutOfRange(m_iterations, S(IDS_TW8400_ITERATIONS_LABEL)))
        SetWindowInt(*this, IDC_ITERATIONS, dev->GetRepeatCount()); // the count the device keeps
    else
        dev->SetRepeatCount(GetWindowInt(*this, IDC_ITERATIONS));
    if (reduced)
        return;
    // In record mode 2 the multi-scan switch and groups in the device stay as they were, whatever
    // the window shows.
    if (dev->GetRecordMode() == 2) {
        dev->SetRecMode(2);
        return;
    }
    dev->SetMScanIntervalCheck(GetCheck(IDC_MULTI_SCAN) ? 1 : 0);
    for (int g = 0; g < kGroups; ++g)
        if (CDevSetTW8400MultiScanDlg* page = GetMultiScanPage(g))
            page->Save(g == 0);
    // Any record mode other than 2 ends up as 1, after the groups have been stored.
    dev->SetRecMode(1);
}

// Stores the window in the device and, in open mode 1, sends the settings on to the instrument. In
// other open modes there is nothing to send, so storing alone counts as success.
int CDevSetTW2200Dlg::Apply()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return 1;
    int result = 1;
    if (dev->GetOpenMode() != 1) {
        UpdateDlgData(1);
    } else {
        // Nothing goes to an instrument that is busy recording, and nothing
        // is taken from the window: what the user typed stays there.
        if (!dev->IsSettingIdle())
            return 0;
        // Has to precede the sending calls, which take no values from the window and work on the
        // device object.
        UpdateDlgData(1);
        dev->DoSettingDevice();
        // Record mode 2 sends even intervals, any other mode the multi-scan ones. A result of 0
        // means failure, but the memory recording is still sent; the method returns 1 only if both
        // succeeded.
        const int intervals = dev->GetRecordMode() == 2 ? dev->DoSettingEvenInterval(0) : dev->DoSettingBRInterval();
        const bool recording = dev->DoSettingInternalRecordProc();
        dev->SendMessageChangeSamplingRate();
        result = intervals != 0 && recording ? 1 : 0;
    }
    // The owner is told even if the instrument refused something, because the device object has
    // already taken the new values. The early return for a busy instrument changes nothing and so
    // sends no notice.
    PostSettingsChanged();
    DoCallBackFunc(5, 0);
    return result;
}

void CDevSetTW2200Dlg::PostSettingsChanged()
{
    // Both an owner window and a message number are needed; a dialog made without them posts
    // nothing.
    if (m_ownerWindow && m_ownerMessage != 0)
        m_ownerWindow->Post(m_ownerMessage, kNoticeSettingsChanged, 0);
}

// Stores the comment alone as soon as its field loses the focus, so it does not wait for Apply,
// and then tells the owner.
void CDevSetTW2200Dlg::OnCommentKillFocus()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    dev->SetDeviceComment(GetText(IDC_COMMENT).c_str());
    PostSettingsChanged();
    DoCallBackFunc(5, kNoValueRequest);
}

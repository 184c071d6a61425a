// CDevSetTW2200Dlg: what its controls do, and which of them the device's
// record mode, open mode and recording state show and enable.

#include "TW8400/dialogs/DevSetTW2200Dlg.h"

#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <initializer_list>

#include "TW8400/DevTW2200.h"
#include "TW8400/DeviceFileList.h"
#include "TW8400/DriverTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanDlg.h"
#include "TW8400/dialogs/DevSetTW8400MultiScanGroupDlg.h"
#include "TW8400/dialogs/DeviceBodyRecordDlg.h"
#include "TW8400/dialogs/DeviceFileListDlg.h"
#include "TW8400/dialogs/DialogTexts.h"
#include "platform/ui/Ui.h"

namespace {

// The instrument's answers to finishing the automatic recording file.
constexpr int kFinishDone = 0;
constexpr int kFinishNoCard = 5;

// Shows one of the module's own strings in a message box without a title and returns the box's
// answer, which the calls below ignore because the boxes only inform.
int Message(uint32_t id, uint32_t style) { return platform::GetUi().MessageBox(LoadModuleString(id), {}, style); }

} // namespace

void CDevSetTW2200Dlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    // An lParam of -1 switches the window's widget as a whole. With another value the single
    // controls are set by EnableDialog, with wParam reduced to 0 or 1 and the comment field kept
    // usable while the device is in analyze mode.
    if (msg == kMsgEnableSetting) {
        if (lParam == -1) {
            if (QWidget* w = Widget())
                w->setEnabled(wParam != 0);
        } else {
            EnableDialog(wParam != 0 ? 1 : 0, m_device && m_device->IsAnalyzeMode() != 0 ? 1 : 0);
        }
        return;
    }
    if (msg == kMsgMemoryCardMissing) {
        Message(IDS_TW8400_NO_MEMORY_CARD, platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    // The numeric fields pack two values into wParam: the control id in the low 16 bits and the
    // event code in the high 16. 0x00030456, for instance, is event 3 of control 0x456.
    if (msg == CNumericInput::WM_COMMAND) {
        OnCommand(int(wParam & 0xFFFF), uint16_t(wParam >> 16));
        return;
    }
    CDevSetDlg::OnMessage(msg, wParam, lParam);
}

void CDevSetTW2200Dlg::OnCommand(int id, uint16_t code)
{
    // Only a validated value counts. Events sent while the user is still typing change nothing
    // here.
    if (code != CNumericInput::kValidated)
        return;
    if (id == IDC_FILE_SIZE) {
        UpdateMaxDataCount();
    } else if (id == IDC_SCAN_INTERVAL) {
        // Not while the user is on the way to OK or Cancel: they decide.
        const int focus = GetFocusId();
        // Both pairs of ids are tested, since the focus can be on the dialog's standard buttons or
        // on this window's own OK and Cancel.
        const bool closing =
            focus == platform::IDOK || focus == platform::IDCANCEL || focus == IDC_OK || focus == IDC_CANCEL;
        QWidget* w = Widget();
        if (w && w->isVisible() && !closing)
            UpdateDlgData(1);
    }
}

// ---- showing and enabling ----

void CDevSetTW2200Dlg::ShowMemoryControls(bool show, bool forceButtons)
{
    // This line switches the individual-interval box on again whenever the memory controls are
    // hidden. Callers that want it disabled therefore call Enable(IDC_INDIVIDUAL_INTERVAL, false)
    // after ShowMemoryControls; the other way round their setting would be lost.
    Enable(IDC_INDIVIDUAL_INTERVAL, !show);
    const bool reduced = IsReducedForm();
    const std::initializer_list<int> common = {IDC_MEMORY_GROUP, IDC_FILE_NAME_LABEL, IDC_FILE_NAME,
                                               IDC_FILE_NAME_LENGTH, IDC_DAT};
    const std::initializer_list<int> tail = {IDC_ITERATIONS_LABEL, IDC_ITERATIONS, IDC_ITERATIONS_RANGE,
                                             IDC_FREE_SPACE_LABEL, IDC_FREE_SPACE};
    for (int id : common)
        Show(id, show);
    // The two forms differ here: the reduced one shows and hides the file size and the data count
    // together with the memory area, the full one the write mode instead.
    if (reduced) {
        for (int id : {IDC_FILE_SIZE_LABEL, IDC_FILE_SIZE, IDC_FILE_SIZE_RANGE, IDC_MAX_DATA_LABEL, IDC_MAX_DATA})
            Show(id, show);
    } else {
        Show(IDC_WRITE_MODE_LABEL, show);
        Show(IDC_WRITE_MODE, show);
    }
    for (int id : tail)
        Show(id, show);
    if (!reduced) {
        for (int id : {IDC_TABS, IDC_MULTI_SCAN, IDC_GROUP_SETTINGS, IDC_MULTI_SCAN_GROUP})
            Show(id, show);
        // The pages are first shown or hidden together, then ShowMultiScanPage leaves just the
        // page of the selected tab. It asks whether IDC_TABS is visible, so it has to come after
        // the loop that shows the tabs.
        for (auto& page : m_pages)
            if (page)
                page->ShowChild(show);
        if (show)
            ShowMultiScanPage();
    }
    // forceButtons keeps these two buttons in view while the rest of the memory area is hidden,
    // which EnableDialog uses when it enables the controls in open mode 2.
    Show(IDC_RECORD_CONDITIONS, forceButtons || show);
    Show(IDC_AUTO_RECORD, forceButtons || show);
    // The layout is measured from what is visible, so it comes after the last Show.
    FitToShownControls();
}

void CDevSetTW2200Dlg::FitToShownControls()
{
    QWidget* w = Widget();
    if (!w)
        return;
    // The buttons go under the lowest control shown, and the window ends
    // below them: PC recording shows no empty memory-recording area.
    const std::initializer_list<int> buttons = {IDC_UNDO, IDC_APPLY, IDC_OK, IDC_CANCEL};
    int bottom = 0;
    for (int id : ControlIds()) {
        // The buttons are left out of the measurement. If they counted, each call would place them
        // below their own last position and the window would keep growing.
        if (std::find(buttons.begin(), buttons.end(), id) != buttons.end() || !IsVisible(id))
            continue;
        bottom = std::max(bottom, GetControlRect(id).bottom);
    }
    // With the lowest control ending at 300, the buttons start at 308; a button 28 high ends at
    // 336 and the window becomes 344 high. Left and right edges and the button heights stay as
    // they are.
    const int top = bottom + 8;
    int end = top;
    for (int id : buttons) {
        if (!HasControl(id))
            continue;
        const platform::Rect rc = GetControlRect(id);
        MoveControl(id, platform::Rect{rc.left, top, rc.right, top + rc.Height()});
        end = std::max(end, top + rc.Height());
    }
    if (w->height() != end + 8)
        w->setFixedSize(w->width(), end + 8);
}

// Enables or disables the memory fields without showing or hiding them. keepConditions leaves the
// way to the record conditions and the group settings open while the fields themselves are
// disabled, as EnableDialog wants for an internal file.
void CDevSetTW2200Dlg::EnableMemoryControls(bool enable, bool keepConditions)
{
    const bool reduced = IsReducedForm();
    for (int id : {IDC_MEMORY_GROUP, IDC_FILE_NAME, IDC_FILE_SIZE, IDC_MAX_DATA, IDC_ITERATIONS, IDC_FREE_SPACE})
        Enable(id, enable);
    if (!reduced)
        Enable(IDC_WRITE_MODE, enable);
    Enable(IDC_RECORD_CONDITIONS, keepConditions || enable);
    Enable(IDC_AUTO_RECORD, enable);
    if (reduced)
        return;
    // Without a device multi-scan counts as off, so the pages' fields, the tabs and the group
    // settings are disabled.
    const bool multi = m_device && Dev()->GetMScanIntervalCheck() != 0;
    for (auto& page : m_pages)
        if (page)
            page->EnableInputs(multi && enable);
    // The tabs do not follow enable: with multi-scan on and keepConditions false, the user can
    // still turn to each group's page and read its disabled fields.
    Enable(IDC_TABS, multi && !keepConditions);
    Enable(IDC_MULTI_SCAN, enable);
    Enable(IDC_GROUP_SETTINGS, multi && (enable || keepConditions));
}

// Sets the controls in layers: first what is shown, then the memory fields, then the fields common
// to both cases. Later calls override earlier ones, so the order of the blocks is part of the
// result. Does nothing without a device or before the window is made.
void CDevSetTW2200Dlg::EnableDialog(int enable, int keepComment)
{
    CDevTW2200* dev = Dev();
    if (!dev || !IsCreated())
        return;
    const int recordMode = dev->GetRecordMode();
    const int openMode = dev->GetOpenMode();
    if (enable) {
        if (recordMode == 2) {
            ShowMemoryControls(false, false);
            // In record mode 2 the user may choose, so the interval field follows the check box.
            // In the other modes the box is ticked and locked.
            Enable(IDC_SCAN_INTERVAL, GetCheck(IDC_INDIVIDUAL_INTERVAL) != 0);
        } else {
            SetCheck(IDC_INDIVIDUAL_INTERVAL, 1);
            Enable(IDC_SCAN_INTERVAL, true);
            // Open mode 2 hides the memory area but keeps its two buttons; the other open modes
            // show all of it.
            ShowMemoryControls(openMode != 2, openMode == 2);
            Enable(IDC_INDIVIDUAL_INTERVAL, false);
            EnableMemoryControls(true, false);
        }
        for (int id : {IDC_FILE_SIZE, IDC_FILE_NAME, IDC_WRITE_MODE, IDC_TRANSFER, IDC_APPLY})
            Enable(id, true);
    } else {
        if (recordMode == 2) {
            ShowMemoryControls(false, false);
            Enable(IDC_INDIVIDUAL_INTERVAL, false);
            Enable(IDC_SCAN_INTERVAL, false);
        } else {
            SetCheck(IDC_INDIVIDUAL_INTERVAL, 1);
            Enable(IDC_SCAN_INTERVAL, false);
            // While the controls are disabled, open mode 2 shows the memory area just for an
            // internal file, whose recording settings can then be read but not changed.
            ShowMemoryControls(openMode != 2 || dev->IsInternalFile() != 0, false);
            Enable(IDC_INDIVIDUAL_INTERVAL, false);
        }
        EnableMemoryControls(false, dev->IsInternalFile() != 0);
        Enable(IDC_TRANSFER, false);
        Enable(IDC_APPLY, false);
    }
    Enable(IDC_COMMENT, keepComment || enable || dev->IsAnalyzeMode() != 0);
    Enable(IDC_AD_TIME, enable != 0);
    Enable(IDC_STORAGE, enable != 0);
    Enable(IDC_TRANSFER, enable != 0);
    // This has to stay last: it takes back the integral time and scan interval enabled above. It
    // applies to the full form, in record mode 1, with multi-scan switched on.
    if (!IsReducedForm() && recordMode == 1 && dev->GetMScanIntervalCheck()) {
        // Each group has its own integration and interval.
        for (int id : {IDC_AD_TIME, IDC_SCAN_INTERVAL, IDC_INDIVIDUAL_INTERVAL})
            Enable(id, false);
    }
}

void CDevSetTW2200Dlg::UpdateRecordModeControls()
{
    CDevTW2200* dev = Dev();
    if (!dev || !IsCreated())
        return;
    if (dev->GetRecordMode() == 2) {
        ShowMemoryControls(false, false);
    } else {
        SetCheck(IDC_INDIVIDUAL_INTERVAL, 1);
        Enable(IDC_INDIVIDUAL_INTERVAL, false);
        ShowMemoryControls(true, false);
        EnableMemoryControls(true, false);
        if (!IsReducedForm()) {
            // The check box is set from the device, not the other way round; OnMultiScanSwitch is
            // the path from the box to the device.
            SetCheck(IDC_MULTI_SCAN, dev->GetMScanIntervalCheck() ? 1 : 0);
            if (dev->GetMScanIntervalCheck())
                Enable(IDC_SCAN_INTERVAL, false);
            ShowMultiScanPage();
        }
        UpdateFreeSpace();
    }
    // UpdateScanIntervalField enables or disables the interval field in both of its branches, so
    // it has the last word over the calls above.
    UpdateScanIntervalField();
    UpdateMaxDataCount();
}

void CDevSetTW2200Dlg::UpdateScanIntervalField()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    // With an individual interval and no multi-scan saving, the field is the user's and its value
    // is left alone. Otherwise it shows the interval the device gives for the selected integral
    // time, and is locked.
    if (GetCheck(IDC_INDIVIDUAL_INTERVAL) && !dev->IsSaveMultiScan()) {
        Enable(IDC_SCAN_INTERVAL, true);
        return;
    }
    m_scanInterval.SetValue(dev->GetScanIntervalForApplication(SelectedAdCode()));
    Enable(IDC_SCAN_INTERVAL, false);
}

void CDevSetTW2200Dlg::UpdateMaxDataCount()
{
    CDevTW2200* dev = Dev();
    // The count depends on the file size as typed and on the number of enabled channels, so it is
    // worked out again whenever the file size is validated. Without a device the number of
    // channels is taken as 0.
    const int64_t count = CDevTW2200::CalcMaxLengthPerCH(GetWindowInt(*this, IDC_FILE_SIZE),
                                                         dev ? dev->GetEnableAmpCount() : 0);
    SetText(IDC_MAX_DATA, std::to_string(count));
}

void CDevSetTW2200Dlg::UpdateFreeSpace()
{
    CDevTW2200* dev = Dev();
    // The size is asked for through the driver, so this waits until the instrument is idle for
    // settings, and record mode 2 needs no free space at all.
    if (!dev || dev->GetRecordMode() == 2 || !dev->IsSettingIdle())
        return;
    CDeviceFileList list(m_driver);
    const int64_t bytes = list.GetTotalSize(SelectedStorage());
    SetText(IDC_FREE_SPACE, bytes <= 0 ? std::string("0") : FormatMemorySize(bytes));
    if (IsReducedForm() || bytes <= 0)
        return; // no free space: the file size keeps the bounds it had
    // The file size is bounded in whole kilobytes, rounded down: 5,000,000 bytes give 4882, so the
    // field takes values up to 4882 and at most 4 characters.
    const int64_t kilobytes = bytes / 1024;
    m_fileSize.SetIntMax(kilobytes);
    m_fileSize.SetLimitText(int(std::to_string(kilobytes).size()));
}

void CDevSetTW2200Dlg::ShowMultiScanPage()
{
    // A page is visible when its index matches the selected tab and the tabs themselves are
    // visible. With no tab selected, or with the tabs hidden, no page is shown.
    const int shown = GetCurSel(IDC_TABS);
    for (int g = 0; g < kGroups; ++g)
        if (m_pages[size_t(g)])
            m_pages[size_t(g)]->ShowChild(g == shown && IsVisible(IDC_TABS));
}

// ---- the user's actions ----

void CDevSetTW2200Dlg::OnOK()
{
    // Does not end the dialog itself: it moves the focus to the individual-interval box. Closing
    // is left to OnOkButton.
    UpdateDlgData(1);
    SetFocus(IDC_INDIVIDUAL_INTERVAL);
}

void CDevSetTW2200Dlg::OnCancel()
{
    // The modal window closes without writing; the settings pane's page
    // goes back to what the device holds.
    if (m_modal)
        EndDialog(platform::IDCANCEL);
    else
        CDevSetDlg::OnCancel();
}

bool CDevSetTW2200Dlg::OnApplyButton()
{
    // The checks run from the one that makes applying impossible to the one that just warns: a
    // busy instrument, then the iterations, then the sampling periods. Open modes other than 1
    // skip the busy test.
    CDevTW2200* dev = Dev();
    if (dev && dev->GetOpenMode() == 1 && !dev->IsSettingIdle()) {
        Message(IDS_TW8400_INSTRUMENT_BUSY, platform::MB_OK | platform::MB_ICONERROR);
        return false;
    }
    // A count out of range is said and nothing is applied: the window
    // stays with what was typed.
    if (TellIfOutOfRange(m_iterations, LoadModuleString(IDS_TW8400_ITERATIONS_LABEL)))
        return false;
    // SamplingCheck tells the user about a slow scan but returns nothing, so the settings are
    // applied all the same.
    if (m_device && m_device->GetRecordMode() != 1)
        SamplingCheck();
    return Apply() != 0;
}

void CDevSetTW2200Dlg::OnOkButton()
{
    // After a successful apply the window closes along the same path as Cancel, so a modal window
    // ends with IDCANCEL here too. After a refusal it stays open.
    if (OnApplyButton())
        OnCancel();
}

void CDevSetTW2200Dlg::SamplingCheck()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    // The settings pane's window has no period of its own: the device's PC recording period stands in.
    const uint32_t pc = m_pcSamplingUs != 0 ? m_pcSamplingUs : dev->GetGeneralSampleRate();
    // The message appears when the PC's period is shorter than one scan: 100000 against a scan
    // time of 250000 is told, equal values are not. A period of 0 means there is nothing to
    // compare.
    if (pc != 0 && pc < dev->GetDeviceScanTime())
        Message(IDS_TW8400_SCAN_SLOWER_THAN_PC, platform::MB_OK);
}

void CDevSetTW2200Dlg::OnTransfer()
{
    CDeviceFileListDlg dlg(this, m_driver, SelectedStorage());
    dlg.DoModal();
}

void CDevSetTW2200Dlg::OnFinishAutoRecord()
{
    // Without a driver the result is -1, which ends in the general failure message like other
    // unknown answers.
    const int result = m_driver ? m_driver->FinishAutoRecordFile(SelectedStorage()) : -1;
    if (result == kFinishDone)
        Message(IDS_TW8400_AUTO_RECORD_FINISHED, platform::MB_OK | platform::MB_ICONINFORMATION);
    else if (result == kFinishNoCard)
        Message(IDS_TW8400_NO_MEMORY_CARD, platform::MB_OK);
    else
        Message(IDS_TW8400_AUTO_RECORD_FAILED, platform::MB_OK);
}

void CDevSetTW2200Dlg::OnMultiScanSwitch()
{
    // The device takes the new state first, because EnableDialog reads it back from there to
    // decide on the tabs, the pages and the common interval fields.
    if (CDevTW2200* dev = Dev())
        dev->SetMScanIntervalCheck(GetCheck(IDC_MULTI_SCAN) ? 1 : 0);
    EnableDialog(1, 1);
}

void CDevSetTW2200Dlg::OnGroupSettings()
{
    if (CDevTW2200* dev = Dev()) {
        CDevSetTW8400MultiScanGroupDlg dlg(dev, this);
        dlg.DoModal();
    }
}

void CDevSetTW2200Dlg::OnFileNameKillFocus()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    std::string corrected;
    // 254: a character the instrument's file names cannot hold.
    if (dev->CheckRDFileName(GetText(IDC_FILE_NAME), corrected) == 254)
        Message(IDS_TW8400_BAD_FILE_NAME, platform::MB_OK | platform::MB_ICONERROR);
    // The field takes the corrected name whether or not a message was shown, so what stands there
    // afterwards is what CheckRDFileName returned.
    SetText(IDC_FILE_NAME, corrected);
}

void CDevSetTW2200Dlg::OnRecordConditions()
{
    CDevTW2200* dev = Dev();
    if (!dev)
        return;
    // The sheet works from the device: what is typed here (the scan and
    // the groups' intervals its shortest interval follows) goes there first.
    SaveToDevice();
    CDeviceBodyRecordDlg sheet(this, m_driver, dev);
    sheet.DoModal();
}

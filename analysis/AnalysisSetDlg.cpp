/*
 * Builds the analysis settings dialog and keeps its controls and the device's ANA_INF record in
 * step. A user's change travels from the control handler through Exchange(1) into the record, and
 * then through the callback to the owner. Reload goes the other way, filling the list from the
 * device's channels and the controls from the record. The record belongs to the device and is
 * edited in place, so closing the dialog neither commits nor undoes anything. Rewriting the
 * average edit from code has to be bracketed by m_editing, because its change handler would
 * otherwise store and hide the analysis.
 */
#include "analysis/AnalysisSetDlg.h"

#include <QLineEdit>

#include <QWidget>

#include <algorithm>
#include <charconv>
#include <initializer_list>

#include "analysis/AnalysisChannelSetDlg.h"
#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSpectrum.h"
#include "analysis/AnalysisStrings.h"
#include "framework/Settings.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

// The labels have ids of their own so that a live window can hide three of them together with the
// controls they name.
constexpr int IDC_LABEL_TYPE = 1030, IDC_LABEL_AVERAGE = 1031, IDC_LABEL_OVERLAP = 1032, IDC_LABEL_FRAME = 1033;

// The entry of value in values, or fallback when it has none.
template <size_t N>
int IndexOf(const int (&values)[N], int value, int fallback)
{
    // The result is a position that can be given to SetCurSel: 50 in kOverlapSteps gives 2. With a
    // duplicate value the first position would win.
    const auto* at = std::find(std::begin(values), std::end(values), value);
    return at == std::end(values) ? fallback : int(at - std::begin(values));
}

// Accepts plain decimal digits only. Empty text, a sign, a blank, trailing characters such as
// "12a" and a number too large for unsigned all give false, because from_chars must succeed and
// also stop exactly at the end of the text.
bool ParseCount(const std::string& text, unsigned& value)
{
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

constexpr int kLiveCut = 120; // what the dialog loses on a live window

} // namespace

CAnalysisSetDlg::CAnalysisSetDlg(CAnalysisDevice* device, platform::MessageTarget* parent, uint32_t message,
                                 platform::MessageTarget* window)
    : CChildDlg(parent, LoadAnalysisString(10001), false), m_device(device), m_message(message), m_window(window)
{
}

// The window goes here, in the destructor body, while the members that its handlers reach through
// the captured this still exist.
CAnalysisSetDlg::~CAnalysisSetDlg() { Dialog::DestroyWindow(); }

void CAnalysisSetDlg::SetCallBack(CallBackFn fn, void* user) { m_callBack.Set(fn, user); }

int CAnalysisSetDlg::CallBack(uint32_t code, intptr_t data) { return m_callBack(code, data); }

int CAnalysisSetDlg::GetOnLineMode() const { return m_device ? m_device->GetOnLineMode() : 0; }

// At most one character is removed per call, which suits typing: "16385" becomes "1638", "12a"
// becomes "12", and a lone "a" becomes empty and so "0". Exchange parses the edit again before it
// stores anything.
std::string CAnalysisSetDlg::CleanAverageText(std::string text)
{
    if (text.empty())
        return "0";
    unsigned value = 0;
    if (!ParseCount(text, value) || value > unsigned(ANA_INF::kMaxAverage))
        text.pop_back();
    return text.empty() ? "0" : text;
}

void CAnalysisSetDlg::OnCreateControls()
{
    // The three position radios stand next to each other and their ids are consecutive, since
    // CheckRadioButton and GetCheckedRadioButton address them as the range from IDC_POSITION_END
    // to IDC_POSITION_START.
    AddControls(*this,
                {{IDC_LABEL_TYPE, ControlKind::Static, LoadAnalysisString(10009), {8, 10, 120, 30}},
                 {IDC_TYPE, ControlKind::DropList, {}, {124, 8, 330, 30}},
                 {IDC_ADD, ControlKind::Button, LoadAnalysisString(10002), {338, 6, 440, 32}},
                 {IDC_LIST, ControlKind::ListView, {}, {8, 40, 540, 220}},
                 {IDC_LABEL_AVERAGE, ControlKind::Static, LoadAnalysisString(10010), {8, 232, 120, 252}},
                 {IDC_AVERAGE, ControlKind::Edit, {}, {124, 230, 200, 252}},
                 {IDC_LABEL_OVERLAP, ControlKind::Static, LoadAnalysisString(10011), {210, 232, 310, 252}},
                 {IDC_OVERLAP, ControlKind::DropList, {}, {314, 230, 390, 252}},
                 {IDC_LABEL_FRAME, ControlKind::Static, LoadAnalysisString(10012), {398, 232, 470, 252}},
                 {IDC_FRAME, ControlKind::DropList, {}, {474, 230, 540, 252}},
                 {IDC_POSITION_LABEL, ControlKind::Static, LoadAnalysisString(10007), {8, 262, 120, 282}},
                 {IDC_POSITION_END, ControlKind::Radio, LoadAnalysisString(10013), {124, 260, 330, 282}, Dialog::kGroup},
                 {IDC_POSITION_CENTRE, ControlKind::Radio, LoadAnalysisString(10014), {124, 284, 330, 306}},
                 {IDC_POSITION_START, ControlKind::Radio, LoadAnalysisString(10015), {124, 308, 330, 330}},
                 {IDC_THUMBNAIL, ControlKind::CheckBox, LoadAnalysisString(10008), {340, 260, 540, 282}},
                 {IDC_DEBUG, ControlKind::Button, LoadAnalysisString(10004), {340, 304, 540, 330}},
                 {IDC_CHANGE, ControlKind::Button, LoadAnalysisString(10003), {8, 346, 140, 372}},
                 {IDC_OK, ControlKind::Button, LoadAnalysisString(10005), {352, 346, 444, 372}},
                 {IDC_CANCEL, ControlKind::Button, LoadAnalysisString(10006), {448, 346, 540, 372}}},
                {548, 380});
}

bool CAnalysisSetDlg::OnInitDialog()
{
    // Column widths are counted in blanks of the list's font; the lower limit of 1 keeps them
    // above zero should the measured width be 0.
    const int blank = std::max(1, MeasureText(IDC_LIST, " ").cx);
    // Never narrower than the heading or the longest spectrum title.
    auto fit = [this, blank](int blanks, std::initializer_list<uint32_t> texts) {
        int w = blank * blanks;
        for (const uint32_t id : texts)
            w = std::max(w, MeasureText(IDC_LIST, LoadAnalysisString(id)).cx + 16);
        return w;
    };
    InsertColumn(IDC_LIST, 0, LoadAnalysisString(10051), fit(16, {10051}));
    InsertColumn(IDC_LIST, 1, LoadAnalysisString(10052),
                 fit(26, {10052, IDS_LINEAR_SPECTRUM, IDS_POWER_SPECTRUM, IDS_RMS_SPECTRUM, IDS_POWER_SPECTRUM_DENSITY}));
    InsertColumn(IDC_LIST, 2, LoadAnalysisString(10053), blank * 102);
    for (const int type : kTypes) {
        const uint32_t id = type == 2 ? IDS_LINEAR_SPECTRUM : type == 1 ? IDS_POWER_SPECTRUM
                                                          : type == 3 ? IDS_RMS_SPECTRUM
                                                                      : IDS_POWER_SPECTRUM_DENSITY;
        // The item data carries the spectrum type, because the order of the combo differs from the
        // type values: row 0 is type 2. The add handler passes this data on, not the row.
        SetItemData(IDC_TYPE, AddString(IDC_TYPE, LoadAnalysisString(id)), uintptr_t(type));
    }
    SetCurSel(IDC_TYPE, 0);
    if (auto* e = qobject_cast<QLineEdit*>(Control(IDC_AVERAGE)))
        e->setMaxLength(kAverageChars);
    for (const char* overlap : {"0%", "25%", "50%", "75%"})
        AddString(IDC_OVERLAP, overlap);
    // The record holds 65535 for the largest frame while the user reads 65536, which is also the
    // transform length that the analysis rounds 65535 up to.
    for (const int frame : kFrames)
        AddString(IDC_FRAME, std::to_string(frame == 65535 ? 65536 : frame));
    // A live window overwrites the shared record with fixed settings before hiding their controls:
    // no averaging, no overlap (step 100) and a frame of 1024. The Reload at the end then loads
    // these same values into the hidden controls, so a later Exchange(1) stores them back
    // unchanged.
    if (GetOnLineMode() == CAnalysisDevice::kOnLineLive && m_device) {
        ANA_INF* inf = m_device->GetInfo2();
        inf->SetAverageCount(0);
        inf->SetFrameStep(100);
        inf->SetFrameSize(1024);
        inf->SetPositionMode(0);
        inf->SetThumbnail(0);
        for (const int id : {IDC_LABEL_AVERAGE, IDC_AVERAGE, IDC_LABEL_OVERLAP, IDC_OVERLAP, IDC_LABEL_FRAME,
                             IDC_FRAME, IDC_POSITION_LABEL, IDC_POSITION_END, IDC_POSITION_CENTRE,
                             IDC_POSITION_START, IDC_THUMBNAIL, IDC_DEBUG})
            Show(id, false);
        // The buttons move up by the same amount that the window loses in height, which keeps
        // their distance from the lower edge.
        for (const int id : {IDC_CHANGE, IDC_OK, IDC_CANCEL}) {
            platform::Rect rc = GetControlRect(id);
            rc.top -= kLiveCut;
            rc.bottom -= kLiveCut;
            MoveControl(id, rc);
        }
        if (QWidget* w = Widget())
            w->setFixedSize(w->width(), w->height() - kLiveCut);
    }
    // Exchange(0) sets the radio from the record later on, but it returns early without a device;
    // this choice stands in that case.
    CheckRadioButton(IDC_POSITION_END, IDC_POSITION_START, IDC_POSITION_END);

    // Notifications without a row (item below 0) leave m_row alone, so the change button still has
    // a channel to open.
    On(IDC_LIST, platform::Notify::ItemChanged, [this](platform::NotifyInfo& info) {
        if (info.item >= 0)
            m_row = info.item;
    });
    On(IDC_LIST, platform::Notify::DoubleClick, [this](platform::NotifyInfo& info) {
        if (info.item >= 0)
            m_row = info.item;
        OpenChannel(m_row + 1);
    });
    On(IDC_CHANGE, platform::Notify::Clicked, [this] { OpenChannel(m_row + 1); });
    On(IDC_ADD, platform::Notify::Clicked, [this] {
        // The typed settings are stored first, so the owner adds the channel with the record up to
        // date. Afterwards the row moves to the last channel, which is where a new one appears,
        // and the list is rebuilt to show it.
        Exchange(1);
        const int i = std::max(GetCurSel(IDC_TYPE), 0);
        CallBack(2, intptr_t(GetItemData(IDC_TYPE, i)));
        m_row = m_device ? std::max(m_device->GetChannelCount() - 1, 0) : 0;
        FillList();
    });
    On(IDC_AVERAGE, platform::Notify::Change, [this] { OnAverageChange(); });
    // Each keystroke is stored by OnAverageChange, but the owner is told only when the edit loses
    // the focus, which spares it a recomputation per digit.
    On(IDC_AVERAGE, platform::Notify::KillFocus, [this] {
        if (m_averageChanged) {
            m_averageChanged = false;
            CallBack(4, 0);
        }
    });
    On(IDC_OVERLAP, platform::Notify::SelChange, [this] { StoreAndAnnounce(true); });
    On(IDC_FRAME, platform::Notify::SelChange, [this] { StoreAndAnnounce(true); });
    for (const int id : {IDC_POSITION_END, IDC_POSITION_CENTRE, IDC_POSITION_START, IDC_THUMBNAIL})
        On(id, platform::Notify::Clicked, [this] { StoreAndAnnounce(false); });
    On(IDC_DEBUG, platform::Notify::Clicked, [this] {
        if (m_device) {
            const std::string path = GetWorkDir() + "/" + kDebugFileName;
            m_device->DoProcess(CAnalysisDevice::kLastPosition, path.c_str());
        }
    });
    // Nothing is stored here because the handlers above have already put each change into the
    // record.
    On(IDC_OK, platform::Notify::Clicked, [this] { EndDialog(platform::IDOK); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { EndDialog(platform::IDCANCEL); });
    Reload();
    return true;
}

void CAnalysisSetDlg::FillList()
{
    DeleteAllItems(IDC_LIST);
    const int count = m_device ? m_device->GetChannelCount() : 0;
    for (int n = 1; n <= count; ++n) {
        CAnalysisSpectrum* channel = m_device->GetChannel(n);
        const ANA_CHANNEL_INF* inf = channel ? channel->GetChannelInfo() : nullptr;
        InsertItem(IDC_LIST, n - 1, "AS" + std::to_string(n));
        std::string title;
        if (channel)
            channel->GetFuncTitle(title);
        SetItemText(IDC_LIST, n - 1, 1, title);
        SetItemText(IDC_LIST, n - 1, 2, inf ? inf->GetComment() : std::string());
    }
    // The list may have become shorter since the row was chosen: row 4 with two channels left
    // becomes row 1, and an empty list gives row 0.
    m_row = std::clamp(m_row, 0, std::max(count - 1, 0));
    if (count > 0)
        SelectRow(IDC_LIST, m_row);
}

void CAnalysisSetDlg::Reload()
{
    if (!IsCreated())
        return;
    FillList();
    Exchange(0);
}

int CAnalysisSetDlg::Exchange(int store)
{
    if (!m_device || !IsCreated())
        return 1;
    ANA_INF* inf = m_device->GetInfo2();
    if (!store) {
        // SetText may raise the change notification; with m_editing set, OnAverageChange ignores
        // it, and merely loading the record does not hide the analysis.
        m_editing = true;
        m_averageText = std::to_string(std::clamp(inf->GetAverageCount(), 0, ANA_INF::kMaxAverage));
        SetText(IDC_AVERAGE, m_averageText);
        m_editing = false;
        // Values that the combos do not offer are shown as an overlap of 0% and a frame of 1024
        // (entry 2). The record keeps its own value until the next store.
        SetCurSel(IDC_OVERLAP, IndexOf(kOverlapSteps, inf->GetFrameStep(), 0));
        SetCurSel(IDC_FRAME, IndexOf(kFrames, inf->GetFrameSize(), 2));
        const int mode = inf->GetPositionMode();
        CheckRadioButton(IDC_POSITION_END, IDC_POSITION_START,
                         mode == 1 ? IDC_POSITION_CENTRE : mode == 2 ? IDC_POSITION_START : IDC_POSITION_END);
        SetCheck(IDC_THUMBNAIL, inf->GetThumbnail() ? 1 : 0);
        return 1;
    }
    // The average is checked before the first write, so a refused text leaves the whole record as
    // it was, including overlap, frame and position.
    unsigned average = 0;
    if (!ParseCount(GetText(IDC_AVERAGE), average) || average > unsigned(ANA_INF::kMaxAverage))
        return 0;
    inf->SetAverageCount(int32_t(average));
    // A combo without a selection reports a negative row, which the clamp turns into the first
    // entry; 3 and 8 are the last entries of the two tables.
    inf->SetFrameStep(kOverlapSteps[std::clamp(GetCurSel(IDC_OVERLAP), 0, 3)]);
    inf->SetFrameSize(kFrames[std::clamp(GetCurSel(IDC_FRAME), 0, 8)]);
    const int checked = GetCheckedRadioButton(IDC_POSITION_END, IDC_POSITION_START);
    inf->SetPositionMode(checked == IDC_POSITION_CENTRE ? 1 : checked == IDC_POSITION_START ? 2 : 0);
    inf->SetThumbnail(GetCheck(IDC_THUMBNAIL) ? 1 : 0);
    return 1;
}

void CAnalysisSetDlg::StoreAndAnnounce(bool hideAnalysis)
{
    // The record and the visible flag are updated before the callback, since the owner may
    // recompute from both while it runs.
    Exchange(1);
    if (hideAnalysis && m_device)
        m_device->SetAnalysisVisble(0);
    CallBack(4, 0);
}

void CAnalysisSetDlg::OnAverageChange()
{
    if (m_editing)
        return;
    const std::string typed = GetText(IDC_AVERAGE);
    const std::string kept = CleanAverageText(typed);
    if (kept != typed) {
        m_editing = true;
        SetText(IDC_AVERAGE, kept);
        m_editing = false;
    }
    // Comparing the cleaned text means that a rejected key is no change: "12x" goes back to "12"
    // and causes no announcement when the focus leaves.
    if (kept != m_averageText) {
        m_averageText = kept;
        m_averageChanged = true;
    }
    Exchange(1);
    if (m_device)
        m_device->SetAnalysisVisble(0);
}

void CAnalysisSetDlg::OpenChannel(int n)
{
    // Channels count from 1 while rows count from 0, so callers pass m_row + 1. With an empty list
    // that is channel 1, for which the device returns null, and no dialog opens.
    CAnalysisSpectrum* channel = m_device ? m_device->GetChannel(n) : nullptr;
    if (!channel)
        return;
    CAnalysisChannelSetDlg dialog(channel, this, m_message, m_window);
    dialog.DoModal();
    // The dialog is modal, so its edits are finished here and the type and comment columns can be
    // read again.
    FillList();
}

// Enter stores and announces without closing.
void CAnalysisSetDlg::OnOK()
{
    Exchange(1);
    CallBack(4, 0);
}

void CAnalysisSetDlg::OnCancel()
{
    // The controls are loaded from the record, not the record from a saved copy: changes stored
    // earlier remain in force.
    Exchange(0);
    EndDialog(platform::IDCANCEL);
}

void CAnalysisSetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg == kMsgReload)
        Reload();
}

/*
 * Edits the settings record of one analysis channel in place. List choices, the colour and the
 * limits reach the record as the user changes them, while the comment is collected whenever
 * Exchange stores the whole dialog. Exchange also loads the controls from the record, and
 * m_editing then keeps the change handlers from writing back. m_undo holds the record as last
 * applied; Undo and Cancel return to it. Apply, and a Restore that really changed something, tell
 * the channel through its callback.
 */
#include "analysis/AnalysisChannelSetDlg.h"

#include "framework/dialogs/ComboByData.h"

#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "analysis/AnalysisDevice.h"
#include "analysis/AnalysisSpectrum.h"
#include "analysis/AnalysisStrings.h"
#include "framework/Device.h"
#include "framework/Texts.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;

namespace {

constexpr int IDC_LABEL_COMMENT = 1101, IDC_LABEL_DEVICE = 1102, IDC_LABEL_CHANNEL = 1103, IDC_LABEL_TYPE = 1104,
              IDC_LABEL_WINDOW = 1105, IDC_LABEL_MAX = 1106, IDC_LABEL_MIN = 1107;

// Row order of the type list, which differs from the numeric order. Row i shows kTypeStrings[i]
// and carries kTypes[i] as its data, so the two arrays must be changed together.
const int kTypes[4] = {2, 1, 3, 4};
const uint32_t kTypeStrings[4] = {IDS_LINEAR_SPECTRUM, IDS_POWER_SPECTRUM, IDS_RMS_SPECTRUM,
                                  IDS_POWER_SPECTRUM_DENSITY};
// Row i stands for kCutoffs[i]. The row number itself is the index in CutoffIndex and
// CutoffFrequency, so texts and values need the same order.
const char* const kCutoffTexts[7] = {"0.1 Hz", "0.2 Hz", "0.5 Hz", "1   Hz", "2   Hz", "5   Hz", "10  Hz"};

} // namespace

CAnalysisChannelSetDlg::CAnalysisChannelSetDlg(CAnalysisSpectrum* channel, platform::MessageTarget* parent,
                                               uint32_t message, platform::MessageTarget* window)
    : CChildDlg(parent, LoadAnalysisString(40201), false), m_channel(channel), m_message(message), m_window(window)
{
}

// Called here because the members, m_colour among them, are already gone when the base class
// destructor runs.
CAnalysisChannelSetDlg::~CAnalysisChannelSetDlg() { Dialog::DestroyWindow(); }

// Compares exactly, and a frequency that is not in the list selects row 0.
int CAnalysisChannelSetDlg::CutoffIndex(double frequency)
{
    for (int i = 0; i < 7; ++i)
        if (kCutoffs[i] == frequency)
            return i;
    return 0;
}

// to_chars writes the shortest text that reads back as the same double, so 0.1 appears as 0.1 and
// not with 17 digits. The printf form is used only if the conversion fails.
std::string CAnalysisChannelSetDlg::LimitText(double value)
{
    char text[64];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value);
    return ec == std::errc() ? std::string(text, end) : DoubleToStr(value, "%.17g");
}

// An index of -1, when no row is selected, gives 0.1 as well.
double CAnalysisChannelSetDlg::CutoffFrequency(int index) { return index >= 0 && index < 7 ? kCutoffs[index] : 0.1; }

// Filters the text of a limit down to digits, one point and a leading minus, then holds it to six
// digits before the point and four after it. The caret is changed along with the text: "1a2" with
// the caret at 2 becomes "12" with the caret at 1.
std::string CAnalysisChannelSetDlg::CleanLimitText(std::string text, int& caret)
{
    std::string out;
    bool dot = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // The minus is tested against the kept text, not the typed one, so in "a-5" it still
        // counts as leading.
        const bool keep = (c >= '0' && c <= '9') || (c == '.' && !dot) || (c == '-' && out.empty());
        if (keep) {
            dot = dot || c == '.';
            out += c;
        } else if (int(i) < caret) {
            --caret;
        }
    }
    // The caret can end up beyond the shortened text: "abc" with the caret at 3 leaves nothing,
    // but a caret of 1.
    caret = std::clamp(caret, 0, int(out.size()));
    // Takes away the character left of the caret, which is the one just typed, rather than cutting
    // the end of the text.
    auto dropBeforeCaret = [&] {
        if (caret > 0) {
            out.erase(size_t(caret) - 1, 1);
            --caret;
        }
    };
    const size_t point = out.find('.');
    // Counts digits only, so a minus sign does not use up one of the six places.
    auto digits = [&](size_t from, size_t to) {
        return int(std::count_if(out.begin() + long(from), out.begin() + long(to), [](char c) { return c >= '0' && c <= '9'; }));
    };
    if (point == std::string::npos) {
        if (digits(0, out.size()) > 6)
            dropBeforeCaret();
    } else if (digits(0, point) > 6 && caret <= 7) {
        dropBeforeCaret();
    } else if (digits(point + 1, out.size()) > 4 && caret > int(point)) {
        // A fifth decimal goes: "1.23456" with the caret at its end becomes "1.2345". With the
        // caret before the point the decimals are left alone.
        dropBeforeCaret();
    }
    return out;
}

void CAnalysisChannelSetDlg::OnCreateControls()
{
    // Rectangles give left, top, right and bottom; the last pair is the size of the dialog.
    AddControls(*this,
                {{IDC_LABEL_COMMENT, ControlKind::Static, LoadAnalysisString(10100), {8, 10, 110, 30}},
                 {IDC_COMMENT, ControlKind::Edit, {}, {114, 8, 420, 30}},
                 {IDC_LABEL_DEVICE, ControlKind::Static, LoadAnalysisString(10101), {8, 40, 110, 60}},
                 {IDC_DEVICE, ControlKind::DropList, {}, {114, 38, 270, 60}},
                 {IDC_LABEL_CHANNEL, ControlKind::Static, LoadAnalysisString(10102), {278, 40, 340, 60}},
                 {IDC_CHANNEL, ControlKind::DropList, {}, {344, 38, 420, 60}},
                 {IDC_LABEL_TYPE, ControlKind::Static, LoadAnalysisString(10103), {8, 70, 110, 90}},
                 {IDC_TYPE, ControlKind::DropList, {}, {114, 68, 300, 90}},
                 {IDC_LABEL_WINDOW, ControlKind::Static, LoadAnalysisString(10104), {8, 100, 110, 120}},
                 {IDC_WINDOW, ControlKind::DropList, {}, {114, 98, 300, 120}},
                 {IDC_CUTOFF_ON, ControlKind::CheckBox, LoadAnalysisString(10105), {8, 128, 110, 150}},
                 {IDC_CUTOFF, ControlKind::DropList, {}, {114, 128, 200, 150}},
                 {IDC_LABEL_MAX, ControlKind::Static, LoadAnalysisString(10106), {8, 160, 110, 180}},
                 {IDC_MAX, ControlKind::Edit, {}, {114, 158, 220, 180}},
                 {IDC_LABEL_MIN, ControlKind::Static, LoadAnalysisString(10107), {230, 160, 310, 180}},
                 {IDC_MIN, ControlKind::Edit, {}, {314, 158, 420, 180}},
                 {IDC_COLOR, ControlKind::Button, LoadAnalysisString(10108), {114, 188, 220, 212}},
                 {IDC_APPLY, ControlKind::Button, LoadAnalysisString(10109), {8, 226, 100, 252}},
                 {IDC_UNDO, ControlKind::Button, LoadAnalysisString(10110), {104, 226, 196, 252}},
                 {IDC_OK, ControlKind::DefaultButton, LoadAnalysisString(40202), {232, 226, 324, 252}},
                 {IDC_CANCEL, ControlKind::Button, LoadAnalysisString(40203), {328, 226, 420, 252}}},
                {428, 260});
}

// The order matters: the fixed lists are filled first, then devices and channels are matched with
// the record, then the undo copy is taken, and only then are the controls loaded.
bool CAnalysisChannelSetDlg::OnInitDialog()
{
    if (auto* e = qobject_cast<QLineEdit*>(Control(IDC_COMMENT)))
        e->setMaxLength(kCommentChars);
    for (const int id : {IDC_MAX, IDC_MIN})
        if (auto* e = qobject_cast<QLineEdit*>(Control(id)))
            e->setMaxLength(kLimitChars);
    m_colour.SubclassDlgItem(IDC_COLOR, *this);
    m_colour.SetOffColor(255);
    for (int i = 0; i < 4; ++i)
        SetItemData(IDC_TYPE, AddString(IDC_TYPE, LoadAnalysisString(kTypeStrings[i])), uintptr_t(kTypes[i]));
    for (const uint32_t id : {IDS_WINDOW_RECTANGULAR, IDS_WINDOW_HANNING, IDS_WINDOW_HAMMING})
        AddString(IDC_WINDOW, LoadAnalysisString(id));
    SetCurSel(IDC_WINDOW, 1);
    for (const char* text : kCutoffTexts)
        AddString(IDC_CUTOFF, text);
    On(IDC_DEVICE, platform::Notify::SelChange, [this] {
        // The channels of the new device have to be listed before StoreChoice reads the channel
        // selection, or a channel of the previous device would be stored.
        FillChannels(SelectedData(IDC_DEVICE));
        SetCurSel(IDC_CHANNEL, GetCount(IDC_CHANNEL) > 0 ? 0 : -1);
        StoreChoice();
    });
    for (const int id : {IDC_CHANNEL, IDC_TYPE, IDC_WINDOW, IDC_CUTOFF})
        On(id, platform::Notify::SelChange, [this] { StoreChoice(); });
    On(IDC_CUTOFF_ON, platform::Notify::Clicked, [this] {
        Enable(IDC_CUTOFF, GetCheck(IDC_CUTOFF_ON) != 0);
        StoreChoice();
    });
    On(IDC_MAX, platform::Notify::Change, [this] { OnLimitChange(IDC_MAX); });
    On(IDC_MIN, platform::Notify::Change, [this] { OnLimitChange(IDC_MIN); });
    On(IDC_COLOR, platform::Notify::Clicked, [this] {
        // An empty result means no colour was chosen and changes nothing. A chosen one goes
        // straight into the record without storing the other controls.
        if (const auto chosen = platform::GetUi().ChooseColor(m_colour.GetOffColor())) {
            m_colour.SetOffColor(*chosen);
            Invalidate(IDC_COLOR);
            if (m_channel)
                m_channel->GetChannelInfo()->SetColour(*chosen);
        }
    });
    On(IDC_APPLY, platform::Notify::Clicked, [this] { Apply(); });
    On(IDC_UNDO, platform::Notify::Clicked, [this] { Restore(); });
    On(IDC_OK, platform::Notify::Clicked, [this] { OnOK(); });
    On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });

    FillDevices();
    if (m_channel) {
        // The record takes what the lists hold.
        ANA_CHANNEL_INF* inf = m_channel->GetChannelInfo();
        // A stored index of -1 stands for the first device, so it is raised to 0 before the
        // search.
        const int device = SelectByData(IDC_DEVICE, std::max(inf->GetDeviceIndex(), 0));
        FillChannels(device);
        const int channel = SelectByData(IDC_CHANNEL, inf->GetChannel());
        // With an empty list there is nothing to match, and the record keeps its stored device.
        // The same holds for the channel below.
        if (GetCount(IDC_DEVICE) > 0)
            inf->SetDeviceIndex(device);
        if (GetCount(IDC_CHANNEL) > 0)
            inf->SetChannel(channel);
        // Copied after the match with the lists, so Undo returns to choices the lists offered, and
        // an untouched dialog does not count as changed.
        m_undo = *inf;
    }
    Exchange(0);
    return true;
}

void CAnalysisChannelSetDlg::FillDevices()
{
    ResetContent(IDC_DEVICE);
    CAnalysisDevice* device = m_channel ? m_channel->GetAnalysisDevice() : nullptr;
    for (int i = 0; device && i < device->GetDeviceCount(); ++i) {
        // The user sees numbers from 1, while the item data holds the index from 0 that the record
        // stores.
        const int row = AddString(IDC_DEVICE, "No." + std::to_string(i + 1) + ":" + device->GetDeviceListName(i));
        SetItemData(IDC_DEVICE, row, uintptr_t(i));
    }
}

// Lists only enabled channels, so a row number is not a channel number. With channels 1 and 3
// enabled, row 1 carries 3 as its data. Without a device the list stays empty.
void CAnalysisChannelSetDlg::FillChannels(int index)
{
    ResetContent(IDC_CHANNEL);
    CAnalysisDevice* analysis = m_channel ? m_channel->GetAnalysisDevice() : nullptr;
    CDevice* device = analysis ? analysis->GetDevicePtr(index) : nullptr;
    const int count = device ? device->GetAmpNum() : 0;
    int widest = 0;
    for (int ch = 1; ch <= count; ++ch) {
        if (!device->GetAmpEnable(ch))
            continue;
        char text[16];
        std::snprintf(text, sizeof text, "CH%02d", ch);
        SetItemData(IDC_CHANNEL, AddString(IDC_CHANNEL, text), uintptr_t(ch));
        widest = std::max(widest, MeasureText(IDC_CHANNEL, text).cx + 24);
    }
    SetDroppedWidth(IDC_CHANNEL, widest);
}

int CAnalysisChannelSetDlg::SelectByData(int id, int data) { return SelectComboByData(*this, id, data); }

int CAnalysisChannelSetDlg::SelectedData(int id) const { return ComboSelectedData(*this, id); }

// With store at 0 the record is loaded into the controls, otherwise the controls are written to
// the record. Without a channel or a created window it does nothing; the result is 1 in each case.
int CAnalysisChannelSetDlg::Exchange(int store)
{
    if (!m_channel || !IsCreated())
        return 1;
    ANA_CHANNEL_INF* inf = m_channel->GetChannelInfo();
    if (!store) {
        // Setting the texts raises change notices. Without this flag OnLimitChange would filter
        // the loaded limits and overwrite the stored values.
        m_editing = true;
        SetText(IDC_COMMENT, inf->GetComment());
        m_colour.SetOffColor(inf->GetColour());
        Invalidate(IDC_COLOR);
        m_shownMax = LimitText(inf->GetDispMax());
        m_shownMin = LimitText(inf->GetDispMin());
        // A stored value longer than a user may type is shown whole.
        for (const auto& [id, text] : {std::pair{IDC_MAX, &m_shownMax}, std::pair{IDC_MIN, &m_shownMin}}) {
            // The length has to be raised before the text is set, because QLineEdit cuts a text to
            // its maximum length.
            if (auto* e = qobject_cast<QLineEdit*>(Control(id)))
                e->setMaxLength(std::max(kLimitChars, int(text->size())));
            SetText(id, *text);
        }
        SelectByData(IDC_DEVICE, inf->GetDeviceIndex());
        // The channel list depends on the device just selected, so it is rebuilt before the
        // channel is looked up.
        FillChannels(SelectedData(IDC_DEVICE));
        SelectByData(IDC_CHANNEL, inf->GetChannel());
        SelectByData(IDC_TYPE, inf->GetType());
        // Windows are stored as 1 to 3 and listed as rows 0 to 2; Hanning, 2, is row 1.
        SetCurSel(IDC_WINDOW, std::clamp(inf->GetWindow() - 1, 0, 2));
        SetCheck(IDC_CUTOFF_ON, inf->GetDcCutoff() ? 1 : 0);
        SetCurSel(IDC_CUTOFF, CutoffIndex(inf->GetDcCutoffFrequency()));
        Enable(IDC_CUTOFF, inf->GetDcCutoff() != 0);
        m_editing = false;
        return 1;
    }
    std::string comment = GetText(IDC_COMMENT);
    inf->SetComment(comment);
    inf->SetColour(m_colour.GetOffColor());
    // A limit is read back only when the user changed its text: one shown as
    // loaded keeps the stored value to the last bit.
    if (const std::string max = GetText(IDC_MAX); max != m_shownMax)
        inf->SetDispMax(StrToDouble(max.substr(0, 22).c_str()));
    if (const std::string min = GetText(IDC_MIN); min != m_shownMin)
        inf->SetDispMin(StrToDouble(min.substr(0, 22).c_str()));
    // Device indices start at 0, but channels and types at 1, hence the different comparisons. A
    // selection that fails its test leaves the stored value alone.
    if (const int device = SelectedData(IDC_DEVICE); device >= 0)
        inf->SetDeviceIndex(device);
    if (const int channel = SelectedData(IDC_CHANNEL); channel > 0)
        inf->SetChannel(channel);
    if (const int type = SelectedData(IDC_TYPE); type > 0)
        inf->SetType(type);
    // With no row selected, -1 is clamped to 0 and stored as 1, the rectangular window.
    inf->SetWindow(std::clamp(GetCurSel(IDC_WINDOW), 0, 2) + 1);
    inf->SetDcCutoff(GetCheck(IDC_CUTOFF_ON) ? 1 : 0);
    inf->SetDcCutoffFrequency(CutoffFrequency(GetCurSel(IDC_CUTOFF)));
    return 1;
}

// Handles a changed list or check box by storing the whole dialog, the comment included. It does
// nothing while Exchange is loading the controls.
void CAnalysisChannelSetDlg::StoreChoice()
{
    if (m_editing)
        return;
    Exchange(1);
    if (CAnalysisDevice* device = m_channel ? m_channel->GetAnalysisDevice() : nullptr)
        device->SetAnalysisVisble(0);
}

// Runs on each change of a limit's text: filters it, puts the filtered text back if it differs,
// and writes the value to the record at once.
void CAnalysisChannelSetDlg::OnLimitChange(int id)
{
    if (m_editing || !m_channel)
        return;
    auto* edit = qobject_cast<QLineEdit*>(Control(id));
    if (!edit)
        return;
    int caret = edit->cursorPosition();
    const std::string typed = edit->text().toStdString();
    const std::string kept = CleanLimitText(typed, caret);
    if (kept != typed) {
        // setText raises the same change notice again; the flag makes that nested call return
        // early.
        m_editing = true;
        edit->setText(QString::fromStdString(kept));
        // setText moves the cursor to the end, so the position worked out by the filter is set
        // afterwards.
        edit->setCursorPosition(caret);
        m_editing = false;
    }
    const double value = StrToDouble(kept.substr(0, 22).c_str());
    ANA_CHANNEL_INF* inf = m_channel->GetChannelInfo();
    if (id == IDC_MAX)
        inf->SetDispMax(value);
    else
        inf->SetDispMin(value);
}

void CAnalysisChannelSetDlg::Apply()
{
    if (!m_channel)
        return;
    // Stored before the callback, so that the channel already finds the new values in its record.
    Exchange(1);
    m_channel->DoCallBackFunc(4, 0);
    // From here on Undo and Cancel return to this state, not to the one the dialog opened with.
    m_undo = *m_channel->GetChannelInfo();
}

void CAnalysisChannelSetDlg::Restore()
{
    if (!m_channel)
        return;
    ANA_CHANNEL_INF* inf = m_channel->GetChannelInfo();
    // Compared before the record is overwritten. The callback then runs only if a byte differed,
    // so cancelling an unchanged dialog does not disturb the channel.
    const bool changed = std::memcmp(inf->data(), m_undo.data(), ANA_CHANNEL_INF::kSize) != 0;
    *inf = m_undo;
    Exchange(0);
    if (changed)
        m_channel->DoCallBackFunc(4, 0);
}

void CAnalysisChannelSetDlg::OnOK()
{
    Apply();
    EndDialog(platform::IDOK);
}

// Cancel and Escape both leave the record as the dialog last applied it.
void CAnalysisChannelSetDlg::OnCancel()
{
    Restore();
    EndDialog(platform::IDCANCEL);
}

void CAnalysisChannelSetDlg::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    // Loads the controls afresh from the record. A comment typed but not yet stored is replaced,
    // since the comment field has no change handler.
    if (msg == kMsgReload)
        Exchange(0);
}

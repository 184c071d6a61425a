/*
 * Moves settings between a window and its CAmp and tells the channel's callback what happened.
 * Create stores the channel and the owner before the window is built, because a derived
 * OnInitDialog fills the controls from them. UpdateDlgData is the central step: 0 loads, 1 saves,
 * and derived windows override it for their own controls. Apply saves, compares the channel's
 * record before and after, and calls OnAmpApply when it changed, which raises callback 6 and loads
 * again. Between OnInitDialog and OnDestroyChild a timer keeps the wait cursor and the live value
 * current.
 */
#include "framework/dialogs/AmpSetDlg.h"

#include <QCursor>
#include <QWidget>

#include <algorithm>
#include <cstring>

#include "framework/Amp.h"
#include "framework/AmpInf.h"
#include "framework/dialogs/AmpDispDataDlg.h"
#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/Input.h"

namespace {

// Controls an open-mode-2 window leaves as they are when it is enabled or disabled.
constexpr int kKeptInMode2[] = {CAmpSetDlg::IDC_CHILD_PLACE, 2160, platform::IDCANCEL, 6055, 2209, 2143, 2210, 12003};

// Bytes behind the first zero are ignored: "mV", zero, "x" equals "mV", zero, "y", as both lengths
// are 2 and two bytes are compared. A field without a zero counts at its full size, so nothing
// past it is read.
bool SameText(const AMP_INF& a, const AMP_INF& b, size_t offset, size_t size)
{
    const auto* pa = reinterpret_cast<const char*>(a.data() + offset);
    const auto* pb = reinterpret_cast<const char*>(b.data() + offset);
    return strnlen(pa, size) == strnlen(pb, size) && std::memcmp(pa, pb, strnlen(pa, size)) == 0;
}

} // namespace

CAmpSetDlg::CAmpSetDlg(platform::MessageTarget* parent) : CAmpSetDlg(0, parent) {}

// Channel and owner window stay null until Create supplies them, which is why the methods test
// them before use.
CAmpSetDlg::CAmpSetDlg(uint32_t templateId, platform::MessageTarget* parent, std::string title)
    : CSettingWnd(parent, std::move(title), true), m_templateId(templateId), m_backup(std::make_unique<AMP_INF>())
{
}

// Takes here what Create would otherwise store; the two unnamed integers are ignored. m_backup
// remains a default record until UpdateDlgData(0) runs.
CAmpSetDlg::CAmpSetDlg(CAmp* channel, int, int, uint32_t templateId, platform::MessageTarget* parent,
                       uint32_t ownerMessage, platform::MessageTarget* ownerWindow, std::string title)
    : CSettingWnd(parent, std::move(title), false), m_templateId(templateId), m_id(ownerMessage),
      m_messageWnd(ownerWindow ? ownerWindow : parent), m_channel(channel), m_backup(std::make_unique<AMP_INF>())
{
    if (channel)
        m_channelNo = channel->GetChannelNo();
}

// Defined here because the header only declares AMP_INF, and unique_ptr needs the complete type to
// delete m_backup.
CAmpSetDlg::~CAmpSetDlg() = default;

int CAmpSetDlg::Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
                       platform::MessageTarget* messageWnd)
{
    m_channel = channel;
    m_channelNo = channelNo;
    m_id = id;
    // A null parent keeps the constructor's one. This must come before the next step, where a null
    // messageWnd falls back to m_parent.
    if (parent)
        m_parent = parent;
    m_messageWnd = messageWnd ? messageWnd : m_parent;
    if (m_channel)
        m_channel->GetAmpInf(*m_backup);
    if (!CreateChild())
        return 0;
    if (HasControl(IDC_CHILD_PLACE))
        Show(IDC_CHILD_PLACE, false);
    return 1;
}

bool CAmpSetDlg::OnInitDialog()
{
    const bool focus = Dialog::OnInitDialog();
    SetTimer(kValueTimer, kValuePeriodMs);
    // Opens NotifyOwnerResized; until then size changes are not reported to the owner.
    m_initialized = 1;
    return focus;
}

void CAmpSetDlg::OnDestroyChild()
{
    KillTimer(kValueTimer);
    m_initialized = 0;
}

void CAmpSetDlg::AttachCollectButton()
{
    if (!HasControl(IDC_COLLECT))
        return;
    m_collect.SubclassDlgItem(IDC_COLLECT, *this);
    m_collect.SetButtonType(CColorButton::kCheck);
    On(IDC_COLLECT, platform::Notify::Clicked, [this] { OnButtonCollectSet(); });
}

// The display is skipped in the loop by its id and switched at the end through its own
// EnableDialog. An id of 0 means there is nothing to skip.
void CAmpSetDlg::EnableDialog(int enable)
{
    const int display = m_display ? m_display->IdInParent() : 0;
    const bool mode2 = m_channel && m_channel->GetOpenMode() == 2;
    for (int id : ControlIds()) {
        if (id == display && display != 0)
            continue;
        // Outside mode 2 hidden controls follow the switch too, and Cancel keeps its state so that
        // it is not locked along with the rest.
        if (!mode2) {
            if (id != platform::IDCANCEL)
                Enable(id, enable != 0);
            continue;
        }
        if (std::find(std::begin(kKeptInMode2), std::end(kKeptInMode2), id) != std::end(kKeptInMode2))
            continue;
        if (IsVisible(id))
            Enable(id, enable != 0);
    }
    if (m_display)
        m_display->EnableDialog(enable);
}

void CAmpSetDlg::DispValue(double value)
{
    if (m_display)
        m_display->DispValue(value);
}

// Null text is ignored. The number goes through the virtual double overload, so an override of
// that one sees both forms.
void CAmpSetDlg::DispValue(const char* text)
{
    if (text)
        DispValue(ParseLeadingNumber(text));
}

void CAmpSetDlg::UpdateValueEnable(int on)
{
    if (m_display)
        m_display->UpdateValueEnable(on);
}

// The base has no setting controls, so a save does nothing here and succeeds. Overrides call this
// first to refresh m_backup on a load, then transfer their own fields.
int CAmpSetDlg::UpdateDlgData(int save)
{
    if (!save && m_channel)
        m_channel->GetAmpInf(*m_backup);
    return 1;
}

void CAmpSetDlg::SetCollectStatus(int status)
{
    if (HasControl(IDC_COLLECT) && m_collect.GetDialog())
        m_collect.SetCheck(status != 0 ? 1 : 0);
}

int CAmpSetDlg::GetCollectStatus()
{
    return HasControl(IDC_COLLECT) && m_collect.GetDialog() && m_collect.GetCheck() != 0 ? 1 : 0;
}

void CAmpSetDlg::OnButtonCollectSet()
{
    if (!m_channel)
        return;
    const int status = GetCollectStatus();
    // Stored before the callback, so that a handler of 14 finds the new state in the channel.
    m_channel->SetCollectStatus(status, 0);
    // The channel's number: the device knows the channel by it (a pointer
    // does not fit the 32-bit value).
    m_channel->DoCallBackFunc(14, m_channel->GetChannelNo());
}

// Splits the record at its two text fields: the three stretches around them are compared byte for
// byte, the texts by SameText. The comment must end at or before 846 and the unit within kSize, or
// the unsigned lengths would wrap.
bool CAmpSetDlg::RecordsDiffer(const AMP_INF& a, const AMP_INF& b)
{
    constexpr size_t kComment = AMP_INF::kCommentOffset, kCommentEnd = kComment + AMP_INF::kCommentSize;
    constexpr size_t kUnit = 846, kUnitEnd = kUnit + AMP_INF::kUserUnitSize;
    if (std::memcmp(a.data(), b.data(), kComment) != 0 ||
        std::memcmp(a.data() + kCommentEnd, b.data() + kCommentEnd, kUnit - kCommentEnd) != 0 ||
        std::memcmp(a.data() + kUnitEnd, b.data() + kUnitEnd, AMP_INF::kSize - kUnitEnd) != 0)
        return true;
    return !SameText(a, b, kComment, AMP_INF::kCommentSize) || !SameText(a, b, kUnit, AMP_INF::kUserUnitSize);
}

int CAmpSetDlg::Apply()
{
    // Read fresh from the channel rather than taken from m_backup, so changes made elsewhere since
    // the last load don't count as this window's.
    AMP_INF before;
    if (m_channel)
        m_channel->GetAmpInf(before);
    if (UpdateDlgData(1) == 0)
        return 0;
    if (!m_channel)
        return 1;
    AMP_INF after;
    m_channel->GetAmpInf(after);
    // An unchanged record still returns 1, but no callback is raised and the controls are not
    // reloaded.
    if (RecordsDiffer(before, after))
        OnAmpApply();
    return 1;
}

void CAmpSetDlg::OnAmpApply()
{
    if (m_channel)
        m_channel->DoCallBackFunc(6, 0);
    // The call is virtual, so a derived window shows the record as it stands after the callback,
    // and m_backup follows it.
    UpdateDlgData(0);
}

void CAmpSetDlg::AmpApplyAll()
{
    if (m_channel)
        m_channel->DoCallBackFunc(6, 1);
}

void CAmpSetDlg::PressEnter()
{
    const int focus = GetFocusId();
    if (focus && (KindOf(focus) == platform::ControlKind::Button || KindOf(focus) == platform::ControlKind::DefaultButton)) {
        Dialog::PressEnter();
        return;
    }
    OnOK();
}

void CAmpSetDlg::OnOK()
{
    // Enter confirms the value being typed in the display.
    if (m_display)
        m_display->SendMessage(WM_CHAR, VK_RETURN, 0);
}

// Reloading drops edits that were not saved. Other messages are ignored.
void CAmpSetDlg::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgShowValueSetting) {
        if (m_display)
            m_display->SendMessage(msg, wParam, lParam);
    } else if (msg == kMsgReloadSetting) {
        UpdateDlgData(0);
    } else if (msg == kMsgEnableSetting) {
        // An lParam of -1 switches the whole widget at once and leaves the state of the single
        // controls alone; other values go control by control through EnableDialog.
        if (lParam == -1) {
            if (QWidget* w = Widget())
                w->setEnabled(wParam != 0);
        } else {
            EnableDialog(wParam != 0 ? 1 : 0);
        }
    }
}

void CAmpSetDlg::OnTimer(uintptr_t id)
{
    if (!m_channel)
        return;
    // The wait cursor while the channel's device is busy with it.
    if (QWidget* w = Widget()) {
        const bool busy = m_channel->IsWaitCursorRequier() != 0;
        // Set only on a change, not at every tick: the current shape is compared with the wanted
        // one first.
        if (busy != (w->cursor().shape() == Qt::WaitCursor))
            w->setCursor(busy ? Qt::WaitCursor : Qt::ArrowCursor);
    }
    // An enabled channel is asked for a value at a tick of any timer; otherwise only kValueTimer
    // makes the display redraw.
    if (m_channel->GetAmpEnable())
        m_channel->DoCallBackFunc(7, 5);
    else if (id == kValueTimer)
        Post(kMsgShowValueSetting, 0, 0); // the display redraws the value it holds
}

// Silent before initialisation, after teardown, and when no owner or no message number was given.
void CAmpSetDlg::NotifyOwnerResized()
{
    if (m_initialized && m_messageWnd && m_id)
        m_messageWnd->Post(m_id, 3, 0);
}

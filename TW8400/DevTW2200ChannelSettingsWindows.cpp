// CDevTW2200: showing, hiding and enabling its settings windows: the device,
// trigger and system settings windows, the channel-list pages (one a
// module) and the channels' own windows. Windows are made on first use and
// kept until the device goes.

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/AmpSetDlg.h"
#include "platform/core/MessageTarget.h"

namespace {

// Posted as the first argument to m_owner; the second carries the selector of the window just
// shown.
constexpr uintptr_t kNoticeSettingShown = 3;
// BaseShowSetting takes this to show a channel list; HideSetting and HideSetting_TW pass 0 to hide
// it.
constexpr int kShowPage = 5;
// Notice to the owner: a settings window asked for live values.
constexpr uint32_t kNoticeValueRequest = 19;
// A code 5 callback with this value asks for nothing: it skips both the notice and the command and
// goes straight to the base class.
constexpr int32_t kNoValueRequest = 108;
// A channel list's live-value request (first channel in the high 16 bits).
constexpr int32_t kListValueRequest = 1001;
constexpr int kListRequestWaitMs = 1;

} // namespace

// Maps a window selector to an index into m_ampListDlg, or -1 when it names no channel list. Both
// -4 and -100 give list 0, -101 gives 1 and -102 gives 2; -5 to -99 and everything from -3 upwards
// give -1.
int CDevTW2200::ListNoOfSelector(int selector) const
{
    if (selector == -4)
        return 0;
    if (selector < -99)
        return std::abs(selector + 100);
    return -1;
}

// Null means either a number out of range or a list not made yet, so callers test the result
// before using it.
CAmpListDlgBase* CDevTW2200::GetAmpListDlg(int listNo) const
{
    if (listNo < 0 || size_t(listNo) >= m_ampListDlg.size())
        return nullptr;
    return m_ampListDlg[size_t(listNo)].get();
}

// The lock makes the switch wait for HandValuesToList or SetAmpListDispValue to finish with the
// old pointer. The pointer is not owned: it refers to a list on the stack of ShowSettingOfDoMode.
void CDevTW2200::SetModalAmpList(CAmpListDlgBase* list)
{
    std::lock_guard hold(m_modalListLock);
    m_modalAmpList = list;
}

// A running modal list wins over the modeless one last shown. The result is null unless
// m_settingTarget is a list selector. No lock is taken here; HandValuesToList and
// SetAmpListDispValue hold m_modalListLock around the call and the use of its result.
CAmpListDlgBase* CDevTW2200::CurrentAmpList() const
{
    if (ListNoOfSelector(m_settingTarget) < 0)
        return nullptr;
    return m_modalAmpList ? m_modalAmpList : GetAmpListDlg(m_ampListNo);
}

void CDevTW2200::HandValuesToList(const int32_t values[kUnitChannels])
{
    // Under the lock: a modal list that ends meanwhile is not reached.
    std::lock_guard hold(m_modalListLock);
    if (CAmpListDlgBase* list = CurrentAmpList())
        list->SetInputVal(0, values);
}

int CDevTW2200::SettingEnableValue()
{
    const int rec = GetRecState();
    // The conditional applies to the whole chain of ors: one true condition gives 0, and 1 needs
    // all four to be false.
    return m_openMode == 2 || rec == 1 || rec == 2 || GetMonitorFlag() ? 0 : 1;
}

// Makes the device window on the first call and returns the same one afterwards. m_devDlg owns it;
// m_devSetDlg[0] is only a second pointer to it, so both must change together if the window is
// ever replaced.
CDevSetTW2200Dlg* CDevTW2200::DeviceDlg(platform::MessageTarget* parent)
{
    if (!m_devDlg) {
        m_devDlg = std::make_unique<CDevSetTW2200Dlg>(parent, m_driver.get());
        m_devDlg->SetCallBackFunc(&CDevTW2200::CallBackFunc, this);
        m_devDlg->Create(this, parent, m_noticeMsg, m_owner);
    }
    // The framework's own paths (apply, size, time offset) reach it here.
    m_devSetDlg[0] = m_devDlg.get();
    return m_devDlg.get();
}

// Common body of ShowSetting and ShowSettingEx. It picks the window by selector, makes it if
// needed, passes on the enable state, then records the selector in m_settingTarget, which the
// hide, size, enable and apply methods rely on.
int CDevTW2200::ShowSettingWindow(int selector, platform::MessageTarget* parent, int page, bool ex)
{
    m_settingParent = parent;
    // With the device in this state the base class does all the work: no window is made here,
    // m_settingTarget is not set here and no notice is posted here.
    if (!m_inited && (m_openMode == 1 || !m_open))
        return CDevice::ShowSetting(selector, parent);
    const int enable = SettingEnableValue();
    const int listNo = ListNoOfSelector(selector);
    if (selector == -1) {
        CDevSetTW2200Dlg* dlg = DeviceDlg(parent);
        // With ex set, only kPageFour brings up a page; another page number leaves the visibility
        // alone but still updates the enable state below.
        if (!ex)
            dlg->ShowWindow(true);
        else if (page == CDevSetTW2200Dlg::kPageFour)
            dlg->ShowPage(page);
        dlg->EnableDialog(enable, 0);
        // The contents are reloaded only when they may be edited; otherwise the window keeps what
        // it holds.
        if (enable) {
            dlg->UpdateDlgData(0);
            dlg->UpdateRecordModeControls();
        }
    } else if (selector == -2) {
        if (!m_triDlg) {
            m_triDlg = std::make_unique<CDevTriSetDlg>(parent);
            m_triDlg->SetCallBackFunc(&CDevTW2200::CallBackFunc, this);
            m_triDlg->Create(this, parent, m_noticeMsg, m_owner);
        }
        m_triDlg->ShowWindow(true);
        m_settingTarget = -2;
        m_triDlg->Post(kMsgEnableSetting, uintptr_t(m_settingEnabled), -1);
    } else if (selector == -3) {
        if (!m_sysDlg) {
            m_sysDlg = std::make_unique<CDevSysSetDlg>(parent, m_driver.get());
            m_sysDlg->SetCallBackFunc(&CDevice::DevCallBackFunc, this);
            m_sysDlg->Create(this, parent, m_noticeMsg, m_owner);
        }
        m_sysDlg->ShowWindow(true);
        // The clock is read only from an idle live instrument.
        m_sysDlg->EnableClockControls(enable != 0);
        m_settingTarget = -3;
        m_sysDlg->UpdateSettingEnable(m_settingEnabled);
    } else if (listNo >= 0) {
        // A list the device does not have is refused, not indexed.
        if (size_t(listNo) >= m_ampListDlg.size())
            return 0;
        // A reference to the slot, so the list made below stays in the vector. Selector -102 means
        // list 2 and needs at least three slots.
        std::unique_ptr<CAmpListDlgBase>& list = m_ampListDlg[size_t(listNo)];
        if (!list) {
            list = std::make_unique<CAmpListDlgBase>(CAmpListDlgBase::kTemplateModeless, parent, listNo);
            list->SetCallBackFunc(&CDevice::DevCallBackFunc, this);
            list->Create(this, parent, m_noticeMsg, m_owner);
        }
        // HideSetting and CurrentAmpList find the modeless list by this number, not by the
        // selector.
        m_ampListNo = listNo;
        // ShowSettingEx shows the list before its enable state is set, ShowSetting after it.
        if (ex)
            list->BaseShowSetting(kShowPage);
        list->SetSettingEnable(m_settingEnabled);
        list->SetEnable(enable, 0);
        if (!ex)
            list->BaseShowSetting(kShowPage);
    } else if (selector >= 1 && selector <= GetAmpNum() && GetAmpPtr(selector)) {
        CAmp* amp = GetAmpPtr(selector);
        // Stays false both when the channel's window is already up and when it could not be shown;
        // the base class then takes the selector.
        bool shown = false;
        if (!amp->IsSettingShow()) {
            // The controls follow the enable state from the first show on:
            // a window made while the device records or shows a recording
            // must not offer the channel's settings for editing.
            amp->EnableSettingDlg(enable);
            shown = amp->ShowAmpSetting(parent, m_noticeMsg, m_owner) != 0;
            if (shown)
                amp->EnableSetting(m_settingEnabled);
        }
        if (!shown)
            CDevice::ShowSetting(selector, parent);
    } else {
        CDevice::ShowSetting(selector, parent);
    }
    m_settingTarget = selector;
    if (m_owner && m_noticeMsg != 0)
        m_owner->Post(m_noticeMsg, kNoticeSettingShown, selector);
    return 1;
}

int CDevTW2200::ShowSetting(int selector, platform::MessageTarget* parent)
{
    return ShowSettingWindow(selector, parent, 0, false);
}

int CDevTW2200::ShowSettingEx(int selector, platform::MessageTarget* parent, int page)
{
    return ShowSettingWindow(selector, parent, page, true);
}

// Runs the device window or a channel list as a modal window on the stack, returning once it
// closes. Other selectors fall through to the modeless ShowSetting.
int CDevTW2200::ShowSettingOfDoMode(int selector, platform::MessageTarget* parent, int id)
{
    if (!m_inited && (m_openMode == 1 || !m_open))
        return CDevice::ShowSettingOfDoMode(selector, parent, id);
    const int enable = SettingEnableValue();
    if (selector == -1) {
        CDevSetTW2200Dlg dlg(enable, this, uint32_t(id), parent, m_noticeMsg, m_owner);
        dlg.SetDriver(m_driver.get());
        dlg.SetCallBackFunc(&CDevTW2200::CallBackFunc, this);
        // Set before DoModal, because calls arriving while the window runs look up their target
        // here.
        m_settingTarget = -1;
        dlg.DoModal();
        return 1;
    }
    if (ListNoOfSelector(selector) >= 0) {
        CAmpListDlgBase list(CAmpListDlgBase::kTemplateModal, enable, this, parent, m_noticeMsg, m_owner, 0);
        list.SetSettingEnable(m_settingEnabled);
        list.SetCallBackFunc(&CDevice::DevCallBackFunc, this);
        // Must be a list selector before the list runs, or CurrentAmpList would return null
        // despite the modal pointer.
        m_settingTarget = selector;
        // While it runs, the list's values and reloads reach it.
        SetModalAmpList(&list);
        list.DoModal();
        // Cleared before the list leaves scope, so no later lookup gets a pointer to a destroyed
        // window.
        SetModalAmpList(nullptr);
        return 1;
    }
    return ShowSetting(selector, parent);
}

int CDevTW2200::HideSetting(int apply)
{
    PutLog("HideSetting .. start\n");
    // Taken before the base call and put back after it, so the target survives hiding whatever the
    // base class does to it. If the base class returns 0, nothing is hidden or restored here.
    const int current = m_settingTarget;
    if (!CDevice::HideSetting(apply))
        return 0;
    m_settingTarget = current;
    if (current == -1 && m_devDlg)
        m_devDlg->ShowWindow(false);
    else if (current == -2 && m_triDlg)
        m_triDlg->ShowWindow(false);
    else if (current == -3 && m_sysDlg)
        m_sysDlg->ShowWindow(false);
    else if (ListNoOfSelector(current) >= 0)
        if (CAmpListDlgBase* list = GetAmpListDlg(m_ampListNo))
            list->BaseShowSetting(0);
    return 1;
}

// Unlike HideSetting, this hides only a channel list itself and keeps the target only for one. For
// other windows the target becomes 0, which turns a later EnableDevSetDlg into a no-op.
int CDevTW2200::HideSetting_TW(int, int apply)
{
    const int current = m_settingTarget;
    if (!CDevice::HideSetting(apply))
        return 0;
    if (ListNoOfSelector(current) >= 0) {
        if (CAmpListDlgBase* list = GetAmpListDlg(m_ampListNo))
            list->BaseShowSetting(0);
        m_settingTarget = current;
    } else {
        m_settingTarget = 0;
    }
    return 1;
}

// The base class answers first. The fallback knows the device, trigger and system windows only;
// for a channel or a list it returns 0.
int CDevTW2200::GetSettingSize(CSize& size)
{
    if (CDevice::GetSettingSize(size))
        return 1;
    CDevSetDlg* dlg = m_settingTarget == -1   ? static_cast<CDevSetDlg*>(m_devDlg.get())
                      : m_settingTarget == -2 ? static_cast<CDevSetDlg*>(m_triDlg.get())
                      : m_settingTarget == -3 ? static_cast<CDevSetDlg*>(m_sysDlg.get())
                                              : nullptr;
    return dlg && dlg->IsWindow() && dlg->GetClientSize(size) ? 1 : 0;
}

void CDevTW2200::EnableDevSetDlg(int on)
{
    const int target = m_settingTarget;
    if (target == 0)
        return;
    if (target >= 1) {
        if (CAmp* amp = GetAmpPtr(target)) {
            amp->EnableSettingDlg(on);
            if (CAmpSetDlg* dlg = amp->GetSettingDlg())
                dlg->UpdateValueEnable(on);
        }
        return;
    }
    CDevSetDlg* dlg = target == -1   ? static_cast<CDevSetDlg*>(m_devDlg.get())
                      : target == -2 ? static_cast<CDevSetDlg*>(m_triDlg.get())
                      : target == -3 ? static_cast<CDevSetDlg*>(m_sysDlg.get())
                                     : nullptr;
    // If the target is -1 to -3 but its window was never made, CurrentAmpList returns null too and
    // nothing happens.
    if (dlg) {
        dlg->Post(kMsgEnableSetting, on ? 1 : 0, 0);
    } else if (CAmpListDlgBase* list = CurrentAmpList()) {
        list->DispValue_ON_OFF(on);
        list->Post(kMsgEnableSetting, on ? 1 : 0, 0);
    }
}

void CDevTW2200::EnableSetting(int on)
{
    // The state is stored even when the window does not exist, since ShowSettingWindow hands
    // m_settingEnabled to windows it shows later.
    if (m_settingTarget == -2 || m_settingTarget == -3) {
        m_settingEnabled = on;
        LockDeviceSet(!on);
        if (m_settingTarget == -2 && m_triDlg)
            m_triDlg->EnableSetting(on);
        else if (m_settingTarget == -3 && m_sysDlg)
            m_sysDlg->EnableSetting(on);
        return;
    }
    CDevice::EnableSetting(on);
}

void CDevTW2200::SetAmpListDispValue(int on)
{
    std::lock_guard hold(m_modalListLock);
    if (CAmpListDlgBase* list = CurrentAmpList())
        list->DispValue_ON_OFF(on);
}

namespace {

// The text of a refused channel, with its number.
std::string RefusedChannelText(int ch)
{
    // The number is put in by text search, not by a format call, so a text without %d comes back
    // unchanged.
    std::string text = LoadModuleString(IDS_TW8400_REFUSED_CHANNEL);
    if (const size_t at = text.find("%d"); at != std::string::npos)
        text.replace(at, 2, std::to_string(ch));
    return text;
}

} // namespace

// Applies the visible windows before a run: the channel's, then the device's, then the list. The
// first refusal ends it with false, leaving its text in m_refusedSetting; true also covers the
// case where nothing had to be applied.
bool CDevTW2200::ApplyShownSettings()
{
    m_refusedSetting.clear();
    // Only an idle instrument takes settings (one recording by itself, or
    // already started, keeps what it has).
    if (!CChildDlg::OnUiThread() || !IsSettingIdle() || m_internalMonitor)
        return true;
    // Returns false in every case, so a caller can record the refusal and leave in one statement.
    auto refused = [this](std::string what) {
        m_refusedSetting = std::move(what);
        SetLastError(kErrSettingRefused);
        PutErrorLog("CDevTW2200: %s The run does not start.\n", m_refusedSetting.c_str());
        return false;
    };
    // Reads and zeroes the number in one step, so a channel refused in one window is not blamed on
    // the next. True means no channel was refused.
    auto channelRefused = [&]() {
        const int ch = m_refusedChannel.exchange(0);
        return ch > 0 ? refused(RefusedChannelText(ch)) : true;
    };
    m_refusedChannel = 0;
    // Clears the flag in its destructor, which covers each of the early returns below.
    struct Applying {
        std::atomic<bool>& flag;
        explicit Applying(std::atomic<bool>& f) : flag(f) { flag = true; }
        ~Applying() { flag = false; }
    } applying(m_applyingForStart);
    if (m_settingTarget >= 1 && m_settingTarget <= GetAmpNum())
        if (CAmp* amp = GetAmpPtr(m_settingTarget))
            if (CAmpSetDlg* dlg = amp->GetSettingDlg(); dlg && dlg->IsWindow() && dlg->IsVisible()) {
                // Kept until channelRefused has run: a channel number reported there names the
                // culprit, and only without one is the shown channel named.
                const bool applied = dlg->Apply() != 0;
                if (!channelRefused())
                    return false;
                if (!applied)
                    return refused(RefusedChannelText(m_settingTarget));
            }
    if (m_devDlg && m_devDlg->IsWindow() && m_devDlg->IsVisible() && m_devDlg->Apply() == 0)
        return refused(LoadModuleString(IDS_TW8400_REFUSED_DEVICE));
    if (CAmpListDlgBase* list = CurrentAmpList(); list && list->IsWindow() && list->IsVisible()) {
        // A refusal in the list is learned from m_refusedChannel alone; the value 12 there gives
        // the text for channel 12.
        list->Apply();
        if (!channelRefused())
            return false;
    }
    return true;
}

void CDevTW2200::SwitchOffLiveValues()
{
    if (m_settingTarget >= 1)
        if (CAmp* amp = GetAmpPtr(m_settingTarget))
            if (CAmpSetDlg* dlg = amp->GetSettingDlg())
                dlg->UpdateValueEnable(0);
    // A recording kept in the instrument's own file shows no live values.
    if (IsInternalFile() == 0)
        SetAmpListDispValue(0);
}

void CDevTW2200::DelDlg()
{
    // Only the windows go. The slots stay, so the list numbers remain valid and ShowSettingWindow
    // can make a list again.
    for (std::unique_ptr<CAmpListDlgBase>& list : m_ampListDlg)
        list.reset();
}

// ---- callbacks of the settings windows ----

int CDevTW2200::CallBackFunc(uint32_t code, int32_t value, void* device)
{
    // The pointer is the one given to SetCallBackFunc as this; without it the call counts as
    // handled and returns 1.
    return device ? static_cast<CDevTW2200*>(device)->CallBackProc(code, value) : 1;
}

int CDevTW2200::CallBackProc(uint32_t code, int32_t value)
{
    if (code == 5 && value != kNoValueRequest)
        SendMessageToApp(kNoticeValueRequest, 0);
    return DevCallBackProc(code, value);
}

// Turns a live-value request into command 2 for the worker, with the value as decimal text. If the
// command is not taken or fails, 0 is returned and the base class never sees the request; when not
// connected, the base class gets it directly.
int CDevTW2200::DevCallBackProc(uint32_t code, int32_t value)
{
    if (code == 5 && value != kNoValueRequest && m_connected) {
        char text[16];
        std::snprintf(text, sizeof text, "%d", value);
        // Only the low 16 bits mark a list request: for first channel 11 the value is 11 * 65536 +
        // 1001 = 721897, and the mask leaves 1001.
        if ((value & 0xFFFF) == kListValueRequest) {
            // The channel list asks once a second and never waits: a busy
            // worker drops the request, and the list shows its values as
            // unknown once they grow old.
            if (!SetCommand(2, text, int(std::strlen(text)), kListRequestWaitMs))
                return 0;
        } else if (QueueAndWait(2, text) == 0) {
            return 0;
        }
    }
    return CDevice::DevCallBackProc(code, value);
}

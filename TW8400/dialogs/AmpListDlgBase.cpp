/*
 * Runs the frame around the case pages: lays out the tabs, the first page and, in the modal form,
 * the buttons, then routes calls to the page that is current. Page 0 is made in OnInitDialog, the
 * others when their tab is first chosen. m_pages owns the pages, while m_published holds the same
 * pointers as atomics for lookups from other threads. SetInputVal and OnDestroyChild share
 * m_deliveryLock, so a page is not destroyed there while values are being handed to it. Enable
 * states and the callback are stored in the frame so that later pages receive them too.
 */
#include "TW8400/dialogs/AmpListDlgBase.h"

#include <QEvent>
#include <QWidget>

#include <cstdio>
#include <functional>

#include "TW8400/DevTW2200.h"
#include "TW8400/TW8400Strings.h"
#include "framework/dialogs/DialogLayout.h"

using platform::ControlKind;
using platform::Rect;

namespace {

std::string S(uint32_t id) { return LoadModuleString(id); }

constexpr int kMargin = 8;
constexpr int kTabHeight = 26;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 28;
// The caption that gives the case tabs their Japanese names.
constexpr const char* kJapaneseCaption = " ケース設定";

// The close box of the modeless frame: its values stop as Cancel stops them.
class CloseWatcher : public QObject {
public:
    CloseWatcher(std::function<void()> onClose, QObject* parent) : QObject(parent), m_onClose(std::move(onClose)) {}
    bool eventFilter(QObject*, QEvent* e) override
    {
        // Only watches: false lets the close event go on to the widget after the callback has run.
        if (e->type() == QEvent::Close)
            m_onClose();
        return false;
    }

private:
    std::function<void()> m_onClose;
};

} // namespace

CAmpListDlgBase::CAmpListDlgBase(uint32_t templateId, platform::MessageTarget* parent, int listNo)
    : CSettingWnd(parent, S(IDS_TW8400_CASE_CAPTION), true), m_template(templateId), m_listNo(listNo)
{
}

CAmpListDlgBase::CAmpListDlgBase(uint32_t templateId, int enable, CDevice* device, platform::MessageTarget* parent,
                                 uint32_t ownerMsg, platform::MessageTarget* ownerWnd, int listNo)
    : CSettingWnd(parent, S(IDS_TW8400_CASE_CAPTION_MODAL), false), m_template(templateId), m_listNo(listNo),
      m_modal(true), m_enable(enable)
{
    // With a null device the members keep their null defaults, and OnInitDialog then makes no
    // page.
    if (device) {
        m_device = device;
        m_ownerMsg = ownerMsg;
        m_ownerWnd = ownerWnd;
    }
}

CAmpListDlgBase::~CAmpListDlgBase()
{
    for (auto& p : m_published)
        p = nullptr;
    Dialog::DestroyWindow();
}

CDevTW2200* CAmpListDlgBase::Dev() const { return dynamic_cast<CDevTW2200*>(m_device); }

bool CAmpListDlgBase::IsSeries2200() const
{
    const CDevTW2200* dev = Dev();
    return dev && dev->GetModel().IsTW2200();
}

void CAmpListDlgBase::SetCallBackFunc(CDevSetDlg::DevCallBack func, void* user)
{
    m_callBack = func;
    m_callBackUser = user;
    for (auto& page : m_pages)
        if (page)
            page->SetCallBackFunc(func, user);
}

int CAmpListDlgBase::Create(CDevice* device, platform::MessageTarget* parent, uint32_t ownerMsg,
                            platform::MessageTarget* ownerWnd)
{
    if (!device)
        return 0;
    // Stored before CreateChild, because OnInitDialog reads them to make the first page.
    m_device = device;
    m_ownerMsg = ownerMsg;
    m_ownerWnd = ownerWnd;
    return CreateChild(parent) ? 1 : 0;
}

// ---- the window ----

void CAmpListDlgBase::OnCreateControls()
{
    AddControls(*this, {{IDC_CASES, ControlKind::Tab, {}, {kMargin, kMargin, 600, kMargin + kTabHeight}}}, {640, 480});
    if (m_modal)
        AddControls(*this,
                    {{IDC_CHANGE_SET, ControlKind::Button, S(IDS_TW8400_CHANGE_SET), {0, 0, kButtonWidth, kButtonHeight}},
                     {IDC_OK, ControlKind::Button, S(IDS_TW8400_OK), {0, 0, kButtonWidth, kButtonHeight}},
                     {IDC_CANCEL, ControlKind::Button, S(IDS_TW8400_CANCEL), {0, 0, kButtonWidth, kButtonHeight}}},
                    {640, 480});
}

bool CAmpListDlgBase::OnInitDialog()
{
    CSettingWnd::OnInitDialog();
    CDevTW2200* dev = Dev();
    const std::string tabFormat = S(Title() == kJapaneseCaption ? IDS_TW8400_CASE_TAB_JAPANESE : IDS_TW8400_CASE_TAB);
    for (int c = 0; c < kCases; ++c) {
        char text[64];
        // The format comes from the string table and must take one int; case numbers start at 0,
        // and a long text is cut at 63 bytes.
        std::snprintf(text, sizeof text, tabFormat.c_str(), c);
        AddString(IDC_CASES, text);
    }
    On(IDC_CASES, platform::Notify::SelChange, [this] { OnChangeCase(GetCurSel(IDC_CASES)); });
    if (m_modal) {
        On(IDC_CHANGE_SET, platform::Notify::Clicked, [this] { OnChangeSet(); });
        // Both buttons end through OnCancel, so the modal result is IDCANCEL for either.
        On(IDC_OK, platform::Notify::Clicked, [this] { OnCancel(); });
        On(IDC_CANCEL, platform::Notify::Clicked, [this] { OnCancel(); });
    }
    // One case of one list on the TW2200 series: its tabs would switch nothing.
    if (IsSeries2200())
        Show(IDC_CASES, false);
    const int pageTop = IsSeries2200() ? kMargin : kMargin + kTabHeight + 2;
    auto page = std::make_unique<AmpListDlgPage>(this, 0);
    page->SetCallBackFunc(m_callBack, m_callBackUser);
    // Fallback size, so the frame still gets a layout when no page can be made. With tabs the page
    // starts at 8 + 26 + 2 = 36, which gives width 600 + 16 = 616 and height 36 + 300 + 8 = 344; a
    // modal frame then puts its buttons at 348 and ends at 384.
    platform::Size pageSize{600, 300};
    if (dev && page->Create(dev, this, m_ownerMsg, m_ownerWnd)) {
        pageSize = page->PageSize();
        page->MoveChild(Rect{kMargin, pageTop, kMargin + pageSize.cx, pageTop + pageSize.cy});
        // The raw pointer is taken before the move empties page; the object itself stays where it
        // is.
        m_published[0] = page.get();
        m_pages[0] = std::move(page);
    }
    const int width = pageSize.cx + 2 * kMargin;
    int height = pageTop + pageSize.cy + kMargin;
    MoveControl(IDC_CASES, Rect{kMargin, kMargin, width - kMargin, kMargin + kTabHeight});
    if (m_modal) {
        const int top = height + 4;
        MoveControl(IDC_CHANGE_SET, Rect{kMargin + 47, top, kMargin + 47 + kButtonWidth, top + kButtonHeight});
        MoveControl(IDC_OK, Rect{width - 210, top, width - 210 + kButtonWidth, top + kButtonHeight});
        MoveControl(IDC_CANCEL, Rect{width - 110, top, width - 110 + kButtonWidth, top + kButtonHeight});
        height = top + kButtonHeight + kMargin;
    }
    if (QWidget* w = Widget()) {
        w->setFixedSize(width, height);
        // The widget is the watcher's parent and deletes it.
        if (!m_modal)
            w->installEventFilter(new CloseWatcher([this] { OnCancel(); }, w));
    }
    if (AmpListDlgPage* first = GetCasePage(0)) {
        first->SetEnable(m_enable, 0);
        first->EnableSetting(m_settingEnable);
        // A modal frame shows at once; the device shows a modeless one.
        if (m_modal)
            first->BaseShowSetting(true);
    }
    return true;
}

void CAmpListDlgBase::OnDestroyChild()
{
    // Waits for a SetInputVal in progress; one that comes later finds null and drops its values.
    std::lock_guard hold(m_deliveryLock);
    for (auto& p : m_published)
        p = nullptr;
    for (auto& page : m_pages)
        page.reset();
}

AmpListDlgPage* CAmpListDlgBase::GetCasePage(int c) const
{
    return c >= 0 && c < kCases ? m_published[size_t(c)].load() : nullptr;
}

AmpListDlgPage* CAmpListDlgBase::CurrentPage() const { return GetCasePage(IsSeries2200() ? 0 : m_case.load()); }

int CAmpListDlgBase::GetCurListDlgNo() const { return IsSeries2200() ? 0 : m_case.load(); }

CDevAmpListDlg* CAmpListDlgBase::GetCAmpListDlg(int i) const
{
    AmpListDlgPage* page = CurrentPage();
    return page ? page->GetCAmpListDlg(i) : nullptr;
}

void CAmpListDlgBase::OnChangeCase(int c)
{
    // Choosing the case already shown is ignored, so its editors are not committed and its values
    // go on.
    if (IsSeries2200() || c < 0 || c >= kCases || c == m_case.load() || !IsCreated())
        return;
    if (AmpListDlgPage* old = CurrentPage()) {
        // The outgoing page commits its editors first, then hides, which also stops its values.
        old->Apply();
        old->BaseShowSetting(false);
    }
    AmpListDlgPage* page = GetCasePage(c);
    if (!page) {
        auto made = std::make_unique<AmpListDlgPage>(this, c);
        made->SetCallBackFunc(m_callBack, m_callBackUser);
        const AmpListDlgPage* first = GetCasePage(0);
        if (!made->Create(Dev(), this, m_ownerMsg, m_ownerWnd))
            return;
        const Rect at = first ? first->GetChildRect() : Rect{kMargin, kMargin + kTabHeight + 2, 600, 400};
        made->MoveChild(at);
        page = made.get();
        m_published[size_t(c)] = page;
        m_pages[size_t(c)] = std::move(made);
    }
    // Until this store, calls from other threads still reach the old page, as CurrentPage goes by
    // m_case.
    m_case = c;
    // A call from code has to move the tab itself; after a click the selection already matches.
    if (GetCurSel(IDC_CASES) != c)
        SetCurSel(IDC_CASES, c);
    page->SetEnable(m_enable, 0);
    page->EnableSetting(m_settingEnable);
    // m_shown is set by BaseShowSetting, so a modal frame that runs without that call has to count
    // as shown by itself.
    page->BaseShowSetting(m_shown || m_modal);
}

// ---- what the device calls ----

void CAmpListDlgBase::SetSettingEnable(int on)
{
    m_settingEnable = on;
    if (AmpListDlgPage* page = CurrentPage())
        page->EnableSetting(on);
}

void CAmpListDlgBase::SetEnable(int on, int)
{
    m_enable = on;
    if (AmpListDlgPage* page = CurrentPage())
        page->SetEnable(on, 0);
}

void CAmpListDlgBase::EnableDialog(int on) { SetEnable(on, 0); }

void CAmpListDlgBase::BaseShowSetting(int how)
{
    m_shown = how != 0;
    ShowWindow(m_shown);
    if (AmpListDlgPage* page = CurrentPage())
        page->BaseShowSetting(m_shown);
}

int CAmpListDlgBase::UpdateDlgData(int)
{
    if (AmpListDlgPage* page = CurrentPage())
        return page->UpdateDlgData();
    return 1;
}

int CAmpListDlgBase::Apply()
{
    if (AmpListDlgPage* page = CurrentPage())
        page->Apply();
    return 1;
}

void CAmpListDlgBase::DispValue_ON_OFF(int on)
{
    // Set at once, so IsValueDisplayOn gives the last request even while the posted message waits.
    m_valueDisplay = on != 0;
    // The device switches it from its worker too: the list's timer is this thread's.
    if (CChildDlg::OnUiThread())
        ForwardValueDisplay(on);
    else
        Post(kMsgValueDisplay, uintptr_t(on != 0), 0);
}

void CAmpListDlgBase::ForwardValueDisplay(int on)
{
    if (AmpListDlgPage* page = CurrentPage())
        page->DispValue_ON_OFF(on);
}

void CAmpListDlgBase::SetInputVal(int flag, const int32_t* values)
{
    std::lock_guard hold(m_deliveryLock);
    // The page is looked up under the lock; a pointer fetched earlier could belong to a page
    // already destroyed.
    if (AmpListDlgPage* page = CurrentPage())
        page->SetInputVal(flag, values);
}

void CAmpListDlgBase::OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam)
{
    if (msg == kMsgValueDisplay) {
        ForwardValueDisplay(wParam != 0 ? 1 : 0);
        return;
    }
    if (msg == kMsgReloadSetting) {
        // Posted on to the list rather than run here, so the list reloads from its own message
        // handling.
        if (AmpListDlgPage* page = CurrentPage())
            if (CDevAmpListDlg* list = page->GetCAmpListDlg(page->GetCurListDlgNo()))
                list->Post(msg, wParam, lParam);
        return;
    }
    if (msg == kMsgEnableSetting) {
        // An lParam of -1 switches the whole window with its buttons and leaves m_enable alone;
        // other values go through SetEnable, whose state is kept for later pages.
        if (lParam == -1) {
            if (QWidget* w = Widget())
                w->setEnabled(wParam != 0);
        } else {
            EnableDialog(wParam != 0 ? 1 : 0);
        }
    }
}

void CAmpListDlgBase::OnCancel()
{
    // The values stop before the device is told and before the frame goes.
    if (AmpListDlgPage* page = CurrentPage())
        page->OnStopTimer();
    if (m_device)
        m_device->SetAmpEvent();
    if (m_modal) {
        EndDialog(platform::IDCANCEL);
    } else {
        // A modeless frame is only hidden and keeps its pages; with m_shown cleared, a page chosen
        // meanwhile stays hidden.
        m_shown = false;
        ShowWindow(false);
    }
}

void CAmpListDlgBase::OnChangeSet()
{
    if (AmpListDlgPage* page = CurrentPage())
        page->OnChangedCH();
}

// CAnalyseFrame: the window's commands, its menus, its title and its tick.
// The notices of the tree's objects are in AnalyseFrameNotices.cpp.

#include "app/analysis/AnalyseFrame.h"

#include "app/analysis/AnalyseDispView.h"
#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseIds.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/analysis/DlgData.h"
#include "app/analysis/DlgZoom.h"
#include "app/draw/AlarmCheck.h"
#include "app/settings/SettingsPages.h"
#include "app/settings/SettingsPane.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/MainFrame.h"
#include "app/shell/PlatformApp.h"
#include "app/shell/ShellIds.h"
#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "app/shell/WindowMenus.h"
#include "platform/core/Clock.h"
#include "platform/ui/Menu.h"
#include "platform/ui/View.h"

#include <QMetaObject>
#include <QWidget>

#include <iterator>

namespace {

// The alarm group's periodic stop (shared with the acquisition window's
// record): the period in seconds, the two enable words and the tick of the
// last stop.
constexpr size_t kAlarmEnableUpper = 260;
constexpr size_t kAlarmEnableLower = 264;
constexpr size_t kAlarmPeriod = 268;
constexpr size_t kAlarmLastStop = 272;

} // namespace

CAnalyseFrame::CAnalyseFrame()
{
    RegisterWindowMenuStrings();
    RegisterShellStrings();
    RegisterFrameCommands();
    SetTimer(kTimer, kTimerPeriodMs);
}

CAnalyseFrame::~CAnalyseFrame()
{
    KillTimer(kTimer);
    m_pSettingsPane.reset();
    // The statistics dialog lets go of a spectrum sheet of this window.
    if (m_pFftSheetNode && SysData().GetIntervalStatState(m_pFftSheetNode) != 0)
        SysData().ShowIntervalStatDialog(nullptr, 0);
}

CAnalyseDoc* CAnalyseFrame::Doc() const { return dynamic_cast<CAnalyseDoc*>(GetActiveDocument()); }
CAnalyseDispView* CAnalyseFrame::View() const { return dynamic_cast<CAnalyseDispView*>(GetActiveView()); }

void CAnalyseFrame::Invalidate()
{
    if (CAnalyseDispView* view = View())
        view->Invalidate(false);
}

// ---- commands ------------------------------------------------------------------------------

void CAnalyseFrame::SetDispMode(int mode)
{
    if (mode != m_nDispMode)
        m_nDispMode = mode;
}

void CAnalyseFrame::CycleDispMode()
{
    // A mode out of the four counts as the first.
    const int mode = m_nDispMode >= 0 && m_nDispMode <= 3 ? m_nDispMode : 0;
    SetDispMode((mode + 1) % 4);
}

void CAnalyseFrame::RegisterFrameCommands()
{
    OnCommand(ID_ANA_CYCLE_MODE, [this] { CycleDispMode(); });
    OnUpdate(ID_ANA_CYCLE_MODE, [](platform::CommandUi& ui) { ui.Enable(true); });
    const std::pair<uint32_t, int> modes[] = {
        {ID_ANA_MODE_NORMAL, 0}, {ID_ANA_MODE_DETAIL, 1}, {ID_ANA_MODE_2, 2}, {ID_ANA_MODE_FULL, 3}};
    for (const auto& [id, mode] : modes) {
        OnCommand(id, [this, mode = mode] { SetDispMode(mode); });
        OnUpdate(id, [this, mode = mode](platform::CommandUi& ui) { ui.SetCheck(m_nDispMode == mode ? 1 : 0); });
    }
    OnCommand(ID_DESIGN_MODE, [this] {
        SysData().m_bDesignMode = SysData().m_bDesignMode ? 0 : 1;
        if (CAnalyseDoc* doc = Doc()) {
            doc->ApplyCurrentPage();
            if (SettingsPage* page = doc->GetSettingsPage())
                page->OnDesignModeChanged();
        }
    });
    OnUpdate(ID_DESIGN_MODE, [](platform::CommandUi& ui) { ui.SetCheck(SysData().IsDesignMode() ? 1 : 0); });
    OnCommand(ID_ANA_ALARM_STOP, [this] { AlarmStop(); });
    OnUpdate(ID_ANA_ALARM_STOP, [](platform::CommandUi& ui) { ui.Enable(true); });
    OnCommand(ID_FILE_PRINT, [this] {
        if (CAnalyseDispView* view = View())
            view->OnFilePrint();
    });
    OnCommand(ID_FILE_PRINT_PREVIEW, [this] {
        if (CAnalyseDispView* view = View())
            view->OnFilePrintPreview();
    });
    OnUpdate(ID_FILE_PRINT_PREVIEW, [this](platform::CommandUi& ui) {
        CAnalyseDispView* view = View();
        ui.Enable(view && !view->IsPreviewBusy());
    });
    // As the window's close box: a changed window asks about its changes first.
    OnCommand(ID_FILE_CLOSE, [this] { CloseAfterCommand(); });
    OnUpdate(ID_FILE_CLOSE, [](platform::CommandUi& ui) { ui.Enable(true); });
    OnUpdate(ID_ANA_CALC_SETTINGS, [this](platform::CommandUi& ui) { OnUpdateCalcSettings(ui); });
    OnUpdate(ID_ANA_AMP_SETTINGS, [this](platform::CommandUi& ui) { OnUpdateAmpSettings(ui); });
}

namespace {

int ConnectionMode()
{
    const CPlatformApp* app = GetPlatformApp();
    return app ? app->GetConnectMode() : 0;
}

} // namespace

void CAnalyseFrame::OnUpdateCalcSettings(platform::CommandUi& ui)
{
    ui.Enable(true);
    if (ConnectionMode() != 1)
        return;
    // The TW8400 family's connection analyses no spectra.
    platform::MdiFrame* main = GetMainFrame();
    platform::Menu* display = main ? main->GetMenu().GetSubMenu(3) : nullptr;
    // The popup being opened is filled from the menu after its updates: no
    // redraw of the bar under it.
    if (display && display->GetMenuItemID(4) == ID_ANA_FFT_SETTINGS)
        display->DeleteMenu(4, platform::MF_BYPOSITION);
}

void CAnalyseFrame::OnUpdateAmpSettings(platform::CommandUi& ui)
{
    const int mode = ConnectionMode();
    ui.SetText(WindowMenuString(mode == 1 ? IDS_CASE_SETTING : IDS_AMP_SETTINGS));
    if (m_bMenuPending || mode != m_nMenuMode)
        AdjustDeviceMenu();
}

void CAnalyseFrame::AdjustDeviceMenu()
{
    m_nMenuMode = ConnectionMode();
    m_bMenuPending = 0;
    platform::MdiFrame* main = GetMainFrame();
    platform::Menu* condition = main ? main->GetMenu().GetSubMenu(4) : nullptr;
    if (!condition)
        return;
    if (m_nMenuMode == 1) {
        const uint32_t fifth = condition->GetMenuItemID(4);
        if (fifth == ID_ANA_TRIGGER_SETTINGS || fifth == ID_ANA_TRIGGER_SETTINGS_ALT)
            condition->DeleteMenu(4, platform::MF_BYPOSITION);
    } else if (condition->GetMenuItemID(4) != ID_ANA_TRIGGER_SETTINGS &&
               condition->GetMenuItemID(5) == ID_ANA_SYSTEM_SETTINGS) {
        condition->DeleteMenu(5, platform::MF_BYPOSITION);
    }
}

void CAnalyseFrame::CloseAfterCommand()
{
    // The menu that delivered the command is still on the stack: the window
    // goes once it has returned (and not at all when it went meanwhile).
    QMetaObject::invokeMethod(
        Widget(), [this] { Close(); }, Qt::QueuedConnection);
}

void CAnalyseFrame::AlarmStop()
{
    CAnalyseDoc* doc = Doc();
    if (CTreeData* alarms = doc ? doc->GetAlarmNode() : nullptr)
        ResetAlarmOutputs(*alarms, [doc](int n) { return doc->GetDevice(n); });
}

// ---- the tick ------------------------------------------------------------------------------------

void CAnalyseFrame::OnTimer(uintptr_t id)
{
    if (id == kTimer)
        Tick(uint32_t(uint64_t(platform::MonotonicMs())));
}

void CAnalyseFrame::Tick(uint32_t now)
{
    if (s_bInTimer)
        return;
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return;
    s_bInTimer = 1;
    RunAutomaticAlarmStop(now);
    // The view steps and repeats with or without a current node: after a
    // recording opens, no node is current until the user picks one.
    if (CAnalyseDispView* view = View())
        view->PeriodicRefresh(0);
    CTreeData* current = doc->GetCurrentNode();
    if (current && current->Kind() == TreeKind::kWindowEntry && doc->GetSettingsPage() &&
        doc->GetSettingsPage()->IsDisplayRootPage())
        doc->GetSettingsPage()->RefreshOnTimer();
    const std::string title = FrameTitle();
    if (!title.empty() && GetTitle() != title)
        SetTitle(title);
    SyncSettingsPane();
    s_bInTimer = 0;
}

namespace {

// The analysis window as its settings pane sees it.
class AnalysePaneHost : public SettingsPaneHost {
public:
    explicit AnalysePaneHost(CAnalyseFrame& frame) : m_frame(frame) {}
    QWidget* PaneWindow() const override { return m_frame.Widget(); }
    QWidget* PaneView() const override
    {
        CAnalyseDispView* view = m_frame.View();
        return view ? view->Widget() : nullptr;
    }
    bool PaneHasDocument() const override { return m_frame.Doc() != nullptr; }
    CTreeData* PaneRoot() const override { return m_frame.Doc()->GetRootNode(); }
    CTreeData* PaneCurrentNode() const override { return m_frame.Doc()->GetCurrentNode(); }
    SettingsPage* PaneOpenPage() const override { return m_frame.Doc()->GetSettingsPage(); }
    uint64_t PaneTreeVersion() const override { return m_frame.Doc()->TreeVersion(); }
    void PaneChooseNode(CTreeData* node) override
    {
        if (CAnalyseDoc* doc = m_frame.Doc())
            doc->OpenSettingsDialog(node, PageMissing(node, doc->GetCurrentNode(), doc->GetSettingsPage()) ? 1 : 0);
        m_frame.SyncSettingsPane();
    }

    void PaneOpenAdvanced(CTreeData* node) override
    {
        RequestAdvancedPage(m_frame, node);
        m_frame.SyncSettingsPane();
    }

private:
    CAnalyseFrame& m_frame;
};

} // namespace

void CAnalyseFrame::SyncSettingsPane()
{
    if (!m_pSettingsPane) {
        m_pPaneHost = std::make_unique<AnalysePaneHost>(*this);
        m_pSettingsPane = std::make_unique<CSettingsPane>(*m_pPaneHost);
    }
    m_pSettingsPane->Sync();
}

void CAnalyseFrame::RunAutomaticAlarmStop(uint32_t now)
{
    CAnalyseDoc* doc = Doc();
    CTreeData* alarms = doc ? doc->GetAlarmNode() : nullptr;
    if (!alarms)
        return;
    CTreeRecord& r = alarms->Record();
    const int32_t period = r.I32(kAlarmPeriod);
    if (period <= 0 || (r.I32(kAlarmEnableUpper) == 0 && r.I32(kAlarmEnableLower) == 0)) {
        r.SetI64(kAlarmLastStop, now);
        return;
    }
    // Tick counts wrap at 2^32: a count below the stored one has wrapped.
    const uint32_t elapsed = now - uint32_t(uint64_t(r.I64(kAlarmLastStop)));
    if (uint64_t(elapsed) > uint64_t(period) * 1000) {
        AlarmStop();
        r.SetI64(kAlarmLastStop, now);
    }
}

// ---- title, activation and menus ---------------------------------------------------------------

std::string CAnalyseFrame::FrameTitle() const
{
    CAnalyseDoc* doc = Doc();
    if (!doc)
        return {};
    // The file the window stands for: its recording, or the instrument's or
    // CSV file it was converted from.
    const std::string& path = doc->GetPathName().empty() ? doc->GetDataPath() : doc->GetPathName();
    size_t cut = path.rfind('\\');
    if (cut == std::string::npos)
        cut = path.rfind('/');
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

void CAnalyseFrame::OnActivate(bool active)
{
    // The window's read-outs and zoom stand only over the window itself.
    if (CAnalyseDoc* doc = Doc())
        if (CDlgData* readout = doc->GetDataDialog())
            readout->FollowWindow(active);
    if (CAnalyseDispView* view = View())
        if (DlgZoom* zoom = view->ZoomWindow())
            zoom->FollowWindow(active);
    if (!active)
        return;
    // A recording opens filling the program's window, whatever state the
    // window closed before it left behind, so its title and furniture show.
    if (!m_bShown) {
        m_bShown = true;
        Maximize();
    }
    const std::string title = FrameTitle();
    if (!title.empty() && GetTitle() != title)
        SetTitle(title);
    SyncSettingsPane();
    if (auto* main = dynamic_cast<CMainFrame*>(GetMainFrame())) {
        if (!main->HasTemplateMenu(IDR_ANALYSE)) {
            const platform::Menu menu = AnalysisMenu(main->MainMenu());
            for (uint32_t id : kAnalyseTemplateIds)
                main->SetTemplateMenu(id, menu);
        }
        // A menu put back in place has its adjustments made anew.
        m_bMenuPending = 1;
    }
}

platform::Menu CAnalyseFrame::AnalysisMenu(const platform::Menu& mainMenu)
{
    using platform::MenuEntry;
    // The fourth popup holds the display-method items, the fifth the
    // condition settings and the sixth the cursor items: the frame's menu
    // adjustments find their items there.
    static const MenuEntry kAnalysis[] = {
        {0, ID_ANA_MODE_NORMAL, nullptr, IDS_MENU_LAYOUT_NORMAL},
        {0, ID_ANA_MODE_DETAIL, nullptr, IDS_MENU_LAYOUT_DETAIL},
        {0, ID_ANA_MODE_FULL, nullptr, IDS_MENU_LAYOUT_FULL},
        {0, ID_ANA_CYCLE_MODE, nullptr, IDS_MENU_CYCLE_LAYOUT},
        {0, 0, nullptr, 0},
        {0, ID_DESIGN_MODE, nullptr, IDS_MENU_DESIGN_MODE},
        {0, ID_ANA_ALARM_STOP, nullptr, IDS_MENU_ALARM_STOP},
        {0, 0, nullptr, 0},
        {0, ID_ANA_DELETE, nullptr, IDS_ANA_MENU_DELETE},
    };
    static const MenuEntry kDisplay[] = {
        {0, ID_ANA_DISPLAY_SETTINGS, nullptr, IDS_ANA_MENU_DISPLAY_SETTINGS},
        {0, ID_ANA_DATA_DISPLAY_SETTINGS, nullptr, IDS_ANA_MENU_DATA_DISPLAY_SETTINGS},
        {0, 0, nullptr, 0},
        {0, ID_ANA_CALC_SETTINGS, nullptr, IDS_MENU_CALC_SETTINGS},
        {0, ID_ANA_FFT_SETTINGS, nullptr, IDS_MENU_FFT_SETTINGS},
        {0, 0, nullptr, 0},
        {0, ID_WAVES_DISPLAY, nullptr, IDS_ANA_MENU_WAVES},
        {0, ID_DATA_DISPLAY, nullptr, IDS_ANA_MENU_DATA},
        {0, 0, nullptr, 0},
        {0, ID_ANA_DIVIDED, nullptr, IDS_ANA_MENU_DIVIDED},
        {0, ID_ANA_CASCADE, nullptr, IDS_ANA_MENU_CASCADE},
        {0, ID_ANA_DIV, nullptr, IDS_ANA_MENU_DIV},
        {0, 0, nullptr, 0},
        {0, 0, nullptr, IDS_ANA_MENU_NEW_WINDOW},
        {1, ID_NEW_YT, nullptr, IDS_MENU_YT},
        {1, ID_NEW_DIGITAL, nullptr, IDS_MENU_DIGITAL},
        {1, ID_NEW_XY, nullptr, IDS_MENU_XY},
        {1, ID_NEW_BAR, nullptr, IDS_MENU_BAR},
        {1, ID_NEW_FFT, nullptr, IDS_MENU_FFT},
    };
    static const MenuEntry kCondition[] = {
        {0, ID_ANA_DEVICE_RECORDING, nullptr, IDS_MENU_INSTRUMENT_SETTINGS},
        {0, ID_ANA_PC_RECORDING, nullptr, IDS_MENU_PC_SETTINGS},
        {0, ID_ANA_RECORD_MEMORY, nullptr, IDS_RECORD_MEMORY_SETTINGS},
        {0, ID_ANA_AMP_SETTINGS, nullptr, IDS_AMP_SETTINGS},
        {0, ID_ANA_TRIGGER_SETTINGS, nullptr, IDS_TRIGGER_SETTINGS},
        {0, ID_ANA_SYSTEM_SETTINGS, nullptr, IDS_SYSTEM_SETTINGS},
    };
    static const MenuEntry kCursor[] = {
        {0, ID_ANA_CURSOR, nullptr, IDS_ANA_MENU_CURSOR_DISPLAY},
        {0, ID_ANA_READ_VALUE, nullptr, IDS_ANA_MENU_READ_VALUE},
        {0, ID_ANA_READ_MAX, nullptr, IDS_ANA_MENU_READ_MAX},
        {0, ID_ANA_READ_MIN, nullptr, IDS_ANA_MENU_READ_MIN},
        {0, ID_ANA_READ_Y_DIFF, nullptr, IDS_ANA_MENU_READ_Y_DIFF},
        {0, ID_ANA_READ_X_DIFF, nullptr, IDS_ANA_MENU_READ_X_DIFF},
        {0, 0, nullptr, 0},
        {0, ID_ANA_ADD_COMMENT, nullptr, IDS_ANA_MENU_COMMENT},
        {0, ID_ANA_ADD_LINE, nullptr, IDS_ANA_MENU_LINE},
    };
    // Every table text is registered before the menus are made of them.
    (void)AnalyseString(IDS_ANA_MENU_ANALYSIS);
    RegisterWindowMenuStrings();
    // The recording's window closes from the File menu too, and saves there:
    // its data and settings, or under another name.
    platform::Menu menu = WindowMenuBase(mainMenu);
    if (platform::Menu* file = menu.GetSubMenu(0)) {
        const uint32_t at = uint32_t(std::min(3, file->GetMenuItemCount()));
        file->InsertMenu(at, platform::MF_BYPOSITION | platform::MF_STRING, ID_ANA_FILE_SAVE_AS,
                         AnalyseString(IDS_ANA_MENU_SAVE_AS));
        file->InsertMenu(at, platform::MF_BYPOSITION | platform::MF_STRING, ID_FILE_SAVE,
                         AnalyseString(IDS_ANA_MENU_SAVE_DATA));
    }
    const struct {
        std::string title;
        const MenuEntry* entries;
        size_t count;
    } popups[] = {{AnalyseString(IDS_ANA_MENU_ANALYSIS), kAnalysis, std::size(kAnalysis)},
                  {WindowMenuString(IDS_MENU_DISPLAY_SETTINGS), kDisplay, std::size(kDisplay)},
                  {WindowMenuString(IDS_MENU_CONDITION), kCondition, std::size(kCondition)},
                  {AnalyseString(IDS_ANA_MENU_CURSOR), kCursor, std::size(kCursor)}};
    uint32_t position = uint32_t(std::min(2, menu.GetMenuItemCount()));
    for (const auto& p : popups)
        menu.InsertPopup(position++, platform::MF_BYPOSITION, p.title,
                         platform::Menu::FromTable(p.entries, p.count, kShellModule));
    return menu;
}

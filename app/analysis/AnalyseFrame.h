#pragma once
// CAnalyseFrame: the child frame of every analysis window. It gives the
// window its title and its menus, carries the window's display-mode,
// design-mode, print and alarm-stop commands, runs the 100 ms tick that
// stops alarms periodically and drives the view's refresh (auto-run
// stepping, held scroll-bar parts), and receives the notices of every object
// of the window's settings tree: devices, calculation, the settings pages'
// requests, spectrum analysis, spectrum displays and plug-in sheets.

#include "platform/ui/ChildFrame.h"

#include <cstdint>
#include <memory>
#include <string>

class CAnalyseDoc;
class CAnalyseDispView;
class CSettingsPane;
class CTreeData;
class SettingsPaneHost;
namespace platform {
class Menu;
struct CommandUi;
} // namespace platform

class CAnalyseFrame : public platform::ChildFrame {
public:
    static constexpr uintptr_t kTimer = 1;
    static constexpr uint32_t kTimerPeriodMs = 100;

    CAnalyseFrame();
    ~CAnalyseFrame() override;

    CAnalyseDoc* Doc() const;
    CAnalyseDispView* View() const;

    // Display mode 0 to 3 ("Normal", "Detail setting", 2, "Display in full size").
    int GetDispMode() const { return m_nDispMode; }
    void SetDispMode(int mode);
    void CycleDispMode();

    void OnTimer(uintptr_t id) override;
    // One tick of timer 1 at tick count now (milliseconds, wrapping at 2^32).
    void Tick(uint32_t now);
    // The alarm group's periodic alarm stop at tick count now.
    void RunAutomaticAlarmStop(uint32_t now);
    // Every alarm of the document resets its conditions and its output.
    void AlarmStop();

    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDeviceNotice(int32_t code, intptr_t lParam);
    void OnCalcNotice(uint32_t code, intptr_t lParam);
    // The settings pages' requests; -1 for a request without its node.
    int OnTreeRequest(uint32_t code, intptr_t lParam);
    void OnAnalysisNotice(uint32_t code, intptr_t lParam);
    void OnSheetNotice(uint32_t msg, uint32_t code, intptr_t lParam);
    // The node and its subtree are about to be deleted.
    void ForgetNode(const CTreeData& gone);

    // The settings pane beside the view follows the document's tree, its
    // current node and open page.
    void SyncSettingsPane();
    CSettingsPane* SettingsPane() const { return m_pSettingsPane.get(); }

    // The document's data path after its last separator.
    std::string FrameTitle() const;
    // The main menu with the analysis window's menus put in.
    static platform::Menu AnalysisMenu(const platform::Menu& mainMenu);
    // The condition menu of the connection mode (1: the TW8400 family's
    // connection has no trigger settings).
    void AdjustDeviceMenu();

protected:
    void OnActivate(bool active) override;

private:
    void RegisterFrameCommands();
    // File > Close: closes the window as its close box does, once the
    // command has returned.
    void CloseAfterCommand();
    void OnUpdateAmpSettings(platform::CommandUi& ui);
    void OnUpdateCalcSettings(platform::CommandUi& ui);
    void Invalidate();

    std::unique_ptr<SettingsPaneHost> m_pPaneHost;
    std::unique_ptr<CSettingsPane> m_pSettingsPane;
    int m_nDispMode = 0;
    CTreeData* m_pFftSheetNode = nullptr;
    CTreeData* m_pMapSheetNode = nullptr;
    int m_nMenuMode = 0;
    int m_bMenuPending = 1;
    bool m_bShown = false; // the window has been shown once (it then fills the program's window)

    // Shared by every analysis frame: one frame's tick is skipped while
    // another's still runs (inside a message loop of one of its steps).
    static inline int s_bInTimer = 0;
};

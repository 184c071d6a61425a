#pragma once
// CMainFrame: the program's MDI main window: the project and analysis
// toolbars (the one that fits the active window shows), the message line
// kept current by a 100 ms timer, the status bar, drop-down menus on some
// toolbar buttons and the window placement kept in INI section "WINDOW".

#include "app/shell/GlblSysData.h"
#include "platform/ui/MdiFrame.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CMariginPreviewView;
class MessageLine;
namespace platform {
class ToolBar;
class View;
} // namespace platform

// What the frame asks of the active view (acquisition and analysis views
// implement it).
class ShellViewInfo {
public:
    virtual ~ShellViewInfo() = default;
    // Index of the view's current channel, -1 when none.
    virtual int GetCurrentChannel() const { return -1; }
    // Analysis views: whether the waves display is on.
    virtual bool IsWavesDisplayOn() const { return true; }
    // The decimal-places dialog for the window; true when the user chose
    // places, which the window's values then show with.
    virtual bool RunDecimalPointDialog() { return false; }
};

class CMainFrame : public platform::MdiFrame {
public:
    static constexpr int kTimerPeriodMs = 100;
    static constexpr const char* kClassName = "KorundexQXforScanner";

    CMainFrame();
    ~CMainFrame() override;

    // Toolbars, message line, status bar, start message and timer; false
    // when any of them cannot be made.
    bool Create();

    // Draws the window now, with whatever waits to be drawn, before a long
    // step of start-up keeps the message loop from running.
    void PaintNow();
    void RestorePlacement();
    void SavePlacement();
    void ShowToolbarsFor(uint32_t templateId);
    void RefreshMessageLine();
    // The resource number of the active window's template, 116 when none.
    uint32_t ActiveTemplateId() const;
    // 1 when the active window is an analysis window, else 0.
    int IsAnalyseActive() const;
    // The drop-down menu of a toolbar button at the button's lower-left corner.
    void OnToolbarDropDown(uint32_t command, platform::Rect buttonScreen);
    // Picture of the analysis toolbar's waveform/data button (waves off: 4, else 17).
    void SetWaveButtonImage(bool wavesOff);
    // Invalidates and repaints the window and all its children.
    void RedrawAll();
    // File > Print Preview and File > Print of the active window.
    void OnFilePrintPreview();
    void OnFilePrint();
    // The print preview of view; closed is called when the user closes it.
    void OnFilePrintPreview(platform::View* view, std::function<void()> closed);
    // Closes the open print preview without asking (its view is going).
    void ClosePrintPreview();
    // The open print preview; null when none.
    CMariginPreviewView* GetPrintPreview() const;
    // The menu bar without any window's menus.
    const platform::Menu& MainMenu() const { return m_mainMenu; }
    // The menu bar while a window of templateId is active (the main menu
    // for every other window and when none is active).
    void SetTemplateMenu(uint32_t templateId, platform::Menu menu);
    bool HasTemplateMenu(uint32_t templateId) const { return m_templateMenus.count(templateId) != 0; }

    std::vector<ScreenFont> ScreenFonts() const;
    platform::ToolBar* ProjectToolBar() const { return m_projectBar; }
    platform::ToolBar* AnalysisToolBar() const { return m_analysisBar; }
    MessageLine* GetMessageLine() const { return m_messageLine.get(); }
    bool IsTimerRunning() const;
    bool IsProjectToolBarWanted() const { return m_bShowProjectBar != 0; }
    bool IsAnalysisToolBarWanted() const { return m_bShowAnalysisBar != 0; }

    bool OnClose() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void OnToggleToolBar();
    void OnUpdateDisplayMode(platform::CommandUi& ui, bool waves) const;
    void KillTimer();

    struct Impl;
    std::unique_ptr<Impl> d;
    platform::ToolBar* m_projectBar = nullptr;
    platform::ToolBar* m_analysisBar = nullptr;
    std::unique_ptr<MessageLine> m_messageLine;
    int32_t m_bShowProjectBar = 1;
    int32_t m_bShowAnalysisBar = 1;
    bool m_placementSaved = false;
    platform::Menu m_mainMenu;
    std::map<uint32_t, platform::Menu> m_templateMenus;
    uint32_t m_menuTemplate = 0; // the template whose menu the bar shows, 0 the main menu
};

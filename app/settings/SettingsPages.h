#pragma once
// The program's settings pages as the windows open them: each node kind of a
// project tree has its page, shown beside the tree while the node is selected
// (modeless) or run to its end (the sheet group, the channels' advanced
// settings, the decimal point and the add-sheet dialog). The windows reach
// them through one factory; the default factory makes none and runs none
// (the pages are added to the program separately), except that its add-sheet
// dialog asks for the sheet at once, as a user pressing OK would.

#include <cstdint>
#include <memory>

class CTreeData;
namespace platform {
class Dialog;
class MessageTarget;
} // namespace platform

enum class SettingsPageKind {
    DevRoot,      // device root (0x10000)
    MoniRoot,     // display window root (0x30000)
    DispRoot,     // display window (0x30001)
    Sheet,        // sheet group (0x31000), modal
    SheetYT,      // Y-T sheet
    SheetXY,      // X-Y sheet
    SheetDigit,   // digital sheet
    SheetCamInfr, // camera sheet
    SheetBar,     // bar sheet
    DispBKGD,     // picture group
    SheetBMP,     // picture
    Report,       // report
    ReportCmnt,   // comment
    ReportLine,   // line
    Alarm,        // alarm group
    AlarmDat,     // alarm
    SheetYTDat,   // Y-T channel's advanced settings, modal
    SheetXYDat,   // X-Y channel's advanced settings, modal
    SheetDigitDat, // digital channel's advanced settings, modal
    SheetBarDat,  // bar channel's advanced settings, modal
    DecimalPoint, // default decimal places, modal
    SheetMap,     // map sheet (0x31700): the page of the map sheet library
    SheetFft,     // FFT graph sheet (0x31600): its display object's own settings
    CalcChannel,  // calculation channel (0x21000): the channel's own setting dialog
};

// A modeless page open for one node.
class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    // The node the page edits (it must not outlive it: a window closes the
    // page before the node goes).
    virtual CTreeData* Node() const = 0;
    // The page's window, shown in the window's settings pane; null when it has none.
    virtual platform::Dialog* PageDialog() { return nullptr; }
    // The display-root page refreshes its time-axis values on the window's tick.
    virtual bool IsDisplayRootPage() const { return false; }
    virtual void RefreshOnTimer() {}
    // A Y-T or X-Y sheet's page: the window flipped the sheet's "Cascade"
    // flag; the page shows the new state of its toggle.
    virtual void OnCascadeFlipped() {}
    // A Y-T sheet's page: the window flipped the sheet's cursor display, a
    // read-out bit (1, 2, 4, 8 or 16) or its "DIV display"; the page shows
    // the new state of that button.
    virtual void OnCursorDisplayFlipped() {}
    virtual void OnReadoutFlipped(uint32_t /*bit*/) {}
    virtual void OnDivDisplayFlipped() {}
    // The window's layout design mode was switched: pages whose buttons
    // change the layout follow it.
    virtual void OnDesignModeChanged() {}
};

// The add-sheet dialog's request to the window that opened it: select the
// sheet group and add a sheet of the kind (WM_USER+102, code 3).
struct AddSheetRequest {
    intptr_t group = 0;  // the sheet group node
    intptr_t kind = 0;   // the sheet kind to add
};

class SettingsPageFactory {
public:
    virtual ~SettingsPageFactory() = default;
    // The modeless page of kind for node, its notices to owner; null when
    // there is none.
    virtual std::unique_ptr<SettingsPage> MakePage(SettingsPageKind kind, CTreeData& node,
                                                   platform::MessageTarget* owner);
    // Runs a modal page for node (none for the decimal point); its result.
    virtual int RunModalPage(SettingsPageKind kind, CTreeData* node, platform::MessageTarget* parent,
                             platform::MessageTarget* owner);
    // The add-sheet dialog for a sheet group and the channel kind of the new
    // sheet; on OK it asks owner (WM_USER+102) to add the sheet.
    virtual int RunAddSheet(CTreeData& sheetGroup, int32_t channelKind, platform::MessageTarget* owner);
};

// The factory in use (the default one unless the program or a test installed another).
SettingsPageFactory& GetSettingsPages();
void SetSettingsPages(SettingsPageFactory* factory);

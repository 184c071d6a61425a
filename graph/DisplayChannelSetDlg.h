#pragma once
// CDisplayChannelSetDlg: a display channel's settings dialog ("FFT Advanced
// settings", dialog 1004): the analysis channel it shows, its name, both
// axes, the sheet-wide toggles and read-outs of its display, and the saved
// cursor records (at most 10). Changes are written at once and announced
// (code 4) so the sheet redraws while the dialog is open. It runs modally
// from the channel's ShowSetting; a close request (the channel deleted from
// inside it) ends it with kClosedOnRequest. The number checks serve texts
// typed on the sheet as well. Tests may derive from it without a window.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/SettingWnd.h"
#include "graph/DispSpectInf.h"

class CDisplayChannel;
class CDisplayDevice;

class CDisplayChannelSetDlg : public CSettingWnd {
public:
    static constexpr uint32_t kDialogId = 1004;
    // The result of a dialog ended by a close request.
    static constexpr int kClosedOnRequest = 2;
    static constexpr uintptr_t kCloseTimer = 14270;
    static constexpr int IDC_ANALYSIS = 1033;
    static constexpr int IDC_NAME = 1032;
    static constexpr int IDC_ADD_CHANNEL = 1016;
    static constexpr int IDC_ALLOCATE = 1018;
    static constexpr int IDC_DELETE = 1011;
    static constexpr int IDC_CASCADE = 1014;
    static constexpr int IDC_GRID = 1015;
    static constexpr int IDC_SCALE = 1022;
    static constexpr int IDC_TRANSPARENCY = 1013;
    static constexpr int IDC_X_SCALE = 1026;
    static constexpr int IDC_Y_SCALE = 1027;
    static constexpr int IDC_X_RANGE = 2032;
    static constexpr int IDC_Y_RANGE = 1028;
    static constexpr int IDC_X_MIN = 2028;
    static constexpr int IDC_X_MAX = 2030;
    static constexpr int IDC_Y_MIN = 1024;
    static constexpr int IDC_Y_MAX = 1025;
    static constexpr int IDC_X_FORMAT = 1204;
    static constexpr int IDC_Y_FORMAT = 1205;
    static constexpr int IDC_READOUT = 1017;
    static constexpr int IDC_FLAG_FIRST = 1046;
    static constexpr int IDC_FLAG_LAST = 1052;
    static constexpr int IDC_CURSOR_KIND = 1019;
    static constexpr int IDC_SAVE = 1020;
    static constexpr int IDC_UNSAVE = 1021;
    static constexpr int IDC_SAVED = 1002;
    static constexpr int IDC_OK = 1542;
    static constexpr int IDC_CLOSE = 1543;
    static constexpr uint32_t kMsgReload = 0x0400 + 400;

    CDisplayChannelSetDlg();
    ~CDisplayChannelSetDlg() override;

    // Runs the dialog modally for channel, announcing changes to window
    // with message; its result.
    virtual int DoModal(CDisplayChannel* channel, platform::MessageTarget* parent, uint32_t message,
                        platform::MessageTarget* window);
    // Asks a running dialog to end; it does with kClosedOnRequest.
    virtual void RequestClose();
    // 0: the records into the controls; 1: the controls into the records.
    virtual int Exchange(int store);
    // Saves the cursors as they stand now (at most 10 records); false when full.
    bool SaveCursors();

    // Typed numbers: 0 valid; 1 malformed; 2 holding a character that no
    // number has. A text over 30 characters, or a '-' not in front, is 1.
    static int CheckBasicString(std::string_view text);
    // 0 valid, else 1: two decimal marks, more than 4 decimals, 7 or more
    // integer digits, 31 or more characters, or any character other than
    // digits, '.' and a leading '-'.
    static int CheckFormatString(std::string_view text);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(uintptr_t id) override;
    bool HasTemplate() const override { return true; }

private:
    CDisplayDevice* Display() const;
    void Announce();
    void StoreAndAnnounce();
    void HandToSheetDialog();
    void FillSaved();
    // The saved-cursor list's columns: the shares of the list's width, each
    // widened to its heading where the share is narrower, the dialog
    // widened when they need more than the list has.
    void InsertSavedColumns();
    void RebuildSavedFromList();
    void OnLimitChange(int id);
    void OnLimitLeft(int id);
    void OnScaleChange(bool x);
    void OnAnalysisChannel();
    void OnColumnClick(int column);
    void DeleteSaved();
    void Allocate();
    void EnableCursorPart();
    double LimitOf(int id) const;

    CDisplayChannel* m_channel = nullptr;
    uint32_t m_message = 0;
    platform::MessageTarget* m_window = nullptr;
    CColorButton m_cascade, m_grid, m_scale, m_readout;
    std::vector<DISP_CURSOR_SAVE> m_saved;
    int m_closeRequest = 2;
    bool m_editing = false;
};

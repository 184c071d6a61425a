#pragma once
// CDisplaySetDlg: the display settings dialog ("FFT settings", dialog 1003)
// of a spectrum display: sheet name, transparency, the cascade, grid and
// scale toggles, both axes' scaling, limits and number formats, the cursor
// read-outs, and the axis settings passed on to every display channel. Every
// change goes into the display's DISP_SPECT_INF at once and is announced
// through the callback, so the sheet redraws. Tests may derive from it and
// make it through CDisplayDialogMaker without a window.

#include <cstdint>
#include <string>
#include <vector>

#include "framework/dialogs/ColorButton.h"
#include "framework/dialogs/OwnerCallBack.h"
#include "framework/dialogs/SettingWnd.h"

class CDisplayDevice;
struct DISP_SPECT_INF;

class CDisplaySetDlg : public CSettingWnd {
public:
    static constexpr uint32_t kDialogId = 1003;
    static constexpr int IDC_NAME = 1021;
    static constexpr int IDC_TRANSPARENCY = 1013;
    static constexpr int IDC_CASCADE = 1014;
    static constexpr int IDC_GRID = 1015;
    static constexpr int IDC_SCALE = 1022;
    static constexpr int IDC_ADD_CHANNEL = 1016;
    static constexpr int IDC_ALLOCATE = 1018;
    static constexpr int IDC_DELETE = 1011;
    static constexpr int IDC_X_ALL = 2033;
    static constexpr int IDC_Y_ALL = 2034;
    static constexpr int IDC_X_SCALE = 1026;
    static constexpr int IDC_Y_SCALE = 1027;
    static constexpr int IDC_X_RANGE = 2032;
    static constexpr int IDC_Y_RANGE = 2031;
    static constexpr int IDC_X_MIN = 2028;
    static constexpr int IDC_X_MAX = 2030;
    static constexpr int IDC_Y_MIN = 1024;
    static constexpr int IDC_Y_MAX = 1025;
    static constexpr int IDC_X_FORMAT = 1204;
    static constexpr int IDC_Y_FORMAT = 1205;
    static constexpr int IDC_CURSOR_LABEL = 1109;
    static constexpr int IDC_READOUT = 1017;
    static constexpr int IDC_FLAG_FIRST = 1046; // 1046-1052: position ... arrow
    static constexpr int IDC_FLAG_LAST = 1052;
    static constexpr int IDC_CURSOR_KIND = 1019;
    static constexpr int IDC_OK = 1542;
    static constexpr int IDC_CANCEL = 1543;
    static constexpr uint32_t kMsgReload = 0x0400 + 400;
    // (code, data, user): 2 add a display channel, 4 settings changed, 7
    // delete the sheet.
    using CallBack = OwnerCallBack::Fn;

    CDisplaySetDlg();
    ~CDisplaySetDlg() override;

    // Binds the dialog to display, the owner's notice message and window,
    // and makes its modeless window inside parent; non-zero when there is one.
    virtual int Create(CDisplayDevice* display, platform::MessageTarget* parent, uint32_t message,
                       platform::MessageTarget* window);
    // Runs the dialog modally, bound as Create binds it; its result.
    virtual int DoModal(CDisplayDevice* display, platform::MessageTarget* parent, uint32_t message,
                        platform::MessageTarget* window);
    // Replaces the callback and its user value.
    virtual void SetCallBack(CallBack callBack, void* user);
    // 0: reload the controls from the display's record; 1: store them into it.
    virtual int Exchange(int store);
    // Copies the sheet-wide values the dialog holds (transparency, grid,
    // cascade, sheet name, scale) into inf; false when it holds none (this
    // dialog writes them at once).
    virtual bool CopySheetSettings(DISP_SPECT_INF& inf) const;
    // Stores the controls and announces the change (code 4); 0.
    int Apply();
    // Showing the window keeps the records as they are, for Cancel.
    void ShowWindow(bool show) override;
    // The toggles and transparency from a channel's dialog, then stored.
    void SetToggles(int cascade, int grid, int scale, int transparency);
    // The read-out items (flag word) and the "Display" toggle from a
    // channel's dialog, then stored.
    void SetReadout(int flags, int display);

    // Axis modes from the controls and back: X 1, 2, 4, 5; Y 1-8.
    static int XMode(bool log, int range);
    static int YMode(bool log, int range);
    static void SplitXMode(int mode, bool& log, int& range);
    static void SplitYMode(int mode, bool& log, int& range);
    // A limit as shown: "%6.4f" without trailing zeros, ".0" when whole.
    static std::string FormatLimit(double value);
    // A limit as typed, as the edit keeps it: empty becomes "0"; a text
    // with a second '.', a fifth decimal, a seventh integer digit, 31
    // characters or a stray character loses its last character, as does a
    // negative or a lone "-" on a logarithmic axis.
    static std::string CleanLimit(std::string text, bool log);
    // Why an X range cannot be drawn: 0 when it can, else the id of the
    // message that says so (a logarithmic axis needs a minimum above 0, and
    // no axis takes a maximum below its minimum).
    static uint32_t XRangeRefusal(double min, double max, bool log);
    // Whether the X range typed into d (this dialog or a channel's, which
    // share the control ids) is refused; leaving is the edit the focus
    // leaves (0 on OK), which decides whether the user is told why, under
    // title. The texts stay as typed, to be corrected.
    static bool RefuseXRange(platform::Dialog& d, int leaving, const std::string& title);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    bool HasTemplate() const override { return true; }

    // Calls the callback; 0 without one.
    int DoCallBack(uint32_t code, intptr_t data);

    OwnerCallBack m_callBack;

private:
    void EnableAxes();
    void OnLimitChange(int id);
    void OnLimitLeft(int id);
    void OnScaleChange(bool x);
    void OnAllAxis(int id);
    void PassToChannels();
    void Allocate();
    double LimitOf(int id) const;
    void TakeSnapshot();
    void RestoreSnapshot();

    CDisplayDevice* m_display = nullptr;
    uint32_t m_message = 0;
    platform::MessageTarget* m_window = nullptr;
    CColorButton m_cascade, m_grid, m_scale, m_readout;
    bool m_editing = false;
    bool m_modal = false;
    // The records when the dialog was shown: Cancel goes back to them.
    std::vector<uint8_t> m_snapshot;
};

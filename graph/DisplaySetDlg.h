#pragma once
// CDisplaySetDlg: the display settings dialog ("FFT settings", dialog 1003)
// as the spectrum display sees it. This base has no window and does
// nothing, so a display works without one; the program's dialog derives
// from it and is made through CDisplayDialogMaker.

#include <cstdint>

#include "framework/dialogs/SettingWnd.h"

class CDisplayDevice;
struct DISP_SPECT_INF;

class CDisplaySetDlg : public CSettingWnd {
public:
    static constexpr uint32_t kDialogId = 1003;
    // (code, data, user): 2 add a display channel, 4 settings changed, 7
    // delete the sheet.
    using CallBack = int (*)(uint32_t code, intptr_t data, void* user);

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
    // cascade, sheet name, scale) into inf; false when it holds none.
    virtual bool CopySheetSettings(DISP_SPECT_INF& inf) const;

protected:
    // Calls the callback; 0 without one.
    int DoCallBack(uint32_t code, intptr_t data);

    CallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
};

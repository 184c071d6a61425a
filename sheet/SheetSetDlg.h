#pragma once
// CSheetSetDlg: the settings dialog of a sheet as a whole, a modeless child
// that the program places in its settings pane. This base shows only OK and
// Cancel and edits nothing; a sheet kind derives its own dialog, moves
// values between its controls and the sheet's SHEET_INFO in UpdateDlgData
// and returns it from CSheet::CreateSheetSetDlg. The dialog talks back
// through the sheet's CallBackProc, or posts to the owner itself.
//
// Enter never closes it (OK does nothing); Cancel puts the record's values
// back into the controls and leaves the record as it is.

#include <cstdint>

#include "framework/dialogs/SettingWnd.h"

class CSheet;

// The look of the base templates of both sheet dialogs: OK and Cancel in a row.
void AddSheetDialogButtons(platform::Dialog& dialog);

class CSheetSetDlg : public CSettingWnd {
public:
    static constexpr uint32_t IDD = 4000;

    explicit CSheetSetDlg(platform::MessageTarget* parent = nullptr);
    CSheetSetDlg(uint32_t templateId, platform::MessageTarget* parent);
    ~CSheetSetDlg() override;

    // Keeps the sheet, the owner and its message and makes the window as a
    // child of parent; non-zero when there is one.
    virtual int Create(CSheet* sheet, platform::MessageTarget* parent, uint32_t message,
                       platform::MessageTarget* owner);
    virtual CSheet* GetSheetPtr();
    // Takes the controls' values (UpdateDlgData 1) and, when that moved any,
    // tells the sheet (event 4). 0.
    virtual int Apply();
    // Non-zero: controls to the record; 0: record to controls. The base
    // moves nothing and answers 0.
    virtual int UpdateDlgData(int toData);
    // The sheet's CallBackProc (event, value), when there is a sheet.
    virtual void DoCallBackFunc(uint32_t event, int32_t value);
    // Posts the sheet's message to the owner, when there is one.
    virtual void PostMessage2ParentWnd(uint32_t wParam, int32_t lParam);

    uint32_t GetTemplateId() const { return m_templateId; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnCancel() override { UpdateDlgData(0); }

    platform::MessageTarget* m_parentWnd = nullptr;
    int32_t m_flag = 0;
    uint32_t m_templateId = IDD;
    CSheet* m_sheet = nullptr;
    platform::MessageTarget* m_ownerWnd = nullptr;
    uint32_t m_message = 0;
    int32_t m_reserved = 0;
};

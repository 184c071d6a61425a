#pragma once
// CSheetChannelSetDlg: the settings dialog of one sheet channel, a modeless
// child like the sheet's own. This base shows only OK and Cancel; a sheet
// kind with channels derives its own.

#include <cstdint>

#include "framework/dialogs/SettingWnd.h"

class CSheetChannel;

class CSheetChannelSetDlg : public CSettingWnd {
public:
    static constexpr uint32_t IDD = 4001;

    explicit CSheetChannelSetDlg(platform::MessageTarget* parent = nullptr);
    CSheetChannelSetDlg(uint32_t templateId, platform::MessageTarget* parent);
    ~CSheetChannelSetDlg() override;

    virtual int Create(CSheetChannel* channel, platform::MessageTarget* parent, uint32_t message,
                       platform::MessageTarget* owner);
    virtual CSheetChannel* GetDisplayChPtr();
    // The base moves nothing and answers 1.
    virtual int UpdateDlgData(int toData);
    virtual void SetupDeviceList() {}
    // Loads the controls, then tells the channel's sheet (event 4); 1, or 0
    // without a channel or sheet.
    virtual int Apply();
    // Tells the sheet only (event 4); 1, or 0 without a channel or sheet.
    virtual int ApplyDisplay();
    virtual int PreShowWindow(int show);

    uint32_t GetTemplateId() const { return m_templateId; }

protected:
    void OnCreateControls() override;
    void OnOK() override {}

    platform::MessageTarget* m_parentWnd = nullptr;
    int32_t m_flag = 0;
    uint32_t m_templateId = IDD;
    CSheetChannel* m_channel = nullptr;
    platform::MessageTarget* m_ownerWnd = nullptr;
    uint32_t m_message = 0;
};

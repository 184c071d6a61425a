#pragma once
// CConnectDevDlg: how a user connects an instrument. It lists the device
// series of the loaded plug-ins that match the record's series, shows the
// connection page the chosen plug-in makes, and on "Connect" returns a
// connection record naming the plug-in and carrying the page's interface
// parameters.

#include <vector>

#include "framework/PluginRecords.h"
#include "platform/ui/Dialog.h"

class CConnectDevPage;

class CConnectDevDlg : public platform::Dialog {
public:
    static constexpr int IDD = 2301;
    static constexpr int IDC_DEVICE = 2157;
    static constexpr int IDC_PAGE_PLACE = 2316;

    explicit CConnectDevDlg(platform::MessageTarget* parent = nullptr);
    ~CConnectDevDlg() override;

    // The record to edit: its series selects the plug-ins offered.
    void SetConnectInf(const DevConnectBlock& inf);
    // 0 (nothing copied) when the record names no series or no interface;
    // else the record and 1.
    int GetConnectInf(DevConnectBlock& inf) const;

    int GetChosenIndex() const { return m_chosen; }
    int GetOfferedCount() const { return int(m_offered.size()); }
    CConnectDevPage* GetPage(int index) const;
    void OnSelchangeComboSelDevice();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;
    void ShowConnectDevPage(int index);

private:
    int m_chosen = -1;
    std::vector<tPluginInf> m_offered;
    std::vector<CConnectDevPage*> m_pages; // owned; null where a plug-in made none
    DevConnectBlock m_connect;
};

#pragma once
// CConnectPCMCIADlg: the child page for a PC card: its device name, chosen
// from the names given, and its device number 0 to 7 (shown 1 to 8).

#include <string>
#include <vector>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ConnectRecords.h"

class CConnectPCMCIADlg : public CChildDlg {
public:
    static constexpr int IDD = 2325;
    static constexpr int IDC_DEVICE_NO = 2308;
    static constexpr int IDC_DEVICE_NAME = 2315;

    explicit CConnectPCMCIADlg(platform::MessageTarget* parent = nullptr);
    ~CConnectPCMCIADlg() override;

    bool Create(platform::MessageTarget* parent);
    void SetDeviceNameList(const std::vector<std::string>& names);
    int SetData(const tPcmciaInf& inf);
    int GetData(tPcmciaInf& inf);
    void OnCbnSelchangeComboPcmciaDeviceNo();
    void OnCbnSelchangeComboPcmciaDeviceName();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    // Accepts only a number 1 to 8 and a chosen name.
    void OnOK() override;

private:
    std::vector<std::string> m_names;
    tPcmciaInf m_pcmcia;
};

#pragma once
// CConnectPCIDlg: the child page for a board on the PCI bus: its device
// number 0 to 7 (shown 1 to 8).

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ConnectRecords.h"

class CConnectPCIDlg : public CChildDlg {
public:
    static constexpr int IDD = 2324;
    static constexpr int IDC_DEVICE_NO = 2307;

    explicit CConnectPCIDlg(platform::MessageTarget* parent = nullptr);
    ~CConnectPCIDlg() override;

    bool Create(platform::MessageTarget* parent);
    int SetData(const tPciInf& inf);
    int GetData(tPciInf& inf);
    void OnSelchangeComboPciDeviceNo();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    // Accepts only a number 1 to 8.
    void OnOK() override;

private:
    tPciInf m_pci;
};

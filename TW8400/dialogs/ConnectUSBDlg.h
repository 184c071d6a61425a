#pragma once
// CConnectUSBDlg: the USB child page of the instrument's connection page:
// the instrument's number 1 to 8 on the USB link.

#include "TW8400/dialogs/ConnectRecordsTW.h"
#include "framework/dialogs/ChildDlg.h"

class CConnectUSBDlg : public CChildDlg {
public:
    static constexpr int IDD = 901;
    static constexpr int IDC_DEVICE_NO = 1011;

    explicit CConnectUSBDlg(platform::MessageTarget* parent = nullptr);
    ~CConnectUSBDlg() override;

    bool Create(platform::MessageTarget* parent);
    // With a window and a selection, the number from the list first. 1.
    int GetData(tUsbInf& inf);
    // Stores inf; the list is left as it is. 1.
    int SetData(const tUsbInf& inf);
    void OnSelchangeComboUSBDeviceNo();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override { OnSelchangeComboUSBDeviceNo(); }

private:
    tUsbInf m_usb;
};

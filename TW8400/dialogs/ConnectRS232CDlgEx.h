#pragma once
// CConnectRS232CDlgEx: the serial child page of the instrument's connection
// page: the COM port (of the ports on this machine) and the baud rate; the
// other line settings are shown but fixed.

#include <string>
#include <vector>

#include "TW8400/dialogs/ConnectRecordsTW.h"
#include "framework/dialogs/ChildDlg.h"

class CConnectRS232CDlgEx : public CChildDlg {
public:
    static constexpr int IDD = 900;
    static constexpr int IDC_PORT = 30001;
    static constexpr int IDC_BAUD = 30002;
    static constexpr int IDC_DATA_BITS = 30003;
    static constexpr int IDC_PARITY = 30006;
    static constexpr int IDC_STOP_BITS = 30007;
    static constexpr int IDC_FLOW = 7109;
    static constexpr int kDefaultBaud = 19200;

    explicit CConnectRS232CDlgEx(platform::MessageTarget* parent = nullptr);
    ~CConnectRS232CDlgEx() override;

    bool Create(platform::MessageTarget* parent);
    // With a window the record is refreshed from the controls first. 1.
    int GetData(tRs232cInf* inf);
    // Takes inf; with a window selects its items. 1.
    int SetData(const tRs232cInf* inf);
    void OnSelchangeComPort();

    // The COM ports of this machine; the count.
    static int EnumComPorts(std::vector<std::string>& list);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void ShowBaudRate();
    // Selects the last item of combo id whose data is value; false when none is.
    bool SelectByData(int id, int value);

    tRs232cInf m_rs232c;
    int m_defaultBaud = kDefaultBaud;
};

#pragma once
// CConnectRS232CDlg: the serial child page of a connection page: the COM
// ports of this machine, and the line settings the framework's serial
// connection uses (shown, not edited).

#include <cstdint>
#include <string>
#include <vector>

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ConnectRecords.h"

class CConnectRS232CDlg : public CChildDlg {
public:
    static constexpr int IDD = 2310;
    static constexpr int IDC_SPEED = 2292;
    static constexpr int IDC_DATA_BITS = 2293;
    static constexpr int IDC_PARITY = 2294;
    static constexpr int IDC_STOP_BITS = 2295;
    static constexpr int IDC_FLOW = 2296;
    static constexpr int IDC_PORT = 2312;

    explicit CConnectRS232CDlg(platform::MessageTarget* parent = nullptr);
    ~CConnectRS232CDlg() override;

    bool Create(platform::MessageTarget* parent);
    // Takes inf; with a window selects its port (or the first). 1.
    int SetData(const tComInf& inf);
    // The selected port's name and number into inf (no port selected: the
    // name held). 1.
    int GetData(tComInf& inf);
    void OnSelchangeComboComPort();

    // The COM ports present on this machine; the count.
    static int GetComPortList(std::vector<std::string>& list);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void DispComSetting();

private:
    std::string m_speedText, m_dataText, m_parityText, m_stopText, m_flowText;
    tComInf m_com;
    int32_t m_speed = 38400;
    uint8_t m_dataBits = 8;
    uint8_t m_parity = 0;
    uint8_t m_stopBits = 0;
};

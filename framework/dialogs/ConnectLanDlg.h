#pragma once
// CConnectLanDlg: the LAN child page of a connection page: an address typed
// in, or one of the recently connected addresses (history mode). The
// address is checked: text that is not a dotted IPv4 address is refused.

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/ConnectRecords.h"

#include <optional>
#include <string>
#include <vector>

class CConnectLanDlg : public CChildDlg {
public:
    static constexpr int IDD = 2309;
    static constexpr int IDC_ADDRESS = 2000;
    static constexpr int IDC_HISTORY = 2302;
    static constexpr int IDC_TYPING_MODE = 2307;
    static constexpr int IDC_HISTORY_MODE = 2308;

    explicit CConnectLanDlg(platform::MessageTarget* parent = nullptr);
    ~CConnectLanDlg() override;

    bool Create(platform::MessageTarget* parent);
    // The addresses to offer in history mode, most recent first (call before
    // Create); without them the page offers the default recent addresses.
    void SetHistory(std::vector<std::string> recent) { m_history = std::move(recent); }
    // Takes inf; with a window the page shows its address in typing mode. 1.
    int SetData(const tTcpInf& inf);
    // Takes the address of the mode chosen into inf: 1, or 0 when the text
    // is not an address (the page says so, inf is untouched).
    int GetData(tTcpInf& inf);
    // 0 typing, 1 history.
    int GetMode() const { return m_mode; }

    void OnRadioAddrSel();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    void EnableByMode();

    int m_mode = 0;
    tTcpInf m_tcp;
    std::optional<std::vector<std::string>> m_history;
};

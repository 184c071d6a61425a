#pragma once
// CConnectDevDlg: how a user connects an instrument. It lists the device
// series of every loaded plug-in (the record's own series chosen first),
// shows the connection page the chosen plug-in makes, and on "Connect"
// returns a connection record naming the plug-in and carrying the page's
// interface parameters.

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

    // The record to edit: its series is the one chosen when the dialog opens.
    void SetConnectInf(const DevConnectBlock& inf);
    // The record is a connection that was tried and failed, asked for again:
    // its series' page shows the record's interface and address as they
    // were given, not its own defaults.
    void ShowGivenConnection(bool on) { m_showGiven = on; }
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
    // Hands the record's interface parameters to the page of entry index
    // when they are to be shown as given (ShowGivenConnection).
    void ShowGivenOnPage(int index);
    // The entry of the record's own plug-in (its series and sub-id, else its
    // series), or the first.
    int PresetEntry() const;

private:
    int m_chosen = -1;
    std::vector<tPluginInf> m_offered;
    std::vector<int> m_tableIndex; // each offered plug-in's place in the loader's table
    std::vector<CConnectDevPage*> m_pages; // owned; null where a plug-in made none
    DevConnectBlock m_connect;
    bool m_showGiven = false;
};

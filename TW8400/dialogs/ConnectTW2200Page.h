#pragma once
// CConnectTW2200Page: the page the instrument library shows in the
// connection dialog: a list of the communication interfaces its family
// offers and, in the access-point frame, the child page of the chosen one
// (LAN, serial or USB). All three child pages are made up front; choosing an
// interface only shows one.

#include <cstdint>
#include <memory>

#include "TW8400/InstrumentModel.h"
#include "framework/dialogs/ConnectDevPage.h"

class CConnectLanDlg;
class CConnectRS232CDlgEx;
class CConnectUSBDlg;

class CConnectTW2200Page : public CConnectDevPage {
public:
    static constexpr uint32_t IDD = 106;
    static constexpr int IDC_INTERFACE = 2156;

    explicit CConnectTW2200Page(platform::MessageTarget* parent,
                                const CInstrumentModel& model = CInstrumentModel::TW8400());
    ~CConnectTW2200Page() override;

    bool Create(platform::MessageTarget* parent) override;
    // With a window: the interface chosen and its child page's record (0
    // when that page refuses what was typed). Then the whole record. 1.
    int GetData(tConnectInf* inf) override;
    // Takes inf and hands its interface record to the child page of its type.
    int SetData(tConnectInf* inf) override;

    void FillInterfaceCombo();
    void ShowInterfacePage(int item);
    void OnSelchangeComboConnect();

    CConnectLanDlg* GetLanPage() const { return m_lan.get(); }
    CConnectRS232CDlgEx* GetSerialPage() const { return m_serial.get(); }
    CConnectUSBDlg* GetUsbPage() const { return m_usb.get(); }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnDestroyChild() override;

private:
    const CInstrumentModel& m_model;
    std::unique_ptr<CConnectRS232CDlgEx> m_serial;
    std::unique_ptr<CConnectUSBDlg> m_usb;
    std::unique_ptr<CConnectLanDlg> m_lan;
};

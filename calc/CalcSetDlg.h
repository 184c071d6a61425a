#pragma once
// CCalcSetDlg: the calculation settings dialog ("Calculation Settings"). It
// lists the calculation channels of one manager, adds channels of a chosen
// kind or from the registered expressions (through the manager's request
// callback, so the manager adds them and tells its window) and opens a
// channel's own setting dialog. The manager runs it modally. Cancel gives
// the manager back the channels it had when the dialog opened.

#include <cstdint>
#include <string>
#include <vector>

#include "calc/CalcInf.h"

#include "framework/dialogs/ChildDlg.h"
#include "framework/dialogs/OwnerCallBack.h"

class CCalc;

class CCalcSetDlg : public CChildDlg {
public:
    static constexpr int IDD = 3000;
    static constexpr int IDC_KIND = 3000;
    static constexpr int IDC_LIST = 3011;
    static constexpr int IDC_ADD = 3628;
    static constexpr int IDC_CHANGE = 3626;
    static constexpr int IDC_REGISTERED = 3;
    static constexpr int IDC_OK = 3629;
    static constexpr int IDC_CANCEL = 5;
    static constexpr uint32_t kMsgReload = 0x0400 + 400;
    // The kinds of the kind combo, in its order: the formula first.
    static constexpr int kKinds[10] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8};

    using CallBack = OwnerCallBack::Fn;

    CCalcSetDlg(CCalc* calc, platform::MessageTarget* parent, uint32_t message, platform::MessageTarget* owner);
    ~CCalcSetDlg() override;

    void SetCallBack(CallBack callBack, void* context);
    // The controls reloaded and the list rebuilt.
    void Reload();
    // Asks the manager to add a channel of the kind chosen in the combo.
    void AddChannel();
    // Runs the setting dialog of the selected row's channel.
    void ChangeSetting();
    // Runs the registered expressions and adds the one chosen.
    void AddRegistered();
    int SelectedRow() const { return m_row; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void FillList();
    int DoCallBack(uint32_t code, intptr_t data);
    // The channels the manager had when the dialog opened: the added ones
    // go, the changed ones take their records back, and the manager's
    // owner hears of it as of any change.
    void RollBack();

    CCalc* m_calc;
    uint32_t m_message;
    platform::MessageTarget* m_owner;
    int m_kindIndex = 0;
    int m_row = 0;
    OwnerCallBack m_callBack;
    std::vector<CALC_INF> m_opened; // the channels' records when the dialog opened
};

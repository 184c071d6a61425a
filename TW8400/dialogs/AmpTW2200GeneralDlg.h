#pragma once
// CAmpTW2200GeneralDlg: the settings window of one instrument channel: its
// signal name, input type, range, decimal point, line colour, reference
// junction, gauge factor and balance value, and in its page the physical
// conversion, the unit and the live value. It works on the channel's own
// record and keeps an undo copy of it; Apply tells the channel's device,
// which sends the channel to the instrument. Shown modeless for the
// project tree's channel node, or run modally from the channel list. The
// TW2200 family's form has no OK and Cancel.

#include <atomic>
#include <cstdint>
#include <memory>

#include "TW8400/dialogs/AmpSetDlgBase.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "framework/AmpInf.h"
#include "framework/dialogs/ColorButton.h"

class CAmpTW2200DispDataDlg;

class CAmpTW2200GeneralDlg : public CAmpSetDlgBase {
public:
    static constexpr uint32_t kTemplate = 108;
    // Posted to the window when a live value waits in GetPendingValue.
    static constexpr uint32_t kMsgShowValue = platform::WM_USER + 301;
    // The channel's live count, converted here on the window's thread.
    static constexpr uint32_t kMsgShowCount = platform::WM_USER + 302;
    enum : int {
        IDC_NAME_LABEL = 1047,
        IDC_NAME = 10004,
        IDC_TYPE_LABEL = 1048,
        IDC_TYPE = 10910,
        IDC_RANGE_LABEL = 1049,
        IDC_RANGE = 1018,
        IDC_GAUGE_LABEL = 1053,
        IDC_GAUGE = 1038,
        IDC_RJC = 1090,
        IDC_COLOR_LABEL = 2209,
        IDC_COLOR = 3078,
        IDC_DECIMAL_LABEL = 1056,
        IDC_DECIMAL = 1091,
        IDC_BALANCE_LABEL = 1057,
        IDC_BALANCE = 1039,
        IDC_INITIAL_BALANCE = 2161,
        IDC_APPLY = 2160,
        IDC_UNDO = 1072,
        IDC_COUNT_S = 1054,
        IDC_COUNT_PERIOD = 1278,
        IDC_COUNT_EDIT = 1295,
        IDC_COUNT_S2 = 1296,
        IDC_COUNT_LABEL = 1297,
        IDC_CLEAR_COUNTERS = 1417,
        IDC_OK = 2162,
        IDC_CANCEL = 1594,
    };

    // Modeless form (the channel's own window), made with Create.
    explicit CAmpTW2200GeneralDlg(platform::MessageTarget* parent = nullptr);
    // Modal form (the channel list): enable is the list's enable state.
    CAmpTW2200GeneralDlg(CAmp* channel, int index, int enable, platform::MessageTarget* parent,
                         uint32_t ownerMessage, platform::MessageTarget* ownerWindow);
    ~CAmpTW2200GeneralDlg() override;

    // Takes the undo copy, then makes the window.
    int Create(CAmp* channel, int channelNo, platform::MessageTarget* parent, uint32_t id,
               platform::MessageTarget* messageWnd) override;

    // Called on the device's worker thread: the value is kept and the
    // window told by a posted message; nothing is drawn from here.
    void DispValue(double value) override
    {
        m_pendingValue.store(value);
        Post(kMsgShowValue, 0, 0);
    }
    using CAmpSetDlg::DispValue;
    double GetPendingValue() const { return m_pendingValue.load(); }

    // 1: the controls into the channel (0 when a field is refused and
    // nothing was stored); 0: the channel into the controls.
    int UpdateDlgData(int save) override;
    // OnAmpApply; 1 when what the window holds is in the channel and sent
    // (or there was nothing to send).
    int Apply() override;
    void OnAmpApply() override;
    // The enable state of every control but the page (open mode 2 keeps
    // the display controls), then the page's.
    void EnableDialog(int enable) override;

    // True while the user has changed controls that are not applied yet;
    // the backup copy is then left alone.
    virtual bool IsEditing() const;
    // Replaces the backup copy (what Apply compares the channel with). On
    // the user-interface thread, or on the worker while that thread waits.
    void RenewBackup(const AMP_INF& inf) { *m_backup = inf; }
    const AMP_INF& GetBackup() const { return *m_backup; }

    // The user's actions (tests call them as the controls would).
    void OnInputTypeChange();
    void OnRangeChange();
    void OnDecimalChange();
    void OnUndo();
    void OnInitialBalance();
    void OnColorButton();
    void OnClearCounters();
    void OnOkButton();
    void OnCancelButton();

    CAmpTW2200DispDataDlg* GetPage() const { return m_page.get(); }
    CNumericEdit& GaugeField() { return m_gauge; }
    CNumericEdit& BalanceField() { return m_balance; }
    bool IsClosedByOk() const { return m_closedByOk; }

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override {}
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroyChild() override;

private:
    bool IsReducedForm() const;
    void PlaceButtons();
    // The controls a type shows, the rest hidden.
    void ShowForType(int32_t type);
    void SelectDecimal();
    void SetRangeLabel();
    // The page's unit and scaling checked into the channel: false when a
    // field was refused (nothing stored). Other faults are corrected and told.
    bool ApplyCheck();
    bool ChannelChanged() const;
    void RefreshPage();
    // What Apply sends; false when the instrument cannot take it now.
    bool ApplyChannel();

    std::unique_ptr<CAmpTW2200DispDataDlg> m_page;
    CColorButton m_color;
    CNumericEdit m_gauge;
    CNumericEdit m_balance;
    int m_enable = 1;
    bool m_modal = false;
    bool m_closedByOk = false;
    bool m_firstApplyPending = false;
    bool m_filling = false;
    // The selection handlers changed the channel and no Apply or Undo followed.
    std::atomic<bool> m_editing{false};
    std::atomic<double> m_pendingValue{0.0};
};

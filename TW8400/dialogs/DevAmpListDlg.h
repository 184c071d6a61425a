#pragma once
// CDevAmpListDlg: one unit of ten channels of the instrument as a table, a
// row a channel and a column a setting, with each channel's present input
// value read once a second while the instrument is idle. A click on a cell
// lays an editor over it; what the editor takes goes into the channel (or,
// with "ALL", into every enabled channel of the same input type) and the
// channel's device sends it. A double click opens the channel's own
// window. Below the table: balance per channel and for the unit, burn-out
// detection, scan groups, and a pulse unit's count clearing. The channels
// are asked of the device each time (a read of the instrument makes them
// anew).

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "TW8400/dialogs/NumericCombo.h"
#include "framework/dialogs/AmpListCtrl.h"
#include "framework/dialogs/DevSetDlg.h"

class CAmp;
class CAmpTW2200General;
class CDevTW2200;
class QObject;

class CDevAmpListDlg : public CSettingWnd {
public:
    static constexpr uint32_t kTemplate = 111;
    static constexpr int kRows = 10;
    static constexpr int kColumns = 17;
    static constexpr uintptr_t kValueTimer = 1000;
    static constexpr uint32_t kValuePeriodMs = 1000;
    // A value older than this shows as "---": the instrument went silent.
    static constexpr int kValueStaleMs = 2500;
    // The device's live-value request of a list.
    static constexpr int32_t kValueRequest = 1001;
    enum Column : int {
        kColChannel = 0,
        kColName,
        kColType,
        kColRange,
        kColValue,
        kColBalanceValue,
        kColBalance,
        kColGauge,
        kColRjc,
        kColDecimal,
        kColConversion,
        kColInputMin,
        kColInputMax,
        kColOutputMin,
        kColOutputMax,
        kColUnit,
        kColColor,
    };
    enum : int {
        IDC_LIST = 2202,
        IDC_EDIT_NAME = 2075,
        IDC_EDIT_TYPE = 2064,
        IDC_EDIT_RANGE = 2058,
        IDC_EDIT_GAUGE = 1112,
        IDC_EDIT_RJC = 1129,
        IDC_EDIT_DECIMAL = 2288,
        IDC_EDIT_CONVERSION = 2287,
        IDC_EDIT_INPUT_MIN = 2062,
        IDC_EDIT_INPUT_MAX = 2060,
        IDC_EDIT_OUTPUT_MIN = 2063,
        IDC_EDIT_OUTPUT_MAX = 2061,
        IDC_EDIT_UNIT = 2059,
        IDC_HIDDEN_EDIT = 1039,
        IDC_HIDDEN_NUMERIC = 1278,
        IDC_HIDDEN_COMBO1 = 2057,
        IDC_HIDDEN_COMBO2 = 2286,
        IDC_EXECUTE_FIRST = 1102, // rows 0 .. 9: 1102 .. 1111
        IDC_ALL = 1092,
        IDC_BURNOUT = 1093,
        IDC_EXECUTE_ALL = 1583,
        IDC_GROUP_SETTINGS = 1317,
        IDC_MODULE_LABEL = 1319,
        IDC_MODULE_NAME = 1320,
        IDC_CLEAR_LABEL = 1426,
        IDC_CLEAR_PERIOD = 1427,
        IDC_CLEAR_COUNT = 1425,
        IDC_CAPTION = 6038,
    };
    using CallBack = int (*)(uint32_t code, int32_t value, void* user);

    explicit CDevAmpListDlg(platform::MessageTarget* parent);
    ~CDevAmpListDlg() override;

    // The page of the ten channels from firstChannel; 0 without a device.
    int Create(CDevTW2200* device, platform::MessageTarget* parent, uint32_t ownerMessage,
               platform::MessageTarget* ownerWindow, int firstChannel);
    void SetCallBackFunc(CallBack func, void* user);
    int DoCallBackFunc(uint32_t code, int32_t value);

    // The enable state of the page's controls (open mode 2 keeps conversion,
    // scaling, unit and decimal point editable).
    void SetEnable(int enable, int);
    void EnableDialog(int enable) { SetEnable(enable, 0); }
    void EnableSetting(int flag);
    // Ten raw readings of the unit (any thread): kept, and the page told.
    void SetInputVal(int flag, const int32_t* raw);
    // All ten rows written again; 1.
    int UpdateDlgData();
    void UpdateList_OneCh(int channelInPage);
    void UpdateInpVal(int row);
    // Starts or stops the once-a-second values.
    void DispValue_ON_OFF(int on);
    void OnStopTimer();
    // Commits an open editor and the count-clear period; 1.
    int Apply();
    // Opens the channel window of the edited row (modal).
    void OnChangedCH();

    // The user's actions (tests call them as the list and controls would).
    void OnClickCell(int row, int column);
    void OnDoubleClickRow(int row);
    void CommitEditor(int id);
    void OnExecute(int row);
    void OnExecuteAll();
    void OnBurnout();
    void OnClearCount();
    void OnGroupSettings();
    void CommitCountClearPeriod();
    void OnEnter();

    int GetFirstChannel() const { return m_first; }
    int GetEditedRow() const { return m_editRow; }
    int GetEditedColumn() const { return m_editColumn; }
    bool IsValueTimerRunning() const { return m_timer != 0; }
    // Whether row offers its balance button (it shows while its cell is in view).
    bool OffersBalance(int row) const { return row >= 0 && row < kRows && m_executeShown[size_t(row)]; }
    std::string GetValueText(int row) const;
    CAmpListCtrl& ListCtrl() { return m_list; }
    // The cell's text as the table shows it.
    std::string CellText(int row, int column) const;
    // The width of a row (all columns) and the height of one, in pixels.
    int RowWidth() const;
    int RowHeight() const;
    // The editor a column opens for a row; 0 when it opens none.
    int EditorFor(int row, int column) const;

protected:
    bool HasTemplate() const override { return true; }
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override { OnEnter(); }
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnTimer(uintptr_t id) override;
    void OnDestroyChild() override;

private:
    CAmp* AmpOfRow(int row) const;
    CAmpTW2200General* ChannelOfRow(int row) const;
    bool IsSeries2200() const;
    int Unit() const;
    bool IsBusy() const;
    void ConnectSignals();
    void InsertColumns();
    // The longest texts a column's cells may show (empty: the column's letters do).
    std::vector<std::string> WidestCellTexts(int column) const;
    void FitList();
    void PlaceBelowList();
    void UpdateList(bool insert);
    void SetListItemData(int row);
    void SetCell(int row, int column, const std::string& text);
    void LayExecuteButtons();
    void HideEditors();
    void LayEditor(int id, int row, int column);
    void DeselectEdited();
    // Runs change on the edited row's channel, or with "ALL" on every
    // channel of the same type that is enabled or is the edited row, then
    // has the device take each channel that change said it changed.
    void ChangeChannels(const std::function<bool(CAmpTW2200General&)>& change);
    // The channel of row changed: its device takes it. False when the
    // instrument could not take it (told to the user).
    bool TW2Apply(int row);
    void ConvertValues();
    void ShowValueSilence();

    CDevTW2200* m_device = nullptr;
    int m_first = 1;
    uint32_t m_ownerMessage = 0;
    platform::MessageTarget* m_ownerWindow = nullptr;
    int m_editRow = -1;
    int m_editColumn = -1;
    std::array<std::string, kRows> m_values;
    // Rows whose balance button the table offers (a strain channel's).
    std::array<bool, kRows> m_executeShown{};
    uintptr_t m_timer = 0;
    int m_enable = 1;
    CallBack m_callBack = nullptr;
    void* m_callBackUser = nullptr;
    CAmpListCtrl m_list;
    CNumericCombo m_period;
    std::vector<QObject*> m_filters; // the editors' focus watchers, owned by their editors
    // Readings handed over by the worker, converted on this thread.
    std::mutex m_rawLock;
    std::array<int32_t, kRows> m_raw{};
    bool m_rawFresh = false;
    std::chrono::steady_clock::time_point m_lastValues{};
    bool m_valuesAsked = false;
    bool m_committing = false;
};

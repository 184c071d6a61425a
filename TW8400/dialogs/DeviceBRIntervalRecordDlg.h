#pragma once
// CDeviceBRIntervalRecordDlg: the instrument records with up to five
// intervals in turn, each for its number of iterations. The window edits
// working copies and writes the record's timers only on OK.

#include <array>
#include <cstdint>

#include "TW8400/DriverRecords.h"
#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "platform/ui/Dialog.h"

class CBRRecordCond;

class CDeviceBRIntervalRecordDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 123;
    static constexpr int kRows = 5;
    enum : int {
        IDC_STEPS = 1235,
        IDC_OK = 1272,
        IDC_CANCEL = 1273,
        IDC_HEAD_TIMER = 1280,
        IDC_HEAD_INTERVAL = 1281,
        IDC_HEAD_ITERATIONS = 1282,
        IDC_HEAD_DURATION = 1283,
    };
    static constexpr int kIntervalIds[kRows] = {1423, 1424, 1420, 1421, 1422};
    static constexpr int kIterationIds[kRows] = {1239, 1244, 1245, 1246, 1247};
    static constexpr int kSecondIds[kRows] = {1256, 1257, 1258, 1259, 1260};
    static constexpr int kTimesIds[kRows] = {1261, 1262, 1263, 1264, 1265};
    static constexpr int kTotalIds[kRows] = {1267, 1268, 1269, 1270, 1271};
    static constexpr int kLabelIds[kRows] = {1250, 1251, 1252, 1253, 1254};

    CDeviceBRIntervalRecordDlg(TW2DRV_INF_RECORD_INTERVAL* timers, platform::MessageTarget* parent,
                               CBRRecordCond* record);

    // Steps 2 to 5 as chosen in the step combo.
    int Steps() const;
    void ShowTimerRows();
    void ShowTimerTotals();
    void DisableUnusedTimers();
    // Every shown interval brought onto one the instrument takes.
    void SnapIntervals();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnOK() override;

private:
    bool IsTW2200() const;
    bool IsReadOnly() const;
    int32_t PerSecond() const;

    TW2DRV_INF_RECORD_INTERVAL* m_timers;
    CBRRecordCond* m_record;
    int32_t m_interval[kRows] = {};
    int32_t m_count[kRows] = {};
    int m_shownRows = 0;
    std::array<CNumericCombo, kRows> m_intervalFields;
    std::array<CNumericEdit, kRows> m_countFields;
    bool m_snapping = false;
};

#pragma once
// CDeviceBRAssumptionDlg: the "Recording Conditions" page of the
// recording-conditions sheet: how the instrument records (one regular
// interval with its iterations, several intervals in turn, or step levels;
// on a TW2200 also by trigger), with the shortest interval the scan allows
// and the time the regular interval covers.

#include <cstdint>

#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "framework/dialogs/ChildDlg.h"

class CBRRecordCond;
class CBRStartEndCond;

class CDeviceBRAssumptionDlg : public CChildDlg {
public:
    static constexpr uint32_t kTemplate = 117;
    enum : int {
        IDC_GROUP = 1155,
        IDC_TIMER = 1156,
        IDC_TIMER_FRAME = 1157,
        IDC_INTERVAL_LABEL = 1158,
        IDC_SECONDS = 1160,
        IDC_ITERATIONS_LABEL = 1161,
        IDC_ITERATIONS = 1162,
        IDC_TIMES = 1163,
        IDC_MINIMUM_LEFT = 1164,
        IDC_MINIMUM_RIGHT = 1165,
        IDC_MINIMUM = 1166,
        IDC_TOTAL = 1167,
        IDC_TRIGGER = 1168,
        IDC_TRIGGER_FRAME = 1169,
        IDC_OR = 1170,
        IDC_AND = 1171,
        IDC_TRIGGER_SETTINGS = 1172,
        IDC_REGULAR = 1189,
        IDC_MULTIPLE = 1190,
        IDC_MULTIPLE_SETTINGS = 1191,
        IDC_INTERVAL = 1419,
        IDC_STEP_LEVEL = 60001,
        IDC_STEP_LEVEL_SETTINGS = 60002,
    };
    // 1 editable, 2 editable without the trigger, 3 timer only (step
    // levels, or a start every day), 4 read-only.
    enum : int { kStateEdit = 1, kStateNoTrigger = 2, kStateTimerOnly = 3, kStateView = 4 };

    CDeviceBRAssumptionDlg(platform::MessageTarget* sheet, CBRRecordCond* record, CBRStartEndCond* start);

    void LoadPage();
    // True when anything changed.
    bool StorePage();
    void EnableControls(int state);
    int GetEnableState() const { return m_state; }
    bool IsTriggerLocked() const { return m_triggerLocked; }
    // The enabling again, by the trigger lock.
    void ReapplyEnabling() { EnableControls(m_triggerLocked ? kStateNoTrigger : kStateEdit); }
    void UpdateTotalTime();
    // The regular interval brought onto one the instrument takes.
    void SnapInterval();

    CNumericCombo& IntervalField() { return m_interval; }
    CNumericEdit& IterationsField() { return m_iterations; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    bool IsTW2200() const;
    bool IsMultiScan() const;
    void OnMultipleSettings();
    void OnTriggerSettings();
    void OnStepLevelSettings();

    CBRRecordCond* m_record;
    CBRStartEndCond* m_start;
    CNumericCombo m_interval;
    CNumericEdit m_iterations;
    int m_state = kStateEdit;
    bool m_triggerLocked = false;
    bool m_snapping = false;
};

#pragma once
// CDevSetTW8400MultiScanDlg: one scan group's page of the device settings
// (TW8400 family): the group's A/D integral time, scan interval and
// recording interval, and for group 0 the iterations with the whole
// recording's duration. The recording interval is kept a multiple of the
// scan interval the instrument takes.

#include <cstdint>

#include "TW8400/dialogs/NumericCombo.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "framework/dialogs/ChildDlg.h"

class CDevTW2200;

class CDevSetTW8400MultiScanDlg : public CChildDlg {
public:
    static constexpr uint32_t kTemplate = 126;
    enum : int {
        IDC_AD_TIME = 1302,
        IDC_SCAN_INTERVAL = 1303,
        IDC_AD_TIME_LABEL = 1304,
        IDC_SCAN_INTERVAL_LABEL = 1305,
        IDC_SEC = 1306,
        IDC_INTERVAL_LABEL = 1158,
        IDC_INTERVAL = 1419,
        IDC_INTERVAL_SECONDS = 1160,
        IDC_ITERATIONS_LABEL = 1161,
        IDC_ITERATIONS = 1162,
        IDC_TIMES = 1163,
        IDC_DURATION = 1167,
    };

    CDevSetTW8400MultiScanDlg();
    ~CDevSetTW8400MultiScanDlg() override;

    // Makes the page of group (0..2) a child of parent; false when it cannot be made.
    bool Create(CDevTW2200* device, int group, uint32_t ownerMsg, CChildDlg* parent,
                platform::MessageTarget* ownerWnd);
    int GetGroup() const { return m_group; }

    // The group's values into the page, and back into the device; takeRate:
    // the device's sampling interval becomes this group's scan interval.
    void Load();
    void Save(bool takeRate);
    // The four fields the user edits follow enable.
    void EnableInputs(bool enable);

    // What the page does on its fields' events (tests call them too).
    void FillIntervalLists(int32_t adCode);
    void OnScanIntervalValidated();
    void IntervalCheck();
    void UpdateDuration();
    int32_t SelectedAdCode() const;

    CNumericCombo& ScanIntervalField() { return m_scan; }
    CNumericCombo& IntervalField() { return m_interval; }
    CNumericEdit& IterationsField() { return m_iterations; }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    CDevTW2200* m_device = nullptr;
    int m_group = 0;
    uint32_t m_ownerMsg = 0;
    platform::MessageTarget* m_ownerWnd = nullptr;
    CNumericCombo m_scan;
    CNumericCombo m_interval;
    CNumericEdit m_iterations;
};

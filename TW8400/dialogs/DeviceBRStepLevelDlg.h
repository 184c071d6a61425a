#pragma once
// CDeviceBRStepLevelDlg: step-level recording (TW8400 family): the channel
// watched and up to fifteen steps, each a trigger level, the range around
// it that still counts as the step, how many points to store and whether
// the step is on. OK writes the record; Cancel leaves it as it was.

#include <array>
#include <cstdint>

#include "TW8400/StepLevelCnd.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "platform/ui/Dialog.h"

class CDevTW2200;

class CDeviceBRStepLevelDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 132;
    static constexpr int kRows = STEP_LEVEL_CND::kSteps;
    enum : int {
        IDC_CHANNEL = 1440,
        IDC_OK = 1580,
        IDC_CANCEL = 1581,
        IDC_CHANNEL_LABEL = 61100,
        IDC_NOTE = 61101,
        IDC_HEAD_LEVEL = 61102,
        IDC_HEAD_RANGE = 61103,
        IDC_HEAD_COUNT = 61104,
        IDC_FIRST_ROW_LABEL = 61110, // + row
    };
    static constexpr std::array<int, kRows> kLevelIds = {1438, 1443, 1462, 1463, 1464, 1465, 1466, 1467,
                                                         1468, 1469, 1470, 1471, 1472, 1473, 1474};
    static constexpr int IdOfRange(int row) { return 1490 + row; }
    static constexpr int IdOfCount(int row) { return 1535 + row; }
    static constexpr int IdOfOn(int row) { return 1565 + row; }
    static constexpr int IdOfLevelUnit(int row) { return 1475 + row; }
    static constexpr int IdOfRangeUnit(int row) { return 1520 + row; }

    CDeviceBRStepLevelDlg(platform::MessageTarget* parent, bool editable, STEP_LEVEL_CND* record, CDevTW2200* device);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void EnableRows();
    void ShowUnits();

    bool m_editable;
    STEP_LEVEL_CND* m_record;
    CDevTW2200* m_device;
    std::array<CNumericEdit, kRows> m_levels;
    std::array<CNumericEdit, kRows> m_ranges;
    std::array<CNumericEdit, kRows> m_counts;
};

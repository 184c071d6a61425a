#pragma once
// CDeviceBRWeekDlg: the weekdays on which a start every day at a time
// starts the instrument's recording. It edits a mask in place on OK: bit
// 0x40 Sunday, 0x20 Monday ... 0x01 Saturday.

#include <cstdint>

#include "platform/ui/Dialog.h"

class CDeviceBRWeekDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 129;
    enum : int {
        IDC_MONDAY = 1316,
        IDC_WEDNESDAY = 1318,
        IDC_THURSDAY = 1319,
        IDC_FRIDAY = 1320,
        IDC_SATURDAY = 1321,
        IDC_SUNDAY = 1322,
        IDC_TUESDAY = 1324,
    };

    CDeviceBRWeekDlg(platform::MessageTarget* parent, uint8_t* mask, bool editable);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    uint8_t* m_mask;
    bool m_editable;
};

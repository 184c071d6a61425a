#pragma once
// CDeviceBRDetailTriggerDlg: the level trigger of the channels selected in
// the trigger list: on or off, above or below and the level (OPEN or CLOSE
// for a contact channel). The first selected channel is shown; OK gives all
// of them its trigger, each level held inside that channel's own range.

#include <cstdint>
#include <vector>

#include "TW8400/dialogs/BRConditionBlock.h"
#include "TW8400/dialogs/NumericEdit.h"
#include "platform/ui/Dialog.h"

class CDevTW2200;

class CDeviceBRDetailTriggerDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 121;
    enum : int {
        IDC_ENABLE = 1203,
        IDC_FRAME = 1204,
        IDC_RANGE_GROUP = 1206,
        IDC_UP = 1207,
        IDC_DOWN = 1209,
        IDC_LEVEL_GROUP = 1210,
        IDC_LEVEL = 1211,
        IDC_UNIT = 1213,
        IDC_CONTACT_GROUP = 1219,
        IDC_OPEN = 1220,
        IDC_CLOSE = 1221,
        IDC_OK = 1222,
        IDC_CANCEL = 1223,
    };

    // rows are channels - 1, the first shown; triggers is the list's working copy.
    CDeviceBRDetailTriggerDlg(platform::MessageTarget* parent, CDevTW2200* device, std::vector<int> rows,
                              std::vector<BR_CHANNEL_TRIGGER>* triggers);

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    int FirstChannel() const { return m_rows.empty() ? 0 : m_rows.front() + 1; }
    BR_CHANNEL_TRIGGER* Trigger(int row);
    void ShowTrigger();
    void EnableControls();

    CDevTW2200* m_device;
    std::vector<int> m_rows;
    std::vector<BR_CHANNEL_TRIGGER>* m_triggers;
    CNumericEdit m_level;
    bool m_contact = false;
};

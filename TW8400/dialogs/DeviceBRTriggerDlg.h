#pragma once
// CDeviceBRTriggerDlg: every channel's level trigger of one recording
// condition (start, end, recording or pre-trigger) in a list: whether it is
// on, above or below (OPEN or CLOSE on a contact channel), its level and
// unit. "modify" edits the selected channels at once. It works on copies:
// OK hands them to the condition, closing the window otherwise drops them.

#include <cstdint>
#include <vector>

#include "TW8400/dialogs/BRConditionBlock.h"
#include "platform/ui/Dialog.h"

class CDevTW2200;

class CDeviceBRTriggerDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 120;
    enum : int {
        IDC_GROUP = 1196,
        IDC_LIST = 1197,
        IDC_SELECT_ALL = 1198,
        IDC_RELEASE = 1199,
        IDC_MODIFY = 1200,
        IDC_OK = 1201,
        IDC_MODULE_LIST = 1218,
    };
    enum : int { kColumnCh = 0, kColumnTrigger, kColumnRange, kColumnLevel, kColumnUnit };

    // channels is the condition's trigger of channel n at n - 1.
    CDeviceBRTriggerDlg(platform::MessageTarget* parent, CDevTW2200* device, std::vector<BR_CHANNEL_TRIGGER>* channels);

    int ChannelCount() const { return int(m_work.size()); }
    const std::vector<BR_CHANNEL_TRIGGER>& Working() const { return m_work; }
    // The detail window on the selected channels (the button and a double click).
    void Modify();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void FillRows();
    void UpdateModify();
    bool IsViewOnly() const;

    CDevTW2200* m_device;
    std::vector<BR_CHANNEL_TRIGGER>* m_channels;
    std::vector<BR_CHANNEL_TRIGGER> m_work;
};

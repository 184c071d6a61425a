#pragma once
// CDevSetTW8400MultiScanGroupDlg: which scan group (0, 1, 2) each module
// of a TW8400 instrument belongs to. The user selects modules in the list
// and presses a group's button; OK takes the groups into the device and
// sends them to the instrument, Cancel forgets them.

#include <cstdint>
#include <memory>

#include "platform/ui/Dialog.h"

class CDevTW2200;
class CScannerInfo;

class CDevSetTW8400MultiScanGroupDlg : public platform::Dialog {
public:
    static constexpr uint32_t kTemplate = 127;
    static constexpr int kUnits = 30;
    enum : int {
        IDC_GROUP_2 = 1309,
        IDC_LIST = 1310,
        IDC_HINT = 1311,
        IDC_APPLY_BOX = 1312,
        IDC_GROUP_0 = 1313,
        IDC_GROUP_1 = 1314,
    };

    CDevSetTW8400MultiScanGroupDlg(CDevTW2200* device, platform::MessageTarget* parent);
    ~CDevSetTW8400MultiScanGroupDlg() override;

    // The selected modules join group; without a selection the user is
    // asked to select one and nothing changes.
    void AssignGroup(int group);
    // The groups as edited so far (none before the window is made).
    const CScannerInfo* GetWorkingCopy() const { return m_copy.get(); }

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;
    void OnDestroy() override;

private:
    bool IsUsable(int32_t unit) const;
    void ShowGroups();

    CDevTW2200* m_device;
    std::unique_ptr<CScannerInfo> m_copy;
};

#pragma once
// CCopyDevSetDlg: copies settings from one device of the project to others
// of the same kind (the groups the source can copy: measuring, a channel's
// amplifier, trigger, system), and sets the clocks of those instruments to
// the PC's. The copy is done by the source device while the dialog is open.

#include <cstdint>
#include <vector>

#include "platform/ui/Dialog.h"

class CDevice;

class CCopyDevSetDlg : public platform::Dialog {
public:
    static constexpr int IDD = 2322;
    static constexpr int IDC_SOURCE = 2299;
    static constexpr int IDC_DESTINATIONS = 2300;
    static constexpr int IDC_MEASURE = 2301;
    static constexpr int IDC_AMPLIFIER = 2302;
    static constexpr int IDC_TRIGGER = 2303;
    static constexpr int IDC_SYSTEM = 2304;
    static constexpr int IDC_CHANNEL = 2305;
    static constexpr int IDC_ADJUST_TIME = 2325;
    static constexpr int kMaxDevices = 1024;

    explicit CCopyDevSetDlg(platform::MessageTarget* parent = nullptr);
    ~CCopyDevSetDlg() override;

    // The devices offered, in order, up to the first null.
    void SetData(CDevice* const* devices, int count);

    // Selects destination list entries (their positions in the list).
    void SelectDestinations(const std::vector<int>& entries);
    std::vector<int> SelectedDestinations() const;
    // The events of the dialog as its controls deliver them (also for tests).
    void OnSelchangeComboDevCopySrc();
    void OnSelchangeListDevCopyDst();
    void OnCheckDevCopyAmp();
    virtual void OnTimeAdjust();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnOK() override;

private:
    CDevice* Source() const;
    void SetChannelData();
    void SetDevDstList();
    void SetItemEnable();
    void CopyOkCheck();
    bool CanCopy() const;

    std::vector<CDevice*> m_devices;
};

#pragma once
// CDevSetTW2200Dlg: the instrument's device settings window (scan, record
// intervals, internal recording). Only what the device object calls is here;
// the window itself comes with the settings dialogs, until then it has none.

#include <cstdint>

#include "framework/dialogs/DevSetDlg.h"

class CDriverTW2200;

class CDevSetTW2200Dlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 104;
    // Page of the view the device can switch the window to.
    static constexpr int kPageFour = 4;

    // Modeless form.
    CDevSetTW2200Dlg(platform::MessageTarget* parent, CDriverTW2200* driver) : CDevSetDlg(parent), m_driver(driver) {}
    // Modal form: run with DoModal.
    CDevSetTW2200Dlg(int enable, CDevice* device, uint32_t id, platform::MessageTarget* parent, uint32_t ownerMsg,
                     platform::MessageTarget* ownerWnd)
        : CDevSetDlg(parent), m_enable(enable), m_id(id), m_ownerMsg(ownerMsg), m_ownerWnd(ownerWnd)
    {
        m_device = device;
    }

    void SetDriver(CDriverTW2200* driver) { m_driver = driver; }
    CDriverTW2200* GetDriver() const { return m_driver; }
    // Switches the window to one of its pages.
    virtual void ShowPage(int page) { m_page = page; }
    int GetPage() const { return m_page; }
    // The dialog's answer; without a window it is cancelled at once (2).
    virtual int DoModal() { return 2; }

protected:
    CDriverTW2200* m_driver = nullptr;
    int m_enable = 1;
    uint32_t m_id = 0;
    uint32_t m_ownerMsg = 0;
    platform::MessageTarget* m_ownerWnd = nullptr;
    int m_page = 0;
};

#pragma once
// CDevSysSetDlg: the instrument's system settings window. Only what the
// device object calls is here; until the window exists it has none.

#include <cstdint>

#include "framework/dialogs/DevSetDlg.h"

class CDriverTW2200;

class CDevSysSetDlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 109;
    CDevSysSetDlg(platform::MessageTarget* parent, CDriverTW2200* driver) : CDevSetDlg(parent), m_driver(driver) {}
    // The device's setting-enable value (editing allowed while no recording runs).
    virtual void UpdateSettingEnable(int on) { m_settingEnable = on; }

protected:
    CDriverTW2200* m_driver = nullptr;
    int m_settingEnable = 1;
};

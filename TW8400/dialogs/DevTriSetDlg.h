#pragma once
// CDevTriSetDlg: the frame of the instrument's trigger settings, an empty
// page the device shows for its trigger node: the trigger conditions of
// the instrument's own recording are edited in the recording-conditions
// sheet, not here.

#include <cstdint>

#include "framework/dialogs/DevSetDlg.h"

class CDevTriSetDlg : public CDevSetDlg {
public:
    static constexpr uint32_t kTemplate = 105;
    explicit CDevTriSetDlg(platform::MessageTarget* parent) : CDevSetDlg(kTemplate, parent) {}
    ~CDevTriSetDlg() override { Dialog::DestroyWindow(); }

    using CDevSetDlg::Create;
    // Keeps the device, the trigger it stands for and its data, and makes
    // the page a child of parent; non-zero on success.
    int Create(CDevice* device, int trigger, void* data, platform::MessageTarget* parent)
    {
        m_trigger = trigger;
        m_data = data;
        return CDevSetDlg::Create(device, parent, m_ownerMessage, m_ownerWindow);
    }
    int GetTrigger() const { return m_trigger; }
    void* GetData() const { return m_data; }

protected:
    bool OnInitDialog() override
    {
        CDevSetDlg::OnInitDialog();
        return true;
    }

private:
    int m_trigger = 0;
    void* m_data = nullptr;
};

#pragma once
// CSlideSwitch: a two-position switch drawn as a knob in the upper (status
// 1) or lower (status 0) half of a sunken slot; a click toggles it.

#include "framework/dialogs/DlgItem.h"

class CSlideSwitch : public CDlgItem {
public:
    bool SubclassDlgItem(int id, platform::Dialog& dialog) { return AttachItem(id, dialog, true); }
    int GetStatus() const { return m_status; }
    void SetStatus(int status);
    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

private:
    void OnReflectedClick() override { SetStatus(m_status ? 0 : 1); }

    int m_status = 0;
};

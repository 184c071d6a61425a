#pragma once
// CDlgAddPage: a page of a group node whose only control is a button that
// asks the window to add a child object (a display window to the window
// root, a picture to the picture group). Adding changes the layout, so the
// button works only while the window is in layout design mode.

#include "app/settings/DlgSettingsPage.h"

#include <cstdint>

class CDlgAddPage : public CDlgSettingsPage {
public:
    // The window's mode changed: the button follows it.
    void EnableAdd();
    void OnDesignModeChanged() override { EnableAdd(); }

protected:
    // buttonId with caption asks for an object of kind (0: the window's
    // default object).
    CDlgAddPage(CTreeData& node, platform::MessageTarget* owner, uint32_t title, int buttonId, uint32_t caption,
                intptr_t kind);

    void OnCreateControls() override;
    bool OnInitDialog() override;

private:
    int m_buttonId;
    uint32_t m_caption;
    intptr_t m_kind;
};

/*
 * Builds a page with a single button whose click posts an add request for the stored kind to the
 * parent window.
 */
#include "app/settings/DlgAddPage.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"

CDlgAddPage::CDlgAddPage(CTreeData& node, platform::MessageTarget* owner, uint32_t title, int buttonId,
                         uint32_t caption, intptr_t kind)
    : CDlgSettingsPage(node, owner, owner, SettingsString(title), true), m_buttonId(buttonId), m_caption(caption),
      m_kind(kind)
{
}

void CDlgAddPage::OnCreateControls()
{
    Place({{m_buttonId, platform::ControlKind::Button, SettingsString(m_caption), {6, 6, 156, 46}}}, {320, 52});
    On(m_buttonId, platform::Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, m_kind); });
}

bool CDlgAddPage::OnInitDialog()
{
    EnableAdd();
    return true;
}

// Runs at dialog setup and again through the mode change hook, so the button state follows the
// current design mode.
void CDlgAddPage::EnableAdd() { Enable(m_buttonId, SysData().IsDesignMode() != 0); }

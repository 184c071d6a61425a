/*
 * Fixes the strings and the button id of a CDlgAddPage, then creates the window itself.
 */
#include "app/settings/DlgMoniRoot.h"

#include "app/settings/SettingsStrings.h"

CDlgMoniRoot::CDlgMoniRoot(CTreeData& node, platform::MessageTarget* owner)
    : CDlgAddPage(node, owner, IDS_SET_WINDOW_ROOT_PAGE, IDC_DISPLAY_ADDITION, IDS_SET_DISPLAY_ADDITION, 0)
{
    Create();
}

CDlgMoniRoot::~CDlgMoniRoot() { DestroyWindow(); }

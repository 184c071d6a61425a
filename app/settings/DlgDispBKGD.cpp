/*
 * Supplies the picture group's texts, button and kind to CDlgAddPage, which does the rest.
 */
#include "app/settings/DlgDispBKGD.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeRecord.h"

CDlgDispBKGD::CDlgDispBKGD(CTreeData& node, platform::MessageTarget* owner)
    : CDlgAddPage(node, owner, IDS_SET_PICTURE_GROUP_PAGE, IDC_IMAGE_ADDITION, IDS_SET_IMAGE_ADDITION,
                  TreeKind::kPicture)
{
    Create();
}

// Runs before the base destructors, while the CDlgAddPage part is still whole.
CDlgDispBKGD::~CDlgDispBKGD() { DestroyWindow(); }

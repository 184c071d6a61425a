/*
 * Opens the map sheet's own settings dialog for a node and passes that dialog on to the pane.
 */
#include "app/settings/MapSheetPage.h"

#include "app/shell/TreeData.h"
#include "app/shell/TreeMapObject.h"
#include "sheet/SheetSetDlg.h"
#include "sheet/mappanel/Mappanel.h"

CMapSheetPage::CMapSheetPage(CTreeData& node, platform::MessageTarget* owner) : m_node(node)
{
    if (CTreeMapObject* sheet = Sheet())
        sheet->ShowSetting(-1, owner);
}

// Null when the node's object is not a map sheet, so callers test the result before using it.
CTreeMapObject* CMapSheetPage::Sheet() const { return dynamic_cast<CTreeMapObject*>(m_node.Object()); }

platform::Dialog* CMapSheetPage::PageDialog()
{
    CTreeMapObject* sheet = Sheet();
    return sheet ? sheet->Sheet().GetSettingDialog() : nullptr;
}

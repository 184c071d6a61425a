// CMeasureDoc: the display settings of another project or analysis settings
// file taken into the window. The file is read and checked whole before the
// window's own display part goes: a file that cannot give one leaves the
// window as it was.

#include "app/acquisition/MeasureDoc.h"

#include "app/acquisition/MeasureDispView.h"
#include "app/acquisition/MeasureFrame.h"
#include "app/shell/DisplaySettingsImport.h"
#include "app/shell/ProjectLoader.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"

#include <vector>

bool CMeasureDoc::ImportDisplaySettings(const std::string& path)
{
    CDisplaySettingsImport import;
    if (!import.ReadForImport(path, m_host,
                              [](const std::string& text) { SysData().SetLastErrorText(text, kMessageErrorBack); }))
        return false;
    CTreeData* root = Root();
    CTreeData* calc = root ? root->FindNthChildOfKind(TreeKind::kCalcGroup, 0) : nullptr;
    if (!calc)
        return false;

    // The window's own display part goes: the calculation group and every
    // node after it (analysis group, windows, alarms). The project root,
    // the device root and the devices stay.
    std::vector<CTreeData*> old;
    for (CTreeData* n = calc; n; n = n->Next())
        old.push_back(n);
    for (CTreeData* n : old)
        ForgetSubtree(n);
    CProjectTree& project = Project();
    project.calcRoot = project.analysisRoot = project.windowRoot = project.alarmRoot = nullptr;
    for (CTreeData* n : old) {
        n->Detach();
        delete n;
    }

    import.BuildInto(*m_loader, *root);
    // The new calculation and analysis objects read the window's open devices, in slot order.
    for (CTreeData* group : {CalcRoot(), AnalysisRoot()}) {
        if (!group || !group->Object())
            continue;
        for (int i = 0; i < DeviceCount(); ++i) {
            CTreeData* n = DeviceNode(i);
            if (!n || !n->Device() || n->Record().I32(kDeviceNodeState) != kNodeOpened)
                break;
            group->Object()->AddDevice(n->Device());
        }
    }
    m_pCurrentNode = root;
    SetModifiedFlag();
    UpdateAllViews();
    if (CMeasureDispView* view = View())
        view->RefreshDisplay(true);
    if (m_pFrame)
        m_pFrame->SyncSettingsPane();
    return true;
}

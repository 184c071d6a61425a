#include "app/sheetview/ObjectSettingsPage.h"

#include "app/shell/TreeData.h"
#include "app/shell/TreeObject.h"
#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "calc/CalcChSetDlg.h"
#include "graph/DisplayDevice.h"
#include "graph/DisplaySetDlg.h"
#include "platform/ui/Dialog.h"

#include <QWidget>

namespace {

CDisplayDevice* DisplayOf(const CTreeData& node)
{
    CTreeObject* o = node.Kind() == TreeKind::kFftSheet ? node.Object() : nullptr;
    return o ? o->GetDisplay() : nullptr;
}

CCalc* CalcOf(const CTreeData& node)
{
    CTreeObject* o = node.Kind() == TreeKind::kCalcChannel ? node.FindCalc() : nullptr;
    return o ? o->GetCalc() : nullptr;
}

// The object shows its window as it would stand alone; the pane places it
// and shows it there. Until then it stays hidden rather than open for a
// moment as a window of its own.
std::unique_ptr<SettingsPage> Held(std::unique_ptr<SettingsPage> page)
{
    platform::Dialog* dialog = page->PageDialog();
    if (QWidget* w = dialog ? dialog->Widget() : nullptr; w && w->isWindow())
        w->hide();
    return page;
}

} // namespace

std::unique_ptr<SettingsPage> CObjectSettingsPage::MakeFftSheetPage(CTreeData& node, platform::MessageTarget* owner)
{
    CDisplayDevice* display = DisplayOf(node);
    if (!display || !display->ShowSetting(-1, owner))
        return nullptr;
    return Held(std::unique_ptr<SettingsPage>(new CObjectSettingsPage(node, Owner::FftSheet)));
}

std::unique_ptr<SettingsPage> CObjectSettingsPage::MakeCalcChannelPage(CTreeData& node,
                                                                       platform::MessageTarget* owner)
{
    CCalc* calc = CalcOf(node);
    if (!calc || !calc->ShowSetting(node.Record().ItemIndex(), owner))
        return nullptr;
    return Held(std::unique_ptr<SettingsPage>(new CObjectSettingsPage(node, Owner::CalcChannel)));
}

platform::Dialog* CObjectSettingsPage::PageDialog()
{
    // Asked anew each time: the object may have deleted its window since
    // (a calculation channel removed under the page).
    if (m_owner == Owner::FftSheet) {
        CDisplayDevice* display = DisplayOf(m_node);
        return display ? display->GetSettingDialog() : nullptr;
    }
    CCalc* calc = CalcOf(m_node);
    CCalcCh* channel = calc ? calc->GetCalcCh(m_node.Record().ItemIndex()) : nullptr;
    return channel ? channel->GetSettingDialog() : nullptr;
}

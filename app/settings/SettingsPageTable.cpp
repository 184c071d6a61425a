/*
 * Ties each node kind to the code that builds its settings page or runs its modal dialog. The
 * constructor fills two maps, one of page makers and one of modal runners, and the lookups then go
 * by the kind of the node they are given. A kind may stand in both maps, in one or in neither; a
 * missing entry yields a null page or a cancelled result. ProgramSettingsPages owns such a table
 * and installs it as the factory in use for as long as the guard lives.
 */
#include "app/settings/SettingsPageTable.h"

#include "app/settings/DecimalPoint.h"
#include "app/settings/Dialog_CC_Calc.h"
#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/DlgAlarm.h"
#include "app/settings/DlgAlarmDat.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgDispBKGD.h"
#include "app/settings/DlgDispRoot.h"
#include "app/settings/DlgMoniRoot.h"
#include "app/settings/DlgReport.h"
#include "app/settings/DlgReportCmnt.h"
#include "app/settings/DlgReportLine.h"
#include "app/settings/DlgSheet.h"
#include "app/settings/DlgSheetBMP.h"
#include "app/settings/DlgSheetBar.h"
#include "app/settings/DlgSheetBarDat.h"
#include "app/settings/DlgSheetCamInfr.h"
#include "app/settings/DlgSheetDigit.h"
#include "app/settings/DlgSheetDigitDat.h"
#include "app/settings/DlgSheetXY.h"
#include "app/settings/DlgSheetXYDat.h"
#include "app/settings/DlgSheetYT.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/settings/MapSheetPage.h"
#include "app/sheetview/ObjectSettingsPage.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Ui.h"

namespace {

// A data item's advanced page, run modally over the item's sheet.
template <typename Page>
int RunItemPage(CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner)
{
    // The page edits an item within its sheet, which is the node's parent; an item outside a sheet
    // is answered as if the user had cancelled.
    if (!node.Parent())
        return int(platform::IDCANCEL);
    // The page lives on the stack, so it is gone once the modal loop has ended and only its result
    // is handed back.
    Page page(node, parent, owner);
    return page.DoModal();
}

} // namespace

CSettingsPageTable::CSettingsPageTable()
{
    using namespace TreeKind;
    // The device root and the window entry are registered twice with the same class: true as the
    // last argument for the page in the pane, false for the modal run.
    RegisterPage(kDeviceRoot, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgDevRoot>(node, owner, true);
    });
    // The modal form takes parent where the pane's form takes owner; the runner's own owner
    // argument is left unused.
    RegisterModal(kDeviceRoot, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget*) {
        CDlgDevRoot page(node, parent, false);
        return page.DoModal();
    });
    RegisterPage(kYtSheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetYT>(node, owner);
    });
    RegisterPage(kXySheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetXY>(node, owner);
    });
    // The sheet group has a modal runner only, so MakePage returns null for it. Note that this
    // constructor takes the two windows before the node.
    RegisterModal(kSheetGroup, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner) {
        CDlgSheet page(parent, owner, node);
        return page.DoModal();
    });
    RegisterPage(kWindowRoot, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgMoniRoot>(node, owner);
    });
    RegisterPage(kWindowEntry, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgDispRoot>(node, owner, true);
    });
    RegisterModal(kWindowEntry, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget*) {
        CDlgDispRoot page(node, parent, false);
        return page.DoModal();
    });
    RegisterPage(kPictureGroup, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgDispBKGD>(node, owner);
    });
    RegisterPage(kBarSheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetBar>(node, owner);
    });
    RegisterPage(kDigitalSheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetDigit>(node, owner);
    });
    RegisterPage(kPicture, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetBMP>(node, owner);
    });
    RegisterPage(kCameraSheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgSheetCamInfr>(node, owner);
    });
    RegisterPage(kReport, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgReport>(node, owner);
    });
    RegisterPage(kComment, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgReportCmnt>(node, owner);
    });
    RegisterPage(kLine, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgReportLine>(node, owner);
    });
    RegisterPage(kAlarmGroup, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgAlarm>(node, owner);
    });
    RegisterPage(kAlarm, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgAlarmDat>(node, owner);
    });
    RegisterPage(kMapSheet, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CMapSheetPage>(node, owner);
    });
    RegisterPage(kFftSheet, CObjectSettingsPage::MakeFftSheetPage);
    RegisterPage(kCalcChannel, CObjectSettingsPage::MakeCalcChannelPage);
    // The channel kinds are modal only and share one runner template, which needs a page
    // constructor taking node, parent and owner in that order.
    RegisterModal(kYtChannel, RunItemPage<CDlgSheetYTDat>);
    RegisterModal(kXyChannel, RunItemPage<CDlgSheetXYDat>);
    RegisterModal(kBarChannel, RunItemPage<CDlgSheetBarDat>);
    RegisterModal(kDigitalChannel, RunItemPage<CDlgSheetDigitDat>);
}

// Registering a kind again replaces its earlier maker; pages already made are not touched.
void CSettingsPageTable::RegisterPage(int32_t nodeKind, PageMaker maker) { m_pages[nodeKind] = std::move(maker); }

void CSettingsPageTable::RegisterModal(int32_t nodeKind, ModalRunner runner)
{
    m_modals[nodeKind] = std::move(runner);
}

// The lookup uses the node's kind alone and ignores the page kind passed in. The caller owns the
// page returned and must drop it before the node goes.
std::unique_ptr<SettingsPage> CSettingsPageTable::MakePage(SettingsPageKind, CTreeData& node,
                                                           platform::MessageTarget* owner)
{
    auto it = m_pages.find(node.Kind());
    return it == m_pages.end() ? nullptr : it->second(node, owner);
}

// Here the page kind matters only for the decimal point, which has to be tested before the null
// check because it comes without a node.
int CSettingsPageTable::RunModalPage(SettingsPageKind kind, CTreeData* node, platform::MessageTarget* parent,
                                     platform::MessageTarget* owner)
{
    // The decimal places belong to no node: the program keeps one setting.
    if (kind == SettingsPageKind::DecimalPoint) {
        CDecimalPoint dialog(parent);
        return dialog.DoModal();
    }
    if (!node)
        return platform::IDCANCEL;
    auto it = m_modals.find(node->Kind());
    // A kind without a runner gives the same result as a dialog the user cancelled, so a caller
    // cannot tell the two apart.
    return it == m_modals.end() ? platform::IDCANCEL : it->second(*node, parent, owner);
}

// The dialog object is used for its AddSheet step only and is never run, so there is no user
// choice to wait for; owner fills both of its window arguments.
int CSettingsPageTable::RunAddSheet(CTreeData& sheetGroup, int32_t channelKind, platform::MessageTarget* owner)
{
    CDisplayObjSetDlg dialog(sheetGroup, channelKind, owner, owner);
    dialog.AddSheet(false);
    return platform::IDOK;
}

// The table is a member, so it is completely filled before this body makes it reachable through
// GetSettingsPages.
ProgramSettingsPages::ProgramSettingsPages()
{
    SetSettingsPages(&m_table);
    SysData().SetIntervalStatFactory(MakeIntervalStatDialog);
}

ProgramSettingsPages::~ProgramSettingsPages()
{
    // Another factory may have been installed since; it then stays in use. The pointer is
    // withdrawn in this body because the table itself is destroyed right after it.
    if (&GetSettingsPages() == &m_table)
        SetSettingsPages(nullptr);
    SysData().SetIntervalStatFactory(nullptr);
}

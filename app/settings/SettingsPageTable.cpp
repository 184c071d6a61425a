#include "app/settings/SettingsPageTable.h"

#include "app/settings/DisplayObjSetDlg.h"
#include "app/settings/DlgDevRoot.h"
#include "app/settings/DlgSheet.h"
#include "app/settings/DlgSheetXY.h"
#include "app/settings/DlgSheetXYDat.h"
#include "app/settings/DlgSheetYT.h"
#include "app/settings/DlgSheetYTDat.h"
#include "app/shell/TreeData.h"
#include "platform/ui/Ui.h"

CSettingsPageTable::CSettingsPageTable()
{
    using namespace TreeKind;
    RegisterPage(kDeviceRoot, [](CTreeData& node, platform::MessageTarget* owner) {
        return std::make_unique<CDlgDevRoot>(node, owner, true);
    });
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
    RegisterModal(kSheetGroup, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner) {
        CDlgSheet page(parent, owner, node);
        return page.DoModal();
    });
    RegisterModal(kYtChannel, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner) {
        if (!node.Parent())
            return int(platform::IDCANCEL);
        CDlgSheetYTDat page(node, parent, owner);
        return page.DoModal();
    });
    RegisterModal(kXyChannel, [](CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner) {
        if (!node.Parent())
            return int(platform::IDCANCEL);
        CDlgSheetXYDat page(node, parent, owner);
        return page.DoModal();
    });
}

void CSettingsPageTable::RegisterPage(int32_t nodeKind, PageMaker maker) { m_pages[nodeKind] = std::move(maker); }

void CSettingsPageTable::RegisterModal(int32_t nodeKind, ModalRunner runner)
{
    m_modals[nodeKind] = std::move(runner);
}

std::unique_ptr<SettingsPage> CSettingsPageTable::MakePage(SettingsPageKind, CTreeData& node,
                                                           platform::MessageTarget* owner)
{
    auto it = m_pages.find(node.Kind());
    return it == m_pages.end() ? nullptr : it->second(node, owner);
}

int CSettingsPageTable::RunModalPage(SettingsPageKind, CTreeData* node, platform::MessageTarget* parent,
                                     platform::MessageTarget* owner)
{
    if (!node)
        return platform::IDCANCEL;
    auto it = m_modals.find(node->Kind());
    return it == m_modals.end() ? platform::IDCANCEL : it->second(*node, parent, owner);
}

int CSettingsPageTable::RunAddSheet(CTreeData& sheetGroup, int32_t channelKind, platform::MessageTarget* owner)
{
    CDisplayObjSetDlg dialog(sheetGroup, channelKind, owner, owner);
    dialog.AddSheet(false);
    return platform::IDOK;
}

ProgramSettingsPages::ProgramSettingsPages() { SetSettingsPages(&m_table); }

ProgramSettingsPages::~ProgramSettingsPages()
{
    if (&GetSettingsPages() == &m_table)
        SetSettingsPages(nullptr);
}

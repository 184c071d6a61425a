/*
 * Offers two buttons that post kAddObject to the window with the kind to create; the page writes
 * nothing to the record itself. Whether the buttons work is read again from the global design mode
 * at each data exchange and whenever that mode changes.
 */
#include "app/settings/DlgReport.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeRecord.h"

using platform::ControlKind;
using platform::Notify;

CDlgReport::CDlgReport(CTreeData& report, platform::MessageTarget* owner)
    : CDlgSettingsPage(report, owner, owner, SettingsString(IDS_SET_REPORT_PAGE), true)
{
    // Called from this constructor so that virtual calls made during creation reach this class's
    // overrides; from a base constructor they would not.
    Create();
}

CDlgReport::~CDlgReport() { DestroyWindow(); }

void CDlgReport::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_MEMO_GROUP, K::GroupBox, S(IDS_SET_MEMO_ADDITION), {6, 6, 314, 68}},
        {IDC_COMMENT, K::Button, S(IDS_SET_COMMENT), {14, 26, 156, 58}},
        {IDC_LINE, K::Button, S(IDS_SET_ADD_LINE), {164, 26, 306, 58}},
    }, {320, 74});
    On(IDC_COMMENT, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kComment); });
    On(IDC_LINE, Notify::Clicked, [this] { PostRequest(ParentWnd(), kAddObject, TreeKind::kLine); });
}

void CDlgReport::DoDataExchange(platform::DataExchange&) { EnableAdd(); }

void CDlgReport::OnDesignModeChanged() { EnableAdd(); }

void CDlgReport::EnableAdd()
{
    // Adding changes the layout: only in design mode.
    const bool design = SysData().IsDesignMode() != 0;
    Enable(IDC_COMMENT, design);
    Enable(IDC_LINE, design);
}

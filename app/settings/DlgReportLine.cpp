/*
 * Edits a line node's record: the two arrow buttons flip bits of one shared field, and the two
 * lists store their selected row as the width or pattern index. The list items are plain numbers,
 * and CComboLineStyle objects attached to the lists get the record to work from. OnInitDialog
 * fills the lists, attaches these objects and then loads the remaining controls through
 * UpdateData.
 */
#include "app/settings/DlgReportLine.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/TreeData.h"

#include <algorithm>
#include <string>

using platform::ControlKind;
using platform::Notify;

CDlgReportLine::CDlgReportLine(CTreeData& line, platform::MessageTarget* owner)
    : CDlgReportObject(line, owner, IDS_SET_LINE_PAGE, TreeKind::kLine)
{
    Create();
}

// The window goes first, while m_width and m_pattern, which are attached to its controls, still
// exist; members are destroyed after this body.
CDlgReportLine::~CDlgReportLine() { DestroyWindow(); }

void CDlgReportLine::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_NAME_LABEL, K::Static, S(IDS_SET_LINE_NAME), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_DELETE, K::Button, S(IDS_SET_LINE_DELETE), {6, 56, 110, 96}},
        {IDC_COLOR_LABEL, K::Static, S(IDS_SET_LINE_COLOR), {118, 56, 214, 74}},
        {IDC_COLOR, K::Button, {}, {118, 76, 214, 96}},
        {IDC_ARROW_END, K::Button, "->", {222, 66, 266, 96}},
        {IDC_ARROW_START, K::Button, "<-", {270, 66, 314, 96}},
        {IDC_WIDTH_LABEL, K::Static, S(IDS_SET_LINE_WIDTH), {6, 106, 156, 124}},
        {IDC_WIDTH, K::DropList, {}, {6, 126, 156, 150}},
        {IDC_PATTERN_LABEL, K::Static, S(IDS_SET_PATTERN), {164, 106, 314, 124}},
        {IDC_PATTERN, K::DropList, {}, {164, 126, 314, 150}},
    }, {320, 156});
    MakeColorButton();
    On(IDC_NAME, Notify::KillFocus, [this] { OnName(); });
    On(IDC_DELETE, Notify::Clicked, [this] { OnDelete(); });
    On(IDC_COLOR, Notify::Clicked, [this] { OnColor(); });
    On(IDC_ARROW_END, Notify::Clicked, [this] { OnArrow(kArrowAtEnd); });
    On(IDC_ARROW_START, Notify::Clicked, [this] { OnArrow(kArrowAtStart); });
    On(IDC_WIDTH, Notify::SelChange, [this] {
        Rec().SetI32(kWidth, std::max(GetCurSel(IDC_WIDTH), 0));
        // The pattern samples are drawn at the width.
        Invalidate(IDC_PATTERN);
        PageNode().MarkDocumentModified();
    });
    On(IDC_PATTERN, Notify::SelChange, [this] {
        Rec().SetI32(kPattern, std::max(GetCurSel(IDC_PATTERN), 0));
        PageNode().MarkDocumentModified();
    });
}

bool CDlgReportLine::OnInitDialog()
{
    SetText(IDC_NAME, PageNode().Name());
    // Must come before ShowArrows: SetToggle looks for a CColorButton on the control and uses the
    // plain check state when there is none.
    MakeToggles({IDC_ARROW_END, IDC_ARROW_START});
    ShowArrows();
    for (int id : {IDC_WIDTH, IDC_PATTERN}) {
        ResetContent(id);
        // Rows run from 0 to 4 and equal the index kept in the record, so the handlers can store
        // GetCurSel without converting it.
        for (int row = 0; row < kStyleRows; ++row)
            AddString(id, std::to_string(row));
    }
    m_width.SubclassDlgItem(IDC_WIDTH, *this);
    m_pattern.SubclassDlgItem(IDC_PATTERN, *this);
    m_width.SetMode(CComboLineStyle::kWidths, Rec(), kWidth);
    // The pattern list is given the offset of the width as well, because its samples depend on the
    // width.
    m_pattern.SetMode(CComboLineStyle::kStyles, Rec(), kWidth);
    UpdateData(false);
    return true;
}

void CDlgReportLine::OnOK() { OnName(); }

void CDlgReportLine::OnName()
{
    if (IsCreated() && PageNode().Kind() == TreeKind::kLine)
        OnNameEdited();
}

void CDlgReportLine::OnArrow(uint32_t bit)
{
    // Flips one bit and leaves the rest of the field alone: 0x10 with kArrowAtStart becomes 0x30,
    // and a second click brings back 0x10.
    Rec().SetU32(kArrows, Rec().U32(kArrows) ^ bit);
    // The buttons show the bits, whatever their own click made of them.
    ShowArrows();
    PageNode().MarkDocumentModified();
}

void CDlgReportLine::ShowArrows()
{
    SetToggle(IDC_ARROW_END, (Rec().U32(kArrows) & kArrowAtEnd) != 0);
    SetToggle(IDC_ARROW_START, (Rec().U32(kArrows) & kArrowAtStart) != 0);
}

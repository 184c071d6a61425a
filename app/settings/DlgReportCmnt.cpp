/*
 * Edits a comment node's record straight from the page's controls. OnInitDialog fills the lists
 * and selects the stored values; after that each handler writes its own field and marks the
 * document modified. A new text and the auto size button do not resize a box themselves: they
 * leave a height and a fixed corner in the record for the next layout to use.
 */
#include "app/settings/DlgReportCmnt.h"

#include "app/settings/SettingsStrings.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "platform/core/Text.h"

#include <algorithm>

using platform::ControlKind;
using platform::Notify;

namespace {

// Takes the second 32-bit value of the stored rectangle from the fourth, top from bottom: 20 and
// 52 give a height of 32.
int32_t LayoutHeight(const CTreeData& node)
{
    const CTreeRecord& r = node.Record();
    return r.I32(CTreeRecord::kLayoutRect + 12) - r.I32(CTreeRecord::kLayoutRect + 4);
}

} // namespace

CDlgReportCmnt::CDlgReportCmnt(CTreeData& comment, platform::MessageTarget* owner)
    : CDlgReportObject(comment, owner, IDS_SET_COMMENT_PAGE, TreeKind::kComment)
{
    Create();
}

CDlgReportCmnt::~CDlgReportCmnt() { DestroyWindow(); }

void CDlgReportCmnt::OnCreateControls()
{
    using K = ControlKind;
    auto S = [](uint32_t id) { return SettingsString(id); };
    Place({
        {IDC_TEXT_LABEL, K::Static, S(IDS_SET_COMMENT), {6, 6, 314, 24}},
        {IDC_NAME, K::Edit, {}, {6, 26, 314, 48}},
        {IDC_DELETE, K::Button, S(IDS_SET_COMMENT_DELETE), {6, 56, 110, 96}},
        {IDC_COLOR_LABEL, K::Static, S(IDS_SET_FONT_COLOR), {118, 56, 214, 74}},
        {IDC_COLOR, K::Button, {}, {118, 76, 214, 96}},
        {IDC_AUTO_SIZE, K::Button, S(IDS_SET_AUTO_SIZE), {222, 66, 314, 96}},
        {IDC_FONT_LABEL, K::Static, S(IDS_SET_FONT), {6, 106, 314, 124}},
        {IDC_FONT, K::DropList, {}, {6, 126, 314, 150}},
        {IDC_STYLE_LABEL, K::Static, S(IDS_SET_STYLE), {6, 160, 314, 178}},
        {IDC_STYLE, K::DropList, {}, {6, 180, 314, 204}},
    }, {320, 210});
    MakeColorButton();
    On(IDC_NAME, Notify::KillFocus, [this] { OnText(); });
    On(IDC_DELETE, Notify::Clicked, [this] { OnDelete(); });
    On(IDC_COLOR, Notify::Clicked, [this] { OnColor(); });
    On(IDC_AUTO_SIZE, Notify::Clicked, [this] { OnAutoSize(); });
    On(IDC_FONT, Notify::SelChange, [this] { OnFace(); });
    On(IDC_STYLE, Notify::SelChange, [this] {
        // A negative selection, meaning no row, is stored as 0, the normal style.
        Rec().SetI32(kStyle, std::max(GetCurSel(IDC_STYLE), 0));
        PageNode().MarkDocumentModified();
    });
}

bool CDlgReportCmnt::OnInitDialog()
{
    SetText(IDC_NAME, PageNode().Name());
    ResetContent(IDC_FONT);
    const std::vector<ScreenFont>& fonts = SysData().m_aFontList;
    // The stored count and the list's size may differ, so the smaller one bounds the loop. A
    // negative count is raised to 0 first, since converting it to size_t would give a huge number.
    const size_t count = std::min(fonts.size(), size_t(std::max(SysData().m_nFontCount, 0)));
    const std::string face = platform::GetCp932Field(Rec().data() + kFace, kFaceSize);
    int selected = -1;
    for (size_t i = 0; i < count; ++i) {
        const int row = AddString(IDC_FONT, fonts[i].faceName);
        // The first match wins, so a face listed twice selects its earlier row.
        if (selected < 0 && fonts[i].faceName == face)
            selected = row;
    }
    // A face the machine does not have shows no row: the comment keeps it.
    SetCurSel(IDC_FONT, selected);
    FillCombo(IDC_STYLE, {IDS_SET_STYLE_NORMAL, IDS_SET_STYLE_BOLD, IDS_SET_STYLE_ITALIC, IDS_SET_STYLE_BOLD_ITALIC});
    SelectClamped(IDC_STYLE, Rec().I32(kStyle));
    UpdateData(false);
    return true;
}

void CDlgReportCmnt::OnOK() { OnText(); }

void CDlgReportCmnt::KeepHeight(CTreeData& node, int32_t height)
{
    node.Record().SetI32(kSizeHandle, kTopLeftStays);
    node.Record().SetI32(kTextHeight, height);
}

void CDlgReportCmnt::OnText()
{
    // Both Enter and the loss of focus lead here. A second call with the same text ends at
    // OnNameEdited, which finds no change.
    if (!IsCreated() || PageNode().Kind() != TreeKind::kComment)
        return;
    // A new text keeps the box's height: its width follows the text.
    if (!OnNameEdited())
        return;
    KeepHeight(PageNode(), LayoutHeight(PageNode()));
    // OnNameEdited marked the document before the height was written, so it is marked again once
    // both fields are in place.
    PageNode().MarkDocumentModified();
}

void CDlgReportCmnt::OnFace()
{
    const int row = GetCurSel(IDC_FONT);
    if (row < 0)
        return;
    // The face's bytes fill the field's 63 at most, never half a character.
    platform::PutCp932Field(Rec().data() + kFace, kFaceSize, GetItemText(IDC_FONT, row));
    PageNode().MarkDocumentModified();
}

void CDlgReportCmnt::OnAutoSize()
{
    const int32_t height = LayoutHeight(PageNode());
    // Siblings of other kinds are passed over, and this page's own record stays as it is.
    if (CTreeData* parent = PageNode().Parent())
        for (CTreeData* n = parent->FirstChild(); n; n = n->Next())
            if (n != &PageNode() && n->Kind() == TreeKind::kComment)
                KeepHeight(*n, height);
    PageNode().MarkDocumentModified();
}

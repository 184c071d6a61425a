/*
 * Edits the line thickness and the scale font, with an edit and a list each for face, style and
 * size. Show copies the members into the controls and Take copies them back after checking the
 * size. A choice in a list is written to the edit beside it, and the edits are what Take reads for
 * the font. The style list depends on the face edit, and the size list on both the face and style
 * edits, so the edits must be filled before those lists.
 */
#include "framework/dialogs/SetEnvDrawDlg.h"

#include <QFontDatabase>
#include <QWidget>

#include <algorithm>

#include "framework/dialogs/DialogNumbers.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int IDC_THICKNESS_LABEL = 1043, IDC_FACE_LABEL = 2337, IDC_STYLE_LABEL = 2338, IDC_SIZE_LABEL = 2339;
} // namespace

// The window goes before m_thickness, which is attached to one of its controls.
CSetEnvDrawDlg::~CSetEnvDrawDlg() { Dialog::DestroyWindow(); }

void CSetEnvDrawDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_THICKNESS_LABEL, ControlKind::Static, DlgString(IDS_ENV_THICKNESS), {8, 12, 150, 34}},
                 {IDC_THICKNESS, ControlKind::DropList, {}, {154, 10, 300, 34}},
                 {IDC_FACE_LABEL, ControlKind::Static, DlgString(IDS_ENV_FONT), {8, 48, 216, 68}},
                 {IDC_FACE, ControlKind::Edit, {}, {8, 70, 216, 94}},
                 {IDC_FACE_LIST, ControlKind::ListBox, {}, {8, 96, 216, 266}},
                 {IDC_STYLE_LABEL, ControlKind::Static, DlgString(IDS_ENV_FONT_STYLE), {224, 48, 346, 68}},
                 {IDC_STYLE, ControlKind::Edit, {}, {224, 70, 346, 94}},
                 {IDC_STYLE_LIST, ControlKind::ListBox, {}, {224, 96, 346, 266}},
                 {IDC_SIZE_LABEL, ControlKind::Static, DlgString(IDS_ENV_FONT_SIZE), {354, 48, 440, 68}},
                 {IDC_SIZE, ControlKind::Edit, {}, {354, 70, 440, 94}},
                 {IDC_SIZE_LIST, ControlKind::ListBox, {}, {354, 96, 440, 266}}},
                {448, 274});
    On(IDC_FACE_LIST, platform::Notify::SelChange, [this] { OnFaceChosen(); });
    On(IDC_STYLE_LIST, platform::Notify::SelChange, [this] { OnStyleChosen(); });
    On(IDC_SIZE_LIST, platform::Notify::SelChange, [this] { OnSizeChosen(); });
}

bool CSetEnvDrawDlg::OnInitDialog()
{
    // Attached before Show fills and selects the list.
    m_thickness.SubclassDlgItem(IDC_THICKNESS, *this);
    ResetContent(IDC_FACE_LIST);
    for (const QString& family : QFontDatabase::families())
        AddString(IDC_FACE_LIST, family.toStdString());
    Show();
    return false;
}

// Rows in the thickness list: at least 5 and at most 10. A thickness of 2 gives 5 rows, 7 gives 7
// and 15 gives 10.
int CSetEnvDrawDlg::GetThicknessCount() const { return std::clamp(thickness, 5, 10); }

void CSetEnvDrawDlg::Show()
{
    // The members may be set before the window exists; OnInitDialog then calls Show again.
    if (!IsCreated())
        return;
    ResetContent(IDC_THICKNESS);
    const int count = GetThicknessCount();
    for (int n = 1; n <= count; ++n)
        AddString(IDC_THICKNESS, std::to_string(n));
    // Row 0 stands for thickness 1. A thickness of 2 selects row 1, and 15 is held to the tenth
    // row, index 9.
    SetCurSel(IDC_THICKNESS, std::clamp(thickness, 1, count) - 1);
    Dialog::SetText(IDC_FACE, face);
    SetCurSel(IDC_FACE_LIST, FindStringExact(IDC_FACE_LIST, -1, face));
    // FillStyles reads the face edit and FillSizes the style edit as well, so each must follow the
    // SetText calls above it.
    FillStyles();
    Dialog::SetText(IDC_STYLE, style);
    SetCurSel(IDC_STYLE_LIST, FindStringExact(IDC_STYLE_LIST, -1, style));
    FillSizes();
    Dialog::SetText(IDC_SIZE, std::to_string(pointSize));
    SetCurSel(IDC_SIZE_LIST, FindStringExact(IDC_SIZE_LIST, -1, std::to_string(pointSize)));
}

void CSetEnvDrawDlg::FillStyles()
{
    ResetContent(IDC_STYLE_LIST);
    const QString family = QString::fromStdString(Dialog::GetText(IDC_FACE));
    QStringList styles = QFontDatabase::styles(family);
    // A family without "Regular" gets it as the first entry, which also gives an unknown family
    // one style to choose.
    if (!styles.contains("Regular"))
        styles.prepend("Regular");
    for (const QString& s : styles)
        AddString(IDC_STYLE_LIST, s.toStdString());
}

void CSetEnvDrawDlg::FillSizes()
{
    ResetContent(IDC_SIZE_LIST);
    const QString family = QString::fromStdString(Dialog::GetText(IDC_FACE));
    QList<int> sizes = QFontDatabase::pointSizes(family, QString::fromStdString(Dialog::GetText(IDC_STYLE)));
    // When the font database has no sizes for this face and style, the standard sizes keep the
    // list usable.
    if (sizes.isEmpty())
        sizes = QFontDatabase::standardSizes();
    for (int size : sizes)
        AddString(IDC_SIZE_LIST, std::to_string(size));
}

void CSetEnvDrawDlg::OnFaceChosen()
{
    const int i = GetCurSel(IDC_FACE_LIST);
    if (i < 0)
        return;
    // The edit must change before the lists are refilled, because both fills read the face from
    // it. The style and size edits keep their text.
    Dialog::SetText(IDC_FACE, GetItemText(IDC_FACE_LIST, i));
    FillStyles();
    FillSizes();
}

void CSetEnvDrawDlg::OnStyleChosen()
{
    const int i = GetCurSel(IDC_STYLE_LIST);
    if (i >= 0)
        Dialog::SetText(IDC_STYLE, GetItemText(IDC_STYLE_LIST, i));
}

void CSetEnvDrawDlg::OnSizeChosen()
{
    const int i = GetCurSel(IDC_SIZE_LIST);
    if (i >= 0)
        Dialog::SetText(IDC_SIZE, GetItemText(IDC_SIZE_LIST, i));
}

// Returns true without a window, leaving the members as they are, so a page that was not created
// does not block OK.
bool CSetEnvDrawDlg::Take()
{
    if (!IsCreated())
        return true;
    double size = 0;
    const std::string sizeText = Dialog::GetText(IDC_SIZE);
    // 1 and 1000 pass, 0 and 1001 do not. The test comes before the first assignment, so a refusal
    // leaves every member unchanged.
    if (!ParseWholeNumber(sizeText, size) || size < 1 || size > 1000) {
        SetFocus(IDC_SIZE);
        return false;
    }
    thickness = m_thickness.GetThickness();
    face = Dialog::GetText(IDC_FACE);
    style = Dialog::GetText(IDC_STYLE);
    // The row of the style list, or 0 when none is selected; the style's name comes from the edit
    // and need not match that row.
    styleNumber = std::max(0, GetCurSel(IDC_STYLE_LIST));
    pointSize = static_cast<int32_t>(size);
    return true;
}

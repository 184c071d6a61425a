#include "framework/dialogs/CSVSheet.h"

#include "framework/CsvImportStrings.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/PageCSV1.h"
#include "framework/dialogs/PageCSV2.h"

using platform::ControlKind;
using platform::Rect;

namespace {
constexpr int kPageWidth = 560;
constexpr int kPageHeight = 330;
constexpr int IDC_RULE = 2342;
} // namespace

CCSVSheet::CCSVSheet(const CSV_IMPORT_OPTIONS& options, const std::string& path, CFileGeneric* import,
                     int channelCount)
    // The window shows the caption of its page, from the first on.
    : Dialog(CsvString(IDS_CSVIMP_PAGE1_CAPTION)), m_options(options),
      m_page2(std::make_unique<CPageCSV2>(*this, path, channelCount, options.separator)),
      m_page1(std::make_unique<CPageCSV1>(*this, options, path, import, *m_page2))
{
}

CCSVSheet::~CCSVSheet() { DestroyWindow(); }

void CCSVSheet::OnCreateControls()
{
    const int y = kPageHeight + 12;
    AddControls(*this,
                {{IDC_RULE, ControlKind::Static, {}, {8, kPageHeight + 4, kPageWidth - 8, kPageHeight + 5}},
                 {ID_WIZBACK, ControlKind::Button, CsvString(IDS_CSVIMP_BACK), {212, y, 316, y + 28}},
                 {ID_WIZNEXT, ControlKind::DefaultButton, CsvString(IDS_CSVIMP_NEXT), {318, y, 422, y + 28}},
                 {ID_WIZFINISH, ControlKind::Button, CsvString(IDS_CSVIMP_FINISH), {318, y, 422, y + 28}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CANCEL), {440, y, 544, y + 28}}},
                {kPageWidth, y + 40});
    On(ID_WIZBACK, platform::Notify::Clicked, [this] { PressBack(); });
    On(ID_WIZNEXT, platform::Notify::Clicked, [this] { PressNext(); });
    On(ID_WIZFINISH, platform::Notify::Clicked, [this] { PressFinish(); });
}

bool CCSVSheet::OnInitDialog()
{
    if (m_page1->CreateChild(this))
        m_page1->MoveChild(Rect{0, 0, kPageWidth, kPageHeight});
    SetActivePage(0);
    return false;
}

void CCSVSheet::OnDestroy()
{
    m_page1->Dialog::DestroyWindow();
    m_page2->Dialog::DestroyWindow();
}

void CCSVSheet::SetActivePage(int index)
{
    // The page left may hold the focus: hidden, it hands it on to the next
    // control, which can be Cancel.
    const bool cancelFocused = GetFocusId() == platform::IDCANCEL;
    if (index == 1 && !m_page2->IsCreated() && m_page2->CreateChild(this))
        m_page2->MoveChild(Rect{0, 0, kPageWidth, kPageHeight});
    m_active = index;
    m_page1->ShowChild(index == 0);
    m_page2->ShowChild(index == 1);
    // The window's title is the caption of the page it shows.
    SetTitle(index == 0 ? m_page1->Title() : m_page2->Title());
    if (index == 0)
        m_page1->OnSetActive();
    else
        m_page2->OnSetActive();
    if (!cancelFocused && IsCreated() && GetFocusId() == platform::IDCANCEL)
        SetFocus((m_buttons & PSWIZB_FINISH) ? ID_WIZFINISH : ID_WIZNEXT);
}

void CCSVSheet::SetWizardButtons(uint32_t flags)
{
    m_buttons = flags;
    if (!IsCreated())
        return;
    // Finish takes the place of Next on the last page. A step button that
    // had the focus and now goes (or is greyed) hands it to the button
    // offered in its place before it goes: Qt would hand it on to the next
    // button shown, Cancel, and Enter would then end the import.
    const bool finish = (flags & PSWIZB_FINISH) != 0;
    const int offered = finish ? ID_WIZFINISH : ID_WIZNEXT;
    const int focus = GetFocusId();
    const bool focusGoes = (focus == ID_WIZBACK && !(flags & PSWIZB_BACK)) ||
                           (focus == ID_WIZNEXT && (finish || !(flags & PSWIZB_NEXT))) ||
                           (focus == ID_WIZFINISH && !finish);
    Show(offered, true);
    Enable(ID_WIZNEXT, (flags & PSWIZB_NEXT) != 0);
    if (focusGoes)
        SetFocus(offered);
    Enable(ID_WIZBACK, (flags & PSWIZB_BACK) != 0);
    Show(finish ? ID_WIZNEXT : ID_WIZFINISH, false);
}

void CCSVSheet::PressBack()
{
    if (m_active == 1 && (m_buttons & PSWIZB_BACK))
        SetActivePage(0);
}

void CCSVSheet::PressNext()
{
    if (m_active == 0 && (m_buttons & PSWIZB_NEXT) && m_page1->OnWizardNext())
        SetActivePage(1);
}

void CCSVSheet::PressEnter()
{
    // Enter on a button presses it; anywhere else it goes on as the button
    // offered (Next, or Finish on the last page) does.
    const int focus = GetFocusId();
    if (focus == ID_WIZBACK || focus == ID_WIZNEXT || focus == ID_WIZFINISH || focus == platform::IDCANCEL) {
        Dialog::PressEnter();
        return;
    }
    OnOK();
}

void CCSVSheet::OnOK()
{
    // Enter goes on as the offered button does.
    if (m_active == 0)
        PressNext();
    else
        PressFinish();
}

void CCSVSheet::PressFinish()
{
    if (!(m_buttons & PSWIZB_FINISH))
        return;
    m_options = m_page1->GetOptions();
    EndDialog(platform::IDOK);
}

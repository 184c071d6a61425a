/*
 * Shows what the first page found out about the file, and a preview of its raw text. The first
 * page pushes the channel count and separator through the setters, which store them at any time
 * and touch the controls only once the window exists. OnInitDialog then shows the stored values
 * and creates the preview.
 */
#include "framework/dialogs/PageCSV2.h"

#include "framework/CsvImportStrings.h"
#include "framework/CsvReader.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/FilePreviewWnd.h"

using platform::ControlKind;

namespace {
constexpr int IDC_CHANNELS_LABEL = 2350;
constexpr int IDC_CHANNELS_UNIT = 2351;
} // namespace

CPageCSV2::CPageCSV2(CCSVSheet& sheet, std::string path, int channelCount, char separator)
    : CChildDlg(nullptr, CsvString(IDS_CSVIMP_PAGE2_CAPTION)), m_sheet(sheet), m_path(std::move(path)),
      m_channels(channelCount), m_separator(separator)
{
}

CPageCSV2::~CPageCSV2()
{
    // The order matters: OnDestroyChild still uses m_preview, so the window goes before the
    // preview object.
    Dialog::DestroyWindow();
    m_preview.reset();
}

void CPageCSV2::OnCreateControls()
{
    AddControls(*this,
                {{IDC_CHANNELS_LABEL, ControlKind::Static, CsvString(IDS_CSVIMP_CHANNELS), {16, 14, 126, 36}},
                 {IDC_CHANNELS, ControlKind::Edit, {}, {130, 10, 210, 36}, platform::Dialog::kReadOnly},
                 {IDC_CHANNELS_UNIT, ControlKind::Static, CsvString(IDS_CSVIMP_CH), {218, 14, 260, 36}},
                 {IDC_DECIMAL_MARK, ControlKind::Static, {}, {280, 14, 544, 36}},
                 {IDC_PREVIEW_PLACE, ControlKind::Static, {}, {16, 46, 544, 320}, platform::Dialog::kHidden}},
                {560, 330});
}

bool CPageCSV2::OnInitDialog()
{
    // Passes the stored values through the setters again, now that there are controls to fill.
    SetChannelCount(m_channels);
    SetSeparator(m_separator);
    m_preview = std::make_unique<CFilePreviewWnd>();
    // The hidden placeholder only supplies the rectangle. If the preview can't be created the page
    // works without it, and GetPreview returns null.
    if (!m_preview->Create(m_path, *this, GetControlRect(IDC_PREVIEW_PLACE)))
        m_preview.reset();
    return false;
}

void CPageCSV2::OnDestroyChild()
{
    // Stops the preview and takes it out of the dialog's controls, but the object itself lives
    // until the destructor.
    if (m_preview) {
        m_preview->Stop();
        RemoveControl(CFilePreviewWnd::kControlId);
    }
}

void CPageCSV2::SetChannelCount(int count)
{
    m_channels = count;
    if (IsCreated())
        SetText(IDC_CHANNELS, std::to_string(count));
}

void CPageCSV2::SetSeparator(char separator)
{
    m_separator = separator;
    // The wording follows the csvimport rule for the separator, not a second copy of that rule
    // here.
    if (IsCreated())
        SetText(IDC_DECIMAL_MARK, CsvString(csvimport::TakesDecimalComma(separator) ? IDS_CSVIMP_DECIMAL_BOTH
                                                                                    : IDS_CSVIMP_DECIMAL_POINT));
}

void CPageCSV2::PressEnter() { m_sheet.PressEnter(); }

void CPageCSV2::OnSetActive()
{
    m_sheet.SetWizardButtons(CCSVSheet::PSWIZB_BACK | CCSVSheet::PSWIZB_FINISH);
    SetChannelCount(m_channels);
}

/*
 * Edits a private copy of the CSV import options and keeps the second page in step with them.
 * OnSetActive notes the separator, skip count and time column in force. OnWizardNext reads the
 * controls through DoDataExchange, compares them with those notes and scans the file again only on
 * a difference. The count and the separator then go to m_page2, and the edited options stay here
 * for GetOptions. The sheet, the importer and the second page are not owned, so they must outlive
 * their use here.
 */
#include "framework/dialogs/PageCSV1.h"

#include <charconv>

#include "framework/CsvImportStrings.h"
#include "framework/dialogs/CSVSheet.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/PageCSV2.h"
#include "platform/core/Text.h"
#include "platform/ui/WaitCursor.h"

using platform::ControlKind;

namespace {
constexpr int IDC_SPEED_LABEL = 2350;
constexpr int IDC_SPEED_UNIT = 2351;
constexpr int IDC_SKIP_LABEL = 2352;
constexpr int IDC_SKIP_UNIT = 2353;
constexpr int IDC_DELIMITER = 2354;
constexpr int IDC_DATA_TYPE = 2355;
} // namespace

CPageCSV1::CPageCSV1(CCSVSheet& sheet, const CSV_IMPORT_OPTIONS& options, std::string path, CFileGeneric* import,
                     CPageCSV2& page2)
    : CChildDlg(nullptr, CsvString(IDS_CSVIMP_PAGE1_CAPTION)), m_sheet(sheet), m_options(options),
      m_path(std::move(path)), m_import(import), m_page2(page2)
{
}

// The window goes down while the colour buttons still exist; by the time the base destructor runs
// they are gone.
CPageCSV1::~CPageCSV1() { Dialog::DestroyWindow(); }

void CPageCSV1::OnCreateControls()
{
    // kGroup on the comma and A/D buttons starts a new group each, so the delimiter and the data
    // type keep separate choices.
    AddControls(*this,
                {{IDC_SPEED_LABEL, ControlKind::Static, CsvString(IDS_CSVIMP_SAMPLING_SPEED), {16, 22, 196, 44}},
                 {IDC_SPEED, ControlKind::Edit, {}, {200, 18, 330, 44}},
                 {IDC_SPEED_UNIT, ControlKind::Static, CsvString(IDS_CSVIMP_MICROSECONDS), {338, 22, 420, 44}},
                 {IDC_SKIP_LABEL, ControlKind::Static, CsvString(IDS_CSVIMP_SKIP_LINES), {16, 60, 196, 82}},
                 {IDC_SKIP, ControlKind::Edit, {}, {200, 56, 330, 82}},
                 {IDC_SKIP_UNIT, ControlKind::Static, CsvString(IDS_CSVIMP_LINES), {338, 60, 420, 82}},
                 {IDC_DELIMITER, ControlKind::GroupBox, CsvString(IDS_CSVIMP_DELIMITER), {16, 104, 304, 176}},
                 {IDC_COMMA, ControlKind::Button, CsvString(IDS_CSVIMP_COMMA), {26, 130, 114, 162},
                  platform::Dialog::kGroup},
                 {IDC_SEMICOLON, ControlKind::Button, CsvString(IDS_CSVIMP_SEMICOLON), {118, 130, 206, 162}},
                 {IDC_TAB, ControlKind::Button, CsvString(IDS_CSVIMP_TAB), {210, 130, 294, 162}},
                 {IDC_DATA_TYPE, ControlKind::GroupBox, CsvString(IDS_CSVIMP_DATA_TYPE), {320, 104, 544, 176}},
                 {IDC_AD, ControlKind::Button, CsvString(IDS_CSVIMP_AD_DATA), {330, 130, 434, 162},
                  platform::Dialog::kGroup},
                 {IDC_FLOAT, ControlKind::Button, CsvString(IDS_CSVIMP_FLOAT_DATA), {438, 130, 534, 162}},
                 {IDC_TIME_COLUMN, ControlKind::CheckBox, CsvString(IDS_CSVIMP_TIME_COLUMN), {16, 192, 544, 216}},
                 {IDC_TITLE_ROW, ControlKind::CheckBox, CsvString(IDS_CSVIMP_TITLE_ROW), {16, 222, 544, 246}}},
                {560, 330});
    // The buttons are attached by id, so this has to follow AddControls.
    const std::pair<CColorButton*, int> buttons[] = {{&m_comma, IDC_COMMA}, {&m_semicolon, IDC_SEMICOLON},
                                                     {&m_tab, IDC_TAB},     {&m_ad, IDC_AD},
                                                     {&m_float, IDC_FLOAT}};
    for (auto [button, id] : buttons) {
        button->SubclassDlgItem(id, *this);
        button->SetButtonType(CColorButton::kRadio);
        button->SetOnColor(kOnColor);
    }
}

// Runs in both directions: the locals start from m_options, and dx either shows them or, when
// saving, replaces them with what the controls hold. m_options is written only at the end, so a
// refused entry leaves all of it as it was.
void CPageCSV1::DoDataExchange(platform::DataExchange& dx)
{
    std::string speed = std::to_string(m_options.period);
    dx.Text(IDC_SPEED, speed);
    uint64_t period = 0;
    if (dx.Saving()) {
        const std::string_view t = platform::TrimBlanks(speed);
        const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), period);
        // The whole trimmed text must be digits: "10x" stops at the x and an empty text gives an
        // error. Parsing into 64 bits lets 4294967296 be refused here; cast to uint32_t it would
        // become 0.
        if (ec != std::errc() || end != t.data() + t.size() || period < 1 || period > UINT32_MAX)
            dx.Fail(CsvString(IDS_CSVIMP_BAD_PERIOD));
    }
    std::string skip = std::to_string(m_options.skipLines);
    dx.Text(IDC_SKIP, skip);
    int timeColumn = m_options.timeColumn != 0 ? 1 : 0;
    dx.Check(IDC_TIME_COLUMN, timeColumn);
    int titleRow = m_options.titleRow != 0 ? 1 : 0;
    dx.Check(IDC_TITLE_ROW, titleRow);
    if (!dx.Saving()) {
        // A separator other than these three lights no button, and saving then stores a comma.
        m_comma.SetCheck(m_options.separator == ',' ? 1 : 0);
        m_semicolon.SetCheck(m_options.separator == ';' ? 1 : 0);
        m_tab.SetCheck(m_options.separator == '\t' ? 1 : 0);
        m_float.SetCheck(m_options.floatData == 1 ? 1 : 0);
        m_ad.SetCheck(m_options.floatData == 1 ? 0 : 1);
        return;
    }
    int64_t lines = -1;
    const std::string_view t = platform::TrimBlanks(skip);
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), lines);
    // A signed type lets "-5" parse, so it is the range test that refuses it. 0 is allowed and
    // skips nothing.
    if (ec != std::errc() || end != t.data() + t.size() || lines < 0)
        dx.Fail(CsvString(IDS_CSVIMP_BAD_SKIP));
    // Catches a failure of either number, since the period check above does not return by itself.
    if (dx.Failed())
        return;
    m_options.period = uint32_t(period);
    m_options.skipLines = lines;
    m_options.separator = m_semicolon.GetCheck() ? ';' : m_tab.GetCheck() ? '\t' : ',';
    m_options.floatData = m_ad.GetCheck() ? 0 : 1;
    m_options.timeColumn = timeColumn;
    m_options.titleRow = titleRow;
}

void CPageCSV1::OnSetActive()
{
    m_sheet.SetWizardButtons(CCSVSheet::PSWIZB_NEXT);
    // The state OnWizardNext compares with. It is taken on each activation, so going back and then
    // on without a change costs no scan.
    m_activeSeparator = m_options.separator;
    m_activeSkip = m_options.skipLines;
    m_activeTimeColumn = m_options.timeColumn;
}

void CPageCSV1::PressEnter()
{
    // The delimiter and data type buttons take Enter as a click.
    const int focus = GetFocusId();
    for (int id : {IDC_COMMA, IDC_SEMICOLON, IDC_TAB, IDC_AD, IDC_FLOAT})
        if (focus == id) {
            Dialog::PressEnter();
            return;
        }
    // Focus anywhere else, the check boxes included, hands Enter to the sheet.
    m_sheet.PressEnter();
}

bool CPageCSV1::OnWizardNext()
{
    if (!UpdateData(true))
        return false;
    // The period, data type and title row are left out: changing them alone keeps the second
    // page's count.
    if (m_options.separator != m_activeSeparator || m_options.skipLines != m_activeSkip ||
        m_options.timeColumn != m_activeTimeColumn) {
        platform::WaitCursor wait;
        ++m_scans;
        int count = 0;
        if (m_import) {
            // The separator and skip count are passed to the scan as arguments, but the time
            // column reaches it through the importer's options. Changing a copy keeps the
            // importer's other options. Without an importer the count is 0.
            CSV_IMPORT_OPTIONS scan = m_import->GetOptions();
            scan.timeColumn = m_options.timeColumn;
            m_import->SetOptions(scan);
            count = m_import->ScanChannelCount(m_path.c_str(), m_options.separator, m_options.skipLines);
        }
        m_page2.SetChannelCount(count);
    }
    // Sent even without a scan, so that the decimal mark text matches the options.
    m_page2.SetSeparator(m_options.separator);
    return true;
}

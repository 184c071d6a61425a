/*
 * Reads the environment settings from the INI file into one tEnv record, shows them on child pages
 * and writes the record back on OK. One key table drives both reading and writing, so a setting's
 * kind and offset are stated once. On opening, the file is read again, the values are copied into
 * the pages' members and then the page windows are created. On OK the pages take their controls
 * back, the members return to the record, and the dialog closes once the save has succeeded.
 */
#include "framework/dialogs/SetEnvDlg.h"

#include <QWidget>

#include <charconv>
#include <cstdio>
#include <functional>

#include "framework/Settings.h"
#include "framework/dialogs/DialogLayout.h"
#include "framework/dialogs/DialogStrings.h"
#include "framework/dialogs/SetEnvAlarmDlg.h"
#include "framework/dialogs/SetEnvDrawDlg.h"
#include "framework/dialogs/SetEnvPrintDlg.h"
#include "framework/dialogs/SetEnvSystemDlg.h"
#include "platform/core/Profile.h"
#include "platform/ui/Ui.h"

using platform::ControlKind;
using platform::Rect;

namespace {

// One INI key of the record: how it is read and written.
struct EnvKey {
    const char* section;
    const char* key;
    // The kind picks the text form and the accepted range: Positive and NonNegative are decimal
    // numbers, Flag becomes 0 or 1, Color is hexadecimal, and Text is passed through without
    // parsing.
    enum Kind { Positive, NonNegative, Flag, Color, Text } kind;
    // Place of the field in tEnv, handed to its SetText, SetI32 and SetU32. It must match the
    // record's layout and the kind, since nothing here checks either.
    size_t offset;
};

// In the order the keys are read and written.
const EnvKey kKeys[] = {
    {"FILE", "WORK_DIR", EnvKey::Text, 552},
    {"FILE", "SAVE_DEVSET_PC", EnvKey::Flag, 812},
    {"DISPLAY", "ARROW_SIZE", EnvKey::Positive, 0},
    {"DISPLAY", "AUTO_MAKESHEET_NUM", EnvKey::NonNegative, 4},
    {"DISPLAY", "SCALE_FONT_SIZE", EnvKey::Positive, 12},
    {"DISPLAY", "CURSOR_FONT_SIZE", EnvKey::Positive, 8},
    {"DISPLAY", "DRAW_AREA_BACK_COLOR", EnvKey::Color, 16},
    {"DISPLAY", "SHEET_BACK_COLOR", EnvKey::Color, 20},
    {"ALARM", "ALARM_HIGH_COLOR", EnvKey::Color, 816},
    {"ALARM", "ALARM_MIDDLE_COLOR", EnvKey::Color, 820},
    {"ALARM", "ALARM_LOW_COLOR", EnvKey::Color, 824},
    {"PRINT", "PRINT_OUTLINE_ONOFF", EnvKey::Flag, 828},
    {"PRINT", "PRINT_AUTO_ONOFF", EnvKey::Flag, 832},
    {"PRINT", "PRINT_THUMBNAIL_ONOFF", EnvKey::Flag, 836},
    {"PRINT", "PRINT_HEADER_ONOFF", EnvKey::Flag, 840},
    {"DISPLAY", "SCALE_DRAW_FONT_FACE_NAME", EnvKey::Text, 24},
    {"DISPLAY", "SCALE_DRAW_FONT_STYPE", EnvKey::Text, 284},
    {"DISPLAY", "SCALE_DRAW_FONT_STYPE_OF_NUMBER", EnvKey::Positive, 544},
    {"DISPLAY", "SCALE_DRAW_FONT_SIZE", EnvKey::Positive, 548},
};

// The whole of text as a number of base; false for anything else.
bool WholeNumber(const std::string& text, int64_t& value, int base)
{
    // Outer spaces and tabs are dropped. For " +12 " in base 10, b is 1 and e is 3, the plus is
    // skipped and the value is 12.
    size_t b = text.find_first_not_of(" \t");
    size_t e = text.find_last_not_of(" \t");
    if (b == std::string::npos)
        return false;
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars takes no leading plus, so it is skipped here, for decimal text alone.
    if (base == 10 && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, value, base);
    // Both tests are needed: ec catches text with no digits or too large a number, and end catches
    // a tail, as in "12px". In base 16 "0xFF" fails too, because parsing stops at the x.
    return ec == std::errc() && end == last;
}

} // namespace

// The comma expression registers the dialog strings before DlgString looks up the caption. The
// page objects are made here, but their windows wait until OnInitDialog.
CSetEnvDlg::CSetEnvDlg(platform::MessageTarget*)
    : Dialog((RegisterDialogStrings(), DlgString(IDS_ENV_CAPTION))), m_draw(std::make_unique<CSetEnvDrawDlg>()),
      m_system(std::make_unique<CSetEnvSystemDlg>()), m_print(std::make_unique<CSetEnvPrintDlg>()),
      m_alarm(std::make_unique<CSetEnvAlarmDlg>())
{
    // Defaults come first: LoadData leaves a field alone when its key is missing or unusable.
    SetDefaultData();
    LoadData();
}

// Members are destroyed after this body, so the page objects still exist while the window goes.
CSetEnvDlg::~CSetEnvDlg() { DestroyWindow(); }

void CSetEnvDlg::SetDefaultData()
{
    m_env.Clear();
    m_env.SetArrowSize(2);
    m_env.SetAutoMakeSheetNum(8);
    m_env.SetCursorFontSize(8);
    m_env.SetScaleFontSize(8);
    m_env.SetDrawAreaBackColor(0xFFFFFF);
    m_env.SetSheetBackColor(0);
    m_env.SetFontFace("System");
    m_env.SetFontStyle("Italic");
    m_env.SetFontStyleNumber(0);
    m_env.SetFontPointSize(8);
    m_env.SetWorkDir("");
    m_env.SetSaveDevSetPC(1);
    m_env.SetAlarmHighColor(0x0000FF);
    m_env.SetAlarmMiddleColor(0x00FFFF);
    m_env.SetAlarmLowColor(0x00FF00);
    m_env.SetPrintOutline(0);
    m_env.SetPrintAuto(0);
    m_env.SetPrintThumbnail(1);
    m_env.SetPrintHeader(1);
}

void CSetEnvDlg::LoadData()
{
    const std::string ini = GetIniFileName();
    for (const EnvKey& k : kKeys) {
        if (k.kind == EnvKey::Text) {
            // The present text serves as the default, so a missing key leaves the field's text in
            // place.
            m_env.SetText(k.offset, platform::ProfileGetString(k.section, k.key, m_env.Text(k.offset), ini));
            continue;
        }
        // The empty default makes a missing key fail WholeNumber, just like text that is not a
        // number.
        const std::string text = platform::ProfileGetString(k.section, k.key, "", ini);
        int64_t value = 0;
        if (!WholeNumber(text, value, k.kind == EnvKey::Color ? 16 : 10))
            continue; // missing or not a number: the field keeps its value
        switch (k.kind) {
        case EnvKey::Positive:
            // The value is parsed as 64 bits so that the range can be tested before narrowing: 0
            // or 2147483648 is ignored here instead of being wrapped into the field.
            if (value > 0 && value <= INT32_MAX)
                m_env.SetI32(k.offset, int32_t(value));
            break;
        case EnvKey::NonNegative:
            if (value >= 0 && value <= INT32_MAX)
                m_env.SetI32(k.offset, int32_t(value));
            break;
        case EnvKey::Flag:
            // Any nonzero number counts as on, so 5 is stored as 1.
            m_env.SetI32(k.offset, value != 0 ? 1 : 0);
            break;
        case EnvKey::Color:
            // Eight hex digits can reach FFFFFFFF, beyond a signed 32-bit field, hence the
            // unsigned setter.
            if (value >= 0 && value <= 0xFFFFFFFF)
                m_env.SetU32(k.offset, uint32_t(value));
            break;
        default: break;
        }
    }
}

bool CSetEnvDlg::SaveData(std::string* error)
{
    const std::string ini = GetIniFileName();
    for (const EnvKey& k : kKeys) {
        char text[32];
        std::string value;
        if (k.kind == EnvKey::Text) {
            value = m_env.Text(k.offset);
        } else if (k.kind == EnvKey::Color) {
            // Written without a prefix, as LoadData expects: 0x00FFFF becomes "0000FFFF", which
            // base 16 reads back as the same colour.
            std::snprintf(text, sizeof text, "%08X", m_env.U32(k.offset));
            value = text;
        } else if (k.kind == EnvKey::Flag) {
            value = m_env.I32(k.offset) ? "1" : "0";
        } else {
            value = std::to_string(m_env.I32(k.offset));
        }
        // The first failure ends the loop, so the keys after it in the table are not written.
        // error may be null and is passed on as it is.
        if (!platform::ProfileWriteString(k.section, k.key, std::string_view(value), ini, error))
            return false;
    }
    return true;
}

// Copies the whole record out and returns 1; a null env gives 0.
int CSetEnvDlg::GetData(tEnv* env) const
{
    if (!env)
        return 0;
    *env = m_env;
    return 1;
}

int CSetEnvDlg::SetData(const tEnv* env)
{
    if (!env)
        return 0;
    // Changes the record alone, not the pages. Opening the dialog runs LoadData afterwards, so
    // usable keys in the INI file replace what is set here.
    m_env = *env;
    return 1;
}

void CSetEnvDlg::OnCreateControls()
{
    AddControls(*this,
                {{IDC_TABS, ControlKind::Tab, {}, {8, 8, 462, 34}},
                 {platform::IDOK, ControlKind::DefaultButton, DlgString(IDS_DLG_OK), {276, 322, 366, 350}},
                 {platform::IDCANCEL, ControlKind::Button, DlgString(IDS_DLG_CANCEL), {372, 322, 462, 350}}},
                {470, 360});
    On(IDC_TABS, platform::Notify::SelChange, [this] { SelectPage(GetCurSel(IDC_TABS)); });
}

// Must run before the pages are created, because their OnInitDialog fills the controls from these
// members.
void CSetEnvDlg::GivePages()
{
    m_draw->thickness = m_env.GetArrowSize();
    m_draw->face = m_env.GetFontFace();
    m_draw->style = m_env.GetFontStyle();
    m_draw->styleNumber = m_env.GetFontStyleNumber();
    m_draw->pointSize = m_env.GetFontPointSize();
    m_system->workDir = m_env.GetWorkDir();
    m_system->saveDevSetPC = m_env.GetSaveDevSetPC();
    m_print->outline = m_env.GetPrintOutline();
    m_print->fit = m_env.GetPrintAuto();
    m_print->thumbnail = m_env.GetPrintThumbnail();
    m_print->header = m_env.GetPrintHeader();
    m_alarm->high = m_env.GetAlarmHighColor();
    m_alarm->middle = m_env.GetAlarmMiddleColor();
    m_alarm->low = m_env.GetAlarmLowColor();
}

bool CSetEnvDlg::OnInitDialog()
{
    LoadData();
    ResetContent(IDC_TABS);
    AddString(IDC_TABS, DlgString(IDS_ENV_TAB_DRAW));
    AddString(IDC_TABS, DlgString(IDS_ENV_TAB_SYSTEM));
    AddString(IDC_TABS, DlgString(IDS_ENV_TAB_PRINT));
    GivePages();
    // Each page 3 pixels right of the tabs' left edge and 3 below their bottom.
    const Rect tabs = GetControlRect(IDC_TABS);
    // Three tabs but four pages: the alarm page has no tab of its own, so choosing a tab does not
    // lead to it.
    for (CChildDlg* page : {static_cast<CChildDlg*>(m_draw.get()), static_cast<CChildDlg*>(m_system.get()),
                            static_cast<CChildDlg*>(m_print.get()), static_cast<CChildDlg*>(m_alarm.get())}) {
        // A page without a window is skipped. Its Take then returns early and its members keep the
        // values from GivePages, so OK writes those settings back unchanged.
        if (!page->CreateChild(this))
            continue;
        const platform::Size size = page->GetChildClientSize();
        // With the tabs at 8 to 462 across and 8 to 34 down, a 448 by 274 page covers 11 to 459
        // and 37 to 311, clear of the buttons that start at 322.
        page->MoveChild(Rect{tabs.left + 3, tabs.bottom + 3, tabs.left + 3 + size.cx, tabs.bottom + 3 + size.cy});
    }
    SetCurSel(IDC_TABS, kDraw);
    SelectPage(kDraw);
    return true;
}

// Shows the page whose number matches and hides the rest; a number outside 0 to 3, such as -1,
// hides all four.
void CSetEnvDlg::SelectPage(int page)
{
    m_draw->ShowChild(page == kDraw);
    m_system->ShowChild(page == kSystem);
    m_print->ShowChild(page == kPrint);
    m_alarm->ShowChild(page == kAlarm);
}

// Asks the page windows themselves, as no page number is stored; -1 means that none is visible.
int CSetEnvDlg::GetShownPage() const
{
    if (m_draw->IsChildVisible())
        return kDraw;
    if (m_system->IsChildVisible())
        return kSystem;
    if (m_print->IsChildVisible())
        return kPrint;
    return m_alarm->IsChildVisible() ? kAlarm : -1;
}

void CSetEnvDlg::OnOK()
{
    // The Draw page goes first because it alone can refuse. At this point the record is untouched,
    // and the user is brought to the page with the bad size.
    if (!m_draw->Take()) {
        SetCurSel(IDC_TABS, kDraw);
        SelectPage(kDraw);
        return;
    }
    m_system->Take();
    m_print->Take();
    // The alarm, sheet and drawing area colours and the cursor and scale font sizes are not copied
    // from a page, so SaveData writes them as the record holds them.
    m_env.SetArrowSize(m_draw->thickness);
    m_env.SetAutoMakeSheetNum(8);
    m_env.SetFontFace(m_draw->face);
    m_env.SetFontStyle(m_draw->style);
    m_env.SetFontStyleNumber(m_draw->styleNumber);
    m_env.SetFontPointSize(m_draw->pointSize);
    m_env.SetWorkDir(m_system->workDir);
    m_env.SetSaveDevSetPC(m_system->saveDevSetPC);
    m_env.SetPrintOutline(m_print->outline);
    m_env.SetPrintAuto(m_print->fit);
    m_env.SetPrintThumbnail(m_print->thumbnail);
    m_env.SetPrintHeader(m_print->header);
    std::string error;
    // A file that cannot be written keeps the dialog open: nothing is lost.
    if (!SaveData(&error)) {
        platform::GetUi().MessageBox(error, "", platform::MB_OK | platform::MB_ICONERROR);
        return;
    }
    EndDialog(platform::IDOK);
}

void CSetEnvDlg::OnDestroy()
{
    // Destroys the page windows but not the page objects, so their members stay readable. The
    // qualified call runs Dialog's own version without virtual dispatch.
    for (CChildDlg* page : {static_cast<CChildDlg*>(m_draw.get()), static_cast<CChildDlg*>(m_system.get()),
                            static_cast<CChildDlg*>(m_print.get()), static_cast<CChildDlg*>(m_alarm.get())})
        page->Dialog::DestroyWindow();
}

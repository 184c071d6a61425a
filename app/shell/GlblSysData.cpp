/*
 * Holds the state the program's windows share and the rules for changing it. LoadSystemSettings
 * fills the members from the INI file and constants, so it has to run before they are read.
 * Messages are stored under a lock by SetLastErrorText and collected once by TakeMessage, from the
 * thread that paints. A statistics calculation passes through TakeIntervalStatRequest and then
 * EndIntervalStatRequest, with its progress kept in the dialog's calculation state.
 */
#include "app/shell/GlblSysData.h"

#include "app/shell/ShellStrings.h"
#include "app/shell/TreeData.h"
#include "framework/Device.h"
#include "framework/Settings.h"
#include "platform/core/Clock.h"
#include "platform/core/Profile.h"
#include "platform/ui/Ui.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

// The order must match the DefaultRect enum, which indexes the copy in m_rcDefault: entry 8,
// RC_COMMENT, is {200, 200, 400, 240}.
constexpr platform::Rect kDefaultRects[GLBL_SYSDATA::kDefaultRectCount] = {
    {20, 100, 840, 980},  {840, 100, 980, 980}, {100, 100, 900, 400}, {460, 460, 900, 900}, {100, 500, 400, 800},
    {500, 500, 700, 800}, {500, 500, 700, 800}, {40, 100, 960, 960},  {200, 200, 400, 240}, {400, 400, 600, 600},
    {40, 120, 400, 520},  {300, 200, 600, 600}, {40, 120, 400, 520},
};

// An INI integer within [low, high]; anything else (a typo, a negative count,
// an absurd size) falls back to the default instead of reaching the code
// that sizes buffers or loops by it.
int32_t ReadBounded(const std::string& ini, const char* section, const char* key, int32_t def, int32_t low,
                    int32_t high)
{
    const int32_t value = platform::ProfileGetInt(section, key, def, ini);
    // Both bounds are accepted and nothing is clamped: an ARROW_SIZE of 100 stays 100, while 101
    // gives the default 2.
    return (value < low || value > high) ? def : value;
}

int32_t ReadFlag(const std::string& ini, const char* section, const char* key, int32_t def)
{
    return platform::ProfileGetInt(section, key, def, ini) != 0 ? 1 : 0;
}

// Searches top and its descendants depth first, leaving out top's own siblings. The node is
// compared by address and never dereferenced.
bool IsWithin(const CTreeData& top, const CTreeData* node)
{
    if (&top == node)
        return true;
    for (const CTreeData* n = top.FirstChild(); n; n = n->Next())
        if (IsWithin(*n, node))
            return true;
    return false;
}

} // namespace

GLBL_SYSDATA::GLBL_SYSDATA() = default;

GLBL_SYSDATA::~GLBL_SYSDATA() = default;

void GLBL_SYSDATA::LoadSystemSettings(int mapSheetSetup)
{
    const std::string ini = GetIniFileName();
    m_nArrowSize = ReadBounded(ini, "DISPLAY", "ARROW_SIZE", 2, 0, kMaxArrowSize);
    m_nAutoMakeSheetNum = ReadBounded(ini, "DISPLAY", "AUTO_MAKESHEET_NUM", 8, 0, kMaxAutoMakeSheet);
    m_nSaveDevSetPC = ReadFlag(ini, "FILE", "SAVE_DEVSET_PC", 1);
    m_bPrintOutline = ReadFlag(ini, "PRINT", "PRINT_OUTLINE_ONOFF", 0);
    m_bPrintAuto = ReadFlag(ini, "PRINT", "PRINT_AUTO_ONOFF", 0);
    m_bPrintHeader = ReadFlag(ini, "PRINT", "PRINT_HEADER_ONOFF", 1);
    m_bPrintThumbnail = ReadFlag(ini, "PRINT", "PRINT_THUMBNAIL_ONOFF", 1);
    m_nMaxPriTriggerCount = ReadBounded(ini, "TRIGGER", "MAX_PRITRIGGER_COUNT", 5000, 0, kMaxPriTriggerCountLimit);
    m_nMaxPriTriggerMByte = ReadBounded(ini, "TRIGGER", "MAX_PRITRIGGER_MBYTE", 48, 0, kMaxPriTriggerMByteLimit);

    // From here on the values do not come from the INI file. A repeated call would destroy the
    // statistics dialog and set the run state to idle, but leave m_pRunDoc as it is.
    m_pIntervalStatDlg.reset();
    m_bAcqDocOpen = 0;
    m_nRunState = RUNSTATE_IDLE;
    m_nLastRunKind = 0;
    m_nDecimalPoint = 2;
    m_nTargetChannel = 0;
    for (int i = 0; i < kDefaultRectCount; ++i)
        m_rcDefault[i] = kDefaultRects[i];
    m_bDesignMode = 0;
    m_bMapSheetAvailable = mapSheetSetup != 0 ? 1 : 0;
}

void GLBL_SYSDATA::EnumScreenFonts(const std::vector<ScreenFont>& faces)
{
    // Faces beyond the first 256 are dropped, and m_nFontCount must follow the size of the list
    // kept here.
    m_aFontList.assign(faces.begin(), faces.begin() + std::min<size_t>(faces.size(), kMaxFonts));
    m_nFontCount = int32_t(m_aFontList.size());
}

void GLBL_SYSDATA::SetLastErrorText(std::string_view text, COLORREF back)
{
    // Text, colour and pending mark change under one lock, so a reader cannot pair one message's
    // text with another's colour. A message not yet taken is overwritten.
    std::lock_guard lock(m_messageLock);
    m_strMessage.assign(text);
    m_crMessageBack = back;
    m_bMessagePending = true;
}

bool GLBL_SYSDATA::TakeMessage(std::string& text, COLORREF& back)
{
    std::lock_guard lock(m_messageLock);
    if (!m_bMessagePending)
        return false;
    // Copied, not moved, because GetMessageText still returns the last message after it has been
    // taken.
    text = m_strMessage;
    back = m_crMessageBack;
    m_bMessagePending = false;
    return true;
}

bool GLBL_SYSDATA::IsMessagePending() const
{
    std::lock_guard lock(m_messageLock);
    return m_bMessagePending;
}

void GLBL_SYSDATA::RefreshMainFrameMessage()
{
    // m_messageLock is not recursive; it is not held here, so the painter can call TakeMessage.
    if (m_messagePainter)
        m_messagePainter();
}

std::string GLBL_SYSDATA::GetMessageText() const
{
    std::lock_guard lock(m_messageLock);
    return m_strMessage;
}

COLORREF GLBL_SYSDATA::GetMessageBack() const
{
    std::lock_guard lock(m_messageLock);
    return m_crMessageBack;
}

int GLBL_SYSDATA::UpdateClockTexts()
{
    std::tm tm{};
    if (!platform::ToLocalTime(platform::UnixTimeNow(), tm))
        return 0;
    SysTime now;
    // std::tm counts years from 1900 and months from 0, so tm_year 100 and tm_mon 0 become year
    // 2000, month 1.
    now.year = tm.tm_year + 1900;
    now.month = tm.tm_mon + 1;
    now.dayOfWeek = tm.tm_wday;
    now.day = tm.tm_mday;
    now.hour = tm.tm_hour;
    now.minute = tm.tm_min;
    now.second = tm.tm_sec;
    return UpdateClockTexts(now);
}

int GLBL_SYSDATA::UpdateClockTexts(const SysTime& now)
{
    // The whole time to the second is compared: with the second alone, a first
    // update at second 0 left the texts empty (recordings went into a folder
    // without the day) and a call a whole minute later kept the old texts.
    if (now.year == m_stNow.year && now.month == m_stNow.month && now.day == m_stNow.day &&
        now.hour == m_stNow.hour && now.minute == m_stNow.minute && now.second == m_stNow.second &&
        !m_strToday.empty())
        return 0;
    m_stNow = now;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d/%02d/%02d-%02d:%02d:%02d", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    m_strNowText = buf;
    // This form leaves out slashes and colons, which Windows does not allow in file names.
    std::snprintf(buf, sizeof buf, "_%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day, now.hour, now.minute,
                  now.second);
    m_strNowFileSuffix = buf;
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", now.year, now.month, now.day);
    m_strToday = buf;
    return 1;
}

int GLBL_SYSDATA::RefuseWhileRecording()
{
    switch (m_nRunState) {
    case RUNSTATE_MONITOR:
        // The state turns idle before the devices are stopped, and also when there is no run
        // document.
        m_nRunState = RUNSTATE_IDLE;
        if (m_pRunDoc) {
            for (int slot = 0; slot < m_pRunDoc->GetRunSlotCount(); ++slot) {
                if (m_pRunDoc->GetDeviceWaitState(slot) != 1)
                    continue;
                // Cleared before the device is looked up, so a waiting slot without a device is
                // reset too.
                m_pRunDoc->SetDeviceWaitState(slot, 0);
                if (CDevice* device = m_pRunDoc->GetRunDevice(slot))
                    device->MonitorStop();
            }
        }
        return 0;
    case RUNSTATE_PC_RECORD:
    case RUNSTATE_PC_RECORD_END:
        platform::GetUi().MessageBox(ShellString(IDS_STOP_RECORDING), {}, platform::MB_OK);
        return 1;
    // Idle and the device recording states (2, 3 and 6) go ahead with the run state unchanged.
    default:
        return 0;
    }
}

// The dialog is made on the first show and only detached on hide, so later shows reuse it. The
// show flag is recorded even when no factory is installed and no dialog exists.
void GLBL_SYSDATA::ShowIntervalStatDialog(CTreeData* node, int show)
{
    if (show) {
        if (!m_pIntervalStatDlg && m_intervalStatFactory)
            m_pIntervalStatDlg = m_intervalStatFactory();
        if (m_pIntervalStatDlg)
            m_pIntervalStatDlg->SetTarget(node);
    } else if (m_pIntervalStatDlg) {
        m_pIntervalStatDlg->SetTarget(nullptr);
    }
    m_nIntervalStatShow = show;
}

void GLBL_SYSDATA::ForgetIntervalStatTargetWithin(const CTreeData& top)
{
    // Only compared: a target from a tree gone before would not be read.
    const CTreeData* target = m_pIntervalStatDlg ? m_pIntervalStatDlg->GetTarget() : nullptr;
    if (target && IsWithin(top, target))
        ShowIntervalStatDialog(nullptr, 0);
}

// Returns 0 when the dialog is missing or hidden, 1 when it is shown for another node and 2 when
// it is shown for this one.
int GLBL_SYSDATA::GetIntervalStatState(const CTreeData* node) const
{
    if (!m_pIntervalStatDlg || m_pIntervalStatDlg->GetShowState() == 0)
        return 0;
    return m_pIntervalStatDlg->GetTarget() == node ? 2 : 1;
}

int GLBL_SYSDATA::TakeIntervalStatRequest(const CTreeData* node, uint32_t& mask, int& requested)
{
    mask = 0;
    requested = 0;
    const int state = GetIntervalStatState(node);
    if (state == 2) {
        mask = m_pIntervalStatDlg->SyncCursorRange();
        // Moving the state from 1 to 2 hands each request out once: the next call still gets the
        // mask, but requested stays 0.
        if (m_pIntervalStatDlg->GetCalcState() == 1) {
            requested = 1;
            m_pIntervalStatDlg->SetCalcState(2);
        }
    }
    // Runs for whichever node asks, even while the dialog is hidden, so the button also follows
    // when the target is not the caller.
    if (m_pIntervalStatDlg)
        m_pIntervalStatDlg->UpdateCalcButton();
    return state;
}

int GLBL_SYSDATA::EndIntervalStatRequest(const CTreeData* node)
{
    const int state = GetIntervalStatState(node);
    // Only a running calculation becomes done; if the state has gone back to 1 in the meantime,
    // that new request is kept.
    if (state == 2 && m_pIntervalStatDlg->GetCalcState() == 2) {
        m_pIntervalStatDlg->SetCalcState(3);
        m_pIntervalStatDlg->UpdateCalcButton();
    }
    return state;
}

GLBL_SYSDATA& SysData()
{
    // Constructed on the first call, which C++ makes safe across threads; the settings keep their
    // member defaults until LoadSystemSettings runs.
    static GLBL_SYSDATA instance;
    return instance;
}

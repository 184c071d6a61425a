/*
 * Holds the shell's texts in one constant table and hands it to the platform's string store under
 * the module name kShellModule. A lookup goes through ShellString, which first makes sure the
 * table is registered and then asks the store for the id, so the order of start-up does not matter
 * to callers. The only state is the once-flag inside RegisterShellStrings. A new text needs both
 * an id in the header and a row here.
 */
#include "app/shell/ShellStrings.h"

#include <iterator>
#include <mutex>

#include "platform/core/Strings.h"

namespace {

// The rows have static storage, so the pointer given to the store stays valid until the program
// ends. Some texts carry marks that a translation or edit must keep: "&" before a menu's access
// key, "|" between the descriptions and patterns of the file filter, and "%s" in the three picture
// messages, which FormatText replaces only when it is given a string. For example, "Picture file
// not found: %s" with the argument "a.bmp" becomes "Picture file not found: a.bmp".
const platform::StringEntry kShellStrings[] = {
    {IDS_STOP_RECORDING, "Stop recording", nullptr},
    {IDS_ONLY_FOUR_ANALYSE, "Only 4 replay projects can be opened at once.", nullptr},

    {IDS_TB_NEW_PROJECT, "", nullptr},
    {IDS_TB_WRITE_START, "Write start", nullptr},
    {IDS_TB_WRITE_STOP, "Write stop", nullptr},
    {IDS_TB_MANUAL_TRIGGER, "Manual trigger", nullptr},
    {IDS_TB_MARK_FONT, "Mark font", nullptr},
    {IDS_TB_PAPER_SEND, "Paper send", nullptr},
    {IDS_TB_LIST_FONT, "List font", nullptr},
    {IDS_TB_AMP_SETTING, "Amp setting", nullptr},
    {IDS_TB_DATA_MEMORY, "Data memory", nullptr},
    {IDS_TB_TRIGGER_SETTING, "Trigger setting", nullptr},
    {IDS_TB_FILE_SEND, "File send", nullptr},
    {IDS_TB_OPEN_DATA, "Open stored data file", nullptr},
    {IDS_TB_DATA_SAVE, "Data save\nData save", nullptr},
    {IDS_TB_PRINT, "Print", nullptr},
    {IDS_TB_WAVE_DATA, "Waveform/data display", nullptr},
    {IDS_TB_OVERLAP, "Overlap display", nullptr},
    {IDS_TB_CURSOR, "Cursor", nullptr},
    {IDS_TB_MAX, "Max", nullptr},
    {IDS_TB_MIN, "Min", nullptr},
    {IDS_TB_Y_VARIATION, "Y Variation", nullptr},
    {IDS_TB_DATA_DISPLAY_SETTING, "Data display setting", nullptr},
    {IDS_TB_FONT, "Font", nullptr},
    {IDS_TB_LINE, "Line", nullptr},
    {IDS_TB_TIME_DISPLAY, "Time display", nullptr},
    {IDS_TB_CHANGE_CHANNEL, "Change Chanel", nullptr},
    {IDS_TB_DESIGN_MODE, "Design mode", nullptr},
    {IDS_TB_MONITOR, "Monitor", nullptr},
    {IDS_TB_NEW_WINDOW, "New Window", nullptr},

    {IDS_CHANGE_CHANNELS, "Change channels", nullptr},
    {IDS_RECORD_TO_DEVICE, "(Recording to device)", nullptr},
    {IDS_RECORD_TO_PC, "(Recording to PC)", nullptr},

    {IDS_RESCUE_ASK_SAVE, "The measuring data not preserved remains.\nDo you preserve it?", nullptr},
    {IDS_RESCUE_ASK_OPEN, "Does preserved measuring file open?", nullptr},
    {IDS_RESCUE_SAVE_FAILED, "The measuring data was not able to be preserved.\nIs a remaining file deleted?", nullptr},
    {IDS_RESCUE_ASK_DELETE, "Is the measuring data deleted?", nullptr},
    {IDS_RESCUE_DELETE_FAILED,
     "The error occurred while deleting the measuring data.\nThere is a possibility that the file remains.", nullptr},
    {IDS_APP_TITLE, "Korundex", nullptr},
    {IDS_MENU_FILE, "&File", nullptr},
    {IDS_MENU_NEW_PROJECT, "New project(&N)", nullptr},
    {IDS_MENU_OPEN_PROJECT, "Open project(&O)...", nullptr},
    {IDS_MENU_SAVE_PROJECT, "Save project(&S)", nullptr},
    {IDS_MENU_OPEN_DATA, "Open stored data file(&D)...", nullptr},
    {IDS_MENU_SET_PROJECT, "Set project", nullptr},
    {IDS_MENU_DATA_CONVERSION, "Data conversion...", nullptr},
    {IDS_MENU_ENVIRONMENT, "Environment settings...", nullptr},
    {IDS_MENU_PRINTER_SETUP, "Printer settings...", nullptr},
    {IDS_MENU_EXIT, "E&xit", nullptr},
    {IDS_MENU_VIEW, "&View", nullptr},
    {IDS_MENU_TOOLBAR, "&Toolbar", nullptr},
    {IDS_MENU_WINDOW, "&Window", nullptr},
    {IDS_MENU_CLOSE_ALL, "Close all", nullptr},
    {IDS_MENU_HELP, "&Help", nullptr},
    {IDS_MENU_ABOUT, "Version info...", nullptr},
    {IDS_MENU_YT, "Y-T graph", nullptr},
    {IDS_MENU_DIGITAL, "Digital", nullptr},
    {IDS_MENU_XY, "X-Y graph", nullptr},
    {IDS_MENU_BAR, "Bar graph", nullptr},
    {IDS_MENU_FFT, "FFT graph", nullptr},
    {IDS_MENU_OPEN_NEW_PROJECT, "Open new project(&O)", nullptr},
    {IDS_MENU_OBJECT_CHANNEL, "Object channel change", nullptr},
    {IDS_ABOUT_TITLE, "About Korundex", nullptr},
    {IDS_STATUS_READY, "Ready", nullptr},
    {IDS_BUTTON_OK, "OK", nullptr},
    {IDS_PROJECT_PAGE, "Project", nullptr},
    {IDS_PROJECT_NAME, "Project name", nullptr},
    {IDS_OPEN_DISPLAY_SETTINGS, "Open the display condition file (.sdf)", nullptr},
    {IDS_DISPLAY_DATA_FILTER, "Display Data(*.sdf)|*.sdf|Display Data(*.smp;*.sdf)|*.smp;*.sdf|", nullptr},
    {IDS_FILE_TYPE_ERROR, "File Type Error", nullptr},
    {IDS_IMPORT_READ_ERROR, "File Read Error", nullptr},
    {IDS_IMPORT_NO_DISPLAY, "No display settings in the file", nullptr},
    {IDS_PICTURE_MISSING, "Picture file not found: %s", nullptr},
    {IDS_PICTURE_UNREADABLE, "Picture file cannot be read as a bitmap: %s", nullptr},
    {IDS_PICTURE_PATH_CHARS, "The path holds characters a project file cannot keep:\n%s", nullptr},
};

} // namespace

void RegisterShellStrings()
{
    // A second thread arriving during the first registration waits in call_once until it has
    // finished, so no caller goes on to look up a text in a half-registered table. Should the
    // registration throw, the flag stays unset and the next call tries again. The row count comes
    // from std::size, so added rows are counted without a further change.
    static std::once_flag once;
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kShellStrings, std::size(kShellStrings)); });
}

std::string ShellString(uint32_t id)
{
    // Registering on each lookup costs little after the first time and lets a text be asked for
    // before anything else in the shell has run.
    RegisterShellStrings();
    return platform::LoadString(kShellModule, id);
}

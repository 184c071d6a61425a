/*
 * Holds the wording behind the acquisition text ids and hands it out, plain or with values filled
 * in. Nothing has to be set up at program start: a request for a text first makes sure the table
 * is registered under the shell module, then looks the id up there. A formatted text takes the
 * same path and puts its arguments into the pattern found. The only state here is the flag that
 * keeps the table from being registered twice.
 */
#include "app/acquisition/AcquisitionStrings.h"

#include "app/shell/ShellStrings.h"
#include "platform/core/Strings.h"

#include <iterator>
#include <mutex>

namespace {

// Each row pairs an id with its text and an optional second-language text, nullptr where there is
// none. The %d and %s marks are a contract with the callers: changing their number, kind or order
// means changing each AcqFormat call that uses the id. Scan counts use %s, so that slot takes text
// and not an integer. Long texts are split into neighbouring literals that the compiler joins, so
// the space before a closing quote, as in "stay in ", keeps two words apart. Rows need not follow
// number order: 60225 stands before 60223 here. A new id in the header needs a row here.
const platform::StringEntry kAcquisitionStrings[] = {
    {IDS_STS_CAPTION_DEVICE, "Recording to device ********", nullptr},
    {IDS_STS_CAPTION_PC, "Recording to PC ********", nullptr},
    {IDS_STS_ON_STOP, "No%d : On stop", nullptr},
    {IDS_STS_RECORDING, "No%d : Recording", nullptr},
    {IDS_STS_RECORDING_RUN, "No%d : Recording : %dth", nullptr},
    {IDS_STS_TRIGGER_WAIT, "No%d : Trigger waiting", nullptr},
    {IDS_STS_TRIGGER_WAIT_RUN, "No%d : Trigger waiting : %dth", nullptr},
    {IDS_STS_NO_ANSWER, "No%d : No answer from the instrument", nullptr},
    {IDS_FLAGGED_SCANS, "Device %d: %s scans were flagged invalid by the instrument.", nullptr},
    {IDS_RUN_ERROR_SAVED, "What was recorded up to the error is saved in\n%s", nullptr},
    {IDS_RUN_ERROR_NOTHING, "Nothing was recorded before the error.", nullptr},
    {IDS_NO_TRIGGER_NOTHING_RECORDED,
     "Nothing was recorded: the run was stopped while it waited for its start trigger, which never came.",
     "記録されませんでした：開始トリガを待っている間に停止されました（トリガは来ませんでした）。"},
    {IDS_RUN_ERROR_LOG, "The device's log tells more:\n%s", nullptr},
    {IDS_SILENT_LOST_SCANS, "Device %d: the instrument did not answer for %s s: %s scans lost.", nullptr},
    {IDS_UNREAD_SCANS, "Device %d: %s scans still in the instrument when the run ended were not read.", nullptr},
    {IDS_UNUSABLE_LOST_SCANS, "Device %d: %s scans were lost to answers that could not be used.", nullptr},
    {IDS_INSTRUMENT_RECORDING, "Instrument Recording", nullptr},
    {IDS_NO_DISPLAY_DATA, "No display data", nullptr},
    {IDS_LOGIC_NO_DATA, "NO DATA", nullptr},
    {IDS_LOGIC_ERROR, "ERROR(%d)", nullptr},
    {IDS_FILE_OPEN_IN_REPLAY,
     "Because the file \"%s\"\nhas been opened by the \ndata replay, it is not possible to record.", nullptr},
    {IDS_SAMPLING_RATE_RANGE, "------- Sampling Rate ----\n %s - %s", nullptr},
    {IDS_PRITRIGGER_TOO_LARGE, "The number of Pri-trigger is too large. ", nullptr},
    {IDS_EXCEL_FAILED, "Excel conversion is failed and this process is interrupted.", nullptr},
    {IDS_EXCEL_TOO_FAST, "Maximum sampling speed is less than 500ms!", nullptr},
    {IDS_CASE_SETTING_SHORT, "Case setting", nullptr},

    {IDS_STS_TITLE, "State of record", nullptr},
    {IDS_FOLDER_NOT_MADE, "Folder creation does not succeed.", nullptr},
    {IDS_SAVE_FAILED, "File saving does not succeed.", nullptr},
    {IDS_FILE_EXISTS, "%s \n File already exists. Overwrite?", nullptr},
    {IDS_CREATE_THREAD_ERROR, "Create Thread error!", nullptr},
    {IDS_SAVE_FAILED_KEPT,
     "The recording is kept in the work folder and is offered for saving at the next start.", nullptr},
    {IDS_LOST_SCANS, "Device %d: %s scans were lost while recording (the instrument's buffer overflowed).", nullptr},
    {IDS_LOST_SCANS_SAVED, "The recording is saved in\n%s\nwith a gap in time where they were lost.", nullptr},
    {IDS_LOST_SCANS_LOG, "The device's log lists each gap:\n%s", nullptr},
    {IDS_MSG_LOST_SCANS, "Measure End: device %d lost %s scans", nullptr},
    {IDS_LOST_SCANS_SOME, "Some", nullptr},
    {IDS_DEVICE_NOT_OPENED,
     "Device %d (%s, connection %s) could not be opened: %s\nThe project goes on without it. Its settings stay in "
     "the project file unless the project is saved.",
     nullptr},
    {IDS_DEVICE_NOT_ADDED,
     "Device %d (%s, connection %s) could not be opened: %s\nIt was not added to the project: check the instrument and "
     "its connection, then try Equipment addition again.",
     nullptr},
    {IDS_OPENING_DEVICE, "Device %d (%s) at %s is being opened...", nullptr},
    {IDS_OPENING_DEVICE_TITLE, "Opening device", nullptr},
    {IDS_SAVE_WITHOUT_DEVICE,
     "Device %d (%s) could not be opened and is no longer in the project.\nSaving now removes its settings from\n%s\n"
     "Save anyway?",
     nullptr},
    {IDS_MSG_MONITOR_START, "Monitor Start", nullptr},
    {IDS_MSG_MONITOR_END, "Monitor End", nullptr},
    {IDS_MSG_MEASURE_START_PC, "Measure Start(PC)", nullptr},
    {IDS_MSG_STARTING, "Starting: the instruments are being prepared...", nullptr},
    {IDS_MSG_MEASURE_START_DEV, "Measure Start(DEV)", nullptr},
    {IDS_MSG_MEASURE_END, "Measure End", nullptr},
    {IDS_MSG_STOP_ERROR, "Stop Error ", nullptr},
    {IDS_MSG_OPENED, "Opened", nullptr},
    {IDS_MSG_NORMAL_END, "Normal End", nullptr},
    {IDS_MSG_CANCEL, "Cancel", nullptr},
    {IDS_MSG_DEV_START, "DEV_START", nullptr},
    {IDS_MSG_RECONNECT_ERROR, "RECONNECT Error", nullptr},
    {IDS_MENU_MEASURE, "&Measure", nullptr},
    {IDS_MENU_MONITOR, "Monitor", nullptr},
    {IDS_MENU_RECORD_START, "Recording start", nullptr},
    {IDS_MENU_RECORD_END, "Recording end", nullptr},
    {IDS_MENU_MANUAL_TRIGGER, "Manual trigger", nullptr},
    {IDS_MENU_LAYOUT, "&Layout", nullptr},
    {IDS_MENU_LAYOUT_DISPLAY, "Display", nullptr},
    {IDS_MENU_DATA_TRANSITION, "Data transition(&D)", nullptr},
    {IDS_MENU_ACQ_TRANSITION, "Acquisition data transition(&F)", nullptr},
    {IDS_MENU_MEMORY_CONVERSION, "Memory conversion(&M)", nullptr},
    {IDS_MENU_EXCEL_TRANSFER, "EXCEL transition(&E)", nullptr},
    {IDS_MENU_DATA_DISPLAY_SETTINGS, "Data display settings(&D)", nullptr},
    {IDS_MENU_DISPLAY_SETTINGS_PAGE, "Display settings(&H)", nullptr},
    {IDS_MENU_DIVIDED_DISPLAY, "Divided display", nullptr},
    {IDS_MENU_CASCADE_DISPLAY, "Cascade display", nullptr},
    {IDS_FUNCTION_UNAVAILABLE, "This function can not be used!", nullptr},
    // This refusal has no English text of its own.
    {IDS_FUNCTION_UNAVAILABLE_JA, "\xE6\x9C\xAC\xE6\xA9\x9F\xE8\x83\xBD\xE3\x81\xAF\xE4\xBD\xBF\xE7\x94\xA8\xE3\x81\xA7\xE3\x81\x8D\xE3\x81\xBE\xE3\x81\x9B\xE3\x82\x93\n", nullptr},
    {IDS_CALC_REFERRED, "Since the function %s is referring to F%d:, it cannot be deleted.", nullptr},
    {IDS_ANALYSIS_REFERRED, "Can't be deleted, because it's referred from analysis sheet.", nullptr},
    {IDS_DELETE_ASK, "Delete?", nullptr},
    {IDS_CTX_NEW_WINDOW, "New Window", nullptr},
    {IDS_CTX_MARK, "Mark", nullptr},
    {IDS_CTX_FEED, "Feed", nullptr},
    {IDS_CTX_ANNOTATION, "Annotation", nullptr},
    {IDS_CTX_AMP_SETTINGS, "Amplifier settings", nullptr},
    {IDS_CTX_RECORD_MEMORY, "Record/memory settings", nullptr},
    {IDS_CTX_TRIGGER_SETTINGS, "Trigger settings", nullptr},
    {IDS_CTX_ACQ_TRANSITION, "Acquisition data transition", nullptr},
    {IDS_CTX_CASE_SETTINGS, "Case settings", nullptr},
    {IDS_MENU_FEED, "Feed", nullptr},
    {IDS_MENU_MARK, "Mark", nullptr},
    {IDS_MENU_ANNOTATION, "Annotation", nullptr},
    {IDS_MENU_DATA_SEND, "Data send", nullptr},
    {IDS_RUN_AT_INSTRUMENT_INTERVAL,
     "Instrument No%d cannot scan every %s.\nThe recording takes a sample every %s, as the instruments scan.",
     nullptr},
    {IDS_RUN_INTERVALS_DIFFER,
     "The instruments cannot scan at one interval near %s: %s.\nSet a recording interval they can all scan at.",
     nullptr},
    {IDS_DEVICE_ANSWERS_AGAIN, "Device %d answers again after %s s", nullptr},

};

} // namespace

// May be called at any time and as often as wanted; AcqString calls it before each lookup, so
// callers of the two text functions need not.
void RegisterAcquisitionStrings()
{
    // One flag for the whole process. Threads that arrive while the first is still registering
    // wait in call_once until it is done, so none of them goes on to look up a text too early. If
    // the registration throws, the flag stays unset and the next call tries again.
    static std::once_flag once;
    // std::size counts the rows at compile time, so an added row is registered without a second
    // edit. The table has static storage, so its address stays valid for the rest of the program
    // even if the registry keeps the pointer.
    std::call_once(once, [] { platform::RegisterStrings(kShellModule, kAcquisitionStrings, std::size(kAcquisitionStrings)); });
    // This stands outside the call_once and so runs on each call, that is, with each text fetched;
    // it has to stay cheap and harmless to repeat.
    RegisterWindowMenuStrings();
}

// Returns a string of its own, which the caller may keep or change without touching the table.
std::string AcqString(uint32_t id)
{
    // Must come before the lookup: the first text asked for may be the very first use of the
    // table.
    RegisterAcquisitionStrings();
    // Ids are looked up within kShellModule, the same module the table was registered under; the
    // two must stay the same or no text of this table is found.
    return platform::LoadString(kShellModule, id);
}

// The pattern is fetched first and filled second, so the arguments go into the wording of the
// current language. With 1 and 4 for IDS_STS_RECORDING_RUN, "No%d : Recording : %dth" becomes "No1
// : Recording : 4th". A translation must therefore take the same arguments in the same order.
std::string AcqFormat(uint32_t id, std::initializer_list<TextArg> args) { return FormatText(AcqString(id), args); }

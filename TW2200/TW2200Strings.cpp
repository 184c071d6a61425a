/*
 * Keeps this family's message texts in one constant table and adds them to the string module
 * "TW8400" the first time registration is asked for. The plug-in identity carries the registering
 * function as a pointer, so the texts join when that pointer is called, not when the program
 * loads. Callers name a text by its id from the header and fill in its %s places themselves.
 */
#include "TW2200/TW2200Strings.h"

#include <iterator>
#include <mutex>

#include "TW8400/TW8400Strings.h"
#include "platform/core/Strings.h"

namespace {

// A row is an id, the English text and the Japanese one, nullptr where there is none. The %s
// places take their values in the order noted beside the ids: a file claiming 4 records and
// holding 3 reads "claims 4 records, but the file holds only 3 whole records". The conversion
// tests search for that wording. The _ONE row keeps both places, so it takes the same two values
// when one record is held.
const platform::StringEntry kStrings[] = {
    {IDS_TW2200_SERIES_NAME, "TW2200 Series", "TW2200シリーズ"},
    {IDS_TW2200_BODY_FILE_NAME, "TW2DATA", nullptr},
    {IDS_TW2200_INTERVAL_CORRECTED,
     "The collection interval was corrected to integral multiples at the scanning cycle.", nullptr},
    {IDS_TW2200_COUNT_RESTARTED,
     "The instrument restarted its count of samples. The recording keeps what it has received and continues "
     "from the time of the restart.",
     nullptr},
    {IDS_TW2200_CONDITIONS_REFUSED,
     "The recording conditions kept with the project are not ones the instrument can hold and were not taken. "
     "The instrument records with the conditions the device holds: check them in the recording conditions.",
     nullptr},
    {IDS_TW2200_RANGE_50V, "50V", nullptr},
    {IDS_TW2200_CONV_CUT_SHORT,
     "This instrument file is cut short: its header claims %s records, but the file holds only %s whole records. "
     "The records it holds are shown; the rest of the recording is missing.",
     nullptr},
    {IDS_TW2200_CONV_CUT_SHORT_ONE,
     "This instrument file is cut short: its header claims %s records, but the file holds only %s whole record. "
     "The record it holds is shown; the rest of the recording is missing.",
     nullptr},
    {IDS_TW2200_CONV_CANNOT_OPEN, "The instrument file cannot be opened.", nullptr},
    {IDS_TW2200_CONV_NO_HEADER, "The file is shorter than the header of an instrument file (%s bytes).", nullptr},
    {IDS_TW2200_CONV_CHANNEL_COUNT, "The instrument file's header names %s channels: the header is damaged.",
     nullptr},
    {IDS_TW2200_CONV_UNREADABLE, "The instrument file could not be read.", nullptr},
    {IDS_TW2200_CONV_NOT_INSTRUMENT, "The file is no TW2200 instrument file: its header names no known model.",
     nullptr},
    {IDS_TW2200_CONV_INTERVAL,
     "The instrument file's sampling interval (%s tenths of a second) lies outside 0.1 s to 1 h: the header is "
     "damaged.",
     nullptr},
    {IDS_TW2200_CONV_START_TIME, "The time of the file's first record is no valid date: the header is damaged.",
     nullptr},
    {IDS_TW2200_CONV_VALUES,
     "The instrument file's records hold %s values for %s channels in use: its values cannot be placed under their "
     "channels.",
     nullptr},
    {IDS_TW2200_CONV_WRITE_FAILED, "The converted file could not be written (is the disk full?).", nullptr},
    {IDS_TW2200_CONV_ONTO_ITSELF, "The converted file would replace the instrument file itself.", nullptr},
    {IDS_TW2200_CONV_BEYOND_CALENDAR,
     "Record %s of the instrument file lies beyond the calendar (after the year 9999): its time is damaged.",
     nullptr},
};

} // namespace

void RegisterTW2200Strings()
{
    // Shared by every call: callers arriving together wait until the first has finished
    // registering, later ones return at once. Should the lambda throw, the flag stays unset and
    // the next call tries again.
    static std::once_flag once;
    std::call_once(once, [] {
        // The library's own table first: an id added later replaces nothing of it.
        LoadModuleString(IDS_TW8400_SERIES_NAME);
        // std::size follows the table, so a new row needs no count changed here.
        platform::RegisterStrings("TW8400", kStrings, std::size(kStrings));
    });
}

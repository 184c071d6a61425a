#pragma once
// CConvCSV: the conversion of a recording into one CSV text file: an optional
// header block describing the file and its channels, a title row, and one row
// per output step with an optional time column and the values of every
// selected channel of every device and of the calculation channels. The
// dialog drives it for a file it has opened (Convert) or for a whole file by
// name (ConvertFile). The file is for people and their spreadsheets: numbers
// carry the locale's decimal mark, and the separator is a tab, or ',' (';'
// where the locale writes a decimal comma).
//
// The file is written through a temporary file beside it and renamed into
// place only when complete: a failed or stopped run leaves an existing file
// as it was and no partial one.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/export/ConvDevCSV.h"

class CCalc;
class CDataPubAlrm;
class CDataPubMeas;
class CDataPubTrig;
class CDevice;
struct DEVICE_TIME;

// Called once per sample position with the run's sample count and the 0-based
// index of the position about to be converted; 0 stops the run.
using CsvProgressProc = int (*)(int64_t total, int64_t current, void* context);

struct CsvOptions {
    int header = 1;          // the header block and the title row
    int raw = 0;             // A/D raw values, no units in the titles
    int tab = 0;             // tab separator
    int thinning = kThinSimple;
    int step = 1;            // samples per row, at least 1
    int timeInfo = 1;        // 0 no time column, 1 from the head, 2 from the trigger
    int timeForm = 0;        // 0 point, 1 us, 2 ms, 3 s, 4 date and time
};

class CConvCSV {
public:
    // Results of ConvertFile.
    static constexpr int kFileDone = 0;
    static constexpr int kFileOpenFailed = -1;
    static constexpr int kFileNoMemory = -2;
    static constexpr int kFileDeviceNotOpen = -3;
    static constexpr int kFileConvertFailed = -4;
    static constexpr int kFileStopped = 1;
    // Results of Convert.
    static constexpr int kConvertFailed = 0;
    static constexpr int kConvertDone = 1;
    static constexpr int kConvertStopped = 2;

    CConvCSV();
    virtual ~CConvCSV();

    // Opens source itself and converts all of it.
    int ConvertFile(const char* destination, const char* source, const CsvOptions& options,
                    CsvProgressProc progress, void* context);
    // Converts samples first .. first + count - 1 of the given devices (null
    // entries are passed over) and calculation channels.
    int Convert(const char* destination, const CDataPubMeas& meas, const CDataPubTrig& trig,
                const CDataPubAlrm& alrm, int deviceCount, CDevice* const* devices, CCalc* calc, int64_t first,
                int64_t count, const CsvOptions& options, const char* sourceName, CsvProgressProc progress,
                void* context);
    // Why the last run failed (for the log); empty after a good one.
    const std::string& GetErrorText() const { return m_error; }

    // The calculation channels of a recording from the settings file beside
    // it; null when there is none or it holds no calculation channel.
    static std::unique_ptr<CCalc> LoadCalcFromSdf(const char* source);
    // path with its extension replaced by extension (".CSV", ".SDF").
    static std::string ChangeExtension(const std::string& path, const std::string& extension);
    // The separator of a run: a tab, else ',' or, with a decimal comma, ';'.
    static char Separator(int tab);
    // The sampling interval of a measurement section in microseconds: value
    // x 1, 1000 or 1000000 by its unit (0 us, 1 ms, anything else s); 0 for a
    // negative value.
    static int64_t IntervalUs(const CDataPubMeas& meas);
    // A recording start as local calendar seconds (negative before 1970);
    // none when the device names no start or the date cannot be placed.
    static std::optional<int64_t> CalendarSeconds(const DEVICE_TIME& start);
    // "%s-%03d": a device's type text and its number from 1.
    static std::string DeviceLabel(CDevice* device, int number);

private:
    struct Run;
    bool WriteHeader(Run& run);
    std::string TimeTitle(const Run& run) const;
    char* WriteTime(Run& run, int64_t p, char* out);
    int WriteRows(Run& run, int64_t first, int64_t count, CsvProgressProc progress, void* context);
    bool Flush(Run& run, bool all);
    int Fail(const std::string& why);

    std::string m_error;
};

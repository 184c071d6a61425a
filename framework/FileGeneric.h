#pragma once
// CFileGeneric: turns a delimited text file (comma, semicolon or tab
// separated numbers, optionally with a small header of "//" items) into a
// common measurement file holding one device of the import's own kind
// ("CSV File", device code 2000) with one channel per column. The user
// confirms the options first in the two-page import window; a progress
// window shows the conversion. A file that cannot be imported whole is
// refused with the reason and leaves nothing behind.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/AmpInf.h"
#include "framework/CsvReader.h"
#include "framework/DeviceCommon.h"
#include "platform/core/FileIdentity.h"

class CDlgProgress;
class CCsvSmfWriter;

// The options of an import, as the import window shows and edits them.
struct CSV_IMPORT_OPTIONS {
    uint32_t period = 100000; // microseconds between lines ("Sampling Speed")
    int64_t skipLines = 0;    // lines before anything is read
    // ',', ';' or '\t'. It decides the decimal mark too: '.' where ','
    // separates, ',' and '.' where ';' or a tab does (csvimport::TakesDecimalComma).
    char separator = ',';
    int32_t floatData = 1;    // 1: 32-bit float samples, 0: 16-bit A/D values
    // 1: the first column is the time of the line (as the program's data
    // export writes it), not a channel.
    int32_t timeColumn = 0;
    // 1: the user confirmed the period in the import window, where the
    // file's own "//SAMPLING RATE" was proposed: it holds over the header.
    // 0: the header's period, when the file has one, replaces it.
    int32_t periodConfirmed = 0;
    // 1: the last line skipped is a title row: its fields name the channels
    // (their comments), a unit in brackets after a name ("Inlet[kPa]",
    // "No1[V]" as the data export writes them) their units.
    int32_t titleRow = 0;
};

class CFileGeneric {
public:
    enum Result {
        kDone = 0,
        kCannotOpen = -1,
        kRefused = -2, // the content cannot be imported whole; GetErrorText says why
        kNotAFile = -3, // the source is no regular file (a named pipe, a device); nothing was read
        kWriteFailed = -4,
        kCancelled = -5,
    };
    static constexpr int32_t kDeviceCode = 2000;
    static constexpr int kMaxChannels = 999;

    CFileGeneric();
    virtual ~CFileGeneric();
    CFileGeneric(const CFileGeneric&) = delete;
    CFileGeneric& operator=(const CFileGeneric&) = delete;

    // Asks for the options (ShowOptions), then imports source into
    // destination, one line every outputPeriod microseconds (0: the file's
    // own period).
    int Convert(const char* source, const char* destination, uint32_t outputPeriod);
    // The import itself with the options as they stand.
    int Import(const char* source, const char* destination, uint32_t outputPeriod);
    // The number of channels of the file: its "//CH" item, else the fields
    // of its first data line; 0 when none is found. A separator of 0 keeps
    // the current one.
    int ScanChannelCount(const char* source, char separator, int64_t skipLines);
    // The period of the file's own "//SAMPLING RATE" item (read as an
    // import reads the header, after skipLines lines), 0 when it has none.
    uint32_t ScanHeaderPeriod(const char* source, int64_t skipLines);
    // Whether the file's first line is a row of names above a line of numbers.
    bool IsTitleRow(const char* source, char separator);
    // Runs the import window on options after a scan from the file's start
    // (which sets the lines to skip to 0), proposing what the file tells of
    // itself: kDone with options updated, or kCancelled; kCannotOpen or
    // kNotAFile, with the reason, when the source is no file to read. With
    // propose false the window starts from options as they are (a user
    // coming back to it). The file as the window first looked at it is
    // what the next Import takes: one that changed since is refused.
    int ShowOptions(const char* source, CSV_IMPORT_OPTIONS& options, bool propose = true);

    void SetOptions(const CSV_IMPORT_OPTIONS& options) { m_options = options; }
    const CSV_IMPORT_OPTIONS& GetOptions() const { return m_options; }
    // Why the last import or scan failed.
    const std::string& GetErrorText() const { return m_error; }
    // Values beyond the range of the sample type, set to its limit.
    int64_t GetClippedCount() const { return m_clipped; }
    // Samples of A/D channels that were no numbers ("nan", "inf"), held as
    // the channel's invalid value (csvimport::kInvalidAD).
    int64_t GetInvalidCount() const { return m_invalid; }
    // For tests: called after each block of the source read by an import.
    void SetReadHook(std::function<void(int64_t offset)> hook) { m_readHook = std::move(hook); }
    // Lines written by the last import.
    int64_t GetLineCount() const { return m_common.GetSampleCount(); }
    const DEVICE_COMMON& GetCommon() const { return m_common; }
    const std::vector<AMP_INF>& GetChannels() const { return m_channels; }

protected:
    // The import window; tests put their own answer here.
    virtual int RunOptionsWindow(const char* source, CSV_IMPORT_OPTIONS& options, int channelCount);

private:
    struct Run;
    enum class Header { Data, End, Failed };

    void ResetCommon();
    void MakeDefaultChannels(int count);
    void DefaultChannel(AMP_INF& rec, int channel) const;
    bool SkipLines(Run& run, int64_t count);
    bool NextLine(Run& run, std::string_view& line);
    void Unread(Run& run, std::string_view line);
    Header ReadHeader(Run& run, bool scan);
    bool ReadItem(Run& run, csvimport::LineKind kind, bool scan);
    bool ReadItemValue(Run& run, std::string_view& value, bool& found);
    bool ReadChannelInfo(Run& run);
    bool SetChannelInfo(Run& run, std::string_view line, int channel);
    bool SkipToNextHeader(Run& run);
    bool FirstValueLine(Run& run, std::string_view& line);
    int WriteFile(Run& run, const char* destination, uint32_t outputPeriod);
    bool ParseLine(Run& run, std::string_view line, uint8_t* out);
    bool WriteLines(Run& run, CCsvSmfWriter& writer, const uint8_t* line, int64_t k);
    void ShowProgress(Run& run);
    void StoreTexts();
    // The names and units of the title row, for channels the file's header
    // does not describe.
    void TakeTitles(Run& run, int channels);
    int Refuse(Run& run, std::string text);
    int Refuse(std::string text);
    // Whether source is a regular file; else false with the reason given
    // (kCannotOpen or kNotAFile in result). Nothing is opened: a named
    // pipe's open would wait for a writer.
    bool IsReadableFile(const char* source, platform::FileIdentity& id, int& result);

    DEVICE_COMMON m_common;
    std::vector<AMP_INF> m_channels;
    // Units and comments as the file has them, turned into text once the
    // file's encoding is known.
    std::vector<std::string> m_rawUnits, m_rawComments;
    int m_sampleWidth = 0; // 2 or 4 once decided
    uint32_t m_sourcePeriod = 100000;
    uint32_t m_headerPeriod = 0; // the file's "//SAMPLING RATE", 0 when none
    int64_t m_dataCount = 0;
    CSV_IMPORT_OPTIONS m_options;
    std::unique_ptr<CDlgProgress> m_progress;
    std::string m_error;
    int64_t m_clipped = 0;
    int64_t m_invalid = 0;
    std::function<void(int64_t)> m_readHook;
    // The source as the import window first looked at it; an import after
    // the window takes only that file in that state.
    platform::FileIdentity m_shown;
    bool m_hasShown = false;
};

// The plug-in loader's converter for ".csv" files: Convert, then the reason
// of a refusal, or the counts of values set to a limit and of A/D samples
// held as invalid, shown to the user.
int ConvertCsvFile(const char* source, const char* destination, uint32_t outputPeriod);

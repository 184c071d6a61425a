/*
 * Turns a recording into a text table, one row per step of positions, with an optional header and
 * time column. ConvertFile opens the recording, makes its devices and calculation channels, marks
 * them for output and hands them to Convert, which can also be given devices that are already
 * open. Convert gathers its state in a Run, writes the header, lets WriteRows fill a row buffer,
 * and commits the output file as its last step. Flush is the single way from the buffers to the
 * file. A failed write or a stop by the progress callback discards the output.
 */
#include "app/export/ConvCSV.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "app/export/CsvText.h"
#include "app/export/ExportStrings.h"
#include "app/export/SdfSettings.h"
#include "calc/Calc.h"
#include "calc/CalcCh.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/DeviceTime.h"
#include "framework/MeasureFile.h"
#include "framework/MeasureFileSections.h"
#include "framework/Texts.h"
#include "platform/core/Clock.h"
#include "platform/core/File.h"
#include "platform/core/Paths.h"

namespace {

// Rows are gathered into a buffer of about this size between writes.
constexpr size_t kWriteChunk = size_t(1) << 20;
// The most bytes of a time field: a date and a fixed-point text.
constexpr size_t kMaxTimeBytes = 64 + csvtext::kMaxFixedText;

// Microseconds in one unit: 0 is microseconds, 1 milliseconds, and every other value counts as
// seconds.
int64_t UnitFactor(int32_t unit) { return unit == 0 ? 1 : unit == 1 ? 1000 : 1000000; }

// a x b, held at the int64 limits instead of wrapping.
int64_t SaturatedProduct(int64_t a, int64_t b)
{
    // Only the signs are needed for the limit: a product that overflows is negative exactly when
    // the factors' signs differ.
    int64_t r = 0;
    if (__builtin_mul_overflow(a, b, &r))
        return (a < 0) != (b < 0) ? INT64_MIN : INT64_MAX;
    return r;
}

// Division rounding toward minus infinity, where C++ rounds toward zero: -1 by 1000000 gives -1,
// not 0. The divisor must not be 0.
int64_t FloorDiv(int64_t a, int64_t b)
{
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

// The format must take exactly three ints; text beyond 63 characters is cut off.
std::string Printf(const char* format, int a, int b, int c)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b, c);
    return text;
}

} // namespace

// Everything one call of Convert works with.
struct CConvCSV::Run {
    // Rows reach the file in several writes, so it is committed only after the last one; until
    // then a failure can still discard it.
    platform::ReplacementFile file;
    std::string out;    // header text not written yet
    // Rows not written yet: built in place, a field at a time, in a buffer
    // with room for one more row whenever fewer than kWriteChunk bytes wait.
    std::unique_ptr<char[]> rows;
    // Set by WriteRows before the buffer is allocated, which gets kWriteChunk plus this many
    // bytes.
    size_t rowBytes = 0; // the most a row takes
    size_t used = 0;
    // Tells WriteRows whether a separator must follow the time field.
    bool hasColumns = false; // some entry writes fields
    csvtext::CsvStyle style; // separator and decimal mark
    CsvOptions options;
    int32_t period = 0; // the interval value and unit as the file gives them
    int32_t unit = 0;
    int64_t intervalUs = 0;
    int64_t origin = 0;          // T0 of the time column
    std::optional<int64_t> start; // recording start, local calendar seconds
    // INT64_MIN can stand for "none yet" because a quotient by 1000000 never gets that low.
    int64_t shownSecond = INT64_MIN; // the second whose date text is held
    std::string shownDate;
    // Taken whether or not the device is selected for output: it gives the header its date and
    // sample count, and the time column its recording start.
    CDevice* firstDevice = nullptr; // the first device the run has
    // Null slots are kept, since a device's number in the header is its place in this list.
    std::vector<CDevice*> devices;  // the devices in file order (null: none)
    CCalc* calc = nullptr;
    std::vector<std::unique_ptr<CConvDevCSV>> entries;
    std::string sourceName;
};

CConvCSV::CConvCSV() = default;
CConvCSV::~CConvCSV() = default;

// Stores the text and returns the failure code, so that a caller can report and leave in one
// statement.
int CConvCSV::Fail(const std::string& why)
{
    m_error = why;
    return kConvertFailed;
}

char CConvCSV::Separator(int tab) { return csvtext::CsvStyle::ForPeople(tab != 0).separator; }

// A period of 10 in unit 1 gives 10000. A negative period counts as 0, and a huge one is held at
// the int64 limit.
int64_t CConvCSV::IntervalUs(const CDataPubMeas& meas)
{
    const int64_t value = meas.GetPeriod();
    return value < 0 ? 0 : SaturatedProduct(value, UnitFactor(meas.GetPeriodExp()));
}

// An all-zero date means that no start was recorded, which is kept apart from a date that cannot
// be converted only by skipping the conversion; both give nullopt.
std::optional<int64_t> CConvCSV::CalendarSeconds(const DEVICE_TIME& start)
{
    if (start.year == 0 && start.month == 0 && start.day == 0)
        return std::nullopt;
    std::tm local{};
    local.tm_sec = start.second;
    local.tm_min = start.minute;
    local.tm_hour = start.hour;
    local.tm_mday = start.day;
    // std::tm counts months from 0 and years from 1900, and a negative tm_isdst leaves it open
    // whether daylight saving time applies.
    local.tm_mon = start.month - 1;
    local.tm_year = start.year - 1900;
    local.tm_isdst = -1;
    int64_t seconds = 0;
    if (!platform::FromLocalTime(local, seconds))
        return std::nullopt;
    return seconds;
}

// Number 3 gives the type text followed by "-003"; a null device gives the suffix alone.
std::string CConvCSV::DeviceLabel(CDevice* device, int number)
{
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, "-%03d", number);
    return (device ? device->GetDeviceTypeStr() : std::string()) + suffix;
}

std::string CConvCSV::ChangeExtension(const std::string& path, const std::string& extension)
{
    // A dot counts only after the last slash of either kind: with ".csv", "a.b/run" becomes
    // "a.b/run.csv" and "a/run.dat" becomes "a/run.csv". The extension brings its own dot.
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.find_last_of('.');
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? path.substr(0, dot) : path) + extension;
}

// A null result is no error for ConvertFile: the recording is then converted without calculation
// channels.
std::unique_ptr<CCalc> CConvCSV::LoadCalcFromSdf(const char* source)
{
    CSdfSettings settings;
    if (!source || !settings.ReadFor(source))
        return nullptr;
    return settings.MakeCalc();
}

// ---- a whole file -----------------------------------------------------------

int CConvCSV::ConvertFile(const char* destination, const char* source, const CsvOptions& options,
                          CsvProgressProc progress, void* context)
{
    m_error.clear();
    CMeasureFile file;
    if (!source || !file.Open(source)) {
        m_error = file.GetErrorText();
        return kFileOpenFailed;
    }
    CDataPubMeas meas;
    CDataPubTrig trig;
    CDataPubAlrm alrm;
    if (!file.GetConfig(meas, trig, alrm)) {
        m_error = file.GetErrorText();
        return kFileOpenFailed;
    }
    std::unique_ptr<CCalc> calc = LoadCalcFromSdf(source);
    const int n = std::max(0, file.GetDeviceNum());
    // One slot per device of the file, null until the device is made, so that release can run at
    // any stage of the loop below.
    std::vector<CDevice*> devices(size_t(n), nullptr);
    // Every return from here on goes through this, because the devices are raw pointers that must
    // be destroyed by hand. The file is closed last, after the devices opened from it are gone.
    auto release = [&](int result) {
        calc.reset(); // the calculation channels read the devices: they go first
        for (CDevice*& d : devices)
            if (d) {
                d->Destroy();
                d = nullptr;
            }
        file.Close();
        return result;
    };

    const uint32_t interval = meas.GetPeriodMicroseconds();
    int64_t samples = 0;
    for (int i = 0; i < n; ++i) {
        const int32_t code = file.GetDeviceType(i);
        // The slot stays null instead of being closed up, so later devices keep their numbers.
        if (code <= 0)
            continue;
        CDevice* device = CMeasureFile::GetDeviceFactory()(code);
        if (!device) {
            m_error = "no device of code " + std::to_string(code) + " can be made";
            return release(kFileNoMemory);
        }
        // Stored before Open is tried, so that release also destroys a device that fails to open.
        devices[size_t(i)] = device;
        if (!device->Open(file, i, nullptr, 0, interval, 0, 0)) {
            m_error = "device " + std::to_string(i + 1) + " of " + source + " cannot be read";
            return release(kFileDeviceNotOpen);
        }
        // The mark 1 selects a device for output: Convert passes over devices without it. The
        // channels get the same mark.
        device->SetItemData(1u);
        for (int ch = 1; ch <= device->GetAmpNum(); ++ch)
            device->SetItemData(ch, 1u);
        // The longest device sets the number of positions to convert.
        samples = std::max(samples, device->GetSampleCount());
        if (calc)
            calc->AddDevice(device);
    }
    if (calc) {
        for (int ch = 1; ch <= calc->GetCalcChNum(); ++ch)
            calc->SetItemData(ch, 1u);
        calc->ResetCalc();
    }
    const int result = Convert(destination, meas, trig, alrm, n, devices.data(), calc.get(), 0, samples, options,
                               source, progress, context);
    return release(result == kConvertDone ? kFileDone : result == kConvertStopped ? kFileStopped
                                                                                   : kFileConvertFailed);
}

// ---- converting -------------------------------------------------------------------

int CConvCSV::Convert(const char* destination, const CDataPubMeas& meas, const CDataPubTrig&, const CDataPubAlrm&,
                      int deviceCount, CDevice* const* devices, CCalc* calc, int64_t first, int64_t count,
                      const CsvOptions& options, const char* sourceName, CsvProgressProc progress, void* context)
{
    m_error.clear();
    // The step is the divisor in WriteRows, so 0 must not get through.
    if (options.step < 1)
        return Fail("the step of thinning out is below 1");
    if (first < 0 || count < 0 || deviceCount < 0 || (deviceCount > 0 && !devices))
        return Fail("the range to convert is not valid");
    Run run;
    std::string error;
    // With no destination Open is not called and the error stays empty, which is how the two
    // messages are told apart.
    if (!destination || !run.file.Open(destination, &error))
        return Fail(error.empty() ? "no destination" : error);

    run.options = options;
    run.style = csvtext::CsvStyle::ForPeople(options.tab != 0);
    run.period = meas.GetPeriod();
    run.unit = meas.GetPeriodExp();
    run.intervalUs = IntervalUs(meas);
    run.sourceName = sourceName ? sourceName : "";
    run.calc = calc;
    run.devices.assign(devices, devices + deviceCount);
    for (CDevice* d : run.devices)
        if (d && !run.firstDevice)
            run.firstDevice = d;
    // The value passed is the interval in microseconds, held at the uint32 limit: 5000 seconds
    // would be 5000000000 and goes in as 4294967295.
    if (calc)
        calc->SetSamplingRate(uint32_t(std::min<int64_t>(run.intervalUs, UINT32_MAX)));

    for (size_t i = 0; i < run.devices.size(); ++i) {
        CDevice* d = run.devices[i];
        if (!d || d->GetItemData() != 1)
            continue;
        auto entry = std::make_unique<CConvDevCSV>();
        if (!entry->Attach(d, options.raw))
            return Fail("no sample reader for device " + std::to_string(i + 1));
        run.entries.push_back(std::move(entry));
    }
    // Added after the devices, so the calculation columns stand to the right of all device
    // columns.
    if (calc) {
        auto entry = std::make_unique<CConvDevCSV>();
        entry->Attach(calc);
        run.entries.push_back(std::move(entry));
    }

    for (const auto& entry : run.entries)
        run.hasColumns = run.hasColumns || entry->ColumnCount() > 0;
    // The first device with a trigger position of 0 or more sets the zero of the time column, even
    // if it is not selected for output. Without one the origin stays 0.
    if (options.timeInfo == 2) {
        for (CDevice* d : run.devices)
            if (d && d->GetTriggerAddr() >= 0) {
                run.origin = d->GetTriggerAddr();
                break;
            }
    }
    if (run.firstDevice)
        run.start = CalendarSeconds(run.firstDevice->GetRecStartTime());

    if (options.header && !WriteHeader(run))
        return kConvertFailed;

    const int result = WriteRows(run, first, count, progress, context);
    if (result != kConvertDone)
        return result;
    // Writes what is left in the buffer and commits. With a count of 0 this still leaves a file,
    // holding just the header if one was asked for.
    if (!Flush(run, true))
        return kConvertFailed;
    return kConvertDone;
}

// Device sources are read a block of positions at a time, as their rows
// come due; calculation channels are evaluated position by position, as
// they always were, so that channels that read each other, running sums and
// random numbers see the positions in the same order.
int CConvCSV::WriteRows(Run& run, int64_t first, int64_t count, CsvProgressProc progress, void* context)
{
    const CsvOptions& options = run.options;
    const int mode = options.thinning;
    const bool simple = mode == kThinSimple;
    // The extra byte is for the line end. This sum must cover everything a row can append, as
    // nothing checks the bounds while a row is built.
    run.rowBytes = (options.timeInfo != 0 ? kMaxTimeBytes : 0) + 1;
    for (const auto& entry : run.entries)
        run.rowBytes += entry->MaxRowBytes(mode);
    try {
        run.rows = std::make_unique_for_overwrite<char[]>(kWriteChunk + run.rowBytes);
    } catch (const std::bad_alloc&) {
        run.file.Discard();
        return Fail("no memory for the rows");
    }
    run.used = 0;
    // In the simple mode only the rows' own positions are read.
    const bool some = simple && options.step > 1;
    std::vector<uint8_t> wanted(some ? size_t(CConvDevCSV::kBlockValues) : 0);
    int64_t blockFirst = 0;
    int64_t blockEnd = 0;
    for (int64_t i = 0; i < count; ++i) {
        // Called for every position, including those that give no row, and before any work on it;
        // a false result ends the run and discards the output.
        if (progress && !progress(count, i, context)) {
            run.file.Discard();
            return kConvertStopped;
        }
        const int64_t p = first + i;
        // A row closes each full group of step positions: with step 10 and 25 positions, rows come
        // at i = 9 and 19, and the last five give none.
        const bool due = (i + 1) % options.step == 0;
        // Calculation channels are not evaluated at these positions either, unlike in the other
        // modes.
        if (!due && simple)
            continue;
        // In the simple mode the skipped positions never get here, so a block starts at a due row:
        // with step 10 the first one starts at i = 9, not 0.
        if (i >= blockEnd) {
            blockFirst = i;
            blockEnd = i + std::min<int64_t>(CConvDevCSV::kBlockValues, count - i);
            const int n = int(blockEnd - blockFirst);
            // Flags are relative to the block but tested against the whole run: with step 10 and a
            // block from 9, places 0, 10, 20 and so on are wanted.
            for (int k = 0; some && k < n; ++k)
                wanted[size_t(k)] = (blockFirst + k + 1) % options.step == 0 ? 1 : 0;
            for (auto& entry : run.entries)
                if (!entry->Wrap().GetCalc())
                    entry->ReadBlock(p, n, some ? wanted.data() : nullptr);
        }
        const int k = int(i - blockFirst);
        // The other modes take in every position, due or not, since the row written later stands
        // for the whole group.
        for (auto& entry : run.entries) {
            if (entry->Wrap().GetCalc())
                entry->ReadSample(p, mode);
            else if (!simple)
                entry->TakeBlockSample(k, mode);
        }
        if (!due)
            continue;
        // The time field is followed by a separator only when fields follow.
        char* out = run.rows.get() + run.used;
        bool firstField = true;
        if (options.timeInfo != 0) {
            out = WriteTime(run, p, out);
            firstField = !run.hasColumns;
        }
        for (auto& entry : run.entries) {
            // In the simple mode a device's values come straight from the block at place k, as
            // nothing was taken into the entry beforehand.
            if (simple && !entry->Wrap().GetCalc())
                out = entry->WriteBlockRow(out, k, run.style, firstField);
            else
                out = entry->WriteRowValues(out, run.style, mode, firstField);
        }
        *out++ = '\n';
        run.used = size_t(out - run.rows.get());
        // Keeps the buffer's rule: each row starts with fewer than 1048576 bytes waiting, so one
        // more row of rowBytes fits.
        if (run.used >= kWriteChunk && !Flush(run, false))
            return kConvertFailed;
    }
    return kConvertDone;
}

bool CConvCSV::Flush(Run& run, bool all)
{
    std::string error;
    // The header text goes first, so it stays ahead of the rows even if both are waiting.
    if ((!run.out.empty() && !run.file.Write(run.out.data(), int64_t(run.out.size()), &error)) ||
        (run.used > 0 && !run.file.Write(run.rows.get(), int64_t(run.used), &error))) {
        run.file.Discard();
        Fail(error);
        return false;
    }
    run.out.clear();
    run.used = 0;
    // Committing belongs to the last call alone; the calls between chunks only empty the buffers.
    if (all && !run.file.Commit(&error)) {
        Fail(error);
        return false;
    }
    return true;
}

// ---- the time column --------------------------------------------------------------

std::string CConvCSV::TimeTitle(const Run& run) const
{
    // The cases must match those of WriteTime, which writes the values under this title.
    switch (run.options.timeForm) {
    case 0: return "Point";
    case 1: return "Time(us)";
    case 2: return "Time(ms)";
    case 3: return "Time(sec)";
    default: return "Time";
    }
}

char* CConvCSV::WriteTime(Run& run, int64_t p, char* out)
{
    // Negative before the origin: position 150 with origin 200 and a 10 ms interval gives q = -50
    // and t = -500000 microseconds.
    const int64_t q = p - run.origin;
    const int64_t t = SaturatedProduct(q, run.intervalUs);
    switch (run.options.timeForm) {
    case 0: return csvtext::WriteInt(out, q);
    case 1: return csvtext::WriteInt(out, t);
    case 2: return csvtext::WriteFixed(out, double(t) / 1000.0, 3, run.style.mark);
    case 3: return csvtext::WriteFixed(out, double(t) / 1000000.0, 6, run.style.mark);
    default: break;
    }
    // Date and time: the whole seconds (rounded down, also before the
    // origin) as local time, then the rest in milliseconds.
    if (!run.start)
        return out; // no recording start: the field stays empty
    // For t = -1500000 this gives -2 seconds and a rest of 500000, so the rest is never negative
    // and is added to the earlier second.
    const int64_t seconds = FloorDiv(t, 1000000);
    const int64_t rest = t - seconds * 1000000;
    // Rows within the same second reuse the text; at 10 ms that is 100 rows for one calendar
    // conversion. If the conversion fails, the text stays empty and so does the field for that
    // whole second.
    if (seconds != run.shownSecond) {
        run.shownSecond = seconds;
        run.shownDate.clear();
        std::tm local{};
        if (platform::ToLocalTime(*run.start + seconds, local)) {
            char text[64];
            std::snprintf(text, sizeof text, "%d/%02d/%02d %02d:%02d:%02d:", local.tm_year + 1900, local.tm_mon + 1,
                          local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
            run.shownDate = text;
        }
    }
    if (run.shownDate.empty())
        return out;
    std::memcpy(out, run.shownDate.data(), run.shownDate.size());
    out += run.shownDate.size();
    // The milliseconds padded on the left to seven places.
    constexpr int kWidth = 7;
    // Written in place first, as its length is not known beforehand. "5.250" has five characters,
    // so it moves right by two and blanks fill the gap; the ranges overlap, hence memmove.
    char* const end = csvtext::WriteFixed(out, double(rest) / 1000.0, 3, run.style.mark);
    const int length = int(end - out);
    if (length >= kWidth)
        return end;
    std::memmove(out + (kWidth - length), out, size_t(length));
    std::memset(out, ' ', size_t(kWidth - length));
    return out + kWidth;
}

// ---- the header block ---------------------------------------------------------------

bool CConvCSV::WriteHeader(Run& run)
{
    const std::string s(1, run.style.separator);
    std::string& h = run.out;
    // Names are the user's: one holding the separator or a quote is quoted,
    // so that it stays one field.
    h += "FileName" + s;
    csvtext::AppendTextField(h, run.sourceName, run.style.separator);
    h += "\n";
    // These lines describe the recording, not the converted part: the sample count is the device's
    // own, whatever range and step were asked for.
    if (CDevice* d = run.firstDevice) {
        const DEVICE_TIME start = d->GetRecStartTime();
        h += "Date" + s + Printf("%d/%d/%d", start.year, start.month, start.day) + "\n";
        h += "Time" + s + Printf("%d:%d:%d", start.hour, start.minute, start.second) + "\n";
        h += "Data num" + s;
        csvtext::AppendInt(h, d->GetSampleCount());
        h += "\n";
    } else {
        // No device to date the file by: no date, no time and no samples.
        h += "Date" + s + "\nTime" + s + "\nData num" + s + "0\n";
    }
    h += "Sampling" + s + std::to_string(run.period) + s + (run.unit == 0 ? "us" : run.unit == 1 ? "ms" : "sec") +
         "\n";
    // The channels this file holds: those listed below, calculation
    // channels included, whatever else the recording has.
    int written = 0;
    for (const auto& entry : run.entries)
        written += entry->ColumnCount();
    h += "Channel Count" + s + std::to_string(written) + "\n";
    h += "Step" + s + std::to_string(run.options.step) + "\n\n";

    // One line per channel that has columns, numbered as the titles are.
    int k = 1;
    for (const auto& entry : run.entries) {
        CDevice* d = entry->Wrap().GetDevice();
        // The place in the full device list, counted from 1 with null and unselected devices
        // included; 0 marks the calculation entry.
        const int number = d ? int(std::find(run.devices.begin(), run.devices.end(), d) - run.devices.begin()) + 1 : 0;
        for (int i = 0; i < entry->ColumnCount(); ++i, ++k) {
            const int ch = entry->ColumnChannel(i);
            char id[16];
            h += "No" + std::to_string(k) + s;
            if (d) {
                CAmp* amp = d->GetAmpPtr(ch);
                std::snprintf(id, sizeof id, "CH%03d", ch);
                h += DeviceLabel(d, number) + s + id + s + "(" + (amp ? d->GetAmpTypeStr(amp->GetAmpType()) : "") +
                     ")" + s + (amp ? amp->GetAmpInfoStr() : "") + "\n";
            } else {
                std::string formula;
                // Entries without a device come only from the calculation source, so run.calc is
                // not null here. A channel that is not found leaves the formula empty.
                if (CCalcCh* c = run.calc->GetCalcCh(ch))
                    c->GetCalcFormula(formula);
                std::snprintf(id, sizeof id, "F%03d", ch);
                // The empty field takes the place of the amplifier type, so the formula stands in
                // the same column as the amplifier info of the device lines.
                h += ExportString(IDS_CSV_CALCULATION) + s + id + s + s;
                csvtext::AppendTextField(h, "(" + formula + ")", run.style.separator);
                h += "\n";
            }
        }
    }

    std::string titles;
    if (run.options.timeInfo != 0)
        titles = TimeTitle(run);
    // Starts again at 1 so that the titles carry the same numbers as the channel lines above.
    k = 1;
    for (const auto& entry : run.entries)
        entry->AppendTitles(titles, run.style.separator, run.options.thinning, k, run.options.raw != 0);
    h += titles + "\n";
    // Empties the header text before the rows begin, without committing the file.
    return Flush(run, false);
}

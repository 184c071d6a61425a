#include "TW2200/Conv2200.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "TW2200/Amp2200.h"
#include "TW2200/Dev2200.h"
#include "TW2200/Ext2200.h"
#include "TW2200/InstFileTW2200.h"
#include "TW2200/TW2200Strings.h"
#include "TW8400/ByteSwap.h"
#include "TW8400/ConvTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RecordStream.h"
#include "TW8400/SmfWriteFile.h"
#include "TW8400/TW8400Strings.h"
#include "framework/ConvNotice.h"
#include "framework/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/Text.h"

namespace {

// Header fields (from the start of the file, big-endian).
constexpr size_t kModelText = 4;
constexpr size_t kStartDigits = 36;
constexpr size_t kInterval = 128;        // tenths of a second
constexpr size_t kAdTime = 138;
constexpr size_t kFirstDate = 142;       // year, month, day
constexpr size_t kFirstTime = 145;       // hour, minute, second
constexpr size_t kChannelRecords = 164;  // + 32 (ch - 1)
constexpr size_t kTriggerA = 508;        // + 4 (ch - 1): kind, level
constexpr size_t kTriggerC = 548;
constexpr size_t kTriggerB = 588;
constexpr size_t kStartTrigger = 629;    // four bytes
constexpr size_t kStartSeconds = 634;
constexpr size_t kEndTrigger = 647;      // four bytes
constexpr size_t kEndSeconds = 652;
constexpr size_t kIntervalOffByte = 665;
constexpr size_t kRecordingMode = 682;
constexpr size_t kIntervalEntries = 706;
constexpr size_t kIntervalTimes = 708;   // + 2 i
constexpr size_t kIntervalCounts = 718;  // + 4 i, its last two bytes
constexpr size_t kAlarmBlocks = 1376;    // + 36 (ch - 1)
constexpr size_t kAlarmBytes = 1734;     // three bytes
constexpr size_t kScalingSwitch = 1848;  // + 2 (ch - 1)
constexpr size_t kScalingInDecimal = 1868;
constexpr size_t kScalingOutDecimal = 1888;
constexpr size_t kScalingIn2 = 1944;     // + 4 (ch - 1)
constexpr size_t kScalingIn1 = 1984;
constexpr size_t kScalingOut2 = 2024;
constexpr size_t kScalingOut1 = 2064;
constexpr size_t kUnitTexts = 2184;      // + 8 (ch - 1)
constexpr int kChannels = 10;
// The longest scan interval (an hour) in tenths; the period in
// microseconds must also fit its 32-bit field.
constexpr int32_t kLongestInterval = 36000;
// Days between 1970-01-01 and 1981-01-01.
constexpr int64_t kEpochDays = 4018;
constexpr int64_t kTicksPerDay = 864000;
// Times past this many tenths from the start would leave the calendar (the
// day count ends in the year 9999).
constexpr int64_t kMaxTicks = kTicksPerDay * 3000000;

size_t ChannelRecord(int ch) { return kChannelRecords + 32 * size_t(ch - 1); }

double PowerOfTen(int d) { return std::pow(10.0, -d); }

DEVICE_TIME DigitsToDeviceTime(const uint8_t* d)
{
    DEVICE_TIME t;
    t.second = d[10] * 10 + d[11];
    t.minute = d[8] * 10 + d[9];
    t.hour = d[6] * 10 + d[7];
    t.day = d[4] * 10 + d[5];
    t.month = d[2] * 10 + d[3];
    // The reading of a two-digit year the samples' day count takes too.
    t.year = GetFullYear(d[0] * 10 + d[1]);
    t.microsecond = 0;
    return t;
}

// A second count since 1970 as a time of day and a day count; no date for 0.
void PutBodyRecordTime(uint32_t seconds, DEVICE_EXT_TW2200& ext, size_t timeOff, size_t dayOff)
{
    const int64_t tenths = int64_t(seconds) * 10;
    const int64_t days = tenths / kTicksPerDay;
    ext.SetI32(timeOff, int32_t(tenths % kTicksPerDay));
    ext.SetI32(dayOff, days == 0 ? -1 : int32_t(days - kEpochDays));
}

#if defined(__x86_64__)
// The samples of records whose values are in channel order, a record at a
// step with SSSE3, while each record's elapsed time lies at or after the one
// before it (`previous` at first) and before `limit`: each becomes its time
// + base on `day` and its values byte-swapped, as the loop of one record at
// a time puts them. A record is read with two 16-byte loads that end 26
// bytes after its start (so while `left` bytes of records from it reach
// that far), and a sample put with two stores that end 28 bytes after its
// start: behind a sample of fewer than ten values they fall on the samples
// that follow it, so the caller leaves the last sample of its run to the
// loop of one at a time. The records put; previous becomes the last one's
// time.
__attribute__((target("ssse3"))) int32_t PutSamplesInOrder(const uint8_t* rec, int32_t n, int64_t left, int64_t size,
                                                           uint8_t* at, size_t put, int64_t& previous, int64_t limit,
                                                           int64_t base, int32_t day)
{
    // Bytes 0 to 15 of a record: its time word in host order, then zeros
    // for the day, then its first four values swapped; bytes 10 to 25: the
    // values from the third on, swapped.
    const __m128i low = _mm_setr_epi8(5, 4, 3, 2, -1, -1, -1, -1, 7, 6, 9, 8, 11, 10, 13, 12);
    const __m128i high = _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14);
    const __m128i stamp = _mm_setr_epi32(int32_t(base), day, 0, 0);
    int64_t last = previous;
    int32_t k = 0;
    for (; k < n && left >= 26; ++k, rec += size, at += put, left -= size) {
        const int64_t elapsed = platform::GetU32BE(rec + 2);
        if (elapsed < last || elapsed >= limit)
            break;
        last = elapsed;
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(rec + 10));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at), _mm_add_epi32(_mm_shuffle_epi8(a, low), stamp));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at + 12), _mm_shuffle_epi8(b, high));
    }
    previous = last;
    return k;
}

// What PutSamplesInOrderVbmi takes for records of `values` values (an even
// count up to ten): as many records at a step as their samples fit in 128
// bytes; byte o of the step's samples is byte index[o] of the step's
// records, or zero outside `keep`; a sample's time and day are the 4-byte
// words of `times` and `days`, to which base and the day are added. Word r
// of the step's records through `order` is record r's time in host order,
// for the first `step` words (`ordered`).
struct VbmiSteps {
    explicit VbmiSteps(size_t values)
        : size(int32_t(6 + 2 * values)), put(int32_t(8 + 2 * values)), step(128 / put)
    {
        for (int32_t o = 0; o < step * put; ++o) {
            const int32_t r = o / put, b = o % put;
            if (b >= 4 && b < 8)
                continue;
            // The time word's bytes reversed, then each value's two swapped.
            index[o] = uint8_t(b < 4 ? size * r + 5 - b : size * r + 6 + (b - 8) + 1 - 2 * ((b - 8) % 2));
            keep[o / 64] |= uint64_t(1) << (o % 64);
        }
        for (int32_t r = 0; r < step; ++r) {
            times |= uint32_t(1) << (r * put / 4);
            days |= uint32_t(1) << (r * put / 4 + 1);
            for (int32_t b = 0; b < 4; ++b)
                order[4 * r + b] = uint8_t(size * r + 5 - b);
        }
        ordered = uint16_t((1u << step) - 1);
    }
    int32_t size, put, step;
    alignas(64) uint8_t index[128] = {};
    alignas(64) uint8_t order[64] = {};
    uint64_t keep[2] = {};
    uint32_t times = 0, days = 0; // of the 32 words of the two stores
    uint16_t ordered = 0;
};

// The same as PutSamplesInOrder with AVX-512 VBMI, several records at a
// step (as `steps` says), put with two byte permutations of two loads and
// two 64-byte stores. The loads read no byte past the step's records; the
// second store ends up to one sample past the step's samples, so a sample
// of the run is left to the loop of one at a time.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) int32_t PutSamplesInOrderVbmi(
    const VbmiSteps& steps, const uint8_t* rec, int32_t n, uint8_t* at, int64_t& previous, int64_t limit,
    int64_t base, int32_t day)
{
    const int32_t size = steps.size, put = steps.put, step = steps.step;
    const __m512i lowIndex = _mm512_load_si512(steps.index), highIndex = _mm512_load_si512(steps.index + 64);
    const __m512i days = _mm512_set1_epi32(day);
    const __m512i lowStamp = _mm512_mask_blend_epi32(
        __mmask16(steps.days), _mm512_maskz_set1_epi32(__mmask16(steps.times), int32_t(base)), days);
    const __m512i highStamp = _mm512_mask_blend_epi32(
        __mmask16(steps.days >> 16), _mm512_maskz_set1_epi32(__mmask16(steps.times >> 16), int32_t(base)), days);
    const __mmask64 lowKeep = steps.keep[0], highKeep = steps.keep[1];
    const __mmask64 tail = (uint64_t(1) << (step * size - 64)) - 1; // step * size lies in 65 .. 127
    // The step's times in words 0 to step - 1, checked at once: each at or
    // after the one before it and before limit. A limit past 32 bits is
    // taken for the last 32-bit time: a step that meets it goes to the loop
    // of one at a time, which is right whatever it meets.
    const __m512i orderIndex = _mm512_load_si512(steps.order);
    const __mmask16 ordered = steps.ordered;
    const __m512i end = _mm512_set1_epi32(int32_t(uint32_t(std::clamp<int64_t>(limit, 0, UINT32_MAX))));
    const __m512i lastWord = _mm512_set1_epi32(step - 1);
    if (previous < 0 || previous > UINT32_MAX)
        return 0;
    // Word 15: the time before the step's first.
    __m512i last = _mm512_set1_epi32(int32_t(uint32_t(previous)));
    int32_t k = 0;
    for (; k + step + 1 <= n; k += step, rec += step * size, at += step * put) {
        const __m512i a = _mm512_loadu_si512(rec);
        const __m512i b = _mm512_maskz_loadu_epi8(tail, rec + 64);
        const __m512i t = _mm512_maskz_permutex2var_epi8(~__mmask64(0), a, orderIndex, b);
        const __m512i before = _mm512_maskz_alignr_epi32(0xFFFF, t, last, 15);
        if (_mm512_mask_cmplt_epu32_mask(_mm512_mask_cmpge_epu32_mask(ordered, t, before), t, end) != ordered)
            break;
        last = _mm512_maskz_permutexvar_epi32(0xFFFF, lastWord, t);
        _mm512_storeu_si512(at, _mm512_add_epi32(_mm512_maskz_permutex2var_epi8(lowKeep, a, lowIndex, b), lowStamp));
        _mm512_storeu_si512(at + 64,
                            _mm512_add_epi32(_mm512_maskz_permutex2var_epi8(highKeep, a, highIndex, b), highStamp));
    }
    if (k > 0)
        previous = uint32_t(_mm512_cvtsi512_si32(last));
    return k;
}
#endif

std::atomic<CConv2200::Steps> g_widestSteps{CConv2200::Steps::Vbmi};

// The widest steps the processor allows and the tests leave.
CConv2200::Steps WidestSteps()
{
    using Steps = CConv2200::Steps;
    const Steps allowed = g_widestSteps.load(std::memory_order_relaxed);
    for (Steps s : {Steps::Vbmi, Steps::Ssse3})
        if (s <= allowed && CConv2200::CanTakeSteps(s))
            return s;
    return Steps::One;
}

// Where the elapsed times ran back: how often, and the record at which
// they first did (-1 when they never did).
struct RunBacks {
    int64_t times = 0, first = -1;
};

// The samples: each record's values of the channels written (value c the
// record's value place[c]), at the first record's time plus the record's
// own elapsed time, put straight into the records of the data section.
// Where the elapsed times run back (the instrument's clock was set back),
// the record and those after it are shifted to go on one interval (in
// tenths) after the record before it, keeping their own spacing: the
// converted file's times never run back, which its readers' searches by
// time rely on. False with the reason in why (empty when the converted file
// could not be written).
bool CopySamples(CInstFileTW2200& in, CFileTW2200& writer, const DATE_TIME& start, const std::vector<int>& place,
                 int64_t interval, RunBacks& runBacks, std::string& why)
{
    const int64_t records = in.GetRecordCount();
    CFileEx* file = writer.GetFileHandle();
    // Without a channel in use the record file keeps no sample (logged).
    if (records <= 0 || writer.GetSamplesPerRecord() <= 0)
        return true;
    if (!file || writer.GetChannelPerRecode() != int32_t(place.size()))
        return false;
    CRecordStream out(writer, *file, records / writer.GetSamplesPerRecord() + 1);
    const int64_t size = in.RecordSize();
    const size_t put = out.SampleBytes();
    const size_t values = place.size();
    // The values in the record's own order: swapped as one run.
    bool inOrder = true;
    for (size_t c = 0; c < values; ++c)
        inOrder = inOrder && place[c] == int(c);
#if defined(__x86_64__)
    using Steps = CConv2200::Steps;
    const Steps widest = inOrder && values >= 1 && values <= size_t(CInstFileTW2200::kMaxChannels) ? WidestSteps()
                                                                                                    : Steps::One;
    // A sample's time and day lie on 4-byte words of the step's bytes only
    // when it holds an even count of values.
    const Steps steps = widest == Steps::Vbmi && values % 2 != 0 ? Steps::Ssse3 : widest;
    const VbmiSteps vbmi(steps == Steps::Vbmi ? values : 0);
#endif
    // Elapsed times below limit fall on `day`, at their time + base. From
    // where the times first ran back on, shift is added to them (base and
    // limit hold it already).
    int64_t previous = 0, limit = -1, base = 0, shift = 0;
    int32_t day = 0;
    for (int64_t first = 0; first < records;) {
        int64_t n = 0;
        const uint8_t* rec = in.ReadRecords(first, n);
        if (!rec) {
            why = in.GetErrorText();
            return false;
        }
        for (int64_t i = 0; i < n;) {
            int32_t room = 0;
            uint8_t* at = out.Place(room);
            if (!at)
                return false;
            const int32_t m = int32_t(std::min<int64_t>(room, n - i));
            for (int32_t j = 0; j < m;) {
#if defined(__x86_64__)
                if (steps != Steps::One) {
                    // A sample of ten values fills the bytes its stores reach.
                    const int32_t wide = m - j - (put < 28 ? 1 : 0);
                    const int32_t done =
                        steps == Steps::Vbmi
                            ? PutSamplesInOrderVbmi(vbmi, rec, m - j, at, previous, limit, base, day)
                            : PutSamplesInOrder(rec, wide, (n - i - j) * size, size, at, put, previous, limit, base,
                                                day);
                    j += done;
                    rec += done * size;
                    at += done * put;
                    if (j == m)
                        break;
                }
#endif
                const int64_t elapsed = platform::GetU32BE(rec + 2);
                if (elapsed >= limit || elapsed < previous) [[unlikely]] {
                    if (elapsed < previous) {
                        shift = previous + shift + interval - elapsed;
                        if (runBacks.times++ == 0)
                            runBacks.first = first + i + j;
                    }
                    if (elapsed + shift > kMaxTicks) {
                        why = FillModuleString(IDS_TW2200_CONV_BEYOND_CALENDAR, {std::to_string(first + i + j + 1)});
                        return false;
                    }
                    const int64_t days = (start.time + elapsed + shift) / kTicksPerDay;
                    base = start.time + shift - days * kTicksPerDay;
                    limit = (days + 1) * kTicksPerDay - start.time - shift;
                    day = int32_t(start.day + days);
                }
                previous = elapsed;
                CFileRecordTW2200::PutSampleTime(at, int32_t(elapsed + base), day);
                if (inOrder) {
                    SwapWordsTo(at + 8, rec + 6, values);
                } else {
                    for (size_t c = 0; c < values; ++c)
                        platform::PutI16LE(at + 8 + 2 * c, platform::GetI16BE(rec + 6 + 2 * size_t(place[c])));
                }
                ++j;
                rec += size;
                at += put;
            }
            out.Took(m, {int32_t(previous + base), day});
            i += m;
        }
        first += n;
    }
    return out.Finish();
}

} // namespace

bool CConv2200::CanTakeSteps(Steps steps)
{
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return steps == Steps::One || (steps == Steps::Ssse3 && ssse3) || (steps == Steps::Vbmi && vbmi);
#else
    return steps == Steps::One;
#endif
}

void CConv2200::LimitSteps(Steps widest) { g_widestSteps = widest; }

int CConv2200::IsInstrumentFile(const char* path)
{
    CFileEx file;
    if (!path || !file.Open(path, CFileEx::modeRead))
        return 0;
    uint8_t head[16] = {};
    const int64_t read = file.Read(head, sizeof head);
    file.Close();
    return read >= 13 && CInstFileTW2200::GetInstModelCode(head, size_t(read)) != 0 ? 1 : 0;
}

int32_t CConv2200::MapInstInputType(int code)
{
    switch (code) {
    case 1: case 2: case 3: case 4: case 7: case 8: case 9: return code;
    default: return CAmpTW2200General::INPUT_NONE;
    }
}

int32_t CConv2200::MapInstRangeCode(int code)
{
    if (code == 1)
        return 1;
    if (code >= 3 && code <= 24)
        return code - 1;
    return 0;
}

void CConv2200::ApplyInstChannelSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch)
{
    const size_t rec = ChannelRecord(ch);
    const int32_t type = MapInstInputType(in.U8(rec));
    amp.SetInputType(type);
    if (type == CAmpTW2200General::INPUT_NONE)
        return;
    const int32_t range = MapInstRangeCode(in.U8(rec + 1));
    if (range != amp.GetRange())
        amp.SetRange(range);
    amp.SetUnit(platform::Cp932ToUtf8(in.Text(kUnitTexts + 8 * size_t(ch - 1), 8)));
    AMP_INF& inf = *amp.GetAmpInfPtr();
    inf.SetI32(90, in.U8(rec + 4));
    const size_t i = size_t(ch - 1);
    if (in.U16(kScalingSwitch + 2 * i) == 1) {
        amp.SetConversionOn(1);
        amp.SetInputValue2(in.I16(kScalingInDecimal + 2 * i), in.F32(kScalingIn1 + 4 * i), in.F32(kScalingIn2 + 4 * i));
        const int16_t outDecimal = in.I16(kScalingOutDecimal + 2 * i);
        amp.SetOutputValue3(outDecimal, in.F32(kScalingOut1 + 4 * i), in.F32(kScalingOut2 + 4 * i));
        amp.SetDecimalPoint(outDecimal - 1);
    } else {
        amp.SetConversionOn(0);
        amp.ReNewRange();
    }
    amp.SetGaugeRateWithCorrection(in.U16(rec + 28) * std::pow(10.0, -2));
}

void CConv2200::ApplyInstTriggerSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch)
{
    if (MapInstInputType(in.U8(ChannelRecord(ch))) == CAmpTW2200General::INPUT_NONE)
        return;
    const double f = PowerOfTen(CAmpTW2200General::GetRangeDefaultDecimalPoint(amp.GetRange()));
    AMP_INF& inf = *amp.GetAmpInfPtr();
    const size_t i = 4 * size_t(ch - 1);
    const size_t blocks[3] = {kTriggerA, kTriggerB, kTriggerC};
    for (size_t k = 0; k < 3; ++k) {
        inf.SetI32(209 + 8 * k, in.I16(blocks[k] + i));
        inf.SetF32(213 + 8 * k, float(in.I16(blocks[k] + i + 2) * f));
    }
}

void CConv2200::ApplyInstAlarmSettings(const CInstFileTW2200& in, CAmp2200& amp, int ch)
{
    if (MapInstInputType(in.U8(ChannelRecord(ch))) == CAmpTW2200General::INPUT_NONE)
        return;
    AMP_INF& inf = *amp.GetAmpInfPtr();
    int32_t d = inf.GetDecPoint();
    if (d < 0 || d > 6)
        d = 0;
    const double f = PowerOfTen(d);
    const size_t block = kAlarmBlocks + 36 * size_t(ch - 1);
    for (size_t k = 0; k < 4; ++k) {
        inf.SetI32(233 + 4 * k, in.I16(block + 8 * k + 2));
        inf.SetF32(249 + 4 * k, float(in.I16(block + 8 * k) * f));
    }
}

void CConv2200::ApplyInstBodyRecordTimes(const CInstFileTW2200& in, DEVICE_EXT_TW2200& ext)
{
    for (size_t k = 0; k < 4; ++k) {
        ext.SetU8(ext2200::kStartTrigger + k, in.U8(kStartTrigger + k));
        ext.SetU8(ext2200::kEndTrigger + k, in.U8(kEndTrigger + k));
    }
    ext.SetU8(ext2200::kIntervalOff, in.U8(kIntervalOffByte));
    ext.SetI16(ext2200::kAlarmValue, in.U8(kAlarmBytes));
    ext.SetU8(ext2200::kAlarmByte, in.U8(kAlarmBytes + 1));
    ext.SetU8(ext2200::kAlarmOutput, in.U8(kAlarmBytes + 2));
    PutBodyRecordTime(in.U32(kStartSeconds), ext, ext2200::kStartTime, ext2200::kStartDay);
    PutBodyRecordTime(in.U32(kEndSeconds), ext, ext2200::kEndTime, ext2200::kEndDay);
}

void CConv2200::ApplyInstBodyRecordMode(const CInstFileTW2200& in, DEVICE_EXT_TW2200& ext)
{
    const uint8_t mode = in.U8(kRecordingMode);
    if (mode >= 1 && mode <= 3) {
        ext.SetU8(ext2200::kRecordMode, mode);
        ext.SetU8(ext2200::kIntervalOff, mode == 3 ? 1 : 0);
    }
    const int entries = in.U8(kIntervalEntries);
    for (int i = 0; i < ext2200::kIntervals; ++i) {
        const bool used = i < entries;
        ext.SetI32(ext2200::kIntervalPeriod + 4 * size_t(i), used ? in.I16(kIntervalTimes + 2 * size_t(i)) * 10 : 0);
        ext.SetI16(ext2200::kIntervalCount + 2 * size_t(i),
                   used ? int16_t(in.U16(kIntervalCounts + 4 * size_t(i) + 2)) : int16_t(0));
    }
}

int CConv2200::Convert(const char* source, const char* destination)
{
    // Why a file is refused goes to the log and to its user.
    RegisterTW2200Strings();
    auto refuse = [&](const std::string& reason) {
        PutLog("CConv2200::Convert(): %s: %s\n", source ? source : "", reason.c_str());
        AddConvNotice(reason);
        return 0;
    };
    if (!destination || !*destination)
        return 0;
    // The converted file replaces its destination: the instrument file itself
    // would be lost.
    if (source && platform::SameFile(source, destination))
        return refuse(FillModuleString(IDS_TW2200_CONV_ONTO_ITSELF, {}));
    CInstFileTW2200 in;
    if (!in.Open(source) || !in.ReadHeader())
        return refuse(in.GetErrorText());
    if (CInstFileTW2200::GetInstModelCode(in.Header(), CInstFileTW2200::kHeaderSize) == 0)
        return refuse(FillModuleString(IDS_TW2200_CONV_NOT_INSTRUMENT, {}));
    const int32_t interval = in.I32(kInterval);
    if (interval < 1 || interval > kLongestInterval)
        return refuse(FillModuleString(IDS_TW2200_CONV_INTERVAL, {std::to_string(interval)}));
    const uint8_t* date = in.Header() + kFirstDate;
    const uint8_t* hms = in.Header() + kFirstTime;
    DATE_TIME start;
    start.day = GetDayCount(date[0], date[1], date[2]);
    if (start.day < 0 || hms[0] > 23 || hms[1] > 59 || hms[2] > 59)
        return refuse(FillModuleString(IDS_TW2200_CONV_START_TIME, {}));
    start.time = hms[0] * 36000 + hms[1] * 600 + hms[2] * 10;

    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CDev2200::InitDeviceCommon("", &common);
    CDev2200::InitDeviceExt(&ext);
    common.SetTagForIndex(0);
    common.SetLength(DEVICE_COMMON::kBodyLength);
    common.SetInterfaceType(7);
    const uint32_t periodUs = uint32_t(interval) * 100000u;
    common.SetHeaderSamplingRate(periodUs);
    common.SetSamplingPeriod(periodUs);
    common.SetChannelRecordCount(kChannels);
    common.SetComment("");
    common.SetDeviceType(platform::Cp932ToUtf8(in.Text(kModelText, 12)));
    common.SetSerialNo("");
    common.SetSampleCount(0);
    common.SetRecStartTime(DigitsToDeviceTime(in.Header() + kStartDigits));
    ext.SetI32(DEVICE_EXT_TW2200::kRecordCount, 0);
    ext.SetI32(DEVICE_EXT_TW2200::kAdTimeCode, in.I16(kAdTime));
    ext.SetI32(DEVICE_EXT_TW2200::kScanInterval2200, interval);
    ext.SetI32(DEVICE_EXT_TW2200::kScanInterval8400, interval);
    ext.SetI32(DEVICE_EXT_TW2200::kFixedInterval, 1);
    ext.SetI32(DEVICE_EXT_TW2200::kMemoryFileSize, 0);
    ext.SetI32(DEVICE_EXT_TW2200::kRepeatCount, 0);
    ext.SetI32(DEVICE_EXT_TW2200::kBurnOut, 0);
    ApplyInstBodyRecordTimes(in, ext);
    ApplyInstBodyRecordMode(in, ext);
    ext.SetI32(DEVICE_EXT_TW2200::kInternalFile, 1);

    // All ten channels are set from the file; those in use (an input type
    // other than none) are on, and the data file's table lists them.
    std::vector<AMP_INF> channels(kChannels);
    std::vector<int> written;
    for (int ch = 1; ch <= kChannels; ++ch) {
        CAmp2200 amp(ch, nullptr, nullptr, nullptr);
        ApplyInstChannelSettings(in, amp, ch);
        ApplyInstTriggerSettings(in, amp, ch);
        ApplyInstAlarmSettings(in, amp, ch);
        const bool on = amp.GetInputType() != CAmpTW2200General::INPUT_NONE;
        AMP_INF& inf = *amp.GetAmpInfPtr();
        inf.SetInput(on ? 1 : 0);
        inf.SetTagForChannel(ch);
        inf.SetLength(AMP_INF::kBodyLength);
        channels[size_t(ch - 1)] = inf;
        if (on)
            written.push_back(ch);
    }
    // A record holds one value a channel in use, in channel order (or, with
    // all ten, the value of every channel at its place): value k belongs to
    // the table's k-th channel. Any other count cannot be placed: the file
    // is refused rather than have its values put under the wrong channels.
    const int recorded = in.GetChannelCount();
    std::vector<int> place(written.size());
    for (size_t k = 0; k < written.size(); ++k)
        place[k] = recorded == kChannels ? written[k] - 1 : int(k);
    if (recorded != int(written.size()) && recorded != kChannels)
        return refuse(FillModuleString(IDS_TW2200_CONV_VALUES, {std::to_string(recorded), std::to_string(written.size())}));
    if (written.empty() && in.GetRecordCount() > 0)
        PutLog("CConv2200::Convert(): %s: no channel in use: its records hold no value to keep\n", source);

    CSmfWriteFile out;
    if (!out.Open(destination))
        return refuse(FillModuleString(IDS_TW2200_CONV_WRITE_FAILED, {}));
    auto fail = [&](const std::string& reason) {
        out.Discard();
        return refuse(reason);
    };
    const std::string writeFailed = FillModuleString(IDS_TW2200_CONV_WRITE_FAILED, {});
    const CInstrumentModel& model = CInstrumentModel::TW2200();
    CFileTW2200 writer(nullptr, &common, &ext, model);
    for (int ch : written)
        writer.AddChannel(ch);
    if (!out.WriteHeadSections(common, periodUs) || !out.WriteDeviceSection(common, ext.data(), ext2200::kSize, channels))
        return fail(writeFailed);
    writer.SetFileObject(&out.File());
    writer.SetWriteThrough(false); // the file is complete before anyone reads it
    writer.SetStartTime(start);
    writer.SetEndTime(start);
    if (writer.WriteHeader() != 0)
        return fail(writeFailed);

    std::string why;
    RunBacks runBacks;
    if (!CopySamples(in, writer, start, place, interval, runBacks, why))
        return fail(why.empty() ? writeFailed : why);
    const bool cut = in.GetRecordCount() < in.GetClaimedRecordCount();
    if (cut)
        PutLog("CConv2200::Convert(): %s: the header claims %lld records, the file holds %lld\n", source,
               (long long)in.GetClaimedRecordCount(), (long long)in.GetRecordCount());
    if (runBacks.times > 0)
        PutLog("CConv2200::Convert(): %s: the records' times run back %lld times, first at record %lld\n", source,
               (long long)runBacks.times, (long long)runBacks.first);
    if (writer.WriteHeader() != 0 || !out.UpdateHead(common, ext.data(), ext2200::kSize))
        return fail(writeFailed);
    if (cut) {
        RegisterTW2200Strings();
        AddConvNotice(FillModuleString(in.GetRecordCount() == 1 ? IDS_TW2200_CONV_CUT_SHORT_ONE : IDS_TW2200_CONV_CUT_SHORT, {std::to_string(in.GetClaimedRecordCount()),
                                                                   std::to_string(in.GetRecordCount())}));
    }
    // Without a channel in use no record became a sample: there is no place
    // in the recording to name.
    if (!written.empty())
        AddConvNotice(RunBackNotice(runBacks.times, runBacks.first));
    return 1;
}

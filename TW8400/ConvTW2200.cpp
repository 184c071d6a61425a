#include "TW8400/ConvTW2200.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <climits>
#include <cstring>

#include "TW8400/AmpTW2200General.h"
#include "TW8400/ByteSwap.h"
#include "TW8400/DevTW2200.h"
#include "TW8400/DeviceExtTW2200.h"
#include "TW8400/FileRecordTW2200.h"
#include "TW8400/FileTW2200.h"
#include "TW8400/RecordStream.h"
#include "TW8400/SmfWriteFile.h"
#include "TW8400/ConvStrings.h"
#include "TW8400/TW8400Strings.h"
#include "framework/ConvNotice.h"
#include "framework/DeviceCommon.h"
#include "framework/Log.h"
#include "framework/MeasureFileSections.h"
#include "framework/Settings.h"
#include "platform/core/Bytes.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

constexpr char kFileTag[] = "//TW8400DAT";
constexpr int kTagCompare = 5;
// Bytes of the instrument file's records read at once: small enough to
// stay in the heap the process has, large enough that the calls cost little.
constexpr int64_t kChunkBytes = int64_t(512) << 10;
constexpr int64_t kTicksPerDay = 8640000;
// Times past this many hundredths from the start would leave the calendar
// (the day count ends in the year 9999).
constexpr int64_t kMaxTicks = kTicksPerDay * 3000000;

using platform::GetF32BE;
using platform::GetI16BE;
using platform::GetI32BE;
using platform::GetI64BE;
using platform::GetI32LE;
using platform::GetU32BE;

int32_t RangeCode(int kind, int s)
{
    switch (kind) {
    case 1: return 5 - s;
    case 2:
        if (s <= 3) return s + 9;
        if (s <= 6) return s + 2;
        if (s == 7) return 14;
        if (s == 8) return 13;
        if (s == 9) return 15;
        if (s == 10) return 16;
        return s;
    case 3: return s + 17;
    case 4: return 25;
    case 7: return s + 19;
    case 8: return s + 21;
    case 9: return 23;
    default: return 0;
    }
}

bool IsInputKind(int kind)
{
    return kind == 1 || kind == 2 || kind == 3 || kind == 4 || kind == 7 || kind == 8 || kind == 9;
}

int32_t Kind2Unit(uint8_t selector)
{
    switch (selector) {
    case 0: return 5;
    case 1: return 101;
    case 2: return 6;
    default: return 111;
    }
}

// A trigger block's level: at byte 4 for mode 1, byte 8 for mode 2.
float TriggerLevel(const uint8_t* block)
{
    if (block[0] == 1) return GetF32BE(block + 4);
    if (block[0] == 2) return GetF32BE(block + 8);
    return 0.0f;
}

int32_t TimeOfDay(const uint8_t* hms) { return hms[0] * 360000 + hms[1] * 6000 + hms[2] * 100; }

int32_t DayCountOf(const uint8_t* ymd)
{
    if ((ymd[0] | ymd[1] | ymd[2]) & 0x80)
        return -1;
    return GetDayCount(ymd[0], ymd[1], ymd[2]);
}

void PutText(AMP_INF& inf, size_t off, size_t size, const char* text)
{
    uint8_t field[64] = {};
    std::memcpy(field, text, std::min(std::strlen(text), size));
    inf.SetBytes(off, field, size);
}

#if defined(__x86_64__)
// The samples of a file of one channel, eight records at a time, while each
// record's time word lies after the one before it (`previous` at first)
// and before `limit`, the first word of the next day: each becomes its word
// + base on `day` and its byte-swapped value, as the loop of one record at
// a time puts them. Each sample is put with one 16-byte store whose last
// six bytes (zeros) fall on the next sample, so at least one record of the
// n must be left for that loop. The records put; previous becomes the
// last one's word. The sample bytes must follow each other (10 a sample).
__attribute__((target("avx2"))) int32_t PutSamplesOfOneChannelAvx2(const uint8_t* rec, int32_t n, uint8_t* at,
                                                                   int64_t& previous, int64_t limit, int64_t base,
                                                                   int32_t day)
{
    constexpr int32_t kRecord = 8, kSample = 10, kStep = 8;
    if (previous < 0 || previous > UINT32_MAX)
        return 0;
    // A 128-bit lane holds two records. `times` takes their time words in
    // host order, `first` and `second` the sample of the one and the other
    // record: word 0 its time word, word 1 zero, then its value.
    const __m256i times = _mm256_setr_epi8(5, 4, 3, 2, 13, 12, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1, //
                                           5, 4, 3, 2, 13, 12, 11, 10, -1, -1, -1, -1, -1, -1, -1, -1);
    const __m256i first = _mm256_setr_epi8(5, 4, 3, 2, -1, -1, -1, -1, 7, 6, -1, -1, -1, -1, -1, -1, //
                                           5, 4, 3, 2, -1, -1, -1, -1, 7, 6, -1, -1, -1, -1, -1, -1);
    const __m256i second = _mm256_setr_epi8(13, 12, 11, 10, -1, -1, -1, -1, 15, 14, -1, -1, -1, -1, -1, -1, //
                                            13, 12, 11, 10, -1, -1, -1, -1, 15, 14, -1, -1, -1, -1, -1, -1);
    const __m256i stamp = _mm256_setr_epi32(int32_t(base), day, 0, 0, int32_t(base), day, 0, 0);
    // Unsigned comparisons as signed ones of words with the top bit flipped.
    const __m256i flip = _mm256_set1_epi32(INT32_MIN);
    const uint32_t endWord = uint32_t(std::clamp<int64_t>(limit, 0, UINT32_MAX));
    const __m256i end = _mm256_xor_si256(_mm256_set1_epi32(int32_t(endWord)), flip);
    const __m256i back = _mm256_setr_epi32(7, 0, 1, 2, 3, 4, 5, 6);
    __m256i last = _mm256_set1_epi32(int32_t(uint32_t(previous)));
    int32_t k = 0;
    for (; k + kStep + 1 <= n; k += kStep, rec += kStep * kRecord, at += kStep * kSample) {
        const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec));
        const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rec + 4 * kRecord));
        // The eight time words in order, and each one's predecessor.
        const __m256i t = _mm256_permute4x64_epi64(
            _mm256_unpacklo_epi64(_mm256_shuffle_epi8(low, times), _mm256_shuffle_epi8(high, times)), 0xD8);
        const __m256i before = _mm256_blend_epi32(_mm256_permutevar8x32_epi32(t, back), last, 0x01);
        const __m256i flipped = _mm256_xor_si256(t, flip);
        const __m256i ordered = _mm256_and_si256(_mm256_cmpgt_epi32(flipped, _mm256_xor_si256(before, flip)),
                                                 _mm256_cmpgt_epi32(end, flipped));
        if (_mm256_movemask_ps(_mm256_castsi256_ps(ordered)) != 0xFF)
            break;
        int i = 0;
        for (const __m256i in : {low, high}) {
            const __m256i a = _mm256_add_epi32(_mm256_shuffle_epi8(in, first), stamp);
            const __m256i b = _mm256_add_epi32(_mm256_shuffle_epi8(in, second), stamp);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i++ * kSample), _mm256_castsi256_si128(a));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i++ * kSample), _mm256_castsi256_si128(b));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i++ * kSample), _mm256_extracti128_si256(a, 1));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(at + i++ * kSample), _mm256_extracti128_si256(b, 1));
        }
        last = _mm256_permutevar8x32_epi32(t, _mm256_set1_epi32(7));
    }
    if (k > 0)
        previous = uint32_t(_mm256_extract_epi32(last, 0));
    return k;
}

// The same with AVX-512 VBMI, sixteen records at a step: their time words
// are checked at once, and the bytes of their samples put in place with
// three byte permutations, of the times + base and of the values and the
// day. The records after the last full step take one step of their own,
// whose loads and stores are masked to them, so that all n records may be
// put; no byte from rec + 8n on is read, none from at + 10n on written.
__attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) int32_t PutSamplesOfOneChannelVbmi(
    const uint8_t* rec, int32_t n, uint8_t* at, int64_t& previous, int64_t limit, int64_t base, int32_t day)
{
    constexpr int32_t kRecord = 8, kSample = 10, kStep = 16;
    if (previous < 0 || previous > UINT32_MAX)
        return 0;
    // Of the step's 128 bytes of records: `times` takes the sixteen time
    // words in host order, `values` the sixteen values swapped (bytes 0 to
    // 31; the day goes to bytes 32 to 35). Of each sample's ten bytes, the
    // first four come from word + base, the next four from the day, the
    // last two from its value (`samples`, a 64-byte store at a time).
    // Made at compile time: a call puts the samples of one record of the
    // converted file only, and making them at each call cost a good part.
    struct Indices {
        alignas(64) uint8_t times[64] = {};
        alignas(64) uint8_t values[64] = {};
        alignas(64) uint8_t samples[3][64] = {};
    };
    static constexpr Indices kIndices = [] {
        Indices x;
        for (int i = 0; i < 64; ++i)
            x.times[i] = uint8_t(kRecord * (i / 4) + 5 - i % 4);
        for (int i = 0; i < 32; ++i)
            x.values[i] = uint8_t(kRecord * (i / 2) + 7 - i % 2);
        for (int i = 0; i < kStep * kSample; ++i) {
            const int r = i / kSample, b = i % kSample;
            x.samples[i / 64][i % 64] = uint8_t(b < 4 ? 4 * r + b : b < 8 ? 64 + 32 + b - 4 : 64 + 2 * r + b - 8);
        }
        return x;
    }();
    const __m512i times = _mm512_load_si512(kIndices.times), values = _mm512_load_si512(kIndices.values);
    const __m512i first = _mm512_load_si512(kIndices.samples[0]), second = _mm512_load_si512(kIndices.samples[1]),
                  third = _mm512_load_si512(kIndices.samples[2]);
    const __m512i add = _mm512_set1_epi32(int32_t(base)), days = _mm512_set1_epi32(day);
    const __m512i end = _mm512_set1_epi32(int32_t(uint32_t(std::clamp<int64_t>(limit, 0, UINT32_MAX))));
    constexpr __mmask64 kAll = ~__mmask64(0);
    // `last` holds the time word before the step's in every word.
    // (Masked forms throughout: the plain ones leave parts undefined, which
    // the compiler takes for unset values.)
    __m512i last = _mm512_set1_epi32(int32_t(uint32_t(previous)));
    // Puts the step's first `count` records (masks: of their bytes in the
    // two loads and the three stores); false, putting nothing, where one of
    // their times is not after the one before it or not before limit.
    const auto step = [&](const uint8_t* from, uint8_t* to, int32_t count, __mmask64 lowIn, __mmask64 highIn,
                          const __mmask64 (&out)[3]) __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi"))) {
        const __m512i low = _mm512_maskz_loadu_epi8(lowIn, from), high = _mm512_maskz_loadu_epi8(highIn, from + 64);
        const __m512i t = _mm512_maskz_permutex2var_epi8(kAll, low, times, high);
        const __m512i before = _mm512_maskz_alignr_epi32(0xFFFF, t, last, 15);
        const __mmask16 lanes = __mmask16((uint32_t(1) << count) - 1);
        if (_mm512_mask_cmplt_epu32_mask(_mm512_mask_cmpgt_epu32_mask(lanes, t, before), t, end) != lanes)
            return false;
        const __m512i stamps = _mm512_add_epi32(t, add);
        const __m512i rest =
            _mm512_mask_blend_epi32(0x0100, _mm512_maskz_permutex2var_epi8(kAll, low, values, high), days);
        _mm512_mask_storeu_epi8(to, out[0], _mm512_maskz_permutex2var_epi8(kAll, stamps, first, rest));
        _mm512_mask_storeu_epi8(to + 64, out[1], _mm512_maskz_permutex2var_epi8(kAll, stamps, second, rest));
        _mm512_mask_storeu_epi8(to + 128, out[2], _mm512_maskz_permutex2var_epi8(kAll, stamps, third, rest));
        last = _mm512_maskz_permutexvar_epi32(0xFFFF, _mm512_set1_epi32(count - 1), t);
        return true;
    };
    // The low `bits` bits set, for bits of 0 to 64.
    const auto bitsUpTo = [](int32_t bits) { return bits >= 64 ? kAll : (__mmask64(1) << bits) - 1; };
    int32_t k = 0;
    static constexpr __mmask64 kFull[3] = {kAll, kAll, (__mmask64(1) << (kStep * kSample - 128)) - 1};
    for (; k + kStep <= n; k += kStep, rec += kStep * kRecord, at += kStep * kSample)
        if (!step(rec, at, kStep, kAll, kAll, kFull))
            break;
    if (const int32_t left = n - k; left > 0 && left < kStep) {
        const int32_t bytes = left * kSample;
        const __mmask64 out[3] = {bitsUpTo(bytes), bitsUpTo(std::max(bytes - 64, 0)),
                                  bitsUpTo(std::max(bytes - 128, 0))};
        if (step(rec, at, left, bitsUpTo(left * kRecord), bitsUpTo(std::max(left * kRecord - 64, 0)), out))
            k = n;
    }
    if (k > 0)
        previous = uint32_t(_mm512_cvtsi512_si32(last));
    return k;
}

// n big-endian 16-bit values at from into host order at to (n at least 32,
// the two apart), 32 at a step; a count that is no multiple of 32 ends with
// a step over the last 32, which puts some of them twice.
__attribute__((target("avx512f,avx512bw"))) void SwapWordsAvx512(uint8_t* to, const uint8_t* from, size_t n)
{
    // (The masked broadcast: the plain one leaves a part undefined.)
    const __m512i swap =
        _mm512_maskz_broadcast_i32x4(0xFFFF, _mm_setr_epi8(1, 0, 3, 2, 5, 4, 7, 6, 9, 8, 11, 10, 13, 12, 15, 14));
    const auto step = [&](size_t k) __attribute__((target("avx512f,avx512bw"))) {
        _mm512_storeu_si512(to + 2 * k, _mm512_shuffle_epi8(_mm512_loadu_si512(from + 2 * k), swap));
    };
    size_t i = 0;
    for (; i + 32 <= n; i += 32)
        step(i);
    if (i < n)
        step(n - 32);
}
#endif

std::atomic<CConvTW2200::Steps> g_widestSteps{CConvTW2200::Steps::Vbmi};

// The widest steps the processor allows and the tests leave.
CConvTW2200::Steps WidestSteps()
{
    using Steps = CConvTW2200::Steps;
    const Steps allowed = g_widestSteps.load(std::memory_order_relaxed);
    for (Steps s : {Steps::Vbmi, Steps::Avx2})
        if (s <= allowed && CConvTW2200::CanTakeSteps(s))
            return s;
    return Steps::One;
}

} // namespace

bool CConvTW2200::CanTakeSteps(Steps steps)
{
#if defined(__x86_64__)
    static const bool avx2 = __builtin_cpu_supports("avx2");
    static const bool vbmi = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                             __builtin_cpu_supports("avx512vl") && __builtin_cpu_supports("avx512vbmi");
    return steps == Steps::One || (steps == Steps::Avx2 && avx2) || (steps == Steps::Vbmi && vbmi);
#else
    return steps == Steps::One;
#endif
}

void CConvTW2200::LimitSteps(Steps widest) { g_widestSteps = widest; }

CConvTW2200::~CConvTW2200() { m_file.Close(); }

bool CConvTW2200::Fail(const std::string& text)
{
    m_error = text;
    m_file.Close();
    m_position = -1;
    return false;
}

bool CConvTW2200::ReadAt(int64_t pos, void* out, int64_t n)
{
    // The records are read in order: the file stands where the next chunk
    // begins, and a seek would cost a call for nothing.
    if (pos < 0 || (pos != m_position && m_file.Seek(pos, 0) != pos)) {
        m_position = -1;
        return false;
    }
    m_position = -1;
    auto* p = static_cast<uint8_t*>(out);
    for (int64_t got = 0; got < n;) {
        const int64_t r = m_file.Read(p + got, n - got);
        if (r <= 0)
            return false;
        got += r;
    }
    m_position = pos + n;
    return true;
}

int32_t CConvTW2200::HeaderI32(size_t off) const { return GetI32BE(m_header.data() + off); }
int16_t CConvTW2200::HeaderI16(size_t off) const { return GetI16BE(m_header.data() + off); }

int CConvTW2200::IsInstrumentFile(const char* path)
{
    CFileEx file;
    if (!path || !file.Open(path, CFileEx::modeRead))
        return 0;
    char tag[kTagCompare] = {};
    const bool read = file.Read(tag, kTagCompare) == kTagCompare;
    file.Close();
    return read && std::memcmp(tag, kFileTag, kTagCompare) == 0 ? 1 : 0;
}

bool CConvTW2200::Open(const char* path)
{
    m_file.Close();
    m_position = -1;
    m_error.clear();
    if (!path || !m_file.Open(path, CFileEx::modeRead))
        return Fail(FillModuleString(IDS_TW8400_CONV_CANNOT_OPEN, {}));
    const int64_t length = m_file.GetLength();
    if (length < kHeaderSize || !ReadAt(0, m_header.data(), kHeaderSize))
        return Fail(FillModuleString(IDS_TW8400_CONV_NO_HEADER, {std::to_string(std::max<int64_t>(length, 0))}));
    if (std::memcmp(m_header.data(), kFileTag, kTagCompare) != 0)
        return Fail(FillModuleString(IDS_TW8400_CONV_NOT_INSTRUMENT, {}));

    m_n = HeaderI16(144);
    if (m_n < 0 || m_n > kMaxChannels)
        return Fail(FillModuleString(IDS_TW8400_CONV_CHANNEL_COUNT, {std::to_string(m_n)}));
    // The channel masks must name exactly the n channels whose blocks follow.
    m_present.clear();
    m_blockIndex.assign(kMaxChannels, -1);
    for (int u = 0; u < 30; ++u) {
        const uint16_t mask = uint16_t(HeaderI16(148 + size_t(u) * 2));
        for (int k = 1; k <= 10; ++k)
            if (mask & (1u << (k - 1))) {
                m_blockIndex[size_t(10 * u + k - 1)] = int(m_present.size());
                m_present.push_back(10 * u + k);
            }
    }
    if (int(m_present.size()) != m_n)
        return Fail(FillModuleString(IDS_TW8400_CONV_CHANNEL_MASKS,
                                      {std::to_string(m_present.size()), std::to_string(m_n)}));
    const int64_t fixedEnd = UnitTablePos() + kUnitTableSize;
    if (length < fixedEnd)
        return Fail(FillModuleString(IDS_TW8400_CONV_CUT_IN_BLOCKS, {}));
    // The blocks after the header in one read (at most some 130 KB, for
    // 300 channels): a read of each block would cost a call each.
    m_fixed.resize(size_t(fixedEnd - kHeaderSize));
    if (!ReadAt(kHeaderSize, m_fixed.data(), int64_t(m_fixed.size())))
        return Fail(FillModuleString(IDS_TW8400_CONV_UNREADABLE, {}));
    std::memcpy(m_timer.data(), Fixed(TimerPos()), kTimerSize);
    std::memcpy(m_eight.data(), Fixed(EightPos()), 8);
    std::memcpy(m_unitTable.data(), Fixed(UnitTablePos()), kUnitTableSize);

    m_dataStart = HeaderI32(132);
    m_slots = HeaderI32(136);
    m_recordSize = (int64_t(m_n) + 3) * 2;
    if (m_dataStart < fixedEnd || m_dataStart > length)
        return Fail(FillModuleString(IDS_TW8400_CONV_DATA_START, {std::to_string(m_dataStart)}));
    // A file cut short keeps its whole records: they are converted, and the
    // user told how many of those its header claims are missing.
    const int64_t held = (length - m_dataStart) / m_recordSize;
    m_claimedSlots = m_slots;
    if (m_slots < 0)
        return Fail(FillModuleString(IDS_TW8400_CONV_SLOTS, {std::to_string(m_slots)}));
    if (m_slots > held) {
        if (held == 0)
            return Fail(FillModuleString(IDS_TW8400_CONV_NO_RECORD, {std::to_string(m_slots)}));
        m_slots = int32_t(held);
    }
    m_timeFactor = HeaderI32(212);
    if (m_timeFactor <= 0)
        return Fail(FillModuleString(IDS_TW8400_CONV_TIME_FACTOR, {std::to_string(m_timeFactor)}));
    m_chunkFirst = m_chunkCount = 0;

    const uint8_t* t = m_header.data() + 316;
    const int32_t day = GetDayCount(t[0], t[1], t[2]);
    if (day < 0 || t[4] > 23 || t[5] > 59 || t[6] > 59)
        return Fail(FillModuleString(IDS_TW8400_CONV_START_TIME, {}));
    m_start = {t[4] * 360000 + t[5] * 6000 + t[6] * 100, day};
    m_blocks.reset();
    m_blocksOf = -1;
    return true;
}

bool CConvTW2200::IsChannelPresent(int ch) const { return BlockIndex(ch) >= 0; }

int CConvTW2200::BlockIndex(int ch) const
{
    return ch >= 1 && ch <= kMaxChannels && !m_blockIndex.empty() ? m_blockIndex[size_t(ch - 1)] : -1;
}

int32_t CConvTW2200::GetHeaderInterval() const { return HeaderI32(304); }

int64_t CConvTW2200::GetTriggerPosition() const
{
    const int64_t d = int64_t(HeaderI32(208)) - HeaderI32(344);
    return d >= 0 ? d : m_slots + d;
}

int32_t CConvTW2200::SlotsPerChunk() const
{
    return int32_t(std::clamp<int64_t>(kChunkBytes / m_recordSize, 1, INT32_MAX));
}

bool CConvTW2200::LoadSlots(int32_t first, int32_t count)
{
    if (first >= m_chunkFirst && int64_t(first) + count <= int64_t(m_chunkFirst) + m_chunkCount)
        return true;
    const int64_t bytes = int64_t(count) * m_recordSize;
    if (size_t(bytes) > m_chunk.Size()) {
        m_chunk = {}; // the one before given back first
        m_chunk = platform::CopyBuffer(size_t(bytes));
    }
    m_chunkCount = 0;
    if (!ReadAt(m_dataStart + int64_t(first) * m_recordSize, ChunkBytes(), bytes))
        return false;
    m_chunkFirst = first;
    m_chunkCount = count;
    return true;
}

template <class Visit>
bool CConvTW2200::VisitChunks(int32_t from, int32_t to, Visit visit)
{
    for (int32_t first = from; first < to;) {
        const int32_t count = std::min(SlotsPerChunk(), to - first);
        if (!LoadSlots(first, count))
            return Fail(FillModuleString(IDS_TW8400_CONV_UNREADABLE, {}));
        if (!visit(first, count, Slot(first)))
            return false;
        first += count;
    }
    return true;
}

bool CConvTW2200::IsBlank(const uint8_t* record) const
{
    return std::all_of(record, record + m_recordSize, [](uint8_t b) { return b == 0; });
}

int32_t CConvTW2200::FindOldestSlot()
{
    // The header's start index is where the ring's recording began: the
    // record there, at time 0, is the oldest, whatever other records hold.
    const int32_t start = HeaderI32(344);
    if (start >= 0 && start < m_slots) {
        if (!LoadSlots(start, 1))
            return Fail(FillModuleString(IDS_TW8400_CONV_UNREADABLE, {})), -1;
        if (RecordTime(Slot(start), m_timeFactor) == 0)
            return start;
    }
    // Else the record at time 0 is, when there is one: a ring whose clock
    // was set back to 0 holds more than one, and which began the recording
    // cannot be told from the records themselves.
    int32_t firstZeroUsed = -1, zerosUsed = 0, firstZero = -1, earliest = -1;
    int64_t earliestTime = 0;
    const bool read = VisitChunks(0, m_slots, [&](int32_t first, int32_t count, uint8_t* rec) {
        for (int32_t i = first; i < first + count; ++i, rec += m_recordSize) {
            const int64_t t = RecordTime(rec, m_timeFactor);
            if (t == 0) {
                if (firstZero < 0)
                    firstZero = i;
                if (!IsBlank(rec) && zerosUsed++ == 0)
                    firstZeroUsed = i;
            }
            if (earliest < 0 || t < earliestTime) {
                earliest = i;
                earliestTime = t;
            }
        }
        return true;
    });
    if (!read)
        return -1;
    if (zerosUsed > 1) {
        Fail(FillModuleString(IDS_TW8400_CONV_NO_OLDEST, {std::to_string(zerosUsed), std::to_string(firstZeroUsed + 1),
                                                           std::to_string(int64_t(start) + 1)}));
        return -1;
    }
    return firstZeroUsed >= 0 ? firstZeroUsed : firstZero >= 0 ? firstZero : std::max(earliest, 0);
}

bool CConvTW2200::CopyRecords(CFileTW2200& writer, int dispType, int64_t intervalUs)
{
    if (m_slots <= 0)
        return true;
    if (writer.GetSamplesPerRecord() <= 0 || writer.GetChannelPerRecode() != m_n)
        return Fail(FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {}));
    const int32_t oldest = FindOldestSlot();
    if (oldest < 0)
        return false;
    const int64_t stepTicks = dispType == 1 ? intervalUs / 10000 : 0;
    CFileEx* file = writer.GetFileHandle();
    if (!file)
        return Fail(FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {}));
    CRecordStream out(writer, *file, m_slots / writer.GetSamplesPerRecord() + 1);
    // Where the copy stands, taken into the loop a chunk at a time.
    struct Progress {
        int64_t previous = -1; // time of the last record taken
        DATE_TIME stamp;       // of the last sample put
        // Times below limit fall on the stamp's day, at their time + base.
        int64_t limit = -1, base = 0;
        // Added to a record's time on the axis from where the times first
        // ran back on (base and limit hold it already).
        int64_t shift = 0;
        int64_t samples = 0; // put before the run being put
        int64_t runBacks = 0, firstRunBack = -1;
    } progress;
    // Copies of what the loop reads, so that it keeps them in registers.
    const int64_t recordSize = m_recordSize, factor = m_timeFactor;
    const int channels = m_n;
    const size_t sampleBytes = out.SampleBytes();
    const int64_t startTime = m_start.time, startDay = m_start.day;
    // Puts the records of slots [first, first + n) at `at`; the samples put,
    // or -1 when the file is refused. A sample is stamped with the start
    // plus its record's time on the axis. Where a record's time runs back
    // (the instrument's clock was set back) the record and those after it
    // are shifted to go on one step of the axis after the record before it,
    // keeping their own spacing: the converted file's times never run back,
    // which its readers' searches by time rely on. Plain: the time factor
    // is 1 and the axis is time, so a record's time is its time word, and a
    // record later than the last one on the same day takes the short way
    // (one: of a single channel).
    [[maybe_unused]] const Steps steps = recordSize == 8 && sampleBytes == 10 ? WidestSteps() : Steps::One;
    // Records of many values swap them 32 at a step where AVX-512 VBMI is
    // taken (it comes with the byte shuffles of AVX-512).
    [[maybe_unused]] const bool wideSwap = channels >= 32 && WidestSteps() == Steps::Vbmi;
    // One step of the axis: the sampling interval, or a second of sample numbers.
    const int64_t axisStep = stepTicks > 0 ? 100 : std::max<int64_t>(intervalUs / 10000, 1);
    const auto run = [&, recordSize, factor, channels, sampleBytes, stepTicks, oldest, startTime, startDay](
                         auto plain, auto one, int32_t first, int32_t n, const uint8_t* rec, uint8_t* at,
                         Progress& progress) {
        // In locals: a store into the record bytes could change anything
        // reached through a pointer or reference.
        const int64_t step = recordSize, t0 = startTime, d0 = startDay;
        const int32_t back = oldest;
        const size_t put = sampleBytes;
        const int words = decltype(one)::value ? 1 : channels;
        Progress p = progress;
        uint8_t* const begin = at;
        for (int32_t k = 0; k < n; ++k, rec += step) {
#if defined(__x86_64__)
            // Runs of records in order within a day take the wide way (of
            // AVX2, all but the last record); the record that ends one, and
            // the rest, take this loop.
            if constexpr (decltype(plain)::value && decltype(one)::value) {
                if (steps == Steps::Vbmi || (steps == Steps::Avx2 && n - k > 8)) {
                    const int32_t done =
                        steps == Steps::Vbmi
                            ? PutSamplesOfOneChannelVbmi(rec, n - k, at, p.previous, p.limit, p.base, p.stamp.day)
                            : PutSamplesOfOneChannelAvx2(rec, n - k, at, p.previous, p.limit, p.base, p.stamp.day);
                    k += done;
                    rec += done * step;
                    at += done * put;
                    if (k == n)
                        break;
                }
            }
#endif
            const int64_t word = decltype(plain)::value ? int64_t(GetU32BE(rec + 2)) : RecordTime(rec, factor);
            int64_t t = word;
            if (!decltype(plain)::value || t <= p.previous || t >= p.limit) [[unlikely]] {
                const int32_t i = first + k;
                const auto onAxis = [stepTicks](int64_t time) { return stepTicks > 0 ? time / stepTicks * 100 : time; };
                if (t <= p.previous) {
                    if (t == 0 && i != back && IsBlank(rec))
                        continue; // a slot the instrument never wrote
                    if (t < p.previous) {
                        p.shift = onAxis(p.previous) + p.shift + axisStep - onAxis(t);
                        if (p.runBacks++ == 0)
                            p.firstRunBack = p.samples + int64_t(size_t(at - begin) / put);
                    }
                }
                t = onAxis(t);
                if (t + p.shift > kMaxTicks) {
                    Fail(FillModuleString(IDS_TW8400_CONV_BEYOND_CALENDAR, {std::to_string(int64_t(i) + 1)}));
                    return -1;
                }
                const int64_t days = (t0 + t + p.shift) / kTicksPerDay;
                p.base = t0 + p.shift - days * kTicksPerDay;
                p.limit = (days + 1) * kTicksPerDay - t0 - p.shift;
                p.stamp.day = int32_t(d0 + days);
            }
            p.previous = word;
            CFileRecordTW2200::PutSampleTime(at, int32_t(t + p.base), p.stamp.day);
#if defined(__x86_64__)
            if (!decltype(one)::value && wideSwap)
                SwapWordsAvx512(at + 8, rec + 6, size_t(words));
            else
#endif
                SwapWordsTo(at + 8, rec + 6, size_t(words));
            at += put;
        }
        const int32_t took = int32_t(size_t(at - begin) / put);
        // The last sample's stamp: its day is the one held.
        if (took > 0)
            p.stamp.time = GetI32LE(at - put);
        progress = p;
        return took;
    };
    const bool plain = factor == 10000 && stepTicks <= 0;
    auto copy = [&](int32_t first, int32_t count, uint8_t* rec) {
        for (int32_t i = first; i < first + count;) {
            // A run of samples into the record being built.
            int32_t room = 0;
            uint8_t* at = out.Place(room);
            if (!at)
                return Fail(FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {}));
            const int32_t n = std::min(room, first + count - i);
            const std::true_type yes;
            const std::false_type no;
            const int32_t took = !plain       ? run(no, no, i, n, rec, at, progress)
                                 : channels == 1 ? run(yes, yes, i, n, rec, at, progress)
                                                 : run(yes, no, i, n, rec, at, progress);
            if (took < 0)
                return false;
            progress.samples += took;
            out.Took(took, progress.stamp);
            i += n;
            rec += n * recordSize;
        }
        return true;
    };
    // The ring from its oldest record to the last slot, then from slot 0.
    const bool copied = VisitChunks(oldest, m_slots, copy) && VisitChunks(0, oldest, copy) &&
                        (out.Finish() || Fail(FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {})));
    m_runBacks = progress.runBacks;
    m_firstRunBack = progress.firstRunBack;
    return copied;
}

bool CConvTW2200::LoadBlocks(int index)
{
    if (m_blocksOf == index && m_blocks)
        return true;
    if (index < 0 || index >= m_n)
        return false;
    auto b = std::make_unique<Blocks>();
    const auto take = [&](auto& to, int64_t pos) {
        std::memcpy(to.data(), Fixed(pos + int64_t(index) * int64_t(to.size())), to.size());
    };
    take(b->a, BlockAPos());
    take(b->b, BlockBPos());
    take(b->start, StartTrigPos());
    take(b->stop, StopTrigPos());
    take(b->pre, PreTrigPos());
    take(b->alarm, AlarmPos());
    m_blocks = std::move(b);
    m_blocksOf = index;
    return true;
}

void CConvTW2200::FreeBlocks()
{
    m_blocks.reset();
    m_blocksOf = -1;
}

void CConvTW2200::FillExtension(uint8_t* e) const
{
    platform::ByteRecord<1024> ext;
    ext.SetBytes(0, e, 1024);
    const int16_t unitMode = HeaderI16(264);
    const int16_t intervalKind = HeaderI16(266);
    int32_t intervalCount = HeaderI32(592);
    const bool several = intervalCount != 1;
    intervalCount = std::clamp(intervalCount, 0, 5);
    ext.SetU8(192, unitMode == 3 ? 1 : 0);
    for (int b = 0; b < 3; ++b) {
        ext.SetU8(193 + size_t(b), (m_timer[23] >> b) & 1);
        ext.SetU8(206 + size_t(b), (m_timer[31] >> b) & 1);
    }
    ext.SetU8(196, 0);
    ext.SetU8(197, m_timer[22]);
    ext.SetI32(198, TimeOfDay(m_timer.data() + 19));
    ext.SetI32(202, DayCountOf(m_timer.data() + 16));
    ext.SetU8(209, 0);
    ext.SetI32(211, TimeOfDay(m_timer.data() + 27));
    ext.SetI32(215, DayCountOf(m_timer.data() + 24));
    ext.SetU8(219, intervalKind == 2 ? 0 : uint8_t((intervalKind & 0xFF) + 1));
    for (int i = 0; i < 5; ++i)
        ext.SetI16(220 + size_t(i) * 2, (i == 0 || several) ? int16_t(-1) : int16_t(0));
    for (int i = 0; i < 5; ++i) {
        int32_t interval = i == 0 ? HeaderI32(308) : 0;
        int32_t slots = i == 0 ? m_slots : 0;
        if (several) {
            interval = i < intervalCount ? HeaderI32(596 + size_t(i) * 12) : 0;
            slots = i < intervalCount ? int32_t(GetI64BE(m_header.data() + 600 + size_t(i) * 12)) : 0;
        }
        ext.SetI32(230 + size_t(i) * 4, interval);
        ext.SetI32(398 + size_t(i) * 4, slots);
    }
    ext.SetU8(250, intervalKind == 2 ? 1 : 0);
    ext.SetI16(251, m_timer[35]);
    ext.SetU8(253, 0);
    const bool third = std::any_of(m_unitTable.begin() + 600, m_unitTable.end(), [](uint8_t b) { return b != 0; });
    ext.SetI32(440, third ? 1 : 0);
    ext.SetI32(444, m_eight[0]);
    ext.SetI32(452, m_header[348] * 10 + m_header[349] - 10);
    for (int k = 0; k < 15; ++k) {
        const uint8_t* src = m_header.data() + 352 + size_t(k) * 16;
        const size_t dst = 456 + size_t(k) * 28;
        const int64_t value = GetI64BE(src + 8);
        ext.SetF64(dst, double(GetI32BE(src)));
        ext.SetF64(dst + 8, double(GetI32BE(src + 4)));
        ext.SetI64(dst + 16, value);
        ext.SetU8(dst + 24, value != 0 ? 1 : 0);
    }
    ext.GetBytes(0, e, 1024);
}

std::unique_ptr<CAmpTW2200General> CConvTW2200::MakeChannel(int ch, uint8_t* ext)
{
    const int u = (ch + 9) / 10;
    const bool unitPresent = u >= 1 && u <= 30 && m_header[size_t(271 + u)] != 0;
    const int16_t unitValue = HeaderI16(268);
    const bool specialUnit = HeaderI16(264) == 3 && unitValue < 0;
    // The channel object keeps the record's conversion fields consistent.
    auto channel = std::make_unique<CAmpTW2200General>(ch, nullptr, nullptr);
    CAmpTW2200General& amp = *channel;
    AMP_INF inf;
    amp.GetAmpInf(inf);
    PutText(inf, 16, 42, "TW8400");
    inf.SetI32(184, u);
    inf.SetI32(188, (!unitPresent || specialUnit) ? 0 : -6);
    PutText(inf, 192, 10, unitPresent ? "TW8400" : "--------");
    PutText(inf, 202, 6, "----");
    inf.SetI8(208, specialUnit ? 0 : unitPresent ? int8_t(unitValue) : int8_t(-1));
    inf.SetU8(273, m_unitTable[size_t(ch - 1)]);
    inf.SetU8(274, m_unitTable[size_t(300 + ch - 1)]);

    const int index = BlockIndex(ch);
    if (index < 0 || !LoadBlocks(index)) {
        inf.SetAmpType(CAmpTW2200General::INPUT_NONE);
        inf.SetI32(70, 0);
        inf.SetUnitCode(CAmpTW2200General::GetStdUnitCodeOf(0));
        inf.SetI32(90, 0);
        inf.SetI32(98, 0);
        inf.SetInput(0);
        inf.SetUserUnit("");
        amp.SetInputType(inf.GetAmpType()); // a record is taken only over its own type
        amp.SetAmpInf(inf);
        amp.SetGaugeRate(0.0);
        amp.ReNewRange();
    } else {
        const Blocks& b = *m_blocks;
        const int kind = b.a[0];
        const int32_t range = RangeCode(kind, b.a[1] & 15);
        inf.SetAmpType(IsInputKind(kind) ? kind : CAmpTW2200General::INPUT_NONE);
        inf.SetI32(70, range);
        inf.SetUnitCode(kind == 2 ? Kind2Unit(b.a[3]) : CAmpTW2200General::GetStdUnitCodeOf(range));
        inf.SetInput(1);
        inf.SetI32(90, b.a[2]);
        inf.SetI32(98, std::clamp(GetI32BE(b.a.data() + 8), -32768, 32768));
        inf.SetI32(209, b.start[0]);
        inf.SetF32(213, TriggerLevel(b.start.data()));
        inf.SetI32(217, b.stop[0]);
        inf.SetF32(221, TriggerLevel(b.stop.data()));
        inf.SetI32(275, b.pre[0]);
        inf.SetF32(279, TriggerLevel(b.pre.data()));
        for (int k = 0; k < 4; ++k) {
            inf.SetI32(233 + size_t(k) * 4, b.alarm[size_t(12 * k + 1)]);
            inf.SetF32(249 + size_t(k) * 4, GetF32BE(b.alarm.data() + 12 * k + 4));
            inf.SetU8(265 + size_t(k), b.alarm[size_t(12 * k + 9)]);
            inf.SetU8(269 + size_t(k), b.alarm[size_t(12 * k + 10)]);
        }
        const bool scaling = b.b[0] == 1;
        inf.SetUserScaleOn(scaling ? 1 : 0);
        amp.SetInputType(inf.GetAmpType());
        amp.SetAmpInf(inf);
        amp.SetGaugeRate(GetI16BE(b.a.data() + 6) * 0.01);
        amp.ReNewRange();
        // The file holds the levels in degrees Celsius; a channel shown in
        // kelvin or Fahrenheit keeps them in its own unit.
        amp.SetStartTriggerLevelAtCelsius(TriggerLevel(b.start.data()));
        amp.SetEndTriggerLevelAtCelsius(TriggerLevel(b.stop.data()));
        amp.SetPreTriggerLevelAtCelsius(TriggerLevel(b.pre.data()));
        for (int k = 0; k < 4; ++k)
            amp.SetAlarmLevelAtCelsius(k + 1, GetF32BE(b.alarm.data() + 12 * k + 4));
        if (scaling) {
            amp.SetSclCnv(GetF32BE(b.b.data() + 4), GetF32BE(b.b.data() + 8), GetF32BE(b.b.data() + 12),
                          GetF32BE(b.b.data() + 16));
            amp.SetDecimalPoint(int(b.b[29]) - 1);
            char unit[9] = {};
            std::memcpy(unit, b.b.data() + 32, 8);
            amp.SetUnit(unit);
        }
        FreeBlocks();
    }
    // The calibration entries hold raw values of the calibration channel.
    if (ext && platform::GetI32LE(ext + 452) == ch) {
        for (int k = 0; k < 14; ++k)
            for (size_t half : {0u, 8u}) {
                uint8_t* field = ext + 456 + size_t(k) * 28 + half;
                platform::PutF64LE(field, amp.CalcRealValue(int32_t(platform::GetF64LE(field))));
            }
    }
    AMP_INF& out = *amp.GetAmpInfPtr();
    out.SetTagForChannel(ch);
    out.SetLength(AMP_INF::kBodyLength);
    return channel;
}

void CConvTW2200::MakeChannelRecords(std::vector<AMP_INF>& records, uint8_t* ext)
{
    records.resize(size_t(kMaxChannels));
    // The record of an absent channel differs from another absent channel's
    // of the same colour (its number modulo 30) and the same presence of its
    // unit only in its tag, its unit number and its bytes of the unit
    // tables: the channel object, most of what a conversion of few channels
    // costs besides its records, is made once for each such pair.
    std::array<int, 60> model{};
    const int32_t calibration = ext ? platform::GetI32LE(ext + 452) : 0;
    for (int ch = 1; ch <= kMaxChannels; ++ch) {
        AMP_INF& inf = records[size_t(ch - 1)];
        const int u = (ch + 9) / 10;
        int& same = model[size_t((ch % 30) * 2 + (m_header[size_t(271 + u)] != 0 ? 1 : 0))];
        if (IsChannelPresent(ch) || ch == calibration || same == 0) {
            MakeChannel(ch, ext)->GetAmpInf(inf);
            if (!IsChannelPresent(ch))
                same = ch;
            continue;
        }
        inf = records[size_t(same - 1)];
        inf.SetTagForChannel(ch);
        inf.SetI32(184, u);
        inf.SetU8(273, m_unitTable[size_t(ch - 1)]);
        inf.SetU8(274, m_unitTable[size_t(300 + ch - 1)]);
    }
}

int CConvTW2200::Convert(const char* source, const char* destination)
{
    return Convert(source, destination, platform::ProfileGetInt("TW8400", "DISP_DATA_TYPE", 0, GetIniFileName()));
}

std::string RunBackNotice(int64_t times, int64_t firstSample)
{
    if (times <= 0)
        return {};
    std::string text = FillModuleString(IDS_TW8400_CONV_RUN_BACK, {std::to_string(firstSample + 1)});
    if (times > 1)
        text += " " + FillModuleString(IDS_TW8400_CONV_RUN_BACK_TIMES, {std::to_string(times)});
    return text;
}

int CConvTW2200::Convert(const char* source, const char* destination, int dispType)
{
    CConvTW2200 in;
    if (!destination || !*destination)
        return 0;
    // Why a file is refused goes to the log and to its user.
    const auto refuse = [&](const std::string& reason) {
        PutLog("CConvTW2200::Convert(): %s: %s\n", source ? source : "", reason.c_str());
        AddConvNotice(reason);
        return 0;
    };
    // The converted file replaces its destination: the instrument file itself
    // would be lost.
    if (source && platform::SameFile(source, destination))
        return refuse(FillModuleString(IDS_TW8400_CONV_ONTO_ITSELF, {}));
    if (!in.Open(source))
        return refuse(in.GetErrorText());

    DEVICE_COMMON common;
    DEVICE_EXT_TW2200 ext;
    CDevTW2200::InitDeviceCommon("", &common);
    CDevTW2200::InitDeviceExt(&ext);
    common.SetTagForIndex(0);
    common.SetLength(DEVICE_COMMON::kBodyLength);
    common.SetInterfaceType(7);
    common.SetDeviceType("TW8400");
    common.SetComment("");
    common.SetRecordedChannels(in.GetChannelCount());
    common.SetChannelRecordCount(300);
    common.SetSampleCount(0);
    common.SetTriggerAddr(in.GetTriggerPosition());
    const uint8_t* t = in.m_header.data() + 316;
    DEVICE_TIME start;
    start.year = GetFullYear(t[0]); // the reading the samples' day count takes
    start.month = t[1];
    start.day = t[2];
    start.hour = t[4];
    start.minute = t[5];
    start.second = t[6];
    common.SetRecStartTime(start);
    in.FillExtension(ext.data());
    // The interval the records were taken at: the recording intervals when
    // the file has them, else the header's sampling interval.
    const int64_t headerInterval = int64_t(in.GetHeaderInterval()) * 10000;
    int64_t interval = 0;
    if (ext.U8(192) == 1 || ext.U8(219) == 1) {
        interval = int64_t(ext.I32(230)) * 10000;
    } else {
        int32_t smallest = 0;
        for (int i = 0; i < 5; ++i) {
            const int32_t v = ext.I32(230 + size_t(i) * 4);
            if (v > 0 && (smallest == 0 || v < smallest))
                smallest = v;
        }
        interval = int64_t(smallest) * 10000;
    }
    if (interval <= 0)
        interval = headerInterval;
    if (interval <= 0 || interval > UINT32_MAX)
        return refuse(FillModuleString(IDS_TW8400_CONV_NO_INTERVAL, {}));
    common.SetHeaderSamplingRate(uint32_t(interval));
    common.SetSamplingPeriod(uint32_t(interval));

    CSmfWriteFile out;
    if (!out.Open(destination))
        return refuse(FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {}));
    auto fail = [&](const std::string& reason) {
        out.Discard();
        return refuse(reason);
    };
    const std::string writeFailed = FillModuleString(IDS_TW8400_CONV_WRITE_FAILED, {});
    if (!out.WriteHeadSections(common, interval))
        return fail(writeFailed);

    // The device's sections. Every channel number has its object, present
    // in the file or not.
    CFileTW2200 writer(nullptr, &common, &ext);
    std::vector<AMP_INF> channels;
    in.MakeChannelRecords(channels, ext.data());
    if (!out.WriteDeviceSection(common, ext.data(), 1024, channels))
        return fail(writeFailed);
    writer.SetFileObject(&out.File());
    writer.SetWriteThrough(false); // the file is complete before anyone reads it
    for (int ch : in.GetPresentChannels())
        writer.AddChannel(ch);
    if (writer.WriteHeader() != 0)
        return fail(writeFailed);

    if (!in.CopyRecords(writer, dispType, interval))
        return fail(in.GetErrorText());
    if (in.GetRunBackCount() > 0)
        PutLog("CConvTW2200::Convert(): %s: the records' times run back %lld times, first at sample %lld\n", source,
               (long long)in.GetRunBackCount(), (long long)in.GetFirstRunBack());

    // The line count and the measuring time as they came out.
    if (writer.WriteHeader() != 0 || !out.UpdateHead(common, ext.data(), 1024))
        return fail(writeFailed);
    if (in.GetClaimedSlotCount() > in.GetSlotCount()) {
        PutLog("CConvTW2200::Convert(): %s: the header claims %lld records, the file holds %lld\n", source,
               (long long)in.GetClaimedSlotCount(), (long long)in.GetSlotCount());
        AddConvNotice(FillModuleString(in.GetSlotCount() == 1 ? IDS_TW8400_CONV_CUT_SHORT_ONE : IDS_TW8400_CONV_CUT_SHORT,
                                       {std::to_string(in.GetClaimedSlotCount()), std::to_string(in.GetSlotCount())}));
    }
    AddConvNotice(RunBackNotice(in.GetRunBackCount(), in.GetFirstRunBack()));
    return 1;
}

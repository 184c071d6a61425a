#include "app/analysis/DispDevData.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <cmath>
#include <limits>
#include <thread>

#include "app/analysis/AnalyseDoc.h"
#include "app/analysis/AnalyseStrings.h"
#include "app/shell/TreeData.h"
#include "calc/Calc.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"
#include "framework/Log.h"
#include "platform/core/Thread.h"

namespace {

constexpr uint32_t kYellow = 0x0000FFFF;
constexpr uint32_t kGrey = 0x00EFEFEF;
constexpr int64_t kCalcPiece = 1 << 30; // the calculation manager counts in int
constexpr uint32_t kReaderStopMs = 60000;

// a * b / c for the block grids: products of sample counts reach 10^23 for a
// recording of 10^10 samples, so they are taken in 128 bits. c > 0.
int64_t MulDiv(int64_t a, int64_t b, int64_t c)
{
    return int64_t(__int128(a) * b / c);
}

int BitWidthOf(int dataType)
{
    return dataType == 1 ? 8 : dataType >= 2 && dataType <= 4 ? 16 : 0;
}

// The two-bit pattern of one digital sample over width bits.
int32_t PatternOf(uint16_t word, int width)
{
    uint32_t pattern = 0;
    for (int k = 0; k < width; ++k)
        pattern |= (word >> k & 1u) ? 2u << (2 * k) : 1u << (2 * k);
    return int32_t(pattern);
}

} // namespace

// Extremes of the valid samples met so far, in the order they were met: a
// later candidate wins only when it is strictly better, so ties keep the
// earliest position. NaN never enters.
struct DispDevData::Extremes {
    bool hasMax = false;
    bool hasMin = false;
    double maximum = 0.0;
    double minimum = 0.0;
    int64_t maxPos = 0;
    int64_t minPos = 0;
    int32_t firstError = 0;

    void Take(double high, int64_t highPos, double low, int64_t lowPos)
    {
        if (!std::isnan(high) && (!hasMax || high > maximum)) {
            maximum = high;
            maxPos = highPos;
            hasMax = true;
        }
        if (!std::isnan(low) && (!hasMin || low < minimum)) {
            minimum = low;
            minPos = lowPos;
            hasMin = true;
        }
    }
    void Error(int32_t code)
    {
        if (firstError == 0 && code != 0)
            firstError = code;
    }
    bool Any() const { return hasMax || hasMin; }
    int32_t Result() const { return Any() ? 0 : firstError != 0 ? firstError : CDeviceData::kNoData; }
    // A filled block record: the extremes of its valid samples, positions at
    // its first sample where there are none.
    void Fill(DISP_BLOCK& out) const
    {
        out.valid = 1;
        out.result = Result();
        out.maxPos = hasMax ? maxPos : out.first;
        out.minPos = hasMin ? minPos : out.first;
        out.maximum = hasMax ? maximum : 0.0;
        out.minimum = hasMin ? minimum : 0.0;
    }
};

// The reader's hold on the display-data lock, one slice at a time. It polls
// for the lock so that a stop request is seen while the user-interface thread
// holds it (and may be waiting for this reader to end).
class DispDevData::SliceGuard {
public:
    SliceGuard(std::recursive_mutex& lock, const std::atomic<bool>& stop, std::atomic<int64_t>& longestHoldUs)
        : m_lock(lock), m_stop(stop), m_longestHoldUs(longestHoldUs)
    {
    }
    ~SliceGuard() { Leave(); }
    SliceGuard(const SliceGuard&) = delete;
    SliceGuard& operator=(const SliceGuard&) = delete;

    bool Enter()
    {
        while (!m_lock.try_lock()) {
            if (m_stop.load())
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_held = true;
        m_since = std::chrono::steady_clock::now();
        if (m_stop.load()) {
            Leave();
            return false;
        }
        return true;
    }
    void Leave()
    {
        if (!m_held)
            return;
        m_held = false;
        const int64_t heldUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now() - m_since)
                                   .count();
        m_lock.unlock();
        if (heldUs > m_longestHoldUs.load())
            m_longestHoldUs = heldUs;
        // A paint waiting for the lock goes first: a mutex hands itself to no
        // one in particular, and the reader would take it straight back.
        for (int i = 0; i < 200 && CAnalyseDoc::DisplayLockWaiters() > 0 && !m_stop.load(); ++i)
            std::this_thread::sleep_for(std::chrono::microseconds(100));
    }

private:
    std::recursive_mutex& m_lock;
    const std::atomic<bool>& m_stop;
    std::atomic<int64_t>& m_longestHoldUs;
    bool m_held = false;
    std::chrono::steady_clock::time_point m_since;
};


bool DispDevData::ForSlices(int64_t first, int64_t last, int64_t slice, SliceGuard* guard,
                            const std::function<void(int64_t, int64_t)>& body)
{
    if (!guard) {
        body(first, last);
        return true;
    }
    // The reader's slices follow the time they take, a few milliseconds: a
    // paint never waits long for the lock (even when the machine is busy and
    // a slice takes some times longer), and fast data is not cut into
    // needless pieces.
    int64_t& size = m_readerSlice;
    if (size < kMinReaderSlice || size > slice)
        size = slice;
    for (int64_t a = first; a <= last;) {
        const int64_t b = last - a < size ? last : a + size - 1;
        if (!guard->Enter())
            return false;
        const auto t0 = std::chrono::steady_clock::now();
        body(a, b);
        const auto took = std::chrono::steady_clock::now() - t0;
        guard->Leave();
        if (took > std::chrono::milliseconds(8))
            size = std::max(kMinReaderSlice, size / 2);
        else if (took < std::chrono::milliseconds(2) && b - a + 1 == size)
            size = std::min(slice, size * 2);
        a = b + 1;
    }
    return true;
}

// ---- construction -------------------------------------------------------------

DispDevData::DispDevData(CAnalyseDoc& doc, int deviceIndex) : m_doc(doc), m_nDevIndex(deviceIndex < 0 ? -1 : deviceIndex)
{
    Init();
}

DispDevData::~DispDevData()
{
    StopReader();
}

void DispDevData::Init()
{
    StopReader();
    FreeEntries();
    m_bThumbStale = true;
    m_nSheetStale = 1;
    m_nThumbBlocks = m_nSheetBlocks = 0;
    m_LastRange[0] = m_LastRange[1] = -1;
    const AnalyseDisplayRange range = m_doc.GetDisplayRange();
    if (IsCalc()) {
        m_pNode = m_doc.GetCalcNode();
        m_pCalc = m_doc.GetCalc();
        m_pDevice = nullptr;
        m_pDevData = nullptr;
        m_nDataFormat = 0;
        m_nTotal = m_nAvail = range.total;
        m_nChannels = m_nSampleChannels = 0;
        return;
    }
    m_pNode = m_doc.GetDeviceNode(m_nDevIndex);
    m_pDevice = m_pNode ? m_pNode->Device() : nullptr;
    m_pDevData = m_pNode ? m_pNode->DeviceData() : nullptr;
    m_pCalc = nullptr;
    if (!m_pDevice || !m_pDevData) {
        m_nChannels = m_nSampleChannels = 0;
        return;
    }
    m_nDataFormat = m_pDevice->GetDataFormat();
    m_nTotal = m_pDevice->GetSampleCount();
    m_nAvail = m_pDevice->GetTimeAdjustedSampleCount();
    m_nTriggerAddr = m_pDevice->GetTriggerAddr();
    m_nSampleChannels = m_pDevice->GetSampleChannelNum();
    m_nChannels = std::clamp(m_pDevice->GetAmpNum(), 0, CAnalyseDoc::kMaxChannelsPerDevice);
    m_pChannels.resize(size_t(m_nChannels));
    int enabled = 0;
    for (int ch = 0; ch < m_nChannels; ++ch) {
        DISP_CHANNEL& e = m_pChannels[size_t(ch)];
        e.nBitWidth = BitWidthOf(m_pDevice->GetDataType(ch + 1));
        // Without display settings of its own a digital channel shows every bit.
        e.nBitMask = e.nBitWidth == 0 ? 0 : int32_t((uint64_t(1) << e.nBitWidth) - 1);
        m_pDevice->GetAmpDispInf(ch + 1, e.DispRange);
        e.bEnabled = m_pDevice->GetAmpEnable(ch + 1) ? 1 : 0;
        e.nEnabledIndex = e.bEnabled ? enabled++ : -1;
    }
}

void DispDevData::FreeEntries()
{
    m_pChannels.clear();
    m_nChannels = 0;
}

bool DispDevData::EnsureTables(DISP_CHANNEL& e, int which)
{
    // Made when first asked for: a channel that is only drawn as an envelope
    // never needs its 16,384 values, nor one drawn on a sheet its thumbnail.
    try {
        if (which == kThumbnail && !e.pThumb)
            e.pThumb = platform::PageArray<DISP_BLOCK>(kMaxBlocks);
        if (which == kSheet && !e.pSheet)
            e.pSheet = platform::PageArray<DISP_BLOCK>(kMaxBlocks);
        if (which == kValueWindow && !e.pValues)
            e.pValues = std::make_unique<DISP_VALUE[]>(kMaxValues);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

const DISP_CHANNEL* DispDevData::GetChannel(int ch) const
{
    return ch >= 0 && ch < m_nChannels ? &m_pChannels[size_t(ch)] : nullptr;
}

DISP_CHANNEL* DispDevData::Entry(int ch)
{
    return ch >= 0 && ch < m_nChannels ? &m_pChannels[size_t(ch)] : nullptr;
}

bool DispDevData::Usable(int ch) const
{
    return ch >= 0 && ch < m_nChannels && m_pChannels[size_t(ch)].bEnabled;
}

bool DispDevData::DeviceChanged()
{
    return !IsCalc() && (!m_pDevice || m_pDevice->GetSampleChannelNum() != m_nSampleChannels);
}

// ---- staleness ----------------------------------------------------------------------

void DispDevData::RaiseThumbStale()
{
    m_bThumbStale = true;
}

void DispDevData::RaiseSheetStale(int level)
{
    m_nSheetStale = std::max(m_nSheetStale, level);
    if (level >= 2)
        for (DISP_CHANNEL& e : m_pChannels)
            e.nValCount = 0; // the values themselves changed
}

void DispDevData::SetThumbnailStale()
{
    CAnalyseDoc::DisplayLock lock(m_doc);
    RaiseThumbStale();
}

void DispDevData::SetSheetStale(int level)
{
    CAnalyseDoc::DisplayLock lock(m_doc);
    RaiseSheetStale(std::clamp(level, 0, 2));
}

void DispDevData::ApplyStaleFlags()
{
    for (DISP_CHANNEL& e : m_pChannels) {
        if (!e.bEnabled)
            continue;
        if (m_bThumbStale)
            e.bThumbStale = 1;
        if (m_nSheetStale)
            e.nSheetStale = std::max(e.nSheetStale, int32_t(m_nSheetStale));
    }
    m_bThumbStale = false;
    m_nSheetStale = 0;
}

void DispDevData::SyncCalcChannels()
{
    if (!IsCalc())
        return;
    const int n = m_pCalc ? std::clamp(m_pCalc->GetCalcChNum(), 0, CAnalyseDoc::kMaxChannelsPerDevice) : 0;
    if (n == m_nChannels)
        return;
    StopReader(); // the reader writes into an entry
    FreeEntries();
    m_pChannels.resize(size_t(n));
    for (int i = 0; i < n; ++i) {
        m_pChannels[size_t(i)].bEnabled = 1;
        m_pChannels[size_t(i)].nEnabledIndex = i;
    }
    m_nChannels = m_nSampleChannels = n;
    RaiseThumbStale();
    RaiseSheetStale(1);
}

void DispDevData::TakeRange()
{
    const AnalyseDisplayRange r = m_doc.GetDisplayRange();
    if (r.total != m_nTotal) {
        StopReader(); // it reads with the old count
        m_nTotal = r.total;
        RaiseThumbStale();
        RaiseSheetStale(2);
    }
    const int64_t avail = IsCalc() ? m_nTotal : m_pDevice ? m_pDevice->GetTimeAdjustedSampleCount() : 0;
    if (avail != m_nAvail) {
        StopReader();
        m_nAvail = avail;
        RaiseThumbStale();
        RaiseSheetStale(2);
    }
    if (r.first != m_LastRange[0] || r.last != m_LastRange[1]) {
        m_LastRange[0] = r.first;
        m_LastRange[1] = r.last;
        RaiseSheetStale(1);
    }
}

// ---- single samples, extremes, values -------------------------------------------------

DISP_SAMPLE* DispDevData::GetSample(DISP_SAMPLE& out, int64_t pos, int ch)
{
    out = DISP_SAMPLE{};
    CAnalyseDoc::DisplayLock lock(m_doc);
    if (IsCalc()) {
        // A channel made since the cache last drew is read at once: the data
        // table reads single samples only, never the tables that take it in.
        SyncCalcChannels();
        m_nSampleChannels = m_pCalc ? m_pCalc->GetCalcChNum() : 0;
    }
    if (ch < 0 || ch >= m_nChannels || m_nSampleChannels == 0)
        return &out;
    out.upperPos = out.lowerPos = pos;
    if (IsCalc()) {
        m_nAvail = m_doc.GetDisplayRange().total;
        double v = 0.0;
        out.result = m_pCalc->DoCalc(ch + 1, pos, 1, &v, 0, 0);
        out.upper = out.lower = v;
        if (m_nDataFormat == 1) {
            const int second = m_pCalc->DoCalc(ch + 1, pos, 1, &out.lower, 1, 0);
            if (second != 0)
                out.result = second;
        }
        return &out;
    }
    if (!m_pDevData)
        return &out;
    const int64_t avail = m_pDevice->GetTimeAdjustedSampleCount();
    if (avail != m_nAvail) {
        m_nAvail = avail;
        RaiseThumbStale();
        RaiseSheetStale(2);
    }
    out.dataType = m_pDevData->GetDataType(ch + 1);
    if (out.dataType == 0) {
        out.result = m_pDevData->GetValue(pos, ch + 1, out.upper, 0);
        out.lower = out.upper;
        if (m_nDataFormat == 1) {
            const int second = m_pDevData->GetValue(pos, ch + 1, out.lower, 1);
            if (second != 0)
                out.result = second;
        }
    } else if (out.dataType >= 1 && out.dataType <= 4) {
        uint16_t upper = 0, lower = 0;
        out.result = m_pDevData->GetValue(pos, ch + 1, upper, 0);
        lower = upper;
        if (m_nDataFormat == 1) {
            const int second = m_pDevData->GetValue(pos, ch + 1, lower, 1);
            if (second != 0)
                out.result = second;
        }
        out.rawUpper = upper;
        out.rawLower = lower;
        out.upper = upper;
        out.lower = lower;
    }
    return &out;
}

bool DispDevData::ScanDevice(int ch, int64_t first, int64_t last, Extremes& acc)
{
    std::vector<double> high(size_t(std::min<int64_t>(last - first + 1, kMaxValues)));
    std::vector<double> low(m_nDataFormat == 1 ? high.size() : 0);
    std::vector<int> status(high.size()), status2(low.size());
    for (int64_t at = first; at <= last;) {
        const int want = int(std::min<int64_t>(last - at + 1, int64_t(high.size())));
        const int got = m_pDevData->GetValues(at, ch + 1, high.data(), status.data(), want, 0);
        if (got < 0) {
            acc.Error(got);
            return false;
        }
        int got2 = got;
        if (m_nDataFormat == 1)
            got2 = m_pDevData->GetValues(at, ch + 1, low.data(), status2.data(), got, 1);
        for (int i = 0; i < got && i < got2; ++i) {
            if (status[size_t(i)] != 0) {
                acc.Error(status[size_t(i)]);
                continue;
            }
            double h = high[size_t(i)], l = h;
            if (m_nDataFormat == 1) {
                if (status2[size_t(i)] != 0) {
                    acc.Error(status2[size_t(i)]);
                    continue;
                }
                // As the reader's own scan: a value that is no number leaves the other.
                l = low[size_t(i)];
                if (std::isnan(h))
                    h = l;
                else if (std::isnan(l))
                    l = h;
                else if (l > h)
                    std::swap(h, l);
            }
            acc.Take(h, at + i, l, at + i);
        }
        if (got < want) {
            acc.Error(CDeviceData::kNoData);
            return true;
        }
        at += want;
    }
    return true;
}

// Every sample evaluated, each as a one-sample DoCalc would: the extremes of
// those that succeed, the first failure kept.
bool DispDevData::ScanCalc(int ch, int64_t first, int64_t last, Extremes& acc)
{
    constexpr int64_t kPiece = 4096;
    const size_t piece = size_t(std::min<int64_t>(last - first + 1, kPiece));
    std::vector<double> high(piece), low(m_nDataFormat == 1 ? piece : 0);
    std::vector<int> codes(piece), codes2(low.size());
    for (int64_t at = first; at <= last;) {
        const int n = int(std::min<int64_t>(last - at + 1, kPiece));
        m_pCalc->DoCalcValues(ch + 1, at, n, high.data(), codes.data(), 0, 0);
        if (m_nDataFormat == 1)
            m_pCalc->DoCalcValues(ch + 1, at, n, low.data(), codes2.data(), 1, 0);
        for (int i = 0; i < n; ++i) {
            if (codes[size_t(i)] != 0) {
                acc.Error(codes[size_t(i)]);
                continue;
            }
            if (m_nDataFormat == 1 && codes2[size_t(i)] != 0) {
                acc.Error(codes2[size_t(i)]);
                continue;
            }
            const double h = high[size_t(i)];
            acc.Take(h, at + i, m_nDataFormat == 1 ? low[size_t(i)] : h, at + i);
        }
        at += n;
    }
    return true;
}

int DispDevData::CalcExtremes(int ch, int64_t first, int count, Extremes& acc)
{
    double mx = 0.0, mn = 0.0;
    int64_t px = first, pn = first;
    int r = m_pCalc->GetMaxMinVal(ch + 1, first, count, &mx, &px, &mn, &pn, 0, 0);
    if (r == 0 && m_nDataFormat == 1) {
        // In the pair format the second values give the minimum.
        double unused = 0.0;
        int64_t unusedPos = first;
        r = m_pCalc->GetMaxMinVal(ch + 1, first, count, &unused, &unusedPos, &mn, &pn, 1, 0);
    }
    if (r == 0)
        acc.Take(mx, px, mn, pn);
    return r;
}

bool DispDevData::RangeExtremes(int ch, int64_t first, int64_t last, Extremes& acc, SliceGuard* guard)
{
    if (first > last)
        return true;
    if (IsCalc()) {
        const int64_t slice = guard ? kReaderSlice : kCalcPiece;
        return ForSlices(first, last, slice, guard, [&](int64_t a, int64_t b) {
            for (int64_t p = a; p <= b;) {
                const int64_t q = std::min(b, p + kCalcPiece - 1);
                if (CalcExtremes(ch, p, int(q - p + 1), acc) != 0)
                    ScanCalc(ch, p, q, acc); // the valid samples around the failing ones
                p = q + 1;
            }
        });
    }
    return ForSlices(first, last, kReaderSlice, guard, [&](int64_t a, int64_t b) {
        CHANNEL_EXTREMES x;
        x.channel = ch + 1;
        m_pDevData->GetMaxMinValues(&x, 1, a, b - a + 1, 0);
        TakeDeviceExtremes(ch, a, b, x, acc);
    });
}

// One channel's answer of the reader's extremes query over [a, b] into acc;
// a range the reader could not read is read sample by sample.
void DispDevData::TakeDeviceExtremes(int ch, int64_t a, int64_t b, const CHANNEL_EXTREMES& x,
                                     Extremes& acc)
{
    if (x.error != 0) {
        ScanDevice(ch, a, b, acc);
        return;
    }
    acc.Take(x.maximum, x.maxPosition, x.minimum, x.minPosition); // no number where no sample was valid
    acc.Error(x.status);
    if (!x.anyLine)
        acc.Error(CDeviceData::kNoData);
}

DISP_SAMPLE* DispDevData::GetMaxMin(DISP_SAMPLE& out, int64_t from, int64_t to, int ch)
{
    out = DISP_SAMPLE{};
    CAnalyseDoc::DisplayLock lock(m_doc);
    PollReader();
    SyncCalcChannels();
    if (ch < 0 || ch >= m_nChannels || (!IsCalc() && !m_pDevData) || (IsCalc() && !m_pCalc))
        return &out;
    if (from > to)
        std::swap(from, to);
    const int64_t limit = IsCalc() ? m_doc.GetDisplayRange().total : m_pDevice->GetTimeAdjustedSampleCount();
    from = std::max<int64_t>(from, 0);
    to = std::min<int64_t>(to, limit - 1);
    out.upperPos = out.lowerPos = from;
    out.dataType = IsCalc() ? 0 : m_pDevData->GetDataType(ch + 1);
    if (from > to || DeviceChanged()) {
        out.result = CDeviceData::kNoData;
        return &out;
    }

    // Whole blocks of an up-to-date sheet table count as they are; the parts
    // between and around them are read, so the answer is exact anywhere.
    Extremes acc;
    int64_t pos = from;
    const DISP_CHANNEL& e = m_pChannels[size_t(ch)];
    const bool tableUsable = e.pSheet && e.nSheetStale == 0 && m_nSheetStale == 0 && m_nSheetBlocks > 0 &&
                             (IsCalc() || out.dataType == 0);
    for (int j = 0; tableUsable && j < m_nSheetBlocks && pos <= to; ++j) {
        const DISP_BLOCK& b = e.pSheet[size_t(j)];
        if (!b.valid || b.result != 0 || b.first < pos || b.last > to || b.last < b.first)
            continue;
        RangeExtremes(ch, pos, b.first - 1, acc, nullptr);
        acc.Take(b.maximum, b.maxPos, b.minimum, b.minPos);
        pos = b.last + 1;
    }
    RangeExtremes(ch, pos, to, acc, nullptr);

    out.result = acc.Result();
    if (acc.hasMax) {
        out.upper = acc.maximum;
        out.upperPos = acc.maxPos;
    }
    if (acc.hasMin) {
        out.lower = acc.minimum;
        out.lowerPos = acc.minPos;
    }
    return &out;
}

const DISP_VALUE* DispDevData::GetValues(int64_t last, int count, int ch)
{
    CAnalyseDoc::DisplayLock lock(m_doc);
    PollReader();
    SyncCalcChannels();
    if (!IsCalc() && m_pDevice) {
        const int64_t avail = m_pDevice->GetTimeAdjustedSampleCount();
        if (avail != m_nAvail) {
            StopReader();
            m_nAvail = avail;
            RaiseThumbStale();
            RaiseSheetStale(2);
        }
    }
    if (!Usable(ch) || count < 1 || count > kMaxValues || last < 0)
        return nullptr;
    if ((IsCalc() && !m_pCalc) || (!IsCalc() && !m_pDevData))
        return nullptr;
    DISP_CHANNEL& e = m_pChannels[size_t(ch)];
    if (!EnsureTables(e, kValueWindow))
        return nullptr;
    const int64_t first = std::max<int64_t>(last - count + 1, 0);
    if (e.nValCount == count && e.nValFirst == first && e.nValLast == last)
        return e.pValues.get();
    const int n = int(last - first + 1);
    DISP_VALUE* values = e.pValues.get();
    std::fill(values, values + n, DISP_VALUE{});
    if (IsCalc()) {
        std::vector<double> read(size_t(n), 0.0);
        std::vector<int> codes(size_t(n), 0);
        m_pCalc->DoCalcValues(ch + 1, first, n, read.data(), codes.data(), 0, 0);
        for (int i = 0; i < n; ++i) {
            values[i].valid = codes[size_t(i)] == 0 ? 1 : 0;
            values[i].value = read[size_t(i)];
        }
    } else {
        std::vector<double> read(size_t(n), 0.0);
        std::vector<int> status(size_t(n), CDeviceData::kNoData);
        const int got = m_pDevData->GetValues(first, ch + 1, read.data(), status.data(), n, 0);
        for (int i = 0; i < n && i < got; ++i) {
            values[i].valid = status[size_t(i)] == 0 ? 1 : 0;
            values[i].value = read[size_t(i)];
        }
    }
    e.hasValueExtremes = false;
    e.dValMax = e.dValMin = 0.0;
    for (int i = 0; i < n; ++i) {
        const double v = values[i].value;
        if (!values[i].valid || std::isnan(v))
            continue;
        if (!e.hasValueExtremes || v > e.dValMax)
            e.dValMax = v;
        if (!e.hasValueExtremes || v < e.dValMin)
            e.dValMin = v;
        e.hasValueExtremes = true;
    }
    e.nValCount = count;
    e.nValFirst = first;
    e.nValLast = last;
    return values;
}

int DispDevData::GetValueCount(int ch) const
{
    const DISP_CHANNEL* e = GetChannel(ch);
    return e && e->nValCount > 0 ? int(e->nValLast - e->nValFirst + 1) : 0;
}

// ---- blocks ---------------------------------------------------------------------------

bool DispDevData::DeviceAnalogBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard)
{
    Extremes acc;
    if (!RangeExtremes(ch, first, last, acc, guard))
        return false;
    acc.Fill(out);
    return true;
}

bool DispDevData::DeviceDigitalBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard)
{
    const int width = BitWidthOf(out.dataType);
    std::vector<uint16_t> words(size_t(std::min<int64_t>(last - first + 1, kMaxValues)));
    bool complete = true;
    int32_t bits = 0, lastBits = 0;
    const bool ran = ForSlices(first, last, kReaderSlice, guard, [&](int64_t a, int64_t b) {
        for (int64_t at = a; complete && at <= b;) {
            const int want = int(std::min<int64_t>(b - at + 1, int64_t(words.size())));
            const int got = m_pDevData->GetValues(at, ch + 1, words.data(), nullptr, want, 0);
            if (got != want) {
                complete = false;
                return;
            }
            for (int i = 0; i < got; ++i) {
                lastBits = PatternOf(words[size_t(i)], width);
                bits |= lastBits;
            }
            at += want;
        }
    });
    if (!ran)
        return false;
    if (complete) {
        out.valid = 1;
        out.bits = bits;
        out.lastBits = lastBits;
    }
    return true;
}

bool DispDevData::CalcBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, SliceGuard* guard)
{
    int32_t result = 0;
    Extremes acc;
    const int64_t slice = guard ? kReaderSlice : kCalcPiece;
    const bool ran = ForSlices(first, last, slice, guard, [&](int64_t a, int64_t b) {
        if (result != 0)
            return;
        result = CalcExtremes(ch, a, int(b - a + 1), acc);
    });
    if (!ran)
        return false;
    out.dataType = 0;
    out.maxPos = out.minPos = first;
    if (result != 0) {
        out.valid = 0;
        out.result = result;
        if (const std::string text = CalcErrorText(result); !text.empty())
            m_doc.ShowMessage(text, kYellow);
        return true;
    }
    acc.Fill(out);
    return true;
}

bool DispDevData::ComputeBlock(DISP_BLOCK& out, int ch, int64_t first, int64_t last, int64_t avail,
                               SliceGuard* guard)
{
    DISP_BLOCK b;
    if (IsCalc()) {
        b.first = first;
        b.last = last;
        if (!CalcBlock(b, ch, first, last, guard))
            return false;
        out = b;
        return true;
    }
    if (first >= avail) {
        out = DISP_BLOCK{}; // past the readable samples
        return true;
    }
    b.first = first;
    b.last = std::min(last, avail - 1);
    if (guard && !guard->Enter())
        return false;
    b.dataType = m_pDevData->GetDataType(ch + 1);
    if (guard)
        guard->Leave();
    bool ran = true;
    if (b.dataType == 0)
        ran = DeviceAnalogBlock(b, ch, b.first, b.last, guard);
    else if (b.dataType >= 1 && b.dataType <= 4)
        ran = DeviceDigitalBlock(b, ch, b.first, b.last, guard);
    if (!ran)
        return false;
    out = b;
    return true;
}

// Block j of the sheet tables of several channels over [first, last]. A
// device's analog channels are asked in one extremes query, so that the lines
// are read and scanned once for all of them.
void DispDevData::ComputeSheetBlocks(const std::vector<int>& channels, int j, int64_t first, int64_t last)
{
    std::vector<CHANNEL_EXTREMES> analog;
    std::vector<int> analogChannels;
    for (const int ch : channels) {
        DISP_BLOCK& out = m_pChannels[size_t(ch)].pSheet[size_t(j)];
        if (IsCalc() || first >= m_nAvail || m_pDevData->GetDataType(ch + 1) != 0) {
            ComputeBlock(out, ch, first, last, m_nAvail, nullptr);
            continue;
        }
        CHANNEL_EXTREMES x;
        x.channel = ch + 1;
        analog.push_back(x);
        analogChannels.push_back(ch);
    }
    if (analog.empty())
        return;
    const int64_t end = std::min(last, m_nAvail - 1);
    m_pDevData->GetMaxMinValues(analog.data(), int(analog.size()), first, end - first + 1, 0);
    for (size_t i = 0; i < analog.size(); ++i) {
        const int ch = analogChannels[i];
        DISP_BLOCK b;
        b.first = first;
        b.last = end;
        b.dataType = 0;
        Extremes acc;
        TakeDeviceExtremes(ch, first, end, analog[i], acc);
        acc.Fill(b);
        m_pChannels[size_t(ch)].pSheet[size_t(j)] = b;
    }
}

void DispDevData::FollowThumbExtremes(DISP_CHANNEL& e, const DISP_BLOCK& b, bool restart)
{
    if (restart)
        e.hasThumbExtremes = false;
    // Analog device channels and calculation channels; digital words and
    // blocks without a valid sample never make the range.
    if (!b.valid || b.result != 0 || b.dataType != 0)
        return;
    if (!e.hasThumbExtremes || b.maximum > e.dThumbMax)
        e.dThumbMax = b.maximum;
    if (!e.hasThumbExtremes || b.minimum < e.dThumbMin)
        e.dThumbMin = b.minimum;
    e.hasThumbExtremes = true;
}

// ---- tables ---------------------------------------------------------------------------

const DISP_BLOCK* DispDevData::GetBlockTable(int which, int ch, int noReader)
{
    CAnalyseDoc::DisplayLock lock(m_doc);
    return BlockTable(which, ch, noReader);
}

const DISP_BLOCK* DispDevData::BlockTable(int which, int ch, int noReader)
{
    PollReader();
    SyncCalcChannels();
    TakeRange();
    if (which == kThumbnail && (noReader != 0) != m_bNoReader) {
        m_bNoReader = noReader != 0;
        RaiseThumbStale();
    }
    ApplyStaleFlags();
    if (!Usable(ch) || (which != kThumbnail && which != kSheet))
        return nullptr;
    DISP_CHANNEL& e = m_pChannels[size_t(ch)];
    if (!EnsureTables(e, which))
        return nullptr;
    if (which == kThumbnail) {
        if (e.bThumbStale) {
            BuildThumbnail(ch);
            e.bThumbStale = 0;
        }
        return e.pThumb.get();
    }
    if (e.nSheetStale) {
        BuildSheetTable(ch);
        e.nSheetStale = 0;
    }
    return e.pSheet.get();
}

bool DispDevData::CopyBlockTable(int which, int ch, int noReader, std::vector<DISP_BLOCK>& out)
{
    const DISP_BLOCK* table = GetBlockTable(which, ch, noReader);
    CAnalyseDoc::DisplayLock lock(m_doc);
    if (!table) {
        out.clear();
        return false;
    }
    const int n = which == kThumbnail ? m_nThumbBlocks : m_nSheetBlocks;
    out.assign(table, table + n);
    return true;
}

void DispDevData::ShowProgress(const char* text, int done, int total, bool repaint)
{
    const std::string line = text ? FormatArgs(AnalyseString(IDS_ANA_PROGRESS_TEXT),
                                               {text, std::to_string(done), std::to_string(total)})
                                   : FormatArgs(AnalyseString(IDS_ANA_PROGRESS),
                                                {std::to_string(done), std::to_string(total)});
    m_doc.ShowMessage(line, kGrey);
    if (repaint)
        m_doc.RefreshMessageLine();
}

void DispDevData::ClearProgress(bool repaint)
{
    m_doc.ShowMessage({}, kGrey);
    if (repaint)
        m_doc.RefreshMessageLine();
}

void DispDevData::BuildThumbnail(int ch)
{
    if (m_pReader || m_doc.GetSettingsLockCount() != 0)
        StopReader();
    if (m_nSampleChannels == 0 || !Usable(ch) || DeviceChanged())
        return;
    if (IsCalc() ? !m_pCalc : !m_pDevData)
        return;
    DISP_CHANNEL& e = m_pChannels[size_t(ch)];
    const int blocks = int(std::clamp<int64_t>(m_nTotal, 0, kMaxBlocks));
    e.hasThumbExtremes = false;
    for (int i = 0; i < blocks; ++i) {
        const int64_t p = MulDiv(m_nTotal, i, blocks);
        ComputeBlock(e.pThumb[size_t(i)], ch, p, p, m_nAvail, nullptr);
        FollowThumbExtremes(e, e.pThumb[size_t(i)], false);
        ++m_computed[0];
        if (i % 4 == 0)
            ShowProgress(nullptr, i, blocks, true);
    }
    ClearProgress(true);
    m_nThumbBlocks = blocks;
    if (!m_bNoReader && blocks > 0)
        StartReader(ch);
}

void DispDevData::StartReader(int ch)
{
    m_nReaderChannel = ch;
    m_bStopReader = false;
    m_bReaderDone = false;
    auto reader = std::make_unique<platform::Thread>();
    const int64_t total = m_nTotal;
    const int64_t avail = m_nAvail;
    const int blocks = m_nThumbBlocks;
    // The thread gets everything it reads by value; it never looks at m_pReader.
    if (!reader->Start([this, ch, total, avail, blocks] { return ReaderThreadProc(ch, total, avail, blocks); },
                       platform::ThreadPriority::Normal, "kx-thumbnail"))
        return;
    m_pReader = std::move(reader);
    // The devices hear of the hold once the display-data lock is left (a
    // device's settings section comes before that lock).
    m_doc.LockDeviceSettings(1);
    m_bHoldsSettingsLock = true;
}

uint32_t DispDevData::ReaderThreadProc(int ch, int64_t total, int64_t avail, int blocks)
{
    SliceGuard guard(m_doc.DisplayDataLock(), m_bStopReader, m_longestHoldUs);
    DISP_CHANNEL& e = m_pChannels[size_t(ch)];
    const std::string text = AnalyseString(IDS_ANA_THUMBNAIL_MAKING);
    bool stopped = false;
    if (!guard.Enter())
        stopped = true;
    else if (DeviceChanged())
        stopped = true;
    guard.Leave();
    for (int i = 0; i < blocks && !stopped; ++i) {
        const int64_t first = MulDiv(total, i, blocks);
        const int64_t last = MulDiv(total, i + 1, blocks) - 1;
        DISP_BLOCK b;
        if (!ComputeBlock(b, ch, first, last, avail, &guard) || !guard.Enter()) {
            stopped = true;
            break;
        }
        e.pThumb[size_t(i)] = b;
        FollowThumbExtremes(e, b, false);
        ++m_computed[0];
        ShowProgress(text.c_str(), i, blocks, false);
        guard.Leave();
    }
    m_doc.ShowMessage({}, kGrey);
    if (!stopped)
        m_doc.PostToView(kRefinedNotice, uintptr_t(m_nDevIndex + 1), 0);
    m_bReaderDone = true;
    return 0;
}

void DispDevData::StopReader()
{
    if (!m_pReader)
        return;
    m_bStopReader = true;
    // The reader looks at the request between slices of a few milliseconds;
    // the bound only guards against a read that never comes back.
    bool ended = false;
    for (uint32_t waited = 0; !ended && waited < kReaderStopMs; waited += 100)
        ended = m_pReader->Join(100);
    if (!ended) {
        PutLog("Display data of device %d: the thumbnail reader does not stop\n", m_nDevIndex);
        (void)m_pReader.release(); // never joined: it still runs
    }
    m_pReader.reset();
    m_bStopReader = false;
    m_bReaderDone = false;
    if (m_bHoldsSettingsLock) {
        m_bHoldsSettingsLock = false;
        m_doc.LockDeviceSettings(0);
    }
}

bool DispDevData::IsReaderRunning() const
{
    return m_pReader && !m_bReaderDone.load();
}

bool DispDevData::PollReader()
{
    if (!m_pReader || !m_bReaderDone.load())
        return false;
    StopReader(); // it has ended: the join returns at once
    return true;
}

void DispDevData::BuildSheetTable(int ch)
{
    if (m_nSampleChannels == 0 || !Usable(ch) || DeviceChanged())
        return;
    if (IsCalc() ? !m_pCalc : !m_pDevData)
        return;
    const int64_t total = m_nTotal;
    if (total <= 0)
        return;
    const int64_t start = std::clamp<int64_t>(m_LastRange[0], 0, total - 1);
    const int64_t end = std::clamp<int64_t>(m_LastRange[1], start, total - 1);
    const int64_t count = end - start + 1;
    const int blocks = int(std::min<int64_t>(count, kMaxBlocks));
    // The grid is anchored at sample 0 and depends only on the count, so
    // scrolling by whole blocks keeps it; every block holds at least one sample.
    const int64_t grid = std::max<int64_t>(MulDiv(blocks, total, count), 1);
    const int64_t firstBlock = MulDiv(start, grid, total);

    // A device's channels read the same lines: the tables of every enabled
    // channel that is stale too are built in the same pass, block by block,
    // so that a block's lines are read once for all of them (a view asks for
    // the tables of its channels one after another).
    struct Part {
        int ch;
        int from, to; // the blocks to compute
    };
    std::vector<Part> parts;
    for (int c = 0; c < m_nChannels; ++c) {
        DISP_CHANNEL& e = m_pChannels[size_t(c)];
        if (c != ch && (IsCalc() || !Usable(c) || e.nSheetStale == 0 || !EnsureTables(e, kSheet)))
            continue;
        DISP_BLOCK* table = e.pSheet.get();
        int from = 0, to = blocks;
        if (e.nSheetStale < 2 && e.nSheetGridBlocks == grid && e.nSheetBlocks == blocks) {
            const int64_t shift = firstBlock - e.nSheetFirstBlock;
            if (shift == 0) {
                to = 1;
            } else if (shift > 0 && shift < blocks) {
                std::move(table + shift, table + blocks, table);
                from = blocks - int(shift);
            } else if (shift < 0 && -shift < blocks) {
                std::move_backward(table, table + blocks + shift, table + blocks);
                to = int(-shift);
            }
        }
        parts.push_back({c, from, to});
    }
    int from = blocks, to = 0;
    for (const Part& p : parts)
        from = std::min(from, p.from), to = std::max(to, p.to);
    auto blockFirst = [&](int j) { return MulDiv(firstBlock + j, total, grid); };
    const bool progress = to - from > 32 && (blockFirst(from + 1) - 1 - blockFirst(from) > 4096 ||
                                             (from == 0 && to == blocks));
    const std::string text = AnalyseString(IDS_ANA_SHEET_MAKING);
    if (progress) {
        m_doc.SetWaitCursor(true);
        ShowProgress(text.c_str(), from, to, true);
    }
    std::vector<int> due;
    for (int j = from; j < to; ++j) {
        due.clear();
        for (const Part& p : parts)
            if (j >= p.from && j < p.to)
                due.push_back(p.ch);
        ComputeSheetBlocks(due, j, blockFirst(j), blockFirst(j + 1) - 1);
        m_computed[1] += int64_t(due.size());
        if (progress)
            ShowProgress(text.c_str(), j + 1, to, true);
    }
    if (progress)
        ClearProgress(true);

    for (const Part& p : parts) {
        DISP_CHANNEL& e = m_pChannels[size_t(p.ch)];
        const DISP_BLOCK* table = e.pSheet.get();
        e.hasSheetExtremes = false;
        for (int j = 0; j < blocks; ++j) {
            const DISP_BLOCK& b = table[j];
            if (!b.valid || b.result != 0 || b.dataType != 0)
                continue;
            if (!e.hasSheetExtremes || b.maximum > e.dSheetMax) {
                e.dSheetMax = b.maximum;
                e.nSheetMaxPos = b.maxPos;
            }
            if (!e.hasSheetExtremes || b.minimum < e.dSheetMin) {
                e.dSheetMin = b.minimum;
                e.nSheetMinPos = b.minPos;
            }
            e.hasSheetExtremes = true;
        }
        e.nSheetGridBlocks = grid;
        e.nSheetFirstBlock = firstBlock;
        e.nSheetBlocks = blocks;
        e.nSheetStale = 0;
    }
    m_nSheetBlocks = blocks;
    if (progress)
        m_doc.SetWaitCursor(false);
}

#include "framework/DeviceData.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <type_traits>

#include "framework/BlockData.h"
#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/Settings.h"
#include "platform/core/Bytes.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kBlockDivKey = "BLOCK_DIV_PARAM";
constexpr int kMinBufferBytes = 65536;
constexpr int kFewLines = 16;
constexpr int kRunBufferBytes = 1 << 20;
constexpr int kDecodedRun = 256; // values asked at once before a channel's raw values are decoded in bulk

int ReadBlockDivisor()
{
    const int32_t v = platform::ProfileGetInt(kSystemSection, kBlockDivKey, CDeviceData::kDefaultBlockDivisor,
                                              GetIniFileName());
    return v >= 2 && v <= 10 ? int(v) : CDeviceData::kDefaultBlockDivisor;
}

int64_t PowerOfTen(int n)
{
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

CDeviceData::CDeviceData() : m_blockDivisor(ReadBlockDivisor()) {}

CDeviceData::CDeviceData(CDevice* device) : CDeviceData() { Attach(device); }

CDeviceData::~CDeviceData()
{
    platform::ProfileWriteInt(kSystemSection, kBlockDivKey, m_blockDivisor, GetIniFileName());
}

int CDeviceData::ReadType() { return m_device && m_device->GetDataFormat() == 1 ? 2 : 0; }

int CDeviceData::Attach(CDevice* device)
{
    if (!device)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    m_device = device;
    m_lineBytes = device->GetReadLineBytes(ReadType());
    m_buffer.clear();
    m_capacity = 0;
    ReleaseBlockData();
    ForgetPieces();
    m_decoders.clear();
    if (device->IsAnalyzeMode() && m_lineBytes > 0) {
        try {
            m_buffer.assign(size_t(m_lineBytes), 0);
        } catch (const std::bad_alloc&) {
            return kNoMemory;
        }
        m_capacity = 1;
    }
    m_cachedFirst = -1;
    m_cachedCount = 0;
    return 0;
}

void CDeviceData::Release()
{
    std::lock_guard lock(m_lock);
    m_buffer.clear();
    m_buffer.shrink_to_fit();
    for (Piece& p : m_pieces) {
        p.data.reset();
        p.size = 0;
    }
    ForgetPieces();
    m_decoders.clear();
    m_spareBlocks.clear();
    m_capacity = 0;
    m_cachedFirst = -1;
    m_cachedCount = 0;
}

int CDeviceData::CheckBuffer(int64_t position, int count, int readType)
{
    const int lineBytes = m_device->GetReadLineBytes(readType);
    if (lineBytes < 1)
        return 0;
    const int64_t total = m_device->GetSpannedSampleCount();
    if (position >= total)
        return 0;
    count = int(std::min<int64_t>(count, total - position));
    if (count < 1)
        return 0;
    if (lineBytes == m_lineBytes && m_capacity >= count)
        return count;
    m_cachedFirst = -1;
    m_cachedCount = 0;
    m_buffer.clear();
    m_capacity = 0;
    m_lineBytes = lineBytes;
    const int lines = std::max(count, kMinBufferBytes / lineBytes);
    try {
        m_buffer.assign(size_t(lines) * size_t(lineBytes) + 1, 0);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    m_capacity = lines;
    return count;
}

inline bool CDeviceData::IsCached(int64_t position, int64_t count) const
{
    return m_cachedFirst >= 0 && position >= m_cachedFirst && position + count <= m_cachedFirst + m_cachedCount;
}

int CDeviceData::Read(int64_t position, int count) { return Read(position, count, 1); }

int CDeviceData::Read(int64_t position, int count, int lock)
{
    if (!m_device)
        return kNoDevice;
    if (position < 0 || count < 1)
        return kBadArgument;
    std::unique_lock guard(m_lock, std::defer_lock);
    if (lock)
        guard.lock();
    if (m_device->IsAnalyzeMode() && !m_blockBuilt)
        CreateBlockData();
    const int readType = ReadType();
    const int n = CheckBuffer(position, count, readType);
    if (n < 0)
        return n;
    if (n >= 1 && IsCached(position, n) && m_device->GetMonitorFlag() == 0)
        return n;
    if (n < 1) {
        m_cachedFirst = position;
        m_cachedCount = 0;
        return 0;
    }
    const int got = m_device->Read(position, n, reinterpret_cast<int16_t*>(m_buffer.data()), readType);
    if (got < 0) {
        m_cachedFirst = -1;
        m_cachedCount = 0;
        return kReadFailed;
    }
    m_cachedFirst = position;
    m_cachedCount = std::min(got, n);
    return m_cachedCount;
}

int64_t CDeviceData::GetPosDataOffset(int64_t position)
{
    if (!IsCached(position, 1))
        return -1;
    return (position - m_cachedFirst) * m_lineBytes;
}

inline void* CDeviceData::LineAt(int64_t position)
{
    if (!IsCached(position, 1))
        return nullptr;
    return m_buffer.data() + (position - m_cachedFirst) * m_lineBytes;
}

int CDeviceData::GetDataType(int channel)
{
    if (!m_device)
        return kNoDevice;
    return m_device->GetDataType(channel);
}

// A miss right after the buffered lines loads a whole buffer from the
// position on, so that a caller walking forward sample by sample reads the
// device once per buffer, not per sample; any other miss (single samples
// far apart, as for a quick thumbnail) loads a few lines only. A run of
// values (wanted lines from the position on) is loaded whole, up to a
// megabyte, so that the other channels of the same run find it buffered.
int CDeviceData::LoadLine(int64_t position, int64_t wanted)
{
    if (IsCached(position, 1))
        return 0;
    const bool onward = m_cachedFirst >= 0 && position == m_cachedFirst + m_cachedCount;
    const int lineBytes = std::max(1, m_lineBytes);
    int lines = onward ? std::max(1, kMinBufferBytes / lineBytes) : kFewLines;
    lines = int(std::max<int64_t>(lines, std::min<int64_t>(wanted, kRunBufferBytes / lineBytes)));
    int got = Read(position, lines, 0);
    // A read of many lines that fails may fail for another line than this
    // one: the line alone answers for itself.
    if (got < 0 && lines > 1)
        got = Read(position, 1, 0);
    if (got == 0)
        return kNoData;
    return got < 0 ? got : 0;
}

// The buffered line that holds position, loaded when needed; 0 and the line,
// or the error of the value reads.
int CDeviceData::LineForValue(int64_t position, int channel, void*& line, int64_t wanted)
{
    line = nullptr;
    if (!m_device)
        return kNoDevice;
    if (!m_device->GetAmpEnable(channel))
        return kChannelDisabled;
    if (position < 0)
        return kNoData;
    if (const int r = LoadLine(position, wanted))
        return r;
    line = LineAt(position);
    return line ? 0 : kNoData;
}

int CDeviceData::GetValue(int64_t position, int channel, double& value, int second)
{
    std::lock_guard lock(m_lock);
    void* line = nullptr;
    const int r = LineForValue(position, channel, line);
    return r != 0 ? r : m_device->GetValue(line, channel, value, second);
}

int CDeviceData::GetValue(int64_t position, int channel, uint16_t& raw, int second)
{
    std::lock_guard lock(m_lock);
    void* line = nullptr;
    const int r = LineForValue(position, channel, line);
    return r != 0 ? r : m_device->GetValue(line, channel, raw, second);
}

// A run of values, each as GetValue reads one; the run ends where the
// recording or the device's reads end. The lines are found once per
// buffer, not once per value.
// With written given, statuses are written only from the first run that has
// one on: until then every status is 0, and those before are written as 0s
// then; *written tells whether status holds them.
template <typename T>
int CDeviceData::ValuesOf(int64_t position, int channel, T* values, int* status, int count, int second,
                          bool* written)
{
    if (!m_device)
        return kNoDevice;
    if (!m_device->GetAmpEnable(channel))
        return kChannelDisabled;
    if (!values || count < 0 || position < 0)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    if (written)
        *written = status == nullptr;
    auto writeStatuses = [&](int64_t upTo) {
        if (written && !*written) {
            std::fill(status, status + (upTo - position), 0);
            *written = true;
        }
    };
    int delivered = 0;
    while (delivered < count) {
        const int64_t at = position + delivered;
        void* line = nullptr;
        const int r = LineForValue(at, channel, line, count - delivered);
        if (r == kNoData || r == kReadFailed)
            break;
        if (r != 0) {
            writeStatuses(at);
            values[delivered] = T{};
            if (status)
                status[delivered] = r;
            ++delivered;
            continue;
        }
        const int64_t end = std::min(position + count, m_cachedFirst + m_cachedCount);
        if constexpr (std::is_same_v<T, double>) {
            // A long run is decoded from the raw samples where the device
            // converts them as its sample offsets say.
            Decoder* decoder = count >= kDecodedRun ? DecoderFor(channel, second, int(end - at)) : nullptr;
            const bool skipZeros = written && !*written;
            if (decoder && DecodeValues(*decoder, at, end, values + (at - position),
                                        status ? status + (at - position) : nullptr, skipZeros)) {
                // A status met while decoding has the run's written.
                if (skipZeros && !decoder->statuses.empty())
                    writeStatuses(at);
                delivered = int(end - position);
                continue;
            }
        }
        writeStatuses(at);
        for (int64_t i = at; i < end; ++i) {
            T value{};
            const int s = m_device->GetValue(LineAt(i), channel, value, second);
            values[i - position] = value;
            if (status)
                status[i - position] = s;
        }
        delivered = int(end - position);
    }
    return delivered;
}

int CDeviceData::GetValues(int64_t position, int channel, double* values, int* status, int count, int second)
{
    return ValuesOf(position, channel, values, status, count, second);
}

int CDeviceData::GetValuesIfStatus(int64_t position, int channel, double* values, int* status, int count,
                                   int second, bool& statusWritten)
{
    statusWritten = true;
    return ValuesOf(position, channel, values, status, count, second, &statusWritten);
}

int CDeviceData::GetValues(int64_t position, int channel, uint16_t* values, int* status, int count, int second)
{
    return ValuesOf(position, channel, values, status, count, second);
}

int CDeviceData::ClearBuffer(int reset)
{
    if (!m_device)
        return kNoDevice;
    std::lock_guard lock(m_lock);
    const int lineBytes = m_device->GetReadLineBytes(ReadType());
    if (reset || lineBytes != m_lineBytes) {
        m_buffer.clear();
        m_capacity = 0;
        m_lineBytes = lineBytes;
        if (m_device->IsAnalyzeMode()) {
            ReleaseBlockData();
            CreateBlockData();
        }
    }
    ForgetPieces();
    m_decoders.clear(); // the channels' conversions may have changed
    m_cachedFirst = -1;
    m_cachedCount = 0;
    return 0;
}

// ---- extremes ----

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A level of more blocks than this is not kept (see the class comment).
constexpr int64_t kMaxStoredBlocks = 131072;

} // namespace

int CDeviceData::ReadLine(void* line, int channel, double& high, double& low)
{
    double first = 0.0;
    int status = m_device->GetValue(line, channel, first, 0);
    if (status != 0)
        return status;
    high = low = first;
    if (m_device->GetDataFormat() == 1) {
        double second = 0.0;
        status = m_device->GetValue(line, channel, second, 1);
        if (status != 0)
            return status;
        // A value that is no number leaves the other one.
        if (std::isnan(first) || second > first)
            high = second;
        if (std::isnan(first) || second < first)
            low = second;
    }
    return 0;
}

// Every sample of the range, converted by the device. A sample whose
// conversion reports a status is no extreme; the first such status is kept.
int CDeviceData::PlainExtremes(int channel, int64_t position, int64_t count, Extremes& out, int& status)
{
    out = {};
    status = 0;
    int64_t done = 0;
    while (done < count) {
        const int64_t at = position + done;
        if (!IsCached(at, 1)) {
            const int perRead = std::max(1, kMinBufferBytes / std::max(1, m_lineBytes));
            const int want = int(std::min<int64_t>(count - done, perRead));
            const int got = Read(at, want, 0);
            if (got < 0)
                return got;
            if (got == 0)
                break;
        }
        const int64_t end = std::min(position + count, m_cachedFirst + m_cachedCount);
        for (int64_t i = at; i < end; ++i) {
            double high = 0.0, low = 0.0;
            const int s = ReadLine(LineAt(i), channel, high, low);
            if (s != 0) {
                if (status == 0)
                    status = s;
                high = low = kNaN;
            }
            out.Later(high, i, low, i);
        }
        done = end - position;
    }
    return 0;
}

int CDeviceData::GetMaxMinValuePlain(int channel, int64_t position, int64_t count, double& maximum, double& minimum,
                                     int64_t* maxPosition, int64_t* minPosition, int)
{
    Extremes e;
    int status = 0;
    if (const int r = PlainExtremes(channel, position, count, e, status))
        return r;
    if (!e.set)
        return kNoData;
    maximum = e.maximum;
    minimum = e.minimum;
    if (maxPosition)
        *maxPosition = e.maxPosition;
    if (minPosition)
        *minPosition = e.minPosition;
    return status;
}

int64_t CDeviceData::CalcBlockSize(int level, int64_t lines)
{
    return lines / (PowerOfTen(level) * m_blockDivisor * 1024);
}

int CDeviceData::CreateBlockData()
{
    ReleaseBlockData();
    const int64_t total = m_device ? m_device->GetSampleCount() : 0;
    const int channels = m_device ? m_device->GetSampleChannelNum() : 0;
    int levels = 0;
    int64_t n = 0;
    for (int level = 0; level < kMaxLevels && CalcBlockSize(level, total) >= 10; ++level) {
        ++levels;
        n = CalcBlockSize(level, total);
    }
    int64_t lines = levels > 0 ? PowerOfTen(levels - 1) * n : 0;
    int laidOut = 0;
    for (int level = 0; level < levels && lines > 0 && channels > 0; ++level, lines /= 10) {
        const int64_t blocks = (total + lines - 1) / lines;
        if (blocks > INT32_MAX || lines > INT32_MAX)
            break;
        ++laidOut;
        // The first level is always kept: without it there is no cache. A
        // second only when its blocks are not too many, a third never.
        if (level > 1 || (level > 0 && blocks > kMaxStoredBlocks))
            continue;
        // The level of an earlier cache of the same layout is used again.
        auto spare = std::find_if(m_spareBlocks.begin(), m_spareBlocks.end(), [&](const auto& b) {
            return b->GetLinesPerBlock() == lines && b->GetBlockCount() == blocks && b->GetChannelCount() == channels;
        });
        if (spare != m_spareBlocks.end()) {
            m_blocks.push_back(std::move(*spare));
            m_spareBlocks.erase(spare);
            m_blocks.back()->Forget();
            continue;
        }
        try {
            m_blocks.push_back(std::make_unique<CBlockData>(int32_t(lines), int32_t(blocks), channels));
        } catch (const std::bad_alloc&) {
            laidOut = level;
            break;
        }
    }
    m_spareBlocks.clear();
    m_levels = laidOut;
    m_blockBuilt = true;
    return m_levels;
}

void CDeviceData::ReleaseBlockData()
{
    // Kept until the next layout is made, which may use them again.
    for (auto& level : m_blocks)
        m_spareBlocks.push_back(std::move(level));
    m_blocks.clear();
    m_levels = 0;
    m_blockBuilt = false;
    m_slots.clear();
    m_validStale = true;
}

int CDeviceData::ChannelRecordIndex(int channel)
{
    // The slot orders name each record's channel (asked for query after query).
    for (size_t i = 0; i < m_slots.size(); ++i)
        if (m_slots[i].channel == channel)
            return int(i);
    if (!m_slots.empty())
        return -1;
    const int n = m_device->GetSampleChannelNum();
    for (int i = 0; i < n; ++i)
        if (m_device->GetDataChannel(i) == channel)
            return i;
    return -1;
}

// ---- queries ----

void CDeviceData::PlainChannel(Wanted& w, int64_t position, int64_t count)
{
    w.error = PlainExtremes(w.channel, position, count, w.found, w.status);
}

// The extremes of a range below the kept levels: its lines read once and
// scanned raw for every channel compared by raw sample together (a channel
// compared by value: sample by sample).
void CDeviceData::LineExtremes(int64_t position, int64_t count, const std::vector<Wanted*>& wanted)
{
    PrepareSlotOrders();
    if (count <= kFewLines)
        return FewLineExtremes(position, count, wanted);
    std::vector<Wanted*> raw;
    int firstSlot = INT_MAX, lastSlot = -1;
    for (Wanted* w : wanted) {
        w->found = {};
        w->status = 0;
        w->error = 0;
        if (w->record < 0 || w->record >= int(m_slots.size()) || m_slots[size_t(w->record)].kind != SlotOrder::kRaw) {
            PlainChannel(*w, position, count);
            continue;
        }
        const SlotOrder& order = m_slots[size_t(w->record)];
        firstSlot = std::min(firstSlot, std::min(order.offset[0], order.offset[order.values - 1]) / order.width);
        lastSlot = std::max(lastSlot, std::max(order.offset[0], order.offset[order.values - 1]) / order.width);
        raw.push_back(w);
    }
    if (raw.empty())
        return;
    Scan& scan = m_rangeScan; // its buffers serve query after query
    scan.width = m_slots[size_t(raw[0]->record)].width; // the device's sample width, the same for every slot
    scan.firstSlot = firstSlot;
    scan.slots = lastSlot - firstSlot + 1;
    const int stride = m_lineBytes / scan.width;
    const int64_t pieceLines = std::max<int64_t>(1, std::min<int64_t>(kMaxScanRunLines, m_bulkBytes / m_lineBytes));
    const int64_t end = std::min(position + count, m_device->GetSpannedSampleCount());
    for (int64_t at = position; at < end && !raw.empty();) {
        const uint8_t* lines = nullptr;
        const int got = ReadLines(at, std::min(end - at, pieceLines), lines);
        if (got < 0) {
            for (Wanted* w : raw)
                w->error = got;
            return;
        }
        if (got == 0)
            break;
        // Lines of a kept piece were checked when they were read.
        if (!m_keptRead && !SlotOrdersHold(lines)) {
            SwitchToValues(-1);
            for (Wanted* w : raw)
                PlainChannel(*w, position, count);
            return;
        }
        scan.Run(lines, got, stride, got);
        for (size_t i = 0; i < raw.size();) {
            Wanted& w = *raw[i];
            if (ScanRun(scan, 0, at, got, lines, w.record, w.found, w.status)) {
                ++i;
                continue;
            }
            SwitchToValues(w.record);
            PlainChannel(w, position, count);
            raw.erase(raw.begin() + ptrdiff_t(i));
        }
        at += got;
    }
    for (Wanted* w : raw) {
        w->found.maximum = KeyToValue(m_slots[size_t(w->record)], w->found.maximum);
        w->found.minimum = KeyToValue(m_slots[size_t(w->record)], w->found.minimum);
    }
}

// A few lines, as single samples far apart are asked for: each channel's
// samples converted one by one. Comparing them raw would first have the
// device convert every raw value around theirs.
void CDeviceData::FewLineExtremes(int64_t position, int64_t count, const std::vector<Wanted*>& wanted)
{
    for (Wanted* w : wanted)
        w->found = {}, w->status = 0, w->error = 0;
    const int64_t end = std::min(position + count, m_device->GetSpannedSampleCount());
    if (position >= end)
        return;
    const uint8_t* lines = nullptr;
    const int got = ReadLines(position, end - position, lines);
    for (Wanted* w : wanted) {
        if (got < 0) {
            w->error = got;
            continue;
        }
        SlotOrder byValue;
        byValue.channel = w->channel;
        ScanLines(byValue, lines, position, got, w->found, w->status);
    }
}

void CDeviceData::BlockExtremes(int level, int64_t position, int64_t count, const std::vector<Wanted*>& wanted)
{
    std::vector<Wanted*> kept;
    for (Wanted* w : wanted) {
        w->found = {};
        w->status = 0;
        w->error = 0;
        w->record = ChannelRecordIndex(w->channel);
        if (w->record < 0)
            PlainChannel(*w, position, count);
        else
            kept.push_back(w);
    }
    if (kept.empty())
        return;
    if (level >= StoredLevels())
        return LineExtremes(position, count, kept);
    const int64_t lines = m_blocks[size_t(level)]->GetLinesPerBlock();
    const int64_t first = (position + lines - 1) / lines;
    const int64_t last = std::min<int64_t>((position + count) / lines, m_blocks[size_t(level)]->GetBlockCount());
    if (first >= last)
        return BlockExtremes(level + 1, position, count, kept);
    // Where queries walk forward, the blocks at the finest kept level that
    // hold the parts of the range outside its whole blocks come with the same
    // read: their lines are then at hand for those parts, their records may
    // show that the parts cannot hold an extreme at all, and the next query
    // starts in the last of them.
    int64_t from = first, to = last;
    if (level == StoredLevels() - 1 && m_walking) {
        if (position < first * lines)
            from = first - 1;
        if (position + count > last * lines && last < m_blocks[size_t(level)]->GetBlockCount())
            to = last + 1;
    }
    const int computed = ComputeBlocks(level, from, to);
    if (level >= StoredLevels()) // its tables could not be had
        return BlockExtremes(level, position, count, kept);
    if (computed != 0) {
        for (Wanted* w : kept)
            w->error = computed;
        return;
    }
    CBlockData& data = *m_blocks[size_t(level)];
    // Per channel: the whole blocks' extremes (keys), where they lie, and
    // the parts before and after them.
    struct Part {
        Extremes whole;
        int wholeStatus = 0;
        int64_t maxBlock = -1, minBlock = -1;
        Wanted head, tail;
    };
    std::vector<Part> parts(kept.size());
    for (int64_t b = first; b < last; ++b) {
        if (!data.IsComputed(b)) {
            for (Wanted* w : kept)
                w->error = kReadFailed;
            return;
        }
        for (size_t i = 0; i < kept.size(); ++i) {
            Part& p = parts[i];
            const CBlockData::ChannelRecord r = data.GetRecord(b, kept[i]->record);
            if (!std::isnan(r.maximum) && (!p.whole.hasMax || r.maximum > p.whole.maximum))
                p.maxBlock = b;
            if (!std::isnan(r.minimum) && (!p.whole.hasMin || r.minimum < p.whole.minimum))
                p.minBlock = b;
            p.whole.Later(r.maximum, r.maxPosition, r.minimum, r.minPosition);
            if (p.wholeStatus == 0)
                p.wholeStatus = r.status;
        }
    }
    // A part outside the whole blocks lies inside one neighbouring block; when
    // that block is known and its extremes cannot beat the current ones, the
    // part need not be read. (Records and extremes compare as keys here.)
    auto cannotChange = [&](int64_t b, int record, const Extremes& whole, bool earlier) {
        if (b < 0 || b >= data.GetBlockCount() || !data.IsComputed(b))
            return false;
        const CBlockData::ChannelRecord r = data.GetRecord(b, record);
        if (r.status != 0)
            return false;
        return earlier ? (r.maximum < whole.maximum && r.minimum > whole.minimum)
                       : (r.maximum <= whole.maximum && r.minimum >= whole.minimum);
    };
    const int64_t headEnd = first * lines;
    const int64_t tailStart = last * lines;
    std::vector<Wanted*> heads, tails;
    for (size_t i = 0; i < kept.size(); ++i) {
        Part& p = parts[i];
        const int record = kept[i]->record;
        p.head.channel = p.tail.channel = kept[i]->channel;
        if (position < headEnd && !cannotChange(first - 1, record, p.whole, true))
            heads.push_back(&p.head);
        if (tailStart < position + count && !cannotChange(last, record, p.whole, false))
            tails.push_back(&p.tail);
        p.whole.maximum = KeyToValue(m_slots[size_t(record)], p.whole.maximum);
        p.whole.minimum = KeyToValue(m_slots[size_t(record)], p.whole.minimum);
    }
    // What the level says is taken before the parts are read: reading them
    // may lay the levels out anew.
    const bool positionsKept = data.KeepsPositions();
    if (!heads.empty())
        BlockExtremes(level + 1, position, headEnd - position, heads);
    if (!tails.empty())
        BlockExtremes(level + 1, tailStart, position + count - tailStart, tails);
    for (size_t i = 0; i < kept.size(); ++i) {
        Wanted& w = *kept[i];
        const Part& p = parts[i];
        if (p.head.error != 0 || p.tail.error != 0) {
            w.error = p.head.error != 0 ? p.head.error : p.tail.error;
            continue;
        }
        w.found = p.whole;
        w.found.Earlier(p.head.found);
        if (p.tail.found.set)
            w.found.Later(p.tail.found.maximum, p.tail.found.maxPosition, p.tail.found.minimum,
                          p.tail.found.minPosition);
        // The first status in reading order.
        w.status = p.head.status != 0 ? p.head.status : p.wholeStatus != 0 ? p.wholeStatus : p.tail.status;
        if (!positionsKept)
            FindPositionsInBlocks(w, p.whole, p.maxBlock, p.minBlock, lines);
    }
}

// A level without positions: an extreme of the whole blocks is found in the
// lines of the first block holding it.
void CDeviceData::FindPositionsInBlocks(Wanted& w, const Extremes& whole, int64_t maxBlock, int64_t minBlock,
                                        int64_t lines)
{
    const bool maxInBlocks = whole.hasMax && w.found.maxPosition == whole.maxPosition && maxBlock >= 0;
    const bool minInBlocks = whole.hasMin && w.found.minPosition == whole.minPosition && minBlock >= 0;
    for (const int64_t block : {maxInBlocks ? maxBlock : -1, minInBlocks ? minBlock : -1}) {
        if (block < 0)
            continue;
        Wanted inBlock;
        inBlock.channel = w.channel;
        inBlock.record = w.record;
        LineExtremes(block * lines, lines, {&inBlock});
        if (inBlock.error != 0) {
            w.error = inBlock.error;
            return;
        }
        if (block == maxBlock && maxInBlocks)
            w.found.maxPosition = inBlock.found.maxPosition;
        if (block == minBlock && minInBlocks)
            w.found.minPosition = inBlock.found.minPosition;
        if (maxBlock == minBlock)
            break;
    }
}

int CDeviceData::GetMaxMinValueBlock(int level, int channel, int64_t position, int64_t count, double& maximum,
                                     double& minimum, int64_t* maxPosition, int64_t* minPosition, int)
{
    Wanted w;
    w.channel = channel;
    BlockExtremes(level, position, count, {&w});
    if (w.error != 0)
        return w.error;
    if (!w.found.set)
        return w.status != 0 ? w.status : kNoData;
    maximum = w.found.maximum;
    minimum = w.found.minimum;
    if (maxPosition)
        *maxPosition = w.found.maxPosition;
    if (minPosition)
        *minPosition = w.found.minPosition;
    return w.status;
}

int CDeviceData::GetMaxMinValue(int channel, int64_t position, long count, double& maximum, double& minimum,
                                int64_t* maxPosition, int64_t* minPosition, int second)
{
    if (!m_device)
        return kNoDevice;
    if (position < 0 || count < 1)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    // The first query of a recording opened for analysis lays out the block
    // cache, as the first read does: without it the query would convert
    // every sample of its range.
    if (m_device->IsAnalyzeMode() && !m_blockBuilt)
        CreateBlockData();
    m_walking = position == m_queryEnd;
    m_queryEnd = position + count;
    if (m_blockBuilt && StoredLevels() >= 1)
        return GetMaxMinValueBlock(0, channel, position, count, maximum, minimum, maxPosition, minPosition, second);
    return GetMaxMinValuePlain(channel, position, count, maximum, minimum, maxPosition, minPosition, second);
}

int CDeviceData::GetMaxMinValues(CHANNEL_EXTREMES* channels, int count, int64_t position, int64_t lines, int)
{
    if (!channels || count < 0)
        return kBadArgument;
    int refused = !m_device ? kNoDevice : position < 0 || lines < 1 ? kBadArgument : 0;
    if (refused != 0) {
        for (int i = 0; i < count; ++i)
            channels[i] = {channels[i].channel, refused};
        return refused;
    }
    std::lock_guard lock(m_lock);
    if (m_device->IsAnalyzeMode() && !m_blockBuilt)
        CreateBlockData();
    m_walking = position == m_queryEnd;
    m_queryEnd = position + lines;
    std::vector<Wanted> wanted(static_cast<size_t>(count));
    std::vector<Wanted*> all;
    for (int i = 0; i < count; ++i) {
        wanted[size_t(i)].channel = channels[i].channel;
        all.push_back(&wanted[size_t(i)]);
    }
    if (m_blockBuilt && StoredLevels() >= 1)
        BlockExtremes(0, position, lines, all);
    else
        for (Wanted* w : all)
            PlainChannel(*w, position, lines);
    for (int i = 0; i < count; ++i) {
        const Wanted& w = wanted[size_t(i)];
        CHANNEL_EXTREMES& c = channels[i];
        c = {c.channel, w.error};
        if (w.error != 0)
            continue;
        c.status = w.status;
        c.anyLine = w.found.set;
        c.maximum = w.found.maximum;
        c.minimum = w.found.minimum;
        c.maxPosition = w.found.maxPosition;
        c.minPosition = w.found.minPosition;
    }
    return 0;
}

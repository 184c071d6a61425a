#include "framework/DeviceData.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>

#include "framework/Device.h"
#include "framework/Settings.h"
#include "platform/core/Profile.h"

namespace {

constexpr const char* kSystemSection = "SYSTEM";
constexpr const char* kBlockDivKey = "BLOCK_DIV_PARAM";
constexpr int kMinBufferBytes = 65536;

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

CBlockData::CBlockData(int32_t linesPerBlock, int32_t blockCount, int32_t channelCount)
    : m_linesPerBlock(linesPerBlock), m_blockCount(blockCount), m_channelCount(channelCount),
      m_blocks(size_t(std::max(blockCount, 0)))
{
}

// The extremes found so far by a scan.
struct CDeviceData::Extremes {
    bool set = false; // both extremes hold a value (NaN only when every value was NaN)
    bool hasMax = false;
    bool hasMin = false;
    double maximum = std::numeric_limits<double>::quiet_NaN();
    double minimum = std::numeric_limits<double>::quiet_NaN();
    int64_t maxPosition = 0;
    int64_t minPosition = 0;

    // Values of a later part of the range: only a strictly better one wins,
    // so ties keep the earliest position. NaN never enters.
    void Later(double high, int64_t highPos, double low, int64_t lowPos)
    {
        if (!set)
            maxPosition = highPos, minPosition = lowPos;
        set = true;
        if (!std::isnan(high) && (!hasMax || high > maximum))
            maximum = high, maxPosition = highPos, hasMax = true;
        if (!std::isnan(low) && (!hasMin || low < minimum))
            minimum = low, minPosition = lowPos, hasMin = true;
    }
    // Values of an earlier part of the range: an equal one wins too.
    void Earlier(const Extremes& e)
    {
        if (!e.set)
            return;
        if (!set) {
            *this = e;
            return;
        }
        if (e.hasMax && (!hasMax || e.maximum >= maximum))
            maximum = e.maximum, maxPosition = e.maxPosition, hasMax = true;
        if (e.hasMin && (!hasMin || e.minimum <= minimum))
            minimum = e.minimum, minPosition = e.minPosition, hasMin = true;
    }
};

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
    m_capacity = 0;
    m_cachedFirst = -1;
    m_cachedCount = 0;
}

int CDeviceData::CheckBuffer(int64_t position, int count, int readType)
{
    const int lineBytes = m_device->GetReadLineBytes(readType);
    if (lineBytes < 1)
        return 0;
    const int64_t total = m_device->GetSampleCount();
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

// A miss loads a whole buffer from the position on, so that a caller walking
// forward sample by sample reads the device once per buffer, not per sample.
int CDeviceData::LoadLine(int64_t position)
{
    if (IsCached(position, 1))
        return 0;
    const int got = Read(position, std::max(1, kMinBufferBytes / std::max(1, m_lineBytes)), 0);
    if (got == 0)
        return kNoData;
    return got < 0 ? got : 0;
}

// The buffered line that holds position, loaded when needed; 0 and the line,
// or the error of the value reads.
int CDeviceData::LineForValue(int64_t position, int channel, void*& line)
{
    line = nullptr;
    if (!m_device)
        return kNoDevice;
    if (!m_device->GetAmpEnable(channel))
        return kChannelDisabled;
    if (position < 0)
        return kNoData;
    if (const int r = LoadLine(position))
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

// A run of values, each read as GetValue reads one; the run ends where the
// recording or the device's reads end.
template <typename T>
static int GetValuesOf(CDeviceData& self, int64_t position, int channel, T* values, int* status, int count, int second)
{
    int delivered = 0;
    while (delivered < count) {
        T value{};
        const int r = self.GetValue(position + delivered, channel, value, second);
        if (r == CDeviceData::kNoData || r == CDeviceData::kReadFailed)
            break;
        values[delivered] = value;
        if (status)
            status[delivered] = r;
        ++delivered;
    }
    return delivered;
}

int CDeviceData::GetValues(int64_t position, int channel, double* values, int* status, int count, int second)
{
    if (!m_device)
        return kNoDevice;
    if (!m_device->GetAmpEnable(channel))
        return kChannelDisabled;
    if (!values || count < 0 || position < 0)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    return GetValuesOf(*this, position, channel, values, status, count, second);
}

int CDeviceData::GetValues(int64_t position, int channel, uint16_t* values, int* status, int count, int second)
{
    if (!m_device)
        return kNoDevice;
    if (!m_device->GetAmpEnable(channel))
        return kChannelDisabled;
    if (!values || count < 0 || position < 0)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    return GetValuesOf(*this, position, channel, values, status, count, second);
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
    m_cachedFirst = -1;
    m_cachedCount = 0;
    return 0;
}

// ---- extremes ----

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
        high = std::max(first, second);
        low = std::min(first, second);
    }
    return 0;
}

int CDeviceData::GetMaxMinValuePlain(int channel, int64_t position, int64_t count, double& maximum, double& minimum,
                                     int64_t* maxPosition, int64_t* minPosition, int)
{
    Extremes e;
    int64_t done = 0;
    while (done < count) {
        const int64_t at = position + done;
        if (!IsCached(at, 1)) {
            const int want = int(std::min<int64_t>(count - done, std::max(1, kMinBufferBytes / std::max(1, m_lineBytes))));
            const int got = Read(at, want, 0);
            if (got < 0)
                return got;
            if (got == 0)
                break;
        }
        const int64_t end = std::min(position + count, m_cachedFirst + m_cachedCount);
        for (int64_t i = at; i < end; ++i) {
            double high = 0.0, low = 0.0;
            const int status = ReadLine(LineAt(i), channel, high, low);
            if (status != 0)
                return status;
            e.Later(high, i, low, i);
        }
        done = end - position;
    }
    if (!e.set)
        return kNoData;
    maximum = e.maximum;
    minimum = e.minimum;
    if (maxPosition)
        *maxPosition = e.maxPosition;
    if (minPosition)
        *minPosition = e.minPosition;
    return 0;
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
    for (int level = 0; level < levels && lines > 0 && channels > 0; ++level, lines /= 10) {
        const int64_t blocks = (total + lines - 1) / lines;
        if (blocks > INT32_MAX || lines > INT32_MAX)
            break;
        try {
            m_blocks.push_back(std::make_unique<CBlockData>(int32_t(lines), int32_t(blocks), channels));
        } catch (const std::bad_alloc&) {
            break;
        }
    }
    m_levels = int(m_blocks.size());
    m_blockBuilt = true;
    return m_levels;
}

void CDeviceData::ReleaseBlockData()
{
    m_blocks.clear();
    m_levels = 0;
    m_blockBuilt = false;
}

int CDeviceData::ChannelRecordIndex(int channel)
{
    const int n = m_device->GetSampleChannelNum();
    for (int i = 0; i < n; ++i)
        if (m_device->GetDataChannel(i) == channel)
            return i;
    return -1;
}

int CDeviceData::GetBlockMaxMinValue(int level, int block, int second)
{
    CBlockData& data = *m_blocks[size_t(level)];
    CBlockData::Block& target = data.GetBlock(block);
    const int channels = data.GetChannelCount();
    target.channels.assign(size_t(channels), {});
    std::vector<Extremes> found(static_cast<size_t>(channels));
    if (level + 1 < m_levels) {
        CBlockData& finer = *m_blocks[size_t(level) + 1];
        for (int b = block * 10; b < block * 10 + 10 && b < finer.GetBlockCount(); ++b) {
            if (!finer.GetBlock(b).computed)
                GetBlockMaxMinValue(level + 1, b, second);
            const CBlockData::Block& child = finer.GetBlock(b);
            for (int c = 0; c < channels && size_t(c) < child.channels.size(); ++c) {
                const CBlockData::ChannelRecord& r = child.channels[size_t(c)];
                found[size_t(c)].Later(r.maximum, r.maxPosition, r.minimum, r.minPosition);
                if (r.status != 0)
                    target.channels[size_t(c)].status = r.status;
            }
        }
    } else {
        const int64_t first = int64_t(block) * data.GetLinesPerBlock();
        const int64_t end = std::min(first + data.GetLinesPerBlock(), m_device->GetSampleCount());
        for (int64_t at = first; at < end;) {
            if (!IsCached(at, 1)) {
                const int want = int(std::min<int64_t>(end - at, std::max(1, kMinBufferBytes / std::max(1, m_lineBytes))));
                const int got = Read(at, want, 0);
                if (got <= 0)
                    break;
            }
            const int64_t stop = std::min(end, m_cachedFirst + m_cachedCount);
            for (int64_t i = at; i < stop; ++i) {
                void* line = LineAt(i);
                for (int c = 0; c < channels; ++c) {
                    const int ch = m_device->GetDataChannel(c);
                    double high = 0.0, low = 0.0;
                    int status = m_device->GetValue(line, ch, high, 0);
                    low = high;
                    if (status == 0 && m_device->GetDataFormat() == 1)
                        status = m_device->GetValue(line, ch, low, 1);
                    if (status != 0 && target.channels[size_t(c)].status == 0)
                        target.channels[size_t(c)].status = status; // the first one of the block
                    found[size_t(c)].Later(high, i, low, i);
                }
            }
            at = stop;
        }
    }
    for (int c = 0; c < channels; ++c) {
        CBlockData::ChannelRecord& r = target.channels[size_t(c)];
        r.maximum = found[size_t(c)].maximum;
        r.minimum = found[size_t(c)].minimum;
        r.maxPosition = found[size_t(c)].maxPosition;
        r.minPosition = found[size_t(c)].minPosition;
    }
    target.computed = 1;
    return 0;
}

int CDeviceData::ScanBlockLevel(int level, int channel, int64_t position, int64_t count, Extremes& result, int second)
{
    if (count < 1)
        return 0;
    double maximum = 0.0, minimum = 0.0;
    int64_t maxPos = 0, minPos = 0;
    const int r = GetMaxMinValueBlock(level, channel, position, count, maximum, minimum, &maxPos, &minPos, second);
    if (r == 0) {
        result.set = true;
        result.maximum = maximum, result.minimum = minimum;
        result.hasMax = !std::isnan(maximum);
        result.hasMin = !std::isnan(minimum);
        result.maxPosition = maxPos, result.minPosition = minPos;
    }
    return r;
}

int CDeviceData::GetMaxMinValueBlock(int level, int channel, int64_t position, int64_t count, double& maximum,
                                     double& minimum, int64_t* maxPosition, int64_t* minPosition, int second)
{
    const int record = ChannelRecordIndex(channel);
    if (level >= m_levels || record < 0)
        return GetMaxMinValuePlain(channel, position, count, maximum, minimum, maxPosition, minPosition, second);
    CBlockData& data = *m_blocks[size_t(level)];
    const int64_t lines = data.GetLinesPerBlock();
    const int64_t first = (position + lines - 1) / lines;
    const int64_t last = std::min<int64_t>((position + count) / lines, data.GetBlockCount());
    if (first >= last) {
        if (level + 1 >= m_levels)
            return GetMaxMinValuePlain(channel, position, count, maximum, minimum, maxPosition, minPosition, second);
        return GetMaxMinValueBlock(level + 1, channel, position, count, maximum, minimum, maxPosition, minPosition,
                                   second);
    }
    Extremes whole;
    int status = 0;
    for (int64_t b = first; b < last; ++b) {
        if (!data.GetBlock(int32_t(b)).computed)
            GetBlockMaxMinValue(level, int32_t(b), second);
        const CBlockData::ChannelRecord& r = data.GetBlock(int32_t(b)).channels[size_t(record)];
        whole.Later(r.maximum, r.maxPosition, r.minimum, r.minPosition);
        if (status == 0 && r.status != 0)
            status = r.status;
    }
    // A part outside the whole blocks lies inside one neighbouring block; when
    // that block is known and its extremes cannot beat the current ones, the
    // part need not be read.
    auto cannotChange = [&](int64_t b, bool earlier) {
        if (b < 0 || b >= data.GetBlockCount() || !data.GetBlock(int32_t(b)).computed)
            return false;
        const CBlockData::ChannelRecord& r = data.GetBlock(int32_t(b)).channels[size_t(record)];
        if (r.status != 0)
            return false;
        return earlier ? (r.maximum < whole.maximum && r.minimum > whole.minimum)
                       : (r.maximum <= whole.maximum && r.minimum >= whole.minimum);
    };
    Extremes result;
    const int64_t headEnd = first * lines;
    if (position < headEnd && !cannotChange(first - 1, true)) {
        Extremes head;
        const int r = ScanBlockLevel(level + 1, channel, position, headEnd - position, head, second);
        if (r < 0)
            return r;
        // A sample the device reports as invalid ends the scan: the answer
        // then says so instead of passing for the whole range.
        if (r > 0 && status == 0)
            status = r;
        result = head;
    }
    Extremes combined = whole;
    combined.Earlier(result);
    const int64_t tailStart = last * lines;
    if (tailStart < position + count && !cannotChange(last, false)) {
        Extremes tail;
        const int r = ScanBlockLevel(level + 1, channel, tailStart, position + count - tailStart, tail, second);
        if (r < 0)
            return r;
        if (r > 0 && status == 0)
            status = r;
        if (tail.set)
            combined.Later(tail.maximum, tail.maxPosition, tail.minimum, tail.minPosition);
    }
    maximum = combined.maximum;
    minimum = combined.minimum;
    if (maxPosition)
        *maxPosition = combined.maxPosition;
    if (minPosition)
        *minPosition = combined.minPosition;
    return status;
}

int CDeviceData::GetMaxMinValue(int channel, int64_t position, long count, double& maximum, double& minimum,
                                int64_t* maxPosition, int64_t* minPosition, int second)
{
    if (!m_device)
        return kNoDevice;
    if (position < 0 || count < 1)
        return kBadArgument;
    std::lock_guard lock(m_lock);
    if (m_blockBuilt && m_levels >= 1)
        return GetMaxMinValueBlock(0, channel, position, count, maximum, minimum, maxPosition, minPosition, second);
    return GetMaxMinValuePlain(channel, position, count, maximum, minimum, maxPosition, minPosition, second);
}

// CDeviceData's block cache: how each channel's samples compare, scanning
// lines in bulk, and building the blocks of the kept levels.

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "framework/Device.h"
#include "framework/DeviceCommon.h"
#include "framework/DeviceData.h"
#include "platform/core/Bytes.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The key of a raw sample: it orders as the converted values do.
double KeyOf(bool rising, int32_t raw) { return rising ? double(raw) : -double(raw); }

bool SameConversion(int statusA, double a, int statusB, double b)
{
    return statusA == statusB && (std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b)));
}

} // namespace

// ---- how channels compare ----

int CDeviceData::SampleWidth()
{
    switch (m_device->GetDeviceCommonInf()->GetDataType()) {
    case 0: return 1;
    case 1: return 2;
    default: return 0; // wider samples are converted one by one
    }
}

// Once per cache: where each channel's samples lie, and the levels' tables
// laid out for it.
void CDeviceData::PrepareSlotOrders()
{
    const int channels = StoredLevels() > 0 ? m_blocks[0]->GetChannelCount() : 0;
    if (int(m_slots.size()) == channels && (channels == 0 || m_blocks[0]->HasColumns()))
        return;
    m_slots.assign(size_t(channels), {});
    m_validStale = true;
    std::vector<CBlockData::ColumnKind> kinds(static_cast<size_t>(channels));
    for (int c = 0; c < channels; ++c) {
        LayOutSlot(m_slots[size_t(c)], m_device->GetDataChannel(c));
        kinds[size_t(c)] = m_slots[size_t(c)].kind == SlotOrder::kRaw ? CBlockData::kRawRising : CBlockData::kValues;
    }
    SetColumns(kinds);
}

// Every kept level keeps positions (a few bytes a record): a query whose
// extreme lies in a whole block never reads that block's lines again. A
// level whose tables cannot be had is dropped with the finer ones.
void CDeviceData::SetColumns(const std::vector<CBlockData::ColumnKind>& kinds)
{
    for (int level = 0; level < StoredLevels(); ++level)
        if (!m_blocks[size_t(level)]->SetColumns(kinds, true)) {
            m_blocks.resize(size_t(level));
            m_levels = level;
            ++m_blockGeneration; // whoever holds a level starts again
            break;
        }
}

// A channel that cannot be compared by raw sample (record -1: none, as when
// the device reads its lines otherwise than its sample offsets say) is
// compared by value from now on; every block is computed again.
void CDeviceData::SwitchToValues(int record)
{
    std::vector<CBlockData::ColumnKind> kinds;
    m_validStale = true;
    for (size_t c = 0; c < m_slots.size(); ++c) {
        SlotOrder& order = m_slots[c];
        if (record < 0 || size_t(record) == c)
            order.kind = SlotOrder::kByValue;
        kinds.push_back(order.kind == SlotOrder::kByValue ? CBlockData::kValues
                        : order.Rising()                  ? CBlockData::kRawRising
                                                          : CBlockData::kRawFalling);
    }
    SetColumns(kinds);
    ++m_blockGeneration;
}

int32_t CDeviceData::RawAt(const SlotOrder& order, int second, const uint8_t* line)
{
    const uint8_t* p = line + order.offset[second];
    return order.width == 2 ? int32_t(platform::GetI16LE(p)) : int32_t(p[0]);
}

// The device's own conversion of one raw sample. GetValue would check the
// channel and find the sample in a line first: the channel was checked
// once, and the sample is here.
int CDeviceData::ConvertRaw(const SlotOrder& order, int32_t raw, double& value)
{
    uint8_t sample[2];
    if (order.width == 2)
        platform::PutI16LE(sample, int16_t(raw));
    else
        sample[0] = uint8_t(raw);
    int status = 0;
    value = m_device->Calc(order.channel, static_cast<const void*>(sample), &status);
    return status;
}

// Where a channel's samples lie, when they are samples the block cache can
// compare raw.
void CDeviceData::LayOutSlot(SlotOrder& order, int channel)
{
    order = {};
    order.channel = channel;
    order.values = m_device->GetDataFormat() == 1 ? 2 : 1;
    const int width = SampleWidth();
    if (width == 0 || m_lineBytes % width != 0)
        return;
    if (!m_device->GetAmpEnable(channel))
        return; // every sample answers that, by value
    for (int second = 0; second < order.values; ++second) {
        const int offset = m_device->GetSampleOffset(channel, second);
        if (offset < 0 || offset > m_lineBytes - width || offset % width != 0)
            return;
        order.offset[second] = offset;
        order.slot[second] = offset / width;
    }
    order.width = width;
    order.kind = SlotOrder::kRaw;
}

// One more raw value, converted, next to those looked at (above them when
// upward): false when the conversions seen so far no longer order exactly as
// the raw values do. valid says whether it joined the run of valid values.
bool CDeviceData::LookAtRaw(SlotOrder& order, int32_t raw, bool upward, double value, int status, bool& valid)
{
    valid = false;
    if (status != 0 || std::isnan(value))
        return true; // invalid, outside the run
    if (order.validLow > order.validHigh) {
        order.validLow = order.validHigh = raw;
        order.valueLow = order.valueHigh = value;
        valid = true;
        return true;
    }
    if (upward ? order.validHigh != raw - 1 : order.validLow != raw + 1)
        return false; // a second run of valid values
    const double next = upward ? order.valueHigh : order.valueLow;
    const int step = upward ? (value > next ? 1 : value < next ? -1 : 0) : (value < next ? 1 : value > next ? -1 : 0);
    if (step == 0 || (order.direction != 0 && step != order.direction))
        return false;
    order.direction = step;
    if (upward)
        order.validHigh = raw, order.valueHigh = value;
    else
        order.validLow = raw, order.valueLow = value;
    valid = true;
    return true;
}

// The raw values looked at widened to `to` (upward: above them, else below),
// those in between looked at in order; false when the channel can no longer
// be compared raw. A tentative widening stops, without failing, before a
// value that would break the order and after one that is invalid: it looks at
// values no sample has shown yet.
bool CDeviceData::WidenRaws(SlotOrder& order, int32_t to, bool upward, bool tentative)
{
    constexpr int kBatch = 256;
    double values[kBatch];
    int statuses[kBatch];
    while (upward ? order.checkedHigh < to : order.checkedLow > to) {
        const int n = int(std::min<int64_t>(kBatch, upward ? int64_t(to) - order.checkedHigh
                                                           : int64_t(order.checkedLow) - to));
        const int32_t first = upward ? order.checkedHigh + 1 : order.checkedLow - n;
        m_device->CalcRaws(order.channel, first, n, values, statuses);
        int k = 0;
        // Most often the run of valid values goes on through the batch in
        // its known direction: checked in one tight pass.
        const bool adjacent = upward ? order.validHigh == order.checkedHigh : order.validLow == order.checkedLow;
        if (order.direction != 0 && order.validLow <= order.validHigh && adjacent) {
            const bool rising = (order.direction > 0) == upward; // values grow as k does
            double last = upward ? order.valueHigh : order.valueLow;
            for (; k < n; ++k) {
                const double v = values[upward ? k : n - 1 - k];
                // NaN fails both comparisons: it ends the pass, as a status does.
                if (statuses[upward ? k : n - 1 - k] != 0 || !(rising ? v > last : v < last))
                    break;
                last = v;
            }
            if (k > 0) {
                const int32_t reached = upward ? first + k - 1 : first + n - k;
                if (upward)
                    order.validHigh = order.checkedHigh = reached, order.valueHigh = last;
                else
                    order.validLow = order.checkedLow = reached, order.valueLow = last;
            }
        }
        for (; k < n; ++k) {
            const int i = upward ? k : n - 1 - k;
            const int32_t raw = first + i;
            bool valid = false;
            const bool holds = LookAtRaw(order, raw, upward, values[i], statuses[i], valid);
            if (!holds && tentative)
                return true;
            (upward ? order.checkedHigh : order.checkedLow) = raw;
            if (!holds)
                return false;
            if (tentative && !valid)
                return true;
        }
    }
    return true;
}

// Raw values low..high of a channel looked at, those not yet looked at each
// once; false when the channel can no longer be compared raw. Once a valid
// value is known, its neighbours are looked at too, so that the direction is
// known before any key is made (or never matters: a single valid value).
// A side that grows takes a margin of values beyond it as well, where they
// keep the order: samples rise and fall gradually, and without it nearly
// every run of a slope would meet a value not looked at yet and be kept
// channel by channel instead of all channels at once.
bool CDeviceData::CoverRaws(int record, int32_t low, int32_t high)
{
    constexpr int32_t kMargin = 512;
    SlotOrder& order = m_slots[size_t(record)];
    if (order.checkedLow <= low && high <= order.checkedHigh)
        return true;
    m_validStale = true;
    const int32_t lowest = order.width == 1 ? 0 : INT16_MIN;
    const int32_t highest = order.width == 1 ? UINT8_MAX : INT16_MAX;
    if (order.checkedLow > order.checkedHigh)
        order.checkedLow = low, order.checkedHigh = low - 1;
    const bool growsUp = high > order.checkedHigh, growsDown = low < order.checkedLow;
    const int before = order.direction;
    if (!WidenRaws(order, high, true, false) || !WidenRaws(order, low, false, false))
        return false;
    if (order.direction == 0 && order.validLow <= order.validHigh) {
        if (order.validHigh == order.checkedHigh && order.checkedHigh < highest &&
            !WidenRaws(order, order.checkedHigh + 1, true, false))
            return false;
        if (order.direction == 0 && order.validLow == order.checkedLow && order.checkedLow > lowest &&
            !WidenRaws(order, order.checkedLow - 1, false, false))
            return false;
    }
    if (growsUp && order.validHigh == order.checkedHigh)
        WidenRaws(order, std::min(highest, order.checkedHigh + kMargin), true, true);
    if (growsDown && order.validLow == order.checkedLow)
        WidenRaws(order, std::max(lowest, order.checkedLow - kMargin), false, true);
    if (order.direction != before)
        for (auto& level : m_blocks)
            level->SetFalling(record, order.direction < 0);
    return true;
}

// A device whose GetValue does not read the samples where GetSampleOffset
// says would be misread by the raw comparison: one line of each read is
// checked against it.
bool CDeviceData::SlotOrdersHold(const uint8_t* line)
{
    for (const SlotOrder& order : m_slots) {
        if (order.kind != SlotOrder::kRaw)
            continue;
        for (int second = 0; second < order.values; ++second) {
            double expected = 0.0, seen = 0.0;
            const int a = ConvertRaw(order, RawAt(order, second, line), expected);
            const int b = m_device->GetValue(const_cast<uint8_t*>(line), order.channel, seen, second);
            if (!SameConversion(a, expected, b, seen))
                return false;
        }
    }
    return true;
}

double CDeviceData::KeyToValue(const SlotOrder& order, double key)
{
    if (order.kind != SlotOrder::kRaw || std::isnan(key))
        return key;
    double value = 0.0;
    const int32_t raw = int32_t(order.Rising() ? key : -key);
    return ConvertRaw(order, raw, value) == 0 ? value : kNaN;
}

// ---- decoding values ----

void CDeviceData::Decoder::Drop()
{
    Forget();
    values.reset();
    known.clear();
    flagged.clear();
}

void CDeviceData::Decoder::Forget()
{
    learntLow = 1;
    learntHigh = 0;
    std::fill(known.begin(), known.end(), 0);
    std::fill(flagged.begin(), flagged.end(), 0);
    statuses.clear();
}

// A channel is decoded once it is read in bulk, run after run (its raw
// values are then met again and again); a reader keeps the tables of a few
// channels, those read last.
CDeviceData::Decoder* CDeviceData::DecoderFor(int channel, int second, int count)
{
    constexpr int64_t kDecodeAfter = 65536; // values asked for before a table is made
    constexpr int kMostTables = 16;
    const int type = ReadType();
    Decoder* d = nullptr;
    for (auto& kept : m_decoders)
        if (kept->order.channel == channel && kept->second == second) {
            if (kept->lineBytes != m_lineBytes || kept->readType != type)
                kept.reset(); // made for other lines
            else
                d = kept.get();
            break;
        }
    if (!d) {
        m_decoders.erase(std::remove(m_decoders.begin(), m_decoders.end(), nullptr), m_decoders.end());
        auto made = std::make_unique<Decoder>();
        made->order.channel = channel;
        made->second = second;
        made->lineBytes = m_lineBytes;
        made->readType = type;
        const int width = SampleWidth();
        const int offset = width > 0 && second >= 0 && second <= 1 ? m_device->GetSampleOffset(channel, second) : -1;
        made->usable = width > 0 && offset >= 0 && offset <= m_lineBytes - width && offset % width == 0;
        made->order.width = width;
        if (made->usable)
            made->order.offset[second] = offset;
        made->bias = width == 2 ? 32768 : 0;
        m_decoders.push_back(std::move(made));
        d = m_decoders.back().get();
    }
    d->asked += count;
    d->used = ++m_decoderClock;
    // Only a recording opened for analysis: a live device's channels may be
    // set otherwise while they record.
    if (!d->usable || (!d->values && d->asked < kDecodeAfter) || !m_device->IsAnalyzeMode())
        return nullptr;
    if (!d->values) {
        int tables = 0;
        Decoder* oldest = nullptr;
        for (auto& other : m_decoders)
            if (other->values) {
                ++tables;
                if (!oldest || other->used < oldest->used)
                    oldest = other.get();
            }
        if (tables >= kMostTables && oldest)
            oldest->Drop();
        const size_t n = d->order.width == 2 ? 65536 : 256;
        try {
            d->values = std::make_unique_for_overwrite<double[]>(n);
            d->known.assign(n / 64, 0);
            d->flagged.assign(n / 64, 0);
        } catch (const std::bad_alloc&) {
            d->Drop();
            return nullptr;
        }
    }
    return d;
}

void CDeviceData::LearnRaw(Decoder& d, int32_t raw)
{
    double value = 0.0;
    const int status = ConvertRaw(d.order, raw, value);
    KeepRaw(d, raw, value, status);
}

void CDeviceData::KeepRaw(Decoder& d, int32_t raw, double value, int status)
{
    const size_t k = size_t(raw + d.bias);
    d.values[k] = value;
    d.known[k / 64] |= uint64_t(1) << (k % 64);
    if (status != 0) {
        d.flagged[k / 64] |= uint64_t(1) << (k % 64);
        d.statuses[raw] = status;
    }
}

// One line of the lines about to be decoded read by the device itself: a
// conversion changed since its values were kept has them forgotten; a device
// that reads its lines otherwise than its sample offsets say is read by
// GetValue from then on.
bool CDeviceData::DecoderHolds(Decoder& d, const uint8_t* line)
{
    const int32_t raw = RawAt(d.order, d.second, line);
    double seen = 0.0;
    const int seenStatus = m_device->GetValue(const_cast<uint8_t*>(line), d.order.channel, seen, d.second);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const bool learntNow = !d.Known(raw);
        if (learntNow)
            LearnRaw(d, raw);
        const size_t k = size_t(raw + d.bias);
        const int status = (d.flagged[k / 64] >> (k % 64)) & 1 ? d.statuses[raw] : 0;
        if (SameConversion(status, d.values[k], seenStatus, seen))
            return true;
        if (learntNow)
            break;
        d.Forget();
    }
    d.usable = false;
    d.Drop();
    return false;
}

// Lines [first, end) of the buffer decoded into values and statuses, each as
// the device's GetValue reads it (its contract: the conversion of the sample
// at its sample offset); false when the device does not keep to that.
bool CDeviceData::DecodeValues(Decoder& d, int64_t first, int64_t end, double* values, int* status, bool skipZeros)
{
    const uint8_t* lines = m_buffer.data() + (first - m_cachedFirst) * m_lineBytes;
    if (first >= end || !DecoderHolds(d, lines))
        return first >= end;
    const int64_t n = end - first;
    const uint8_t* const samples = lines + d.order.offset[d.second];
    const int stride = m_lineBytes;
    const bool wide = d.order.width == 2;
    auto rawAt = [&](int64_t i) {
        const uint8_t* p = samples + i * stride;
        return wide ? int32_t(platform::GetI16LE(p)) : int32_t(p[0]);
    };
    // Every raw value between the lowest and the highest met is converted
    // (each once for the decoder's life), so that a run is a table look-up
    // once its values' span is known.
    auto learnSpan = [&](int32_t from, int32_t to) {
        constexpr int kBatch = 256;
        double converted[kBatch];
        int statuses[kBatch];
        for (int32_t at = from; at <= to; at += kBatch) {
            const int n = int(std::min<int64_t>(kBatch, int64_t(to) - at + 1));
            m_device->CalcRaws(d.order.channel, at, n, converted, statuses);
            for (int k = 0; k < n; ++k)
                if (!d.Known(at + k))
                    KeepRaw(d, at + k, converted[k], statuses[k]);
        }
    };
    auto learnUpTo = [&](int32_t raw) {
        const bool none = d.learntLow > d.learntHigh;
        if (none)
            learnSpan(raw, raw);
        else if (raw < d.learntLow)
            learnSpan(raw, d.learntLow - 1);
        else if (raw > d.learntHigh)
            learnSpan(d.learntHigh + 1, raw);
        d.learntLow = none ? raw : std::min(raw, d.learntLow);
        d.learntHigh = none ? raw : std::max(raw, d.learntHigh);
    };
    // The span learnt so far is kept in registers: the loop reads samples,
    // checks them against the span and looks their values up, two at a
    // time; a raw value outside the span has the span widened to it first.
    const double* table = d.values.get() + d.bias;
    auto lookUp = [&](auto raw) {
        learnUpTo(raw(samples));
        int32_t low = d.learntLow;
        uint32_t span = uint32_t(d.learntHigh - low);
        auto outside = [&](int32_t r) { return uint32_t(r - low) > span; };
        int64_t i = 0;
        for (const uint8_t* p = samples; i + 2 <= n; i += 2, p += 2 * stride) {
            int32_t r0 = raw(p), r1 = raw(p + stride);
            if (outside(r0) | outside(r1)) {
                learnUpTo(raw(p));
                learnUpTo(raw(p + stride));
                low = d.learntLow;
                span = uint32_t(d.learntHigh - low);
                r0 = raw(p), r1 = raw(p + stride);
            }
            values[i] = table[r0];
            values[i + 1] = table[r1];
        }
        if (i < n) {
            const int32_t r = raw(samples + i * stride);
            learnUpTo(r);
            values[i] = table[r];
        }
    };
    if (wide)
        lookUp([](const uint8_t* p) { return int32_t(platform::GetI16LE(p)); });
    else
        lookUp([](const uint8_t* p) { return int32_t(p[0]); });
    if (!status)
        return true;
    // With a status met the run's are written whatever skipZeros says.
    if (d.statuses.empty()) {
        if (!skipZeros)
            std::fill(status, status + n, 0);
        return true;
    }
    for (int64_t i = 0; i < n; ++i) {
        const int32_t raw = rawAt(i);
        const size_t k = size_t(raw + d.bias);
        status[i] = (d.flagged[k / 64] >> (k % 64)) & 1 ? d.statuses[raw] : 0;
    }
    return true;
}

// ---- scanning lines ----

// Lines one at a time: for a channel compared by value, or lines holding
// invalid samples. Either value of a pair may be its high or its low, as for
// a plain scan. Keys or values, as the channel compares.
void CDeviceData::ScanLines(const SlotOrder& order, const uint8_t* lines, int64_t firstLine, int64_t count,
                            Extremes& found, int32_t& status)
{
    const bool byValue = order.kind != SlotOrder::kRaw;
    const bool rising = order.Rising();
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t* line = lines + i * m_lineBytes;
        const int64_t at = firstLine + i;
        double high = kNaN, low = kNaN;
        if (!byValue) {
            bool valid = true;
            for (int second = 0; second < order.values; ++second) {
                const int32_t raw = RawAt(order, second, line);
                const double key = KeyOf(rising, raw);
                if (!order.Valid(raw))
                    valid = false;
                else if (std::isnan(high))
                    high = low = key;
                else
                    high = std::max(high, key), low = std::min(low, key);
            }
            if (valid) {
                found.Later(high, at, low, at);
                continue;
            }
        }
        double highValue = 0.0, lowValue = 0.0;
        const int s = ReadLine(const_cast<uint8_t*>(line), order.channel, highValue, lowValue);
        if (s != 0) {
            if (status == 0)
                status = s;
            high = low = kNaN;
        } else if (byValue) {
            high = highValue, low = lowValue;
        }
        // else: without a status an invalid sample converts to no number;
        // the other value of its pair, when valid, still counts.
        found.Later(high, at, low, at);
    }
}

// One run of the raw scan folded into one channel's extremes (keys): from
// the scan's extremes when every sample of the run is valid, else line by
// line. False when the channel can no longer be compared raw.
bool CDeviceData::ScanRun(Scan& scan, int run, int64_t start, int64_t count, const uint8_t* lines, int record,
                          Extremes& found, int32_t& status)
{
    size_t at[2] = {};
    int32_t low = INT32_MAX, high = INT32_MIN;
    {
        const SlotOrder& order = m_slots[size_t(record)];
        for (int second = 0; second < order.values; ++second) {
            at[second] = size_t(run) * size_t(scan.slots) + size_t(order.slot[second] - scan.firstSlot);
            low = std::min(low, scan.Low(at[second]));
            high = std::max(high, scan.High(at[second]));
        }
    }
    {
        const SlotOrder& order = m_slots[size_t(record)];
        if ((low < order.checkedLow || high > order.checkedHigh) && !CoverRaws(record, low, high))
            return false;
    }
    const SlotOrder& order = m_slots[size_t(record)];
    if (!order.Valid(low) || !order.Valid(high)) {
        ScanLines(order, lines, start, count, found, status);
        return true;
    }
    // A falling conversion takes its largest value from the smallest sample.
    // Either value of a pair may hold the run's extremes; on a tie the
    // earlier line.
    const bool rising = order.Rising();
    double highKey = kNaN, lowKey = kNaN;
    int64_t highAt = start, lowAt = start;
    for (int second = 0; second < order.values; ++second) {
        const size_t i = at[second];
        const double h = rising ? double(scan.High(i)) : -double(scan.Low(i));
        const double l = rising ? double(scan.Low(i)) : -double(scan.High(i));
        const int64_t hAt = start + (rising ? scan.highAt[i] : scan.lowAt[i]);
        const int64_t lAt = start + (rising ? scan.lowAt[i] : scan.highAt[i]);
        if (second == 0 || h > highKey || (h == highKey && hAt < highAt))
            highKey = h, highAt = hAt;
        if (second == 0 || l < lowKey || (l == lowKey && lAt < lowAt))
            lowKey = l, lowAt = lAt;
    }
    found.Later(highKey, highAt, lowKey, lowAt);
    return true;
}

void CDeviceData::ForgetPieces()
{
    for (Piece& p : m_pieces)
        p.first = -1, p.count = 0;
    m_piecesTotal = -1;
}

// Lines [position, position + count) into one of the cache's own pieces,
// with room after them for the raw scan's whole registers; the lines read
// (fewer at the end of the recording), or the reader's error. Lines a kept
// piece holds are not read again while the recording stays as it is. A bulk
// read (of blocks being built, for every channel at once) goes to the piece
// of the long reads whatever its length: nothing asks for its lines again,
// and the short pieces keep theirs.
int CDeviceData::ReadLines(int64_t position, int64_t count, const uint8_t*& lines, bool bulk)
{
    const int type = ReadType();
    const int64_t total = m_device->GetSampleCount();
    const bool still = m_device->GetMonitorFlag() == 0; // the recording does not grow
    if (!still || total != m_piecesTotal || type != m_piecesType ||
        m_lineBytes != m_piecesLineBytes) {
        ForgetPieces();
        m_piecesTotal = total;
        m_piecesType = type;
        m_piecesLineBytes = m_lineBytes;
    }
    const int64_t wanted = std::min(count, total - position);
    if (wanted >= 1 && still)
        for (Piece& p : m_pieces)
            if (p.first >= 0 && position >= p.first && position + wanted <= p.first + p.count) {
                p.used = ++m_pieceClock;
                m_keptRead = true;
                lines = p.lines + (position - p.first) * m_lineBytes;
                return int(wanted);
            }
    m_keptRead = false;
    // Lines start on a cache line: the scan's wide loads then never straddle two.
    constexpr size_t kAlign = 64;
    const int64_t lineBytes = std::max(1, m_lineBytes);
    // A query reads the parts of its range outside whole blocks once for all
    // its channels. Where queries walk forward, a short read takes the rest
    // of the finest block it ends in: the next query (the next few samples,
    // or the other part of that block) most often wants them, and lines
    // further on come with the next blocks.
    const bool isShort = !bulk && count * lineBytes <= kShortPieceBytes;
    const int64_t asked = count;
    if (m_walking && isShort && wanted >= 1 && still && StoredLevels() > 0) {
        const int64_t perBlock = m_blocks.back()->GetLinesPerBlock();
        const int64_t blockEnd = std::min(((position + count - 1) / perBlock + 1) * perBlock, total);
        count = std::max(count, std::min(blockEnd - position, kShortPieceBytes / lineBytes));
    }
    const int64_t bytes = count * lineBytes + kScanPaddingBytes + int64_t(kAlign);
    Piece* piece = &m_pieces[0];
    if (isShort) {
        Piece* last = nullptr;
        for (int i = 1; i < kPieces; ++i) {
            if (i == 1 || m_pieces[i].used < piece->used)
                piece = &m_pieces[i];
            if (!last || m_pieces[i].used > last->used)
                last = &m_pieces[i];
        }
        // A walk that has gone past the piece it read last reads into that
        // piece again: its lines are behind the walk, and the same few
        // hundred kilobytes, written and scanned again and again, stay in
        // the processor's cache where a round of pieces would not.
        if (m_walking && last->first >= 0 && position >= last->first + last->count)
            piece = last;
    }
    piece->first = -1;
    piece->count = 0;
    // Not cleared: the device writes the lines, and the scan reads past them
    // only into lanes it drops.
    if (piece->size < size_t(bytes / 2 + 1)) {
        // New memory costs far more than its bytes (its pages are had and,
        // when given back, unmapped): the piece of the long reads is had
        // once for the longest, a short one in steps of 64 kB.
        constexpr int64_t kStep = int64_t(64) << 10;
        const int64_t longest = std::max(m_bulkBytes, lineBytes) + kScanPaddingBytes + int64_t(kAlign);
        const int64_t had = isShort ? (bytes + kStep - 1) / kStep * kStep : std::max(bytes, longest);
        try {
            piece->data = platform::PageArray<int16_t>(size_t(had / 2 + 1));
        } catch (const std::bad_alloc&) {
            piece->data.reset();
            piece->size = 0;
            return kNoMemory;
        }
        piece->size = size_t(had / 2 + 1);
    }
    const uintptr_t at = reinterpret_cast<uintptr_t>(piece->data.get());
    int16_t* aligned = piece->data.get() + ((kAlign - at % kAlign) % kAlign) / sizeof(int16_t);
    const int got = m_device->Read(position, int(count), aligned, type);
    lines = reinterpret_cast<const uint8_t*>(aligned);
    if (got < 0)
        return kReadFailed;
    piece->lines = lines;
    piece->first = position;
    piece->count = std::min<int64_t>(got, count);
    piece->used = ++m_pieceClock;
    return int(std::min(piece->count, asked));
}

// ---- building blocks ----

// The common case of building the finest kept level: a run of the raw scan
// that is a whole block, of raw channels whose samples in it are all valid.
// Their records are written at once; their part of the block above is kept
// as keys (numbers, so the comparisons compile to selects: which block wins
// is random) and joined with the rest when that block is written.
struct CDeviceData::RawRunKeeper {
    std::vector<int32_t> highKey, lowKey;
    std::vector<int64_t> highAt, lowAt;
    std::vector<uint8_t> has;

    void Reset(size_t channels)
    {
        highKey.assign(channels, 0), lowKey.assign(channels, 0);
        highAt.assign(channels, 0), lowAt.assign(channels, 0);
        has.assign(channels, 0);
    }
    // Into one channel's extremes of the block above: the larger key wins,
    // on a tie the earlier line (the parts may come in any order).
    void JoinInto(size_t c, Extremes& e) const
    {
        if (!has[c])
            return;
        const double high = highKey[c], low = lowKey[c];
        if (!e.hasMax || high > e.maximum || (high == e.maximum && highAt[c] < e.maxPosition))
            e.maximum = high, e.maxPosition = highAt[c];
        if (!e.hasMin || low < e.minimum || (low == e.minimum && lowAt[c] < e.minPosition))
            e.minimum = low, e.minPosition = lowAt[c];
        e.set = e.hasMax = e.hasMin = true;
    }
};

#if defined(__x86_64__)
namespace {

// KeepRawRun where every channel is compared raw, rises, holds one 16-bit
// sample a line at slot c, and the level keeps two-byte offsets: sixteen
// channels to a register. False (nothing kept) when a sample of the run lies
// outside its channel's valid raw values.
struct RawRunColumns {
    const int16_t *high, *low, *highAt, *lowAt; // the scan's, channel c at c
    const int16_t *validLow, *validHigh;
    int channels; // a multiple of 16
};
struct KeeperColumns {
    int32_t *highKey, *lowKey;
    int64_t *highAt, *lowAt;
    uint8_t* has;
};

#define KX_AVX2 __attribute__((target("avx2"), always_inline)) inline
KX_AVX2 __m256i Load(const void* p) { return _mm256_loadu_si256(static_cast<const __m256i*>(p)); }
KX_AVX2 void Store(void* p, __m256i v) { _mm256_storeu_si256(static_cast<__m256i*>(p), v); }
// The lower (part 0) or upper (part 1) half of a register.
KX_AVX2 __m128i Half(__m256i v, int part) { return part ? _mm256_extracti128_si256(v, 1) : _mm256_castsi256_si128(v); }
#undef KX_AVX2

__attribute__((target("avx2"))) bool KeepRisingRun16(const RawRunColumns& in, int16_t* raw, uint8_t* offsets,
                                                     const KeeperColumns* above, int64_t start)
{
    for (int c = 0; c < in.channels; c += 16) {
        const __m256i high = Load(in.high + c), low = Load(in.low + c);
        const __m256i outside = _mm256_or_si256(_mm256_cmpgt_epi16(Load(in.validLow + c), low),
                                                _mm256_cmpgt_epi16(high, Load(in.validHigh + c)));
        if (!_mm256_testz_si256(outside, outside))
            return false;
    }
    const __m256i start64 = _mm256_set1_epi64x(start);
    for (int c = 0; c < in.channels; c += 16) {
        const __m256i high = Load(in.high + c), low = Load(in.low + c);
        const __m256i highAt = Load(in.highAt + c), lowAt = Load(in.lowAt + c);
        // Records (maximum, minimum) and offsets, channel after channel.
        const __m256i r0 = _mm256_unpacklo_epi16(high, low), r1 = _mm256_unpackhi_epi16(high, low);
        Store(raw + 2 * c, _mm256_permute2x128_si256(r0, r1, 0x20));
        Store(raw + 2 * c + 16, _mm256_permute2x128_si256(r0, r1, 0x31));
        const __m256i o0 = _mm256_unpacklo_epi16(highAt, lowAt), o1 = _mm256_unpackhi_epi16(highAt, lowAt);
        Store(offsets + 4 * c, _mm256_permute2x128_si256(o0, o1, 0x20));
        Store(offsets + 4 * c + 32, _mm256_permute2x128_si256(o0, o1, 0x31));
        if (!above)
            continue;
        // The block above: a strictly larger (smaller) sample takes it, the
        // first run of the block takes it whatever it holds.
        const __m256i first = _mm256_cmpeq_epi16(
            _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(above->has + c))),
            _mm256_setzero_si256());
        for (int half = 0; half < 2; ++half) {
            const int at = c + 8 * half;
            const __m256i h = _mm256_cvtepi16_epi32(Half(high, half)), l = _mm256_cvtepi16_epi32(Half(low, half));
            const __m256i f = _mm256_cvtepi16_epi32(Half(first, half));
            const __m256i oldHigh = Load(above->highKey + at), oldLow = Load(above->lowKey + at);
            const __m256i up = _mm256_or_si256(f, _mm256_cmpgt_epi32(h, oldHigh));
            const __m256i down = _mm256_or_si256(f, _mm256_cmpgt_epi32(oldLow, l));
            Store(above->highKey + at, _mm256_blendv_epi8(oldHigh, h, up));
            Store(above->lowKey + at, _mm256_blendv_epi8(oldLow, l, down));
            const __m256i hAt = _mm256_cvtepi16_epi32(Half(highAt, half)), lAt = _mm256_cvtepi16_epi32(Half(lowAt, half));
            for (int q = 0; q < 2; ++q) {
                int64_t* hp = above->highAt + at + 4 * q;
                int64_t* lp = above->lowAt + at + 4 * q;
                Store(hp, _mm256_blendv_epi8(Load(hp), _mm256_add_epi64(start64, _mm256_cvtepu32_epi64(Half(hAt, q))),
                                             _mm256_cvtepi32_epi64(Half(up, q))));
                Store(lp, _mm256_blendv_epi8(Load(lp), _mm256_add_epi64(start64, _mm256_cvtepu32_epi64(Half(lAt, q))),
                                             _mm256_cvtepi32_epi64(Half(down, q))));
            }
        }
        _mm_storeu_si128(reinterpret_cast<__m128i*>(above->has + c), _mm_set1_epi8(1));
    }
    return true;
}

bool HasAvx2()
{
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

} // namespace
#endif

// KeepRisingRun16 for a run of this cache's scan, where the channels are as
// it needs them; false otherwise, or when it kept nothing.
bool CDeviceData::KeepRawRunTogether(const Scan& scan, int64_t run, int64_t block, CBlockData& data,
                                     RawRunKeeper* above, std::vector<uint8_t>& kept)
{
#if defined(__x86_64__)
    const size_t channels = m_slots.size();
    if (!HasAvx2() || scan.width != 2 || channels % 16 != 0 || channels == 0 || scan.firstSlot != 0 ||
        !data.AllRaw() || data.OffsetBytes() != 2)
        return false;
    // The channels' valid raw samples change only as new raw values are
    // looked at: they are laid out again after that, not for every run.
    if (m_validStale) {
        m_validStale = false;
        m_validTogether = false;
        m_validLow16.resize(channels);
        m_validHigh16.resize(channels);
        for (size_t c = 0; c < channels; ++c) {
            const SlotOrder& order = m_slots[c];
            if (order.kind != SlotOrder::kRaw || order.values != 1 || order.slot[0] != int(c) || !order.Rising())
                return false;
            // No valid raw value yet: an empty run (1 > 0) every sample lies outside.
            const bool none = order.validLow > order.validHigh;
            m_validLow16[c] = int16_t(none ? 1 : std::max(order.validLow, int32_t(INT16_MIN)));
            m_validHigh16[c] = int16_t(none ? 0 : std::min(order.validHigh, int32_t(INT16_MAX)));
        }
        m_validTogether = true;
    }
    if (!m_validTogether || m_validLow16.size() != channels)
        return false;
    // The records of a block a few on are had in the processor's cache
    // meanwhile: the tables are far larger than it, and every block's
    // records would otherwise wait for memory when written.
    constexpr int64_t kAhead = 4;
    if (block + kAhead < data.GetBlockCount()) {
        const char* raw = reinterpret_cast<const char*>(data.RawRecordsOf(block + kAhead));
        const char* offsets = reinterpret_cast<const char*>(data.OffsetsOf(block + kAhead));
        for (size_t b = 0; b < channels * 4; b += 64) {
            __builtin_prefetch(raw + b, 1);
            __builtin_prefetch(offsets + b, 1);
        }
    }
    const size_t base = size_t(run) * size_t(scan.slots);
    const RawRunColumns in{scan.high16.data() + base, scan.low16.data() + base, scan.highAt.data() + base,
                           scan.lowAt.data() + base, m_validLow16.data(), m_validHigh16.data(), int(channels)};
    KeeperColumns keeper{};
    if (above)
        keeper = {above->highKey.data(), above->lowKey.data(), above->highAt.data(), above->lowAt.data(),
                  above->has.data()};
    if (!KeepRisingRun16(in, data.RawRecordsOf(block), data.OffsetsOf(block), above ? &keeper : nullptr,
                         block * data.GetLinesPerBlock()))
        return false;
    data.ClearRecordBits(block);
    std::fill(kept.begin(), kept.end(), 1);
    return true;
#else
    (void)scan, (void)run, (void)block, (void)data, (void)above, (void)kept;
    return false;
#endif
}

// Keeps what it can of a whole-block run; kept[c] says which channels are
// done. (A level is built a run at a time, hundreds of thousands of runs of
// a long recording: the channels are taken in one tight loop, and where
// every channel is compared raw their records are written at once.)
void CDeviceData::KeepRawRun(const Scan& scan, int64_t run, int64_t block, CBlockData& data, RawRunKeeper* above,
                             std::vector<uint8_t>& kept)
{
    if (KeepRawRunTogether(scan, run, block, data, above, kept))
        return;
    const size_t base = size_t(run) * size_t(scan.slots);
    const int64_t start = block * data.GetLinesPerBlock();
    const size_t channels = m_slots.size();
    const bool together = data.AllRaw();
    m_keptRaw.resize(channels * 2);
    m_keptOffsets.resize(channels * 2);
    bool all = true;
    for (size_t c = 0; c < channels; ++c) {
        const SlotOrder& order = m_slots[c];
        kept[c] = 0;
        if (order.kind != SlotOrder::kRaw) {
            all = false;
            continue;
        }
        const size_t i0 = base + size_t(order.slot[0] - scan.firstSlot);
        int32_t high = scan.High(i0), low = scan.Low(i0);
        int32_t highAt = scan.highAt[i0], lowAt = scan.lowAt[i0];
        if (order.values == 2) {
            // The second value of a pair: a larger (smaller) one wins, an
            // equal one at an earlier line too.
            const size_t i1 = base + size_t(order.slot[1] - scan.firstSlot);
            const int32_t h = scan.High(i1), l = scan.Low(i1);
            if (h > high || (h == high && scan.highAt[i1] < highAt))
                high = h, highAt = scan.highAt[i1];
            if (l < low || (l == low && scan.lowAt[i1] < lowAt))
                low = l, lowAt = scan.lowAt[i1];
        }
        if (low < order.validLow || high > order.validHigh) {
            all = false;
            continue;
        }
        // A falling conversion takes its largest value from the smallest sample.
        const bool rising = order.Rising();
        const int32_t rawOfMax = rising ? high : low, rawOfMin = rising ? low : high;
        const int32_t maxAt = rising ? highAt : lowAt, minAt = rising ? lowAt : highAt;
        m_keptRaw[2 * c] = int16_t(rawOfMax);
        m_keptRaw[2 * c + 1] = int16_t(rawOfMin);
        m_keptOffsets[2 * c] = uint32_t(maxAt);
        m_keptOffsets[2 * c + 1] = uint32_t(minAt);
        if (!together)
            data.SetRawRecord(block, int(c), int16_t(rawOfMax), int16_t(rawOfMin), maxAt, minAt);
        kept[c] = 1;
        if (!above)
            continue;
        // Which run wins is random: selects, not branches.
        const int32_t hk = rising ? rawOfMax : -rawOfMax, lk = rising ? rawOfMin : -rawOfMin;
        const int32_t oldHigh = above->highKey[c], oldLow = above->lowKey[c];
        const int64_t oldHighAt = above->highAt[c], oldLowAt = above->lowAt[c];
        const bool first = above->has[c] == 0;
        const bool up = first | (hk > oldHigh), down = first | (lk < oldLow);
        above->highKey[c] = up ? hk : oldHigh;
        above->highAt[c] = up ? start + maxAt : oldHighAt;
        above->lowKey[c] = down ? lk : oldLow;
        above->lowAt[c] = down ? start + minAt : oldLowAt;
        above->has[c] = 1;
    }
    if (!together)
        return;
    if (all) {
        data.SetRawRecords(block, m_keptRaw.data(), m_keptOffsets.data());
        return;
    }
    for (size_t c = 0; c < channels; ++c)
        if (kept[c])
            data.SetRawRecord(block, int(c), m_keptRaw[2 * c], m_keptRaw[2 * c + 1], m_keptOffsets[2 * c],
                              m_keptOffsets[2 * c + 1]);
}

// Computes the blocks of the finest kept level in [first, last), from their
// lines read in large pieces and scanned raw, a run a block: those not yet
// computed, or all of them when a coarser level is built from them (whose
// blocks then take their extremes, positions included, as they come). A
// stretch of missing blocks read at once may go on up to block ahead. A read
// that fails leaves the blocks it should have served uncomputed.
int CDeviceData::BuildStoredBlocks(int64_t first, int64_t last, bool coarser, int64_t ahead)
{
    PrepareSlotOrders();
    if (StoredLevels() == 0 || (coarser && StoredLevels() < 2))
        return 0;
    CBlockData& data = *m_blocks.back();
    CBlockData* parent = coarser ? m_blocks[m_blocks.size() - 2].get() : nullptr;
    const int64_t perBlock = data.GetLinesPerBlock();
    const int64_t total = m_device->GetSampleCount();
    const int64_t pieceLines = std::max<int64_t>(1, m_bulkBytes / std::max(1, m_lineBytes));
    // A run is a whole block where a block fits a run and a piece; a longer
    // block is read in pieces and scanned in runs of the longest length.
    const bool wholeBlocks = perBlock <= std::min<int64_t>(kMaxScanRunLines, pieceLines);
    const int runLines = int(wholeBlocks ? perBlock : std::min<int64_t>(kMaxScanRunLines, pieceLines));
    const int channels = int(m_slots.size());
    Scan scan;
    scan.width = SampleWidth();
    scan.slots = scan.width > 0 ? m_lineBytes / scan.width : 0;
    const bool anyRaw =
        std::any_of(m_slots.begin(), m_slots.end(), [](const SlotOrder& o) { return o.kind == SlotOrder::kRaw; });
    std::vector<Extremes> found(static_cast<size_t>(channels)), above(static_cast<size_t>(channels));
    std::vector<int32_t> status(size_t(channels), 0), aboveStatus(size_t(channels), 0);
    std::vector<uint8_t> kept(size_t(channels), 0);
    RawRunKeeper aboveRaw;
    aboveRaw.Reset(size_t(channels));
    int64_t aboveBlock = -1;
    auto finishAbove = [&] {
        if (aboveBlock < 0)
            return;
        const int64_t base = aboveBlock * parent->GetLinesPerBlock();
        for (int c = 0; c < channels; ++c) {
            Extremes& e = above[size_t(c)];
            aboveRaw.JoinInto(size_t(c), e);
            parent->SetRecord(aboveBlock, c,
                              {e.maximum, e.minimum, e.set ? e.maxPosition : base, e.set ? e.minPosition : base,
                               aboveStatus[size_t(c)]});
            above[size_t(c)] = {};
            aboveStatus[size_t(c)] = 0;
        }
        parent->SetComputed(aboveBlock);
        aboveRaw.Reset(size_t(channels));
        aboveBlock = -1;
    };
    // One channel's extremes over a whole block: its record, and its part
    // of the block above.
    auto keep = [&](int64_t block, int c, Extremes& e, int32_t blockStatus) {
        if (!e.set)
            e.maxPosition = e.minPosition = block * perBlock;
        data.SetRecord(block, c, {e.maximum, e.minimum, e.maxPosition, e.minPosition, blockStatus});
        if (parent) {
            if (e.set)
                above[size_t(c)].Later(e.maximum, e.maxPosition, e.minimum, e.minPosition);
            if (aboveStatus[size_t(c)] == 0)
                aboveStatus[size_t(c)] = blockStatus;
        }
    };
    auto begin = [&](int64_t block) {
        if (parent && block / 10 != aboveBlock) {
            finishAbove();
            aboveBlock = block / 10;
        }
    };
    auto finish = [&](int64_t block) {
        begin(block);
        for (int c = 0; c < channels; ++c) {
            keep(block, c, found[size_t(c)], status[size_t(c)]);
            found[size_t(c)] = {};
            status[size_t(c)] = 0;
        }
        data.SetComputed(block);
    };
    for (int64_t b = first; b < last; ++b) {
        if (!coarser && data.IsComputed(b))
            continue;
        // A stretch of blocks to compute, as many as a piece holds.
        int64_t e = b + 1;
        const int64_t stretchEnd = std::min<int64_t>(std::max(last, ahead), data.GetBlockCount());
        if (wholeBlocks)
            while (e < stretchEnd && (e - b + 1) * perBlock <= pieceLines && (coarser || !data.IsComputed(e)))
                ++e;
        const int64_t end = std::min(e * perBlock, total);
        data.Prepare(b, e);
        if (parent)
            parent->Prepare(b / 10, (e + 9) / 10);
        int64_t next = b; // the first block not finished yet
        for (int64_t at = b * perBlock; at < end;) {
            const uint8_t* lines = nullptr;
            // After a short read a piece may start inside a block; it then
            // runs to that block's end only, so that runs stay whole blocks.
            const int64_t want = wholeBlocks && at % perBlock != 0 ? perBlock - at % perBlock : end - at;
            const int got = ReadLines(at, std::min(want, pieceLines), lines, true);
            if (got < 0)
                return got;
            if (got == 0)
                break;
            if (anyRaw && !m_keptRead && !SlotOrdersHold(lines)) {
                SwitchToValues(-1);
                return BuildStoredBlocks(first, last, coarser, ahead);
            }
            const int pieceRun = wholeBlocks && at % perBlock != 0 ? got : runLines;
            if (anyRaw)
                scan.Run(lines, got, scan.slots, pieceRun);
            for (int64_t done = 0, run = 0; done < got; ++run) {
                const int64_t start = at + done;
                const int64_t n = std::min<int64_t>(pieceRun, got - done);
                const uint8_t* runStart = lines + done * m_lineBytes;
                // A run that is a whole block gives its records at once.
                const int64_t block = start / perBlock;
                const bool wholeBlock = start % perBlock == 0 && (n == perBlock || start + n == total);
                if (wholeBlock) {
                    begin(block);
                    if (anyRaw)
                        KeepRawRun(scan, run, block, data, parent ? &aboveRaw : nullptr, kept);
                }
                for (int c = 0; c < channels; ++c) {
                    if (wholeBlock && kept[size_t(c)])
                        continue;
                    Extremes alone;
                    int32_t aloneStatus = 0;
                    Extremes& e = wholeBlock ? alone : found[size_t(c)];
                    int32_t& s = wholeBlock ? aloneStatus : status[size_t(c)];
                    if (m_slots[size_t(c)].kind != SlotOrder::kRaw) {
                        ScanLines(m_slots[size_t(c)], runStart, start, n, e, s);
                    } else if (!ScanRun(scan, int(run), start, n, runStart, c, e, s)) {
                        SwitchToValues(c);
                        return BuildStoredBlocks(first, last, coarser, ahead);
                    }
                    if (wholeBlock)
                        keep(block, c, alone, aloneStatus);
                }
                done += n;
                if (wholeBlock)
                    data.SetComputed(block);
                else if ((start + n) % perBlock == 0 || start + n == total)
                    finish(block);
                if (wholeBlock || (start + n) % perBlock == 0 || start + n == total)
                    next = block + 1;
            }
            at += got;
        }
        // Blocks the recording ends before, or the device could not give,
        // hold no extremes (a block cut short, what was read).
        for (; next < e; ++next)
            finish(next);
        b = e - 1;
    }
    finishAbove();
    return 0;
}

// Blocks [first, last) of a kept level computed: of the finest kept level
// those still missing; of the level above it, the runs still missing, with
// every block of the finest level under them.
int CDeviceData::ComputeBlocks(int level, int64_t first, int64_t last)
{
    // A pass that had every block forgotten (see SwitchToValues), or levels
    // dropped, is run again.
    for (int generation = -1; generation != m_blockGeneration;) {
        PrepareSlotOrders();
        generation = m_blockGeneration;
        if (level >= StoredLevels())
            return kNoData;
        CBlockData& data = *m_blocks[size_t(level)];
        const int finest = StoredLevels() - 1;
        if (level == finest) {
            // A query that goes on where the last one ended walks forward:
            // the blocks after its own, up to the end of the coarser block
            // holding its last one, come with the same read, and the parts
            // of the next query outside its whole blocks are then in the
            // lines kept. (Further on, the coarser block is built from lines.)
            int64_t ahead = last;
            if (m_walking)
                ahead = finest == 0 ? data.GetBlockCount() : ((last - 1) / 10 + 1) * 10;
            if (const int r = BuildStoredBlocks(first, last, false, ahead))
                return r;
            continue;
        }
        const int64_t finestCount = m_blocks[size_t(finest)]->GetBlockCount();
        for (int64_t b = first; b < last && generation == m_blockGeneration;) {
            if (data.IsComputed(b)) {
                ++b;
                continue;
            }
            int64_t e = b + 1;
            while (e < last && !data.IsComputed(e))
                ++e;
            if (const int r = BuildStoredBlocks(b * 10, std::min(e * 10, finestCount), true, 0))
                return r;
            b = e;
        }
    }
    return 0;
}

int CDeviceData::GetBlockMaxMinValue(int level, int block, int)
{
    if (level < 0 || level >= StoredLevels() || block < 0 || block >= m_blocks[size_t(level)]->GetBlockCount())
        return kBadArgument;
    return ComputeBlocks(level, block, int64_t(block) + 1);
}


/*
 * Turns the selected channels of one device or one calculation object into the columns of CSV
 * rows. Attaching builds the column list and has to come first. Rows then take one of two paths:
 * ReadSample gathers single positions into each column's running values, which WriteRowValues
 * prints and resets, or ReadBlock fills per-column buffers for a device. Buffered samples are
 * either printed directly by WriteBlockRow or fed by TakeBlockSample into the same running values.
 * Titles, row size and row writers share FieldCount, which keeps the fields of a row under their
 * titles.
 */
#include "app/export/ConvDevCSV.h"

#include <algorithm>

#include "app/export/CsvText.h"
#include "calc/Calc.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"

CConvDevCSV::~CConvDevCSV() = default;

// The old columns go first, so a failed attach leaves an empty list rather than columns of the
// previous object.
bool CConvDevCSV::Attach(CDevice* device, int raw)
{
    m_columns.clear();
    if (!m_wrap.Attach(device))
        return false;
    m_wrap.SetRaw(raw);
    TakeColumns();
    return true;
}

void CConvDevCSV::Attach(CCalc* calc)
{
    m_columns.clear();
    m_wrap.Attach(calc);
    TakeColumns();
}

void CConvDevCSV::TakeColumns()
{
    const int n = m_wrap.GetChNum();
    const bool pairs = m_wrap.GetDataFormat() != 0;
    CDevice* device = m_wrap.GetDevice();
    for (int ch = 1; ch <= n; ++ch) {
        if (!m_wrap.IsChEnable(ch) || !m_wrap.IsChSelected(ch))
            continue;
        Column c;
        c.ch = ch;
        // Without a device the columns belong to a calculation object; they get no unit and no
        // block buffers, because their values come one position at a time from DoCalc.
        if (!device) {
            c.kind = Kind::Calc;
        } else {
            switch (m_wrap.GetDataType(ch)) {
            case 1: c.kind = Kind::Bits8; break;
            case 2: c.kind = Kind::Bits16; break;
            case 3:
            case 4: c.kind = Kind::Digital; break;
            // Only this default type becomes a maximum/minimum pair; bit and digital channels stay
            // single even when the data format holds pairs.
            default: c.kind = pairs ? Kind::Pair : Kind::Analog; break;
            }
            // The channel's unit; a channel that names none (the generic
            // device's) shows the unit of its display information.
            std::string unit;
            if (CAmp* amp = device->GetAmpPtr(ch))
                unit = amp->GetAmpUnitStr();
            DISP_RANGE range;
            if (unit.empty() && device->GetAmpDispInf(ch, range))
                unit = range.unit;
            c.unit = "[" + unit + "]";
            c.high.assign(kBlockValues, 0.0);
            // Every column of a pair format needs this buffer, bit and digital ones included,
            // since ReadColumn fills both series whatever the kind.
            if (pairs)
                c.low.assign(kBlockValues, 0.0);
        }
        m_columns.push_back(std::move(c));
    }
    if (device)
        m_good.assign(kBlockValues, 0);
}

bool CConvDevCSV::ReadSample(int64_t p, int mode)
{
    if (CCalc* calc = m_wrap.GetCalc()) {
        for (Column& c : m_columns) {
            // A calculation that fails adds nothing to its own column, while the others go on; a
            // column with no value at all in a row is printed blank.
            c.ok = calc->DoCalc(c.ch, p, &c.hi, 0, 0) == 0;
            if (c.ok)
                Take(c, mode);
        }
        return true;
    }
    // A position that cannot be read leaves all running values and counts as they were.
    if (!Load(p))
        return false;
    CDeviceData* reader = m_wrap.GetReader();
    const bool pairs = m_wrap.GetDataFormat() != 0;
    const bool raw = m_wrap.GetRaw() != 0;
    for (Column& c : m_columns) {
        if (raw) {
            uint16_t v = 0;
            reader->GetValue(p, c.ch, v, 0);
            c.hi = v;
            if (pairs) {
                reader->GetValue(p, c.ch, v, 1);
                c.lo = v;
            }
        } else {
            reader->GetValue(p, c.ch, c.hi, 0);
            if (pairs)
                reader->GetValue(p, c.ch, c.lo, 1);
        }
        c.ok = true;
        Take(c, mode);
    }
    return true;
}

// The reader takes a block of samples at a time; where a block cannot be
// read, the samples of that stretch are read one by one, so that only the
// positions that fail are missing from the file.
bool CConvDevCSV::Load(int64_t p)
{
    CDeviceData* reader = m_wrap.GetReader();
    if (!reader)
        return false;
    // A negative first position means that the reader holds nothing; a position inside the held
    // stretch needs no new read.
    const int64_t first = reader->GetCachedFirst();
    if (first >= 0 && p >= first && p < first + reader->GetCachedCount())
        return true;
    if (p >= m_singleUntil) {
        if (reader->Read(p, kBlockLines) >= 1)
            return true;
        // If the block at 1000 fails, positions below 1000 + kBlockLines are read singly, and
        // block reads resume from there. Without this bound every position of a bad stretch would
        // try a whole block again first.
        m_singleUntil = p + kBlockLines;
    }
    return reader->Read(p, 1) == 1;
}

// The reads of the wanted positions go as ReadSample's would, one position
// after another (Load); the values of every stretch the reader then holds
// are taken column by column, a run of values per call.
void CConvDevCSV::ReadBlock(int64_t p, int count, const uint8_t* wanted)
{
    // count must not exceed kBlockValues, the size of the buffers. All marks are cleared first, so
    // positions skipped or unreadable in this call do not keep the mark of an earlier block.
    std::fill(m_good.begin(), m_good.begin() + count, 0);
    CDeviceData* reader = m_wrap.GetReader();
    for (int k = 0; k < count;) {
        if (wanted && !wanted[k]) {
            ++k;
            continue;
        }
        if (!Load(p + k)) {
            ++k;
            continue;
        }
        const int64_t held = reader->GetCachedFirst() + reader->GetCachedCount();
        // The run ends at the request or at the held stretch, whichever comes first: with count
        // 100, k 40 and data held up to p + 60, n is 20 and the loop goes on at 60. Unwanted
        // positions inside the run are filled and marked too.
        const int n = int(std::min<int64_t>(count - k, held - (p + k)));
        for (Column& c : m_columns)
            ReadColumn(c, p + k, k, n);
        std::fill(m_good.begin() + k, m_good.begin() + k + n, 1);
        k += n;
    }
}

// A value the reader does not give (a channel switched off meanwhile) stays
// what the column read last, as a single read leaves it.
void CConvDevCSV::ReadColumn(Column& c, int64_t p, int k, int count)
{
    CDeviceData* reader = m_wrap.GetReader();
    const bool pairs = m_wrap.GetDataFormat() != 0;
    for (int second = 0; second < (pairs ? 2 : 1); ++second) {
        double* out = (second ? c.low : c.high).data() + k;
        double& last = second ? c.lo : c.hi;
        int got = 0;
        if (m_wrap.GetRaw() != 0) {
            m_raws.resize(size_t(count));
            got = std::max(0, reader->GetValues(p, c.ch, m_raws.data(), nullptr, count, second));
            for (int i = 0; i < got; ++i)
                out[i] = m_raws[size_t(i)];
        } else {
            got = std::max(0, reader->GetValues(p, c.ch, out, nullptr, count, second));
        }
        // If 3 of 5 values arrive, the last two repeat the third; if none arrive, all repeat the
        // value kept from the previous read. Keeping the final one in last carries this on into
        // the next run.
        std::fill(out + got, out + count, got > 0 ? out[got - 1] : last);
        last = out[count - 1];
    }
}

void CConvDevCSV::TakeBlockSample(int k, int mode)
{
    // An unreadable sample is left out of the group, so it neither changes an extreme nor counts
    // in an average.
    if (!m_good[size_t(k)])
        return;
    const bool pairs = m_wrap.GetDataFormat() != 0;
    for (Column& c : m_columns) {
        c.hi = c.high[size_t(k)];
        if (pairs)
            c.lo = c.low[size_t(k)];
        c.ok = true;
        Take(c, mode);
    }
}

// A pair column applies the mode to the maximum and the minimum series alike,
// except Peak, which keeps the extremes of both. A digital column averages
// nothing: a mean of bit patterns is no reading, so Ave. shows the last one.
void CConvDevCSV::Take(Column& c, int mode) const
{
    // The first sample of a group overwrites a and b, so resetting count alone is enough to start
    // a new group. For the pairs (5, 1) and (7, 3), Max. keeps 7 and 3, Min. 5 and 1, Peak 7 and
    // 1; Ave. keeps the sums 12 and 4, which WriteRowValues divides by 2.
    const bool first = c.count == 0;
    ++c.count;
    const double v = c.hi;
    if (c.kind == Kind::Pair) {
        const double mx = c.hi;
        const double mn = c.lo;
        if (first || mode == kThinSimple) {
            c.a = mx;
            c.b = mn;
            return;
        }
        switch (mode) {
        case kThinMax: c.a = std::max(c.a, mx); c.b = std::max(c.b, mn); break;
        case kThinMin: c.a = std::min(c.a, mx); c.b = std::min(c.b, mn); break;
        case kThinAve: c.a += mx; c.b += mn; break;
        default:
            c.a = std::max({c.a, c.b, mx, mn});
            c.b = std::min({c.b, mx, mn});
            break;
        }
        return;
    }
    if (first) {
        c.a = c.b = v;
        return;
    }
    switch (mode) {
    case kThinMax: c.a = std::max(c.a, v); break;
    case kThinMin: c.a = std::min(c.a, v); break;
    case kThinAve:
        if (c.kind == Kind::Analog || c.kind == Kind::Calc)
            c.a += v;
        else
            c.a = v;
        break;
    // A single series needs both values here: a holds its highest and b its lowest reading.
    case kThinPeak: c.a = std::max(c.a, v); c.b = std::min(c.b, v); break;
    default: c.a = v; break;
    }
}

namespace {

// The caller owns first, so several objects can continue one line and a separator appears only
// between fields.
void AppendField(std::string& out, char sep, bool& first)
{
    if (!first)
        out += sep;
    first = false;
}

char* StartField(char* out, char sep, bool& first)
{
    if (!first)
        *out++ = sep;
    first = false;
    return out;
}

} // namespace

// An upper bound for one row, separators included but no line end. The writers do not check for
// space, so the buffer needs this much room before they are called. A bit field is one digit and a
// separator, a number its longest text and a separator.
size_t CConvDevCSV::MaxRowBytes(int mode) const
{
    size_t bytes = 0;
    for (const Column& c : m_columns) {
        const bool bits = c.kind == Kind::Bits8 || c.kind == Kind::Bits16;
        bytes += size_t(FieldCount(c.kind, mode)) * (bits ? 2 : csvtext::kMaxFixedText + 1);
    }
    return bytes;
}

char* CConvDevCSV::WriteBlanks(char* out, int fields, char sep, bool& first)
{
    for (int i = 0; i < fields; ++i) {
        out = StartField(out, sep, first);
        *out++ = ' ';
    }
    return out;
}

// The value is truncated to its integer bits; one beyond any integer (or
// not a number) shows no bit set.
char* CConvDevCSV::WriteBits(char* out, double value, int fields, char sep, bool& first)
{
    // Converting a double outside the 64-bit range to an integer is undefined, hence the test; NaN
    // fails both comparisons.
    const bool whole = value > -9.0e18 && value < 9.0e18;
    const uint32_t bits = whole ? uint32_t(int64_t(value)) : 0u;
    // The lowest bit comes first, in the order of the titles: 5 in eight fields gives
    // 1,0,1,0,0,0,0,0.
    for (int i = 0; i < fields; ++i) {
        out = StartField(out, sep, first);
        *out++ = (bits >> i) & 1 ? '1' : '0';
    }
    return out;
}

char* CConvDevCSV::WriteRowValues(char* out, const csvtext::CsvStyle& style, int mode, bool& first)
{
    const char sep = style.separator;
    for (Column& c : m_columns) {
        const int fields = FieldCount(c.kind, mode);
        // A column without a value still fills all its fields, or the later columns would shift to
        // the left.
        if (c.count == 0) {
            out = WriteBlanks(out, fields, sep, first);
            continue;
        }
        if (c.kind == Kind::Bits8 || c.kind == Kind::Bits16) {
            out = WriteBits(out, c.a, fields, sep, first);
        } else {
            // Each column divides by its own count, which can differ between calculation columns
            // when some of their positions failed.
            const bool average = mode == kThinAve && c.kind != Kind::Digital;
            out = StartField(out, sep, first);
            out = csvtext::WriteFixed(out, average ? c.a / double(c.count) : c.a, 6, style.mark);
            if (fields == 2) {
                *out++ = sep;
                out = csvtext::WriteFixed(out, average ? c.b / double(c.count) : c.b, 6, style.mark);
            }
        }
        // Ends the group: writing a row consumes the values, and a second call without new samples
        // would print blanks.
        c.count = 0;
    }
    return out;
}

// Prints sample k of the last ReadBlock as a row of its own, with the fields of simple thinning;
// the running values are neither used nor changed.
char* CConvDevCSV::WriteBlockRow(char* out, int k, const csvtext::CsvStyle& style, bool& first) const
{
    const char sep = style.separator;
    const bool good = m_good[size_t(k)] != 0;
    for (const Column& c : m_columns) {
        const int fields = FieldCount(c.kind, kThinSimple);
        if (!good) {
            out = WriteBlanks(out, fields, sep, first);
        } else if (c.kind == Kind::Bits8 || c.kind == Kind::Bits16) {
            out = WriteBits(out, c.high[size_t(k)], fields, sep, first);
        } else {
            out = StartField(out, sep, first);
            out = csvtext::WriteFixed(out, c.high[size_t(k)], 6, style.mark);
            if (fields == 2) {
                *out++ = sep;
                out = csvtext::WriteFixed(out, c.low[size_t(k)], 6, style.mark);
            }
        }
    }
    return out;
}

// k runs on across calls, so the columns of several objects are numbered through. A number belongs
// to a column, not to a field: a pair in [V] at k = 3 is titled No3[V](max) and No3[V](min), and
// the next column is No4.
void CConvDevCSV::AppendTitles(std::string& out, char sep, int mode, int& k, bool raw) const
{
    bool first = out.empty();
    for (const Column& c : m_columns) {
        const std::string no = "No" + std::to_string(k++);
        const std::string unit = raw || c.kind == Kind::Calc ? std::string() : c.unit;
        const int fields = FieldCount(c.kind, mode);
        if (c.kind == Kind::Bits8 || c.kind == Kind::Bits16) {
            for (int bit = 0; bit < fields; ++bit) {
                AppendField(out, sep, first);
                out += no + "(bit" + std::to_string(bit) + ")";
            }
        } else if (c.kind == Kind::Digital || fields == 1) {
            AppendField(out, sep, first);
            out += no + (c.kind == Kind::Digital ? std::string() : unit);
        } else {
            AppendField(out, sep, first);
            out += no + unit + "(max)";
            out += sep;
            out += no + unit + "(min)";
        }
    }
}

#include "app/export/ConvDevCSV.h"

#include <algorithm>

#include "app/export/CsvText.h"
#include "calc/Calc.h"
#include "framework/Amp.h"
#include "framework/Device.h"
#include "framework/DeviceData.h"

CConvDevCSV::~CConvDevCSV() = default;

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
        if (!device) {
            c.kind = Kind::Calc;
        } else {
            switch (m_wrap.GetDataType(ch)) {
            case 1: c.kind = Kind::Bits8; break;
            case 2: c.kind = Kind::Bits16; break;
            case 3:
            case 4: c.kind = Kind::Digital; break;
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
        }
        m_columns.push_back(std::move(c));
    }
}

bool CConvDevCSV::ReadSample(int64_t p, int mode)
{
    if (CCalc* calc = m_wrap.GetCalc()) {
        for (Column& c : m_columns) {
            c.ok = calc->DoCalc(c.ch, p, &c.hi, 0, 0) == 0;
            if (c.ok)
                Take(c, mode);
        }
        return true;
    }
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
    const int64_t first = reader->GetCachedFirst();
    if (first >= 0 && p >= first && p < first + reader->GetCachedCount())
        return true;
    if (p >= m_singleUntil) {
        if (reader->Read(p, kBlockLines) >= 1)
            return true;
        m_singleUntil = p + kBlockLines;
    }
    return reader->Read(p, 1) == 1;
}

// A pair column applies the mode to the maximum and the minimum series alike,
// except Peak, which keeps the extremes of both. A digital column averages
// nothing: a mean of bit patterns is no reading, so Ave. shows the last one.
void CConvDevCSV::Take(Column& c, int mode) const
{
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
    case kThinPeak: c.a = std::max(c.a, v); c.b = std::min(c.b, v); break;
    default: c.a = v; break;
    }
}

int CConvDevCSV::FieldCount(Kind kind, int mode)
{
    switch (kind) {
    case Kind::Bits8: return 8;
    case Kind::Bits16: return 16;
    case Kind::Digital: return 1;
    case Kind::Pair: return 2;
    default: return mode == kThinPeak ? 2 : 1;
    }
}

void CConvDevCSV::AppendField(std::string& out, char sep, bool& first)
{
    if (!first)
        out += sep;
    first = false;
}

void CConvDevCSV::AppendRowValues(std::string& out, const csvtext::CsvStyle& style, int mode, bool& first)
{
    const char sep = style.separator;
    for (Column& c : m_columns) {
        const int fields = FieldCount(c.kind, mode);
        if (c.count == 0) {
            for (int i = 0; i < fields; ++i) {
                AppendField(out, sep, first);
                out += ' ';
            }
            continue;
        }
        if (c.kind == Kind::Bits8 || c.kind == Kind::Bits16) {
            // The value is truncated to its integer bits; one beyond any
            // integer (or not a number) shows no bit set.
            const bool whole = c.a > -9.0e18 && c.a < 9.0e18;
            const uint32_t bits = whole ? uint32_t(int64_t(c.a)) : 0u;
            for (int i = 0; i < fields; ++i) {
                AppendField(out, sep, first);
                out += (bits >> i) & 1 ? '1' : '0';
            }
        } else {
            const bool average = mode == kThinAve && c.kind != Kind::Digital;
            AppendField(out, sep, first);
            csvtext::AppendFixed(out, average ? c.a / double(c.count) : c.a, 6, 0, style.mark);
            if (fields == 2) {
                out += sep;
                csvtext::AppendFixed(out, average ? c.b / double(c.count) : c.b, 6, 0, style.mark);
            }
        }
        c.count = 0;
    }
}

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

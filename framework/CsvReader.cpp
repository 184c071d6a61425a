#include "framework/CsvReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "platform/core/Text.h"

namespace {

// One read fetches this much; a longer line grows the buffer. A smaller
// file gets a block of its size (but not less than kLeastBlockBytes).
constexpr size_t kBlockBytes = size_t(1) << 20;
constexpr size_t kLeastBlockBytes = size_t(4) << 10;

bool IsBlank(char c, char separator) { return c == ' ' || (c == '\t' && separator != '\t'); }

std::string_view Trim(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t'))
        ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r'))
        --e;
    return s.substr(b, e - b);
}

// After a closing quote: blanks, then the separator or the end of the line.
// Where the next field starts, or npos when the quote closes nothing.
size_t AfterClosingQuote(std::string_view line, size_t p, char separator)
{
    while (p < line.size() && IsBlank(line[p], separator))
        ++p;
    if (p == line.size())
        return p;
    return line[p] == separator ? p + 1 : std::string_view::npos;
}

// The number text ready for from_chars: trimmed, a leading '+' dropped, and
// with decimalComma one ',' turned into '.' in a copy (in buffer, or in
// spill for a text longer than it). False for a text of more than one mark.
class NumberText {
public:
    bool Take(std::string_view field, bool decimalComma, std::string_view& out)
    {
        std::string_view t = Trim(field);
        if (!t.empty() && t[0] == '+' && (t.size() < 2 || (t[1] != '-' && t[1] != '+')))
            t.remove_prefix(1);
        const size_t comma = decimalComma ? t.find(',') : std::string_view::npos;
        if (comma == std::string_view::npos) {
            out = t;
            return true;
        }
        if (t.find(',', comma + 1) != std::string_view::npos || t.find('.') != std::string_view::npos)
            return false;
        char* copy = m_buffer;
        if (t.size() > sizeof m_buffer) {
            m_spill.assign(t);
            copy = m_spill.data();
        } else {
            std::memcpy(copy, t.data(), t.size());
        }
        copy[comma] = '.';
        out = std::string_view(copy, t.size());
        return true;
    }

private:
    char m_buffer[128];
    std::string m_spill;
};

template <typename T>
bool WholeNumber(std::string_view t, T& value)
{
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size();
}

// Whether the text is NaN or an infinity as from_chars reads them.
bool IsNonFinite(std::string_view t)
{
    double value = 0.0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    return ec == std::errc() && end == t.data() + t.size() && !std::isfinite(value);
}

// Whether a decimal number that from_chars found out of range is too large
// (else too small): the power of ten of its first significant digit.
bool TooLarge(std::string_view t)
{
    size_t p = (!t.empty() && t[0] == '-') ? 1 : 0;
    int64_t power = -1;
    bool seen = false;
    int64_t zerosAfterPoint = 0;
    for (; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p) {
        seen = seen || t[p] != '0';
        if (seen)
            ++power;
    }
    if (p < t.size() && t[p] == '.') {
        for (++p; p < t.size() && t[p] >= '0' && t[p] <= '9'; ++p) {
            if (!seen && t[p] == '0')
                ++zerosAfterPoint;
            seen = seen || t[p] != '0';
        }
        if (power < 0)
            power = -1 - zerosAfterPoint;
    }
    int64_t exponent = 0;
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
        std::string_view e = t.substr(p + 1);
        if (!e.empty() && e[0] == '+')
            e.remove_prefix(1);
        const auto [end, ec] = std::from_chars(e.data(), e.data() + e.size(), exponent);
        if (ec == std::errc::result_out_of_range)
            exponent = e[0] == '-' ? INT32_MIN : INT32_MAX;
    }
    return power + exponent >= 0;
}

// A finite double of the whole text, or false. Out of range: a value too
// large gives false with huge set, one too small rounds to zero.
bool FiniteDouble(std::string_view t, double& value, bool& huge)
{
    huge = false;
    const char* first = t.data();
    const char* last = first + t.size();
    const auto [end, ec] = std::from_chars(first, last, value, std::chars_format::general);
    if (end != last)
        return false;
    if (ec == std::errc::result_out_of_range) {
        if (!TooLarge(t)) {
            value = 0.0;
            return true;
        }
        huge = true;
        value = t[0] == '-' ? -std::numeric_limits<double>::max() : std::numeric_limits<double>::max();
        return false;
    }
    return ec == std::errc() && std::isfinite(value);
}

// The bytes of the UTF-8 character text begins with; 0 when its first bytes
// are none.
size_t Utf8CharLength(std::string_view text)
{
    const unsigned char lead = text.empty() ? 0 : static_cast<unsigned char>(text[0]);
    const size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    return length > 0 && length <= text.size() && platform::IsValidUtf8(text.substr(0, length)) ? length : 0;
}

bool StartsWith(std::string_view s, std::string_view prefix)
{
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

CCsvReader::~CCsvReader() { Close(); }

bool CCsvReader::Open(const std::string& path, std::string* error)
{
    Close();
    m_file = platform::OpenFile(path, platform::FileAccess::Read, error);
    if (m_file == platform::kInvalidFile)
        return false;
    m_length = platform::FileLength(m_file);
    m_modified = platform::FileModified(m_file);
    // Made once: a block of a reader that read a smaller file before is
    // made anew only when this file needs more.
    const size_t block = size_t(std::clamp<int64_t>(m_length + 1, int64_t(kLeastBlockBytes), int64_t(kBlockBytes)));
    if (m_capacity < block) {
        m_buffer.reset(new char[block]);
        m_capacity = block;
    }
    m_pos = m_end = 0;
    m_fileOffset = 0;
    m_lineNumber = 0;
    m_eof = false;
    if (Fill() && m_end >= 3 && std::memcmp(m_buffer.get(), "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
    return true;
}

void CCsvReader::Close()
{
    if (m_file != platform::kInvalidFile)
        platform::CloseFile(m_file);
    m_file = platform::kInvalidFile;
    m_pos = m_end = 0;
    // A block grown for a long line is not kept for the next file.
    if (m_capacity > kBlockBytes) {
        m_buffer.reset();
        m_capacity = 0;
    }
}

// Moves the bytes not handed out to the front and reads behind them, growing
// the buffer when it is full of one line. False at the end of the file or on
// an error (m_eof tells which).
bool CCsvReader::Fill()
{
    if (m_eof)
        return false;
    if (m_pos > 0) {
        std::memmove(m_buffer.get(), m_buffer.get() + m_pos, m_end - m_pos);
        m_end -= m_pos;
        m_pos = 0;
    }
    if (m_capacity - m_end < std::min(m_capacity, kBlockBytes) / 2) {
        // A line longer than the block, or a file grown since it was
        // opened: only the bytes not handed out yet move.
        std::unique_ptr<char[]> grown(new char[m_capacity * 2]);
        std::memcpy(grown.get(), m_buffer.get(), m_end);
        m_buffer = std::move(grown);
        m_capacity *= 2;
    }
    const int64_t got = platform::ReadFile(m_file, m_buffer.get() + m_end, int64_t(m_capacity - m_end));
    if (got <= 0) {
        m_eof = got == 0;
        if (got < 0)
            m_pos = m_end = 0;
        return false;
    }
    m_end += size_t(got);
    m_fileOffset += got;
    if (m_hook)
        m_hook(m_fileOffset);
    return true;
}

bool CCsvReader::IsUnchanged() const
{
    if (m_file == platform::kInvalidFile)
        return false;
    if (m_eof && m_fileOffset != m_length)
        return false;
    return platform::FileLength(m_file) == m_length && platform::FileModified(m_file) == m_modified;
}

CCsvReader::Status CCsvReader::Next(std::string_view& line)
{
    if (m_file == platform::kInvalidFile)
        return kReadError;
    size_t searched = m_pos;
    for (;;) {
        const char* from = m_buffer.get() + searched;
        const void* lf = std::memchr(from, '\n', m_end - searched);
        if (lf) {
            const size_t at = size_t(static_cast<const char*>(lf) - m_buffer.get());
            size_t stop = at;
            if (stop > m_pos && m_buffer[stop - 1] == '\r')
                --stop;
            line = std::string_view(m_buffer.get() + m_pos, stop - m_pos);
            m_pos = at + 1;
            ++m_lineNumber;
            return kLine;
        }
        if (int64_t(m_end - m_pos) > kMaxLineBytes)
            return kLineTooLong;
        searched = m_end - m_pos; // the bytes already searched move to the front with the rest
        if (!Fill()) {
            if (!m_eof)
                return kReadError;
            if (m_pos == m_end)
                return kEnd;
            // The last line has no line feed.
            size_t stop = m_end;
            if (m_buffer[stop - 1] == '\r')
                --stop;
            line = std::string_view(m_buffer.get() + m_pos, stop - m_pos);
            m_pos = m_end;
            ++m_lineNumber;
            return kLine;
        }
    }
}

namespace csvimport {

LineKind KindOf(std::string_view line)
{
    size_t b = 0;
    while (b < line.size() && (line[b] == ' ' || line[b] == '\t'))
        ++b;
    const std::string_view s = line.substr(b);
    if (s.empty())
        return LineKind::Empty;
    if (s[0] == '#')
        return LineKind::Comment;
    if (!StartsWith(s, "//"))
        return LineKind::Values;
    const std::string_view rest = s.substr(2);
    // In this order: the longer names share their beginning with the shorter.
    if (StartsWith(rest, "CH-INF"))
        return LineKind::ChannelInfo;
    if (StartsWith(rest, "SAMPLING RATE"))
        return LineKind::SamplingRate;
    if (StartsWith(rest, "DATANUM"))
        return LineKind::DataCount;
    if (StartsWith(rest, "DATATYPE"))
        return LineKind::DataType;
    if (StartsWith(rest, "CH"))
        return LineKind::ChannelCount;
    if (StartsWith(rest, "DATA"))
        return LineKind::DataStart;
    return LineKind::Values;
}

bool SplitFields(std::string_view line, char separator, std::vector<std::string_view>& out, std::string& scratch)
{
    bool closed = true;
    out.clear();
    scratch.clear();
    // Unfolded quoted fields are kept as offsets until scratch stops growing.
    struct Folded {
        size_t index, begin, size;
    };
    std::vector<Folded> folded;
    size_t p = 0;
    const size_t n = line.size();
    while (p < n) {
        while (p < n && IsBlank(line[p], separator))
            ++p;
        if (p < n && line[p] == '"') {
            ++p;
            const size_t begin = p;
            const size_t before = scratch.size();
            bool copied = false;
            size_t end = n;
            size_t next = n;
            while (p < n) {
                if (line[p] == '"') {
                    if (p + 1 < n && line[p + 1] == '"') {
                        if (!copied) {
                            scratch.append(line.data() + begin, p - begin);
                            copied = true;
                        }
                        scratch += '"';
                        p += 2;
                        continue;
                    }
                    const size_t after = AfterClosingQuote(line, p + 1, separator);
                    if (after != std::string_view::npos) {
                        end = p;
                        next = after;
                        break;
                    }
                }
                if (copied)
                    scratch += line[p];
                ++p;
            }
            closed = closed && end < n;
            if (copied) {
                folded.push_back({out.size(), before, scratch.size() - before});
                out.emplace_back();
            } else {
                out.push_back(line.substr(begin, std::min(end, n) - begin));
            }
            p = next;
            continue;
        }
        const char* at = static_cast<const char*>(std::memchr(line.data() + p, separator, n - p));
        const size_t stop = at ? size_t(at - line.data()) : n;
        out.push_back(line.substr(p, stop - p));
        p = at ? stop + 1 : n;
    }
    for (const Folded& f : folded)
        out[f.index] = std::string_view(scratch).substr(f.begin, f.size);
    return closed;
}

Number ParseFloat(std::string_view field, bool decimalComma, float& out)
{
    NumberText text;
    std::string_view t;
    if (!text.Take(field, decimalComma, t))
        return Number::Bad;
    if (t.empty()) {
        out = 0.0f;
        return Number::Ok;
    }
    const char* first = t.data();
    const char* last = first + t.size();
    // NaN and infinities come only from their texts: a number beyond the
    // float range is out of range.
    const auto [end, ec] = std::from_chars(first, last, out, std::chars_format::general);
    if (ec == std::errc() && end == last)
        return Number::Ok;
    if (end != last || ec != std::errc::result_out_of_range)
        return Number::Bad;
    double d = 0.0;
    bool huge = false;
    if (FiniteDouble(t, d, huge) || huge) {
        if (std::fabs(d) <= double(std::numeric_limits<float>::max())) {
            out = float(d);
            return Number::Ok;
        }
        out = d < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
        return Number::Clipped;
    }
    return Number::Bad;
}

Number ParseDouble(std::string_view field, bool decimalComma, double& out)
{
    NumberText text;
    std::string_view t;
    if (!text.Take(field, decimalComma, t))
        return Number::Bad;
    if (t.empty()) {
        out = 0.0;
        return Number::Ok;
    }
    bool huge = false;
    if (FiniteDouble(t, out, huge))
        return Number::Ok;
    return huge ? Number::Clipped : Number::Bad;
}

Number ParseAD(std::string_view field, bool decimalComma, int16_t& out)
{
    NumberText text;
    std::string_view t;
    if (!text.Take(field, decimalComma, t))
        return Number::Bad;
    if (t.empty()) {
        out = 0;
        return Number::Ok;
    }
    double value = 0.0;
    int64_t whole = 0;
    if (WholeNumber(t, whole)) {
        value = double(whole);
    } else {
        bool huge = false;
        if (!FiniteDouble(t, value, huge) && !huge) {
            // NaN and infinities have no place among 16-bit values.
            if (!IsNonFinite(t))
                return Number::Bad;
            out = kInvalidAD;
            return Number::Invalid;
        }
        value = std::round(value);
    }
    if (value > 32767.0 || value < -32768.0) {
        out = value > 0 ? int16_t(32767) : int16_t(-32768);
        return Number::Clipped;
    }
    out = int16_t(value);
    return Number::Ok;
}

namespace {

// Reads the line's plain numbers as T, each stored by store; see ParsePlainFloats.
template <typename T, typename Store>
bool ParsePlain(std::string_view line, char separator, int count, Store store)
{
    const char* p = line.data();
    const char* end = p + line.size();
    int i = 0;
    while (p < end) {
        while (p < end && IsBlank(*p, separator))
            ++p;
        if (i >= count)
            return false; // fields beyond the channels: the full rules judge them
        T v;
        const auto [q, ec] = std::from_chars(p, end, v);
        if (ec != std::errc() || q == p || !store(i, v))
            return false;
        p = q;
        while (p < end && IsBlank(*p, separator))
            ++p;
        if (p < end) {
            if (*p != separator)
                return false;
            ++p;
        }
        ++i;
    }
    for (; i < count; ++i)
        store(i, T(0));
    return true;
}

} // namespace

bool ParsePlainFloats(std::string_view line, char separator, int count, uint8_t* out)
{
    return ParsePlain<float>(line, separator, count, [out](int i, float v) {
        std::memcpy(out + size_t(i) * 4, &v, 4);
        return true;
    });
}

bool ParsePlainAD(std::string_view line, char separator, int count, uint8_t* out)
{
    return ParsePlain<int64_t>(line, separator, count, [out](int i, int64_t v) {
        if (v < -32768 || v > 32767)
            return false;
        const int16_t s = int16_t(v);
        std::memcpy(out + size_t(i) * 2, &s, 2);
        return true;
    });
}

bool ParseInteger(std::string_view field, int64_t& out)
{
    const std::string_view t = Trim(field);
    return !t.empty() && WholeNumber(t, out);
}

namespace {

// The code point of one whole UTF-8 character of two to four bytes.
uint32_t CodePoint(std::string_view c)
{
    const auto b = [&](size_t i) { return uint32_t(static_cast<unsigned char>(c[i])); };
    if (c.size() == 2)
        return ((b(0) & 0x1F) << 6) | (b(1) & 0x3F);
    if (c.size() == 3)
        return ((b(0) & 0x0F) << 12) | ((b(1) & 0x3F) << 6) | (b(2) & 0x3F);
    return ((b(0) & 0x07) << 18) | ((b(1) & 0x3F) << 12) | ((b(2) & 0x3F) << 6) | (b(3) & 0x3F);
}

bool IsInvisible(uint32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0xAD || code == 0x61C || code == 0x180E ||
           (code >= 0x200B && code <= 0x200F) || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2060 && code <= 0x206F) || code == 0xFEFF || (code >= 0xFFF9 && code <= 0xFFFB);
}

} // namespace

std::string QuoteField(std::string_view field)
{
    std::string_view t = Trim(field);
    const bool cut = t.size() > 40;
    if (cut) {
        // A character is at most four bytes: bytes that are no text are not
        // walked back over further.
        size_t end = 40;
        while (end > 37 && (static_cast<unsigned char>(t[end]) & 0xC0) == 0x80)
            --end;
        t = t.substr(0, end);
    }
    // A byte that is no text (a NUL, a line end, one outside UTF-8) would
    // hide the rest of the message or break its line: it is shown escaped,
    // and a backslash doubled so that an escape always means one.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(t.size() + 3);
    for (size_t i = 0; i < t.size();) {
        const unsigned char c = static_cast<unsigned char>(t[i]);
        const size_t length = c < 0x80 ? 1 : Utf8CharLength(t.substr(i));
        if (length > 1) {
            // A character that shows as nothing (a byte-order mark, a
            // zero-width space, a direction mark, a C1 control) is shown
            // by its code, as a byte that is no text is.
            if (const uint32_t code = CodePoint(t.substr(i, length)); IsInvisible(code)) {
                out += "\\u";
                for (int shift = 12; shift >= 0; shift -= 4)
                    out += kHex[(code >> shift) & 15];
            } else {
                out.append(t.substr(i, length));
            }
            i += length;
            continue;
        }
        ++i;
        switch (c) {
        case '\\': out += "\\\\"; continue;
        case '\0': out += "\\0"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        if (c < 0x20 || c >= 0x7F) {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += char(c);
        }
    }
    return cut ? out + "..." : out;
}

} // namespace csvimport

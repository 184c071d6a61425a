#include "platform/core/Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iconv.h>

namespace platform {

namespace {

constexpr char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD
const iconv_t kNoConverter = reinterpret_cast<iconv_t>(-1);

// iconv descriptors carry conversion state and are not thread-safe: each
// thread opens its own pair on first use and closes it when it ends.
struct Converters {
    iconv_t toUtf8 = kNoConverter;
    iconv_t toCp932 = kNoConverter;
    bool opened = false;

    ~Converters()
    {
        if (toUtf8 != kNoConverter)
            iconv_close(toUtf8);
        if (toCp932 != kNoConverter)
            iconv_close(toCp932);
    }
    void Open()
    {
        if (opened)
            return;
        opened = true;
        toUtf8 = iconv_open("UTF-8", "CP932");
        toCp932 = iconv_open("CP932", "UTF-8");
    }
};

Converters& ThreadConverters()
{
    thread_local Converters converters;
    converters.Open();
    return converters;
}

bool IsTrailByte(uint8_t b)
{
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}

bool IsAscii(std::string_view text)
{
    for (char c : text)
        if (static_cast<uint8_t>(c) >= 0x80)
            return false;
    return true;
}

// Length of the well-formed UTF-8 sequence at p (no overlongs, no
// surrogates, at most U+10FFFF), or 0 when it is not one.
size_t Utf8SequenceLength(const uint8_t* p, size_t n, uint32_t* codePoint = nullptr)
{
    const uint8_t b0 = p[0];
    size_t len;
    uint32_t cp;
    uint32_t min;
    if (b0 < 0x80) {
        if (codePoint)
            *codePoint = b0;
        return 1;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
        len = 2, cp = b0 & 0x1F, min = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        len = 3, cp = b0 & 0x0F, min = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (n < len)
        return 0;
    for (size_t i = 1; i < len; ++i) {
        if ((p[i] & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (p[i] & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    if (codePoint)
        *codePoint = cp;
    return len;
}

void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

// Invalid sequences become U+FFFD, one per offending byte.
std::string SanitizeUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        const size_t len = Utf8SequenceLength(p + i, text.size() - i);
        if (len == 0) {
            out += kReplacement;
            ++i;
        } else {
            out.append(text.data() + i, len);
            i += len;
        }
    }
    return out;
}

// Characters CP932 lacks whose look-alike it has: typed on Linux keyboards
// but meant as the CP932 character.
std::string_view FallbackCp932(uint32_t cp)
{
    switch (cp) {
    case 0x00B5: // MICRO SIGN -> GREEK SMALL LETTER MU
        return "\x83\xCA";
    default:
        return {};
    }
}

// Used only when the system lacks the CP932 converter: ASCII and half-width
// katakana still convert, everything else is replaced.
std::string Cp932ToUtf8Minimal(std::string_view in)
{
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(in.data());
    for (size_t i = 0; i < in.size(); ++i) {
        if (p[i] < 0x80) {
            out += char(p[i]);
        } else if (p[i] >= 0xA1 && p[i] <= 0xDF) {
            AppendUtf8(out, 0xFF61 + (p[i] - 0xA1));
        } else {
            if (IsCp932LeadByte(p[i]) && i + 1 < in.size() && IsTrailByte(p[i + 1]))
                ++i;
            out += kReplacement;
        }
    }
    return out;
}

std::string Utf8ToCp932Minimal(std::string_view in)
{
    std::string out;
    const auto* p = reinterpret_cast<const uint8_t*>(in.data());
    size_t i = 0;
    while (i < in.size()) {
        uint32_t cp = 0;
        const size_t len = Utf8SequenceLength(p + i, in.size() - i, &cp);
        if (len == 0) {
            out += '?';
            ++i;
            continue;
        }
        if (cp < 0x80)
            out += char(cp);
        else if (cp >= 0xFF61 && cp <= 0xFF9F)
            out += char(0xA1 + (cp - 0xFF61));
        else
            out += '?';
        i += len;
    }
    return out;
}

} // namespace

bool IsCp932LeadByte(uint8_t b)
{
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}

bool IsValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    size_t i = 0;
    while (i < text.size()) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        const size_t len = Utf8SequenceLength(p + i, text.size() - i);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

std::string Cp932ToUtf8(std::string_view cp932)
{
    if (IsAscii(cp932))
        return std::string(cp932);
    Converters& conv = ThreadConverters();
    if (conv.toUtf8 == kNoConverter)
        return Cp932ToUtf8Minimal(cp932);
    iconv(conv.toUtf8, nullptr, nullptr, nullptr, nullptr);

    // Every input byte gives at most three output bytes (U+FFFD included).
    std::string out(cp932.size() * 3 + 8, '\0');
    auto* in = const_cast<char*>(cp932.data());
    size_t inLeft = cp932.size();
    char* op = out.data();
    size_t outLeft = out.size();
    auto put = [&](const char* bytes, size_t n) {
        if (outLeft < n) {
            const size_t used = size_t(op - out.data());
            out.resize(out.size() + n + 64);
            op = out.data() + used;
            outLeft = out.size() - used;
        }
        std::memcpy(op, bytes, n);
        op += n;
        outLeft -= n;
    };
    while (inLeft > 0) {
        if (iconv(conv.toUtf8, &in, &inLeft, &op, &outLeft) != size_t(-1))
            break;
        const int err = errno;
        if (err == E2BIG) {
            const size_t used = size_t(op - out.data());
            out.resize(out.size() * 2);
            op = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        // An undecodable pair is one character; a lead byte before a byte
        // that cannot follow it is one bad byte, and that byte is kept.
        const auto* p = reinterpret_cast<const uint8_t*>(in);
        size_t skip = 1;
        if (IsCp932LeadByte(p[0]) && inLeft >= 2 && IsTrailByte(p[1]))
            skip = 2;
        if (err != EILSEQ && err != EINVAL)
            skip = inLeft; // unexpected: never loop forever
        put(kReplacement, 3);
        in += skip;
        inLeft -= std::min(skip, inLeft);
        iconv(conv.toUtf8, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(size_t(op - out.data()));
    return out;
}

std::string Utf8ToCp932(std::string_view utf8)
{
    if (IsAscii(utf8))
        return std::string(utf8);
    Converters& conv = ThreadConverters();
    if (conv.toCp932 == kNoConverter)
        return Utf8ToCp932Minimal(utf8);
    iconv(conv.toCp932, nullptr, nullptr, nullptr, nullptr);

    // CP932 never needs more bytes than UTF-8 for the same text.
    std::string out(utf8.size() + 8, '\0');
    auto* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* op = out.data();
    size_t outLeft = out.size();
    while (inLeft > 0) {
        if (iconv(conv.toCp932, &in, &inLeft, &op, &outLeft) != size_t(-1))
            break;
        const int err = errno;
        const size_t used = size_t(op - out.data());
        if (err == E2BIG) {
            out.resize(out.size() * 2);
            op = out.data() + used;
            outLeft = out.size() - used;
            continue;
        }
        uint32_t cp = 0;
        const auto* p = reinterpret_cast<const uint8_t*>(in);
        size_t len = Utf8SequenceLength(p, inLeft, &cp);
        std::string_view extra = len == 0 ? std::string_view() : FallbackCp932(cp);
        if (extra.empty())
            extra = "?";
        if (len == 0)
            len = 1; // a byte that is no UTF-8: one '?' per byte
        if (err != EILSEQ && err != EINVAL)
            len = inLeft;
        if (outLeft < extra.size()) {
            out.resize(out.size() + extra.size() + 64);
            op = out.data() + used;
            outLeft = out.size() - used;
        }
        std::memcpy(op, extra.data(), extra.size());
        op += extra.size();
        outLeft -= extra.size();
        in += std::min(len, inLeft);
        inLeft -= std::min(len, inLeft);
        iconv(conv.toCp932, nullptr, nullptr, nullptr, nullptr);
    }
    out.resize(size_t(op - out.data()));
    return out;
}

size_t Cp932FitLength(std::string_view cp932, size_t maxBytes)
{
    const auto* p = reinterpret_cast<const uint8_t*>(cp932.data());
    size_t i = 0;
    while (i < cp932.size()) {
        const size_t len = IsCp932LeadByte(p[i]) ? 2 : 1;
        // A lead byte at the very end is half a character: it is left out,
        // or it would pair with whatever is written behind it.
        if (i + len > cp932.size() || i + len > maxBytes)
            break;
        i += len;
    }
    return i;
}

size_t Cp932Size(std::string_view utf8) { return Utf8ToCp932(utf8).size(); }

std::string FitCp932(std::string_view utf8, size_t maxBytes)
{
    const std::string cp932 = Utf8ToCp932(utf8);
    if (cp932.size() <= maxBytes)
        return std::string(utf8);
    return Cp932ToUtf8(std::string_view(cp932).substr(0, Cp932FitLength(cp932, maxBytes)));
}

bool PutCp932Field(uint8_t* field, size_t fieldSize, std::string_view utf8)
{
    if (!field || fieldSize == 0)
        return utf8.empty();
    const std::string cp932 = Utf8ToCp932(utf8);
    const size_t n = Cp932FitLength(cp932, fieldSize - 1);
    std::memcpy(field, cp932.data(), n);
    std::memset(field + n, 0, fieldSize - n);
    // An embedded NUL ends the text for every reader: that is a cut too.
    return n == cp932.size() && std::memchr(cp932.data(), 0, n) == nullptr;
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

std::string_view RawField(const uint8_t* field, size_t fieldSize)
{
    if (!field)
        return {};
    const void* nul = std::memchr(field, 0, fieldSize);
    const size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - field) : fieldSize;
    return std::string_view(reinterpret_cast<const char*>(field), n);
}

std::string GetCp932Field(const uint8_t* field, size_t fieldSize)
{
    return Cp932ToUtf8(RawField(field, fieldSize));
}

std::string DecodeTextFile(std::string_view bytes)
{
    if (bytes.size() >= 3 && std::memcmp(bytes.data(), "\xEF\xBB\xBF", 3) == 0) {
        // The mark says UTF-8: bad bytes are damage, not another encoding.
        bytes.remove_prefix(3);
        return IsValidUtf8(bytes) ? std::string(bytes) : SanitizeUtf8(bytes);
    }
    if (IsValidUtf8(bytes))
        return std::string(bytes);
    return Cp932ToUtf8(bytes);
}

} // namespace platform

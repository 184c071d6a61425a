#include "framework/dialogs/PreviewLineIndex.h"

#include <algorithm>

#include "platform/core/Text.h"

void CPreviewLineIndex::Clear()
{
    m_entries.clear();
    m_lineStep = kLineStep;
}

void CPreviewLineIndex::Add(int64_t line, int64_t offset)
{
    if (m_entries.size() >= kMaxEntries)
        Thin();
    // Thinning may have doubled the step past this line: it still starts far
    // enough from the last entry, or lies on the step.
    if (!m_entries.empty() && line - m_entries.back().line < m_lineStep &&
        offset - m_entries.back().offset < kByteStep)
        return;
    m_entries.push_back({line, offset});
}

// Every line start stays within two byte steps of the entry before it: an
// entry goes only when it lies within one step of the entry kept before it.
void CPreviewLineIndex::Thin()
{
    m_lineStep *= 2;
    size_t kept = 1;
    for (size_t i = 1; i < m_entries.size(); ++i) {
        const Entry& last = m_entries[kept - 1];
        const Entry& e = m_entries[i];
        if (e.line - last.line >= m_lineStep || e.offset - last.offset >= kByteStep)
            m_entries[kept++] = e;
    }
    m_entries.resize(kept);
}

CPreviewLineIndex::Entry CPreviewLineIndex::Before(int64_t line) const
{
    if (m_entries.empty())
        return {};
    auto it = std::upper_bound(m_entries.begin(), m_entries.end(), line,
                               [](int64_t l, const Entry& e) { return l < e.line; });
    return it == m_entries.begin() ? m_entries.front() : *(it - 1);
}

namespace preview {

namespace {

constexpr int kTabStop = 8;

// Wide (two-cell) characters of the East Asian scripts and full-width forms.
bool IsWide(uint32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) || (c >= 0x3041 && c <= 0x33FF) ||
           (c >= 0x3400 && c <= 0x4DBF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) ||
           (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// Length of the UTF-8 sequence at s (1 for a byte that starts none) and its
// code point; false when the bytes are no valid character.
bool Utf8At(std::string_view s, size_t i, size_t& length, uint32_t& code)
{
    const auto b = static_cast<unsigned char>(s[i]);
    length = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (length == 0 || i + length > s.size()) {
        length = 1;
        return false;
    }
    code = length == 1 ? b : b & (0x7F >> length);
    for (size_t k = 1; k < length; ++k) {
        const auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80) {
            length = 1;
            return false;
        }
        code = (code << 6) | (c & 0x3F);
    }
    return true;
}

} // namespace

std::vector<Cell> LineCells(std::string_view bytes, bool utf8, int64_t maxColumns)
{
    std::vector<Cell> cells;
    int64_t column = 0;
    size_t i = 0;
    while (i < bytes.size() && column < maxColumns) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (b == '\t') {
            const int64_t to = std::min<int64_t>((column / kTabStop + 1) * kTabStop, maxColumns);
            for (; column < to; ++column)
                cells.push_back({" ", 1});
            ++i;
            continue;
        }
        if (b < 0x20 || b == 0x7F) {
            cells.push_back({" ", 1});
            ++column;
            ++i;
            continue;
        }
        size_t length = 1;
        Cell cell;
        if (utf8) {
            uint32_t code = 0;
            if (Utf8At(bytes, i, length, code)) {
                cell.text.assign(bytes.data() + i, length);
                cell.columns = IsWide(code) ? 2 : 1;
            } else {
                cell.text = "?";
            }
        } else if (platform::IsCp932LeadByte(b) && i + 1 < bytes.size()) {
            length = 2;
            cell.text = platform::Cp932ToUtf8(bytes.substr(i, 2));
            cell.columns = 2;
        } else {
            cell.text = b < 0x80 ? std::string(1, char(b)) : platform::Cp932ToUtf8(bytes.substr(i, 1));
        }
        if (column + cell.columns > maxColumns)
            break;
        column += cell.columns;
        i += length;
        cells.push_back(std::move(cell));
    }
    return cells;
}

std::vector<Run> VisibleRuns(const std::vector<Cell>& cells, int64_t first, int64_t count)
{
    std::vector<Run> runs;
    int64_t column = 0;
    bool open = false; // the last run takes more narrow cells
    for (const Cell& c : cells) {
        const int64_t at = column;
        column += c.columns;
        if (column <= first)
            continue;
        if (at >= first + count)
            break;
        if (at < first) {
            // A wide character cut by the first column: its visible half is a blank.
            runs.push_back({0, " "});
            open = true;
            continue;
        }
        if (c.columns == 1 && open) {
            runs.back().text += c.text;
            continue;
        }
        runs.push_back({at - first, c.text});
        open = c.columns == 1;
    }
    return runs;
}

bool LooksUtf8(std::string_view sample)
{
    // A character cut by the end of the sample is not held against it.
    size_t end = sample.size();
    for (size_t back = 0; back < 3 && end > 0; ++back) {
        const auto b = static_cast<unsigned char>(sample[end - 1]);
        if ((b & 0xC0) == 0x80) {
            --end;
            continue;
        }
        if (b >= 0xC0)
            --end;
        break;
    }
    return platform::IsValidUtf8(sample.substr(0, end));
}

} // namespace preview

#pragma once
// CPreviewLineIndex: where lines of a text file start, kept for every 100th
// line and for any line that starts far from the last one kept, so that the
// preview reaches any line with one seek and a short read, however long
// the file and its lines. Offsets are 64-bit. The list stays bounded: when
// it is full every other entry goes and the line step doubles.
//
// Beside it, how a line of the file looks in the preview's character cells.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class CPreviewLineIndex {
public:
    static constexpr int64_t kLineStep = 100;
    // A line starting this far after the last entry gets one of its own:
    // drawing never reads more than about twice this to reach a line.
    static constexpr int64_t kByteStep = int64_t(64) << 10;
    static constexpr size_t kMaxEntries = size_t(1) << 20;

    struct Entry {
        int64_t line = 0;   // 0-based
        int64_t offset = 0; // of the line's first byte
    };

    // The reader's side: line starts at offset (lines in order, from 0).
    void AtLineStart(int64_t line, int64_t offset)
    {
        if (m_entries.empty() || line - m_entries.back().line >= m_lineStep ||
            offset - m_entries.back().offset >= kByteStep)
            Add(line, offset);
    }
    // The last entry at or before line (the first entry when none is).
    Entry Before(int64_t line) const;
    const std::vector<Entry>& Entries() const { return m_entries; }
    int64_t LineStep() const { return m_lineStep; }
    void Clear();

private:
    void Add(int64_t line, int64_t offset);
    void Thin();

    std::vector<Entry> m_entries;
    int64_t m_lineStep = kLineStep;
};

namespace preview {

// One character cell run of a line: its text (UTF-8) and the columns it
// takes (two for wide characters, one for the others).
struct Cell {
    std::string text;
    int columns = 1;
};

// The cells of the raw line bytes: tabs expanded to stops every 8 columns,
// control characters shown as blanks, text decoded as UTF-8 or as CP932;
// no cells beyond maxColumns columns.
std::vector<Cell> LineCells(std::string_view bytes, bool utf8, int64_t maxColumns);
// What a row shows from column first on: each cell at its column, a wide
// character cut by the first column as a blank. The result is one text per
// run of cells, with the column it starts at (from first).
struct Run {
    int64_t column = 0;
    std::string text;
};
std::vector<Run> VisibleRuns(const std::vector<Cell>& cells, int64_t first, int64_t count);
// Whether the start of a file reads as UTF-8 (a character cut by the end of
// the sample does not count against it).
bool LooksUtf8(std::string_view sample);

} // namespace preview

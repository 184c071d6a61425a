/*
 * Shows a text file while a second thread is still counting its lines. ReadLines walks the file
 * and publishes the line count, the longest line and a sparse list of line starts in Shared, under
 * its lock; the window copies the two numbers in SyncCounts and looks up the starts in DrawRows.
 * Scrolling only moves m_firstLine and m_firstColumn, after which Draw reads the visible rows
 * through a file handle of its own into m_picture, and OnPaint copies that picture. Stop clears
 * the flag and the notify pointer and joins the thread before the window goes.
 */
#include "framework/dialogs/FilePreviewWnd.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>

#include <QWidget>

#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"

using platform::Rect;

namespace {

// Posted by the reader when its first lines, and when all lines, are counted.
constexpr uint32_t kMsgLinesCounted = 0x0400 + 401;
// The reader tests running and publishes its counts once per block, so a larger block makes Stop
// wait longer.
constexpr size_t kReadBlock = size_t(1) << 20;
// The bar's range; longer files map their lines onto it.
constexpr int64_t kMaxBar = int64_t(1) << 30;
constexpr platform::COLORREF kWhite = 0x00FFFFFF;
constexpr platform::COLORREF kBlack = 0x00000000;
constexpr platform::COLORREF kRule = 0x00808080;

// Digits(999) is 3 and Digits(1000) is 4; zero and negative numbers give 1.
int Digits(int64_t n)
{
    int d = 1;
    for (; n >= 10; n /= 10)
        ++d;
    return d;
}

} // namespace

// What the window and its reader share; the reader holds it after the
// window has gone, so it never touches the window itself.
struct CFilePreviewWnd::Shared {
    // Guards the fields below. ReadLines releases it before it calls the hook.
    std::recursive_mutex lock;
    CPreviewLineIndex index;
    // Finished lines only while reading goes on; a last line without a line feed is added at the
    // end.
    int64_t lineCount = 0;
    // In bytes, line feed included; it also covers the line still open at the end of a block.
    int64_t longest = 0;
    // Stop sets it to false to end the reader, and the reader does so itself when it is done.
    bool running = false;
    // Tested and used under one hold of the lock, so Stop cannot clear it between the test and the
    // Post.
    platform::MessageTarget* notify = nullptr;
    std::function<void(int64_t)> hook;
};

CFilePreviewWnd::CFilePreviewWnd() : m_shared(std::make_shared<Shared>())
{
    m_font.height = -10;
    m_font.width = 5;
    m_font.weight = 100;
    m_font.face = "DejaVu Sans Mono";
}

CFilePreviewWnd::~CFilePreviewWnd()
{
    Stop();
    DestroyWindow();
}

void CFilePreviewWnd::SetReaderHook(std::function<void(int64_t)> hook)
{
    std::lock_guard guard(m_shared->lock);
    m_shared->hook = std::move(hook);
}

bool CFilePreviewWnd::Create(const std::string& path, platform::Dialog& parent, const Rect& rc)
{
    if (!Widget() || !parent.AddWindow(kControlId, *this))
        return false;
    parent.MoveControl(kControlId, rc);
    m_path = path;
    // The file's text is UTF-8 when its start reads so, else CP932.
    m_drawFile = platform::OpenFile(path, platform::FileAccess::Read);
    if (m_drawFile != platform::kInvalidFile) {
        std::string sample(size_t(64) << 10, '\0');
        const int64_t got = platform::ReadFileAt(m_drawFile, 0, sample.data(), int64_t(sample.size()));
        // A failed read gives a negative count, which resize would take as a huge size.
        sample.resize(size_t(std::max<int64_t>(got, 0)));
        m_utf8 = preview::LooksUtf8(sample);
    }
    {
        std::lock_guard guard(m_shared->lock);
        // Must be true before the thread starts: the reader tests it ahead of its first block and
        // would leave at once.
        m_shared->running = true;
        m_shared->notify = this;
        m_shared->index.Clear();
        m_shared->index.AtLineStart(0, 0);
    }
    // A local copy for the lambda to capture; naming m_shared inside it would capture this.
    std::shared_ptr<Shared> shared = m_shared;
    if (!m_reader.Start([shared, path] { return ReadLines(shared, path); }, platform::ThreadPriority::BelowNormal,
                        "kx-preview")) {
        std::lock_guard guard(m_shared->lock);
        // No reader will clear the flag in this case, and UpdateRanges would keep the timer
        // running for as long as it is set.
        m_shared->running = false;
    }
    SetTimer(kTimerId, kTimerMs);
    Measure();
    Draw();
    return true;
}

void CFilePreviewWnd::Stop()
{
    {
        // The lock is released before the wait below: the reader needs it to see the flag, so
        // holding it through Join would hang both threads.
        std::lock_guard guard(m_shared->lock);
        m_shared->running = false;
        m_shared->notify = nullptr;
    }
    // The reader looks at the flag after every block it reads.
    while (!m_reader.Join(1000)) {
    }
    if (m_drawFile != platform::kInvalidFile)
        platform::CloseFile(m_drawFile);
    m_drawFile = platform::kInvalidFile;
}

void CFilePreviewWnd::OnDestroy()
{
    KillTimer(kTimerId);
    Stop();
}

// Counts line feeds block by block. A line may span blocks: lineBytes carries its length so far,
// and offset is the file position of the block's first byte. Results are gathered in locals and
// published once per block, so the lock is held only briefly.
uint32_t CFilePreviewWnd::ReadLines(std::shared_ptr<Shared> shared, std::string path)
{
    const platform::FileHandle file = platform::OpenFile(path, platform::FileAccess::Read);
    std::vector<char> block(file == platform::kInvalidFile ? 0 : kReadBlock);
    int64_t offset = 0, lines = 0, lineBytes = 0, longest = 0;
    // The entries the shared index will keep, found without its lock.
    CPreviewLineIndex::Entry last{0, 0};
    int64_t step = CPreviewLineIndex::kLineStep;
    std::vector<CPreviewLineIndex::Entry> found;
    bool first = true;
    while (file != platform::kInvalidFile) {
        {
            std::lock_guard guard(shared->lock);
            if (!shared->running)
                break;
        }
        const int64_t got = platform::ReadFile(file, block.data(), int64_t(block.size()));
        if (got <= 0)
            break;
        found.clear();
        const char* p = block.data();
        const char* end = p + got;
        while (const char* lf = static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)))) {
            lineBytes += lf - p + 1;
            longest = std::max(longest, lineBytes);
            lineBytes = 0;
            ++lines;
            // Turns a place in the block into a place in the file: a line feed at index 9 of the
            // block at offset 1000 starts a line at 1010.
            const int64_t start = offset + (lf + 1 - block.data());
            // Keeps a start once step lines or kByteStep bytes lie behind the last one kept. With
            // a step of 100, short lines give entries at 100, 200 and so on, while a line of
            // kByteStep bytes or more gives the line after it an entry at once, which
            // NextLineStart relies on.
            if (lines - last.line >= step || start - last.offset >= CPreviewLineIndex::kByteStep) {
                last = {lines, start};
                found.push_back(last);
            }
            p = lf + 1;
        }
        // The rest of the block belongs to a line that goes on in the next one.
        lineBytes += end - p;
        offset += got;
        std::function<void(int64_t)> hook;
        {
            std::lock_guard guard(shared->lock);
            for (const auto& e : found)
                shared->index.AtLineStart(e.line, e.offset);
            // Read back from the index, so the test in the next block agrees with the step and
            // last entry it holds now.
            step = shared->index.LineStep();
            last = shared->index.Entries().back();
            shared->lineCount = lines;
            shared->longest = std::max(longest, lineBytes);
            if (first && shared->notify)
                shared->notify->Post(kMsgLinesCounted, 0, 0);
            // Copied out so that it runs without the lock; a slow hook would otherwise hold up the
            // window's drawing.
            hook = shared->hook;
        }
        first = false;
        if (hook)
            hook(offset);
    }
    if (file != platform::kInvalidFile)
        platform::CloseFile(file);
    std::lock_guard guard(shared->lock);
    // A last line without a line feed counts too: "a\nb" has one line feed but two lines. After a
    // stop the open line may not be the last, so it is left out.
    if (lineBytes > 0 && shared->running)
        shared->lineCount = lines + 1;
    shared->longest = std::max(longest, lineBytes);
    shared->running = false;
    if (shared->notify)
        shared->notify->Post(kMsgLinesCounted, 1, 0);
    return 0;
}

int64_t CFilePreviewWnd::GetLineCount() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->lineCount;
}

int64_t CFilePreviewWnd::GetLongestLine() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->longest;
}

bool CFilePreviewWnd::IsReading() const
{
    std::lock_guard guard(m_shared->lock);
    return m_shared->running;
}

std::vector<CPreviewLineIndex::Entry> CFilePreviewWnd::GetLineOffsets() const
{
    // The result is a copy, as the reader may add entries once the lock is released.
    std::lock_guard guard(m_shared->lock);
    return m_shared->index.Entries();
}

// ---- sizes and bars ------------------------------------------------------------------

void CFilePreviewWnd::Measure()
{
    const Rect rc = GetClientRect();
    // A throwaway bitmap gives a context to measure the font in before there is a picture.
    platform::Bitmap probe;
    probe.Create(1, 1);
    platform::DrawContext dc(probe);
    dc.SelectFont(m_font);
    m_charWidth = std::max(1, int(dc.GetTextExtent("W").cx));
    // Ten points at the screen's resolution.
    const int dpi = Client() ? Client()->logicalDpiY() : 96;
    // At 96 dpi this is 10 * 96 / 72 = 13 pixels.
    m_lineHeight = std::max(1, 10 * dpi / 72);
    // Room for at least five digits and a gap: with characters 5 pixels wide it takes 5 * 5 + 3 =
    // 28, so a client area of 328 pixels shows (328 - 28) / 5 = 60 columns.
    const int numberWidth = (std::max(5, Digits(m_lines)) * m_charWidth) + 3;
    m_visibleLines = std::max(1, rc.Height() / m_lineHeight);
    m_visibleColumns = std::max(1, (rc.Width() - numberWidth) / m_charWidth);
    if (m_picture.Width() != rc.Width() || m_picture.Height() != rc.Height())
        m_picture.Create(std::max(1, rc.Width()), std::max(1, rc.Height()));
}

// Lets the last line stand in the bottom row: 100 lines with 30 visible give 70, and 0 when all
// lines fit.
int64_t CFilePreviewWnd::MaxFirstLine() const { return std::max<int64_t>(0, m_lines - m_visibleLines); }

int64_t CFilePreviewWnd::MaxFirstColumn() const
{
    return std::max<int64_t>(0, std::min(m_longest, kMaxColumns) - m_visibleColumns);
}

// Positions of files with more lines than the bar holds are scaled onto it.
void CFilePreviewWnd::SetBars()
{
    const int64_t lineMax = std::min(m_lines, kMaxBar);
    const int64_t scaledFirst = m_lines > kMaxBar ? int64_t(double(m_firstLine) * double(kMaxBar) / double(m_lines))
                                                  : m_firstLine;
    platform::ScrollInfo v;
    v.max = int(lineMax);
    v.page = std::min(m_visibleLines, int(lineMax) + 1);
    v.pos = int(scaledFirst);
    SetScrollInfo(platform::SB_VERT, v);
    platform::ScrollInfo h;
    h.max = int(std::min(m_longest, kMaxColumns));
    h.page = m_visibleColumns;
    h.pos = int(m_firstColumn);
    SetScrollInfo(platform::SB_HORZ, h);
}

// Takes both counts under one lock, so they belong together and stay fixed in the window's fields
// while the reader goes on. Returns whether it is still reading.
bool CFilePreviewWnd::SyncCounts()
{
    std::lock_guard guard(m_shared->lock);
    m_lines = m_shared->lineCount;
    m_longest = m_shared->longest;
    return m_shared->running;
}

void CFilePreviewWnd::UpdateRanges()
{
    const bool running = SyncCounts();
    SetBars();
    // Bars that came or went change the client area: fit the rows again.
    Measure();
    SetBars();
    // The final counts and the cleared flag are published under one lock, so the counts just taken
    // are the last and no further tick is needed.
    if (!running)
        KillTimer(kTimerId);
}

void CFilePreviewWnd::OnTimer(uintptr_t id)
{
    if (id != kTimerId)
        return;
    // Kept because UpdateRanges overwrites m_lines. With the first line at 0 and 30 rows, growth
    // from 20 to 25 lines draws again, growth from 1000 to 2000 does not.
    const int64_t before = m_lines;
    UpdateRanges();
    // Rows still empty fill as lines are counted.
    if (before < m_firstLine + m_visibleLines && m_lines != before)
        Draw();
}

// The first and the last notice are treated alike: the counts come from Shared, not from the
// message.
void CFilePreviewWnd::OnMessage(uint32_t msg, uintptr_t, intptr_t)
{
    if (msg != kMsgLinesCounted)
        return;
    UpdateRanges();
    Draw();
}

void CFilePreviewWnd::OnSize(int, int)
{
    Measure();
    SetBars();
    Draw();
}

// ---- scrolling ---------------------------------------------------------------------------

void CFilePreviewWnd::ScrollTo(int64_t line, int64_t column)
{
    // Lines counted since the last tick may be scrolled to at once.
    SyncCounts();
    // Neither maximum falls below 0, as std::clamp needs an upper bound that is not less than the
    // lower one.
    m_firstLine = std::clamp<int64_t>(line, 0, MaxFirstLine());
    m_firstColumn = std::clamp<int64_t>(column, 0, MaxFirstColumn());
    SetBars();
    Draw();
}

// Turns a scroll code into a target line or column. ScrollTo clamps it, so a target past either
// end can be passed on as it is.
void CFilePreviewWnd::Scroll(int bar, int code, int pos)
{
    const bool vertical = bar == platform::SB_VERT;
    SyncCounts();
    const int64_t current = vertical ? m_firstLine : m_firstColumn;
    const int64_t page = vertical ? m_visibleLines : m_visibleColumns;
    const int64_t max = vertical ? MaxFirstLine() : MaxFirstColumn();
    int64_t to = current;
    switch (code) {
    case platform::SB_LINEUP: to = current - 1; break;
    case platform::SB_LINEDOWN: to = current + 1; break;
    // Moves half a page, so part of the old rows stays in view: 15 lines with 30 visible, and at
    // least 1.
    case platform::SB_PAGEUP: to = current - std::max<int64_t>(1, page / 2); break;
    case platform::SB_PAGEDOWN: to = current + std::max<int64_t>(1, page / 2); break;
    case platform::SB_THUMBPOSITION:
    case platform::SB_THUMBTRACK:
        // Reverses the scaling done in SetBars; up to kMaxBar lines, position and line are the
        // same number.
        to = vertical && m_lines > kMaxBar ? int64_t(double(pos) * double(m_lines) / double(kMaxBar)) : pos;
        break;
    case platform::SB_TOP: to = 0; break;
    case platform::SB_BOTTOM: to = max; break;
    default: return; // the end of a scroll: drawn already
    }
    if (vertical)
        ScrollTo(to, m_firstColumn);
    else
        ScrollTo(m_firstLine, to);
}

void CFilePreviewWnd::OnVScroll(int code, int pos) { Scroll(platform::SB_VERT, code, pos); }

void CFilePreviewWnd::OnHScroll(int code, int pos) { Scroll(platform::SB_HORZ, code, pos); }

void CFilePreviewWnd::OnKeyDown(uint32_t vk, uint32_t, uint32_t)
{
    switch (vk) {
    case platform::VK_PRIOR: Scroll(platform::SB_VERT, platform::SB_PAGEUP, 0); break;
    case platform::VK_NEXT: Scroll(platform::SB_VERT, platform::SB_PAGEDOWN, 0); break;
    case platform::VK_END: Scroll(platform::SB_VERT, platform::SB_BOTTOM, 0); break;
    case platform::VK_HOME: Scroll(platform::SB_VERT, platform::SB_TOP, 0); break;
    case platform::VK_UP: Scroll(platform::SB_VERT, platform::SB_LINEUP, 0); break;
    case platform::VK_DOWN: Scroll(platform::SB_VERT, platform::SB_LINEDOWN, 0); break;
    case platform::VK_LEFT: Scroll(platform::SB_HORZ, platform::SB_LINELEFT, 0); break;
    case platform::VK_RIGHT: Scroll(platform::SB_HORZ, platform::SB_LINERIGHT, 0); break;
    default: break;
    }
}

void CFilePreviewWnd::OnLButtonDown(uint32_t, platform::Point) { SetFocus(); }

// ---- drawing -----------------------------------------------------------------------------

std::string CFilePreviewWnd::ReadPrefix(int64_t offset, int64_t bytes)
{
    std::string text(size_t(std::max<int64_t>(bytes, 0)), '\0');
    const int64_t got = platform::ReadFileAt(m_drawFile, offset, text.data(), int64_t(text.size()));
    text.resize(size_t(std::max<int64_t>(got, 0)));
    // Keeps the first line only and drops a carriage return at its end: "abc\r\ndef" gives "abc".
    const size_t lf = text.find('\n');
    if (lf != std::string::npos)
        text.resize(lf);
    if (!text.empty() && text.back() == '\r')
        text.pop_back();
    return text;
}

// Finds where the line after line begins, or returns -1. The entries in near are asked first;
// without a match the file is scanned from start for the next line feed.
int64_t CFilePreviewWnd::NextLineStart(int64_t line, int64_t start,
                                       const std::vector<CPreviewLineIndex::Entry>& near)
{
    // A line that starts far from the one before it has an entry: long lines
    // are stepped over, never read.
    for (const auto& e : near)
        if (e.line == line + 1)
            return e.offset;
    char buffer[8192];
    int64_t at = start;
    // Bounds the scan for a long line that has no following entry yet, so drawing a row cannot
    // read on through a large file.
    const int64_t limit = start + 4 * CPreviewLineIndex::kByteStep;
    while (at < limit) {
        const int64_t got = platform::ReadFileAt(m_drawFile, at, buffer, sizeof buffer);
        if (got <= 0)
            return -1;
        if (const void* lf = std::memchr(buffer, '\n', size_t(got)))
            return at + (static_cast<const char*>(lf) - buffer) + 1;
        at += got;
    }
    return -1;
}

void CFilePreviewWnd::DrawRows(platform::DrawContext& dc)
{
    int64_t lines = 0;
    std::vector<CPreviewLineIndex::Entry> near;
    {
        // Only the entries needed are copied under the lock; the file is read after its release,
        // so the reader is not held up.
        std::lock_guard guard(m_shared->lock);
        lines = m_shared->lineCount;
        const auto& all = m_shared->index.Entries();
        const CPreviewLineIndex::Entry from = m_shared->index.Before(m_firstLine);
        auto it = std::lower_bound(all.begin(), all.end(), from.line,
                                   [](const CPreviewLineIndex::Entry& e, int64_t l) { return e.line < l; });
        // Reaches past the last row because NextLineStart looks for the entry of the line after
        // it.
        for (; it != all.end() && it->line <= m_firstLine + m_visibleLines + 1; ++it)
            near.push_back(*it);
    }
    if (near.empty() || m_drawFile == platform::kInvalidFile)
        return;
    const int numberColumns = std::max(5, Digits(std::max(lines, m_lines)));
    const int textX = numberColumns * m_charWidth + 3;
    m_lastSeekLine = near.front().line;
    m_lastSkipped = m_firstLine - near.front().line;
    int64_t line = near.front().line;
    int64_t start = near.front().offset;
    while (line < m_firstLine && start >= 0)
        start = NextLineStart(line++, start, near);
    // One column more than fits, so a character cut by the right edge is drawn as well.
    const int64_t columns = m_firstColumn + m_visibleColumns + 1;
    // Rows end at the last counted line or where NextLineStart gives -1; those below stay white.
    for (int row = 0; row < m_visibleLines && line < lines && start >= 0; ++row, ++line) {
        const int y = row * m_lineHeight;
        char number[32];
        // Lines count from 0 but are shown from 1, right-aligned in the number column.
        std::snprintf(number, sizeof number, "%*lld", std::min(numberColumns, 20), static_cast<long long>(line + 1));
        dc.TextOut(0, y, number);
        // Enough bytes for the columns shown: a character takes at least one
        // column and at most four bytes (UTF-8).
        const std::string text = ReadPrefix(start, 4 * columns + 8);
        const auto cells = preview::LineCells(text, m_utf8, columns);
        for (const auto& run : preview::VisibleRuns(cells, m_firstColumn, m_visibleColumns + 1))
            dc.TextOut(textX + int(run.column) * m_charWidth, y, run.text);
        start = NextLineStart(line, start, near);
    }
    dc.SelectPen({platform::PS_SOLID, 1, kRule});
    dc.MoveTo(textX - 2, 0);
    dc.LineTo(textX - 2, m_picture.Height());
}

void CFilePreviewWnd::Draw()
{
    if (m_picture.IsNull())
        return;
    {
        // The inner block ends this context before the repaint is requested, so the picture is
        // complete by then.
        platform::DrawContext dc(m_picture);
        dc.FillSolidRect(Rect{0, 0, m_picture.Width(), m_picture.Height()}, kWhite);
        dc.SelectFont(m_font);
        dc.SetTextColor(kBlack);
        dc.SetBkMode(platform::TRANSPARENT);
        DrawRows(dc);
    }
    Invalidate(false);
}

// Copies the finished picture only, so a repaint reads no file and takes no lock.
void CFilePreviewWnd::OnPaint(platform::DrawContext& dc)
{
    if (!m_picture.IsNull())
        dc.DrawBitmap(Rect{0, 0, m_picture.Width(), m_picture.Height()}, m_picture);
}

#pragma once
// CFilePreviewWnd: a scrollable view of the raw lines of a text file with
// their numbers, for the CSV import window. A reader thread of its own
// counts the lines and notes where they start, so that a file of gigabytes
// opens at once and scrolls freely while it is still being read: drawing
// reads only the few lines it shows, one seek away from a noted line start.

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "framework/dialogs/PreviewLineIndex.h"
#include "platform/core/File.h"
#include "platform/core/Thread.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiObjects.h"
#include "platform/ui/Window.h"

namespace platform {
class Dialog;
}

class CFilePreviewWnd : public platform::Window {
public:
    static constexpr int kControlId = 1;
    static constexpr uintptr_t kTimerId = 1;
    static constexpr uint32_t kTimerMs = 1000;
    // Columns beyond this are not shown (nor scrolled to).
    static constexpr int64_t kMaxColumns = 65536;

    CFilePreviewWnd();
    ~CFilePreviewWnd() override;

    // Places the window as control id kControlId of parent at rc and starts
    // reading path. False when the window cannot be placed.
    bool Create(const std::string& path, platform::Dialog& parent, const platform::Rect& rc);
    // Ends the reader (waiting for it) and lets the file go.
    void Stop();

    // What the reader has found so far.
    int64_t GetLineCount() const;
    int64_t GetLongestLine() const;
    bool IsReading() const;
    std::vector<CPreviewLineIndex::Entry> GetLineOffsets() const;

    // The first line and column shown, and the rows and columns that fit.
    int64_t GetFirstLine() const { return m_firstLine; }
    int64_t GetFirstColumn() const { return m_firstColumn; }
    int GetVisibleLines() const { return m_visibleLines; }
    int GetVisibleColumns() const { return m_visibleColumns; }
    int GetCharWidth() const { return m_charWidth; }
    int GetLineHeight() const { return m_lineHeight; }
    // Where the last drawing started reading: the line of the noted start it
    // sought, and the lines it read past to reach the first line shown.
    int64_t GetLastSeekLine() const { return m_lastSeekLine; }
    int64_t GetLastSkippedLines() const { return m_lastSkipped; }
    // The picture as last drawn.
    const platform::Bitmap& GetPicture() const { return m_picture; }
    // Moves to line and column (limited as scrolling limits them) and draws.
    void ScrollTo(int64_t line, int64_t column);

    // For tests: called on the reader thread after each block it has read,
    // with the offset reached; the reader waits while it runs.
    void SetReaderHook(std::function<void(int64_t offset)> hook);

protected:
    void OnPaint(platform::DrawContext& dc) override;
    bool OnEraseBackground(platform::DrawContext&) override { return true; }
    void OnSize(int cx, int cy) override;
    void OnVScroll(int code, int pos) override;
    void OnHScroll(int code, int pos) override;
    void OnKeyDown(uint32_t vk, uint32_t repeat, uint32_t flags) override;
    void OnLButtonDown(uint32_t flags, platform::Point pt) override;
    void OnTimer(uintptr_t id) override;
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    void OnDestroy() override;

private:
    struct Shared;
    // The reader thread's body; it touches only the shared state.
    static uint32_t ReadLines(std::shared_ptr<Shared> shared, std::string path);

    void Measure();
    // The reader's counts taken over; whether it still runs.
    bool SyncCounts();
    void UpdateRanges();
    void Draw();
    void DrawRows(platform::DrawContext& dc);
    int64_t MaxFirstLine() const;
    int64_t MaxFirstColumn() const;
    void Scroll(int bar, int code, int pos);
    void SetBars();
    // The start of line + 1, from the line's own start.
    int64_t NextLineStart(int64_t line, int64_t start, const std::vector<CPreviewLineIndex::Entry>& near);
    std::string ReadPrefix(int64_t offset, int64_t bytes);

    std::shared_ptr<Shared> m_shared;
    platform::Thread m_reader;
    std::string m_path;
    platform::FileHandle m_drawFile = platform::kInvalidFile;
    bool m_utf8 = true;
    platform::Font m_font;
    int m_charWidth = 5;
    int m_lineHeight = 13;
    int m_visibleLines = 1;
    int m_visibleColumns = 1;
    int64_t m_firstLine = 0;
    int64_t m_firstColumn = 0;
    int64_t m_lines = 0;   // as the ranges were last set
    int64_t m_longest = 0;
    int64_t m_lastSeekLine = -1;
    int64_t m_lastSkipped = -1;
    platform::Bitmap m_picture;
};

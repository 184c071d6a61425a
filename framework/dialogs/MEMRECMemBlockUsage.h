#pragma once
// CMEMRECMemBlockUsage: a strip of LED-like cells that shows which blocks of
// an instrument's recording memory are in use, which are complete, and
// where the next recording starts. A memory-recording dialog attaches it to
// one of its controls (AutoLoad) and fills it; everything is drawn into a
// picture that painting copies.

#include <array>
#include <cstdint>

#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/Window.h"

namespace platform {
class Dialog;
}

class CMEMRECMemBlockUsage : public platform::Window {
public:
    static constexpr int kMaxBlocks = 128;
    // The cell pictures: the library's picture 19072.
    static constexpr uint32_t IDB_MEMBLOCK = 19072;
    static const platform::Bitmap& GetCellBitmap();

    CMEMRECMemBlockUsage();
    ~CMEMRECMemBlockUsage() override;

    // Takes the place of control id of parent and lays the cells out for
    // its size; 1 on success, 0 (and no window) when the control is missing.
    int AutoLoad(uint32_t id, platform::Dialog& parent);
    // The number of blocks, at most kMaxBlocks (more are shown as that
    // many); clears both states and lays the cells out again.
    void SetMemBlock(unsigned count);
    // Blocks outside 0 .. kMaxBlocks - 1 are ignored. Nothing is redrawn.
    void SetMemBlockUsage(int block, bool inUse, bool complete);
    bool IsMemBlockUse(int block) const;
    bool IsMemBlockPerfect(int block) const;
    // Negative: no marker; a block beyond the count shows none either.
    void SetStartBlock(int block);
    int GetStartBlock() const { return m_startBlock; }
    void SetBackgndColor(platform::COLORREF color);
    void RenewMemBlockUsage();

    // The layout as the size step chose it: 0, 1 or 2 (cell sizes), the
    // cells in a row and the rows.
    int GetLayout() const { return m_layout; }
    int GetCellsPerRow() const { return m_cellsPerRow; }
    int GetRows() const { return m_rows; }
    int GetBlockCount() const { return m_blocks; }
    const platform::Bitmap& GetPicture() const { return m_picture; }
    // The size step for a client of cx x cy pixels.
    void OnSize(int cx, int cy) override;

    // Where cell block of the layout lies in the picture (its top-left
    // corner), and the start marker's left edge for a block.
    platform::Point CellOrigin(int block) const;
    int MarkerX(int block) const;

protected:
    void OnPaint(platform::DrawContext& dc) override;
    bool OnEraseBackground(platform::DrawContext&) override { return true; }
    void LcRenew();
    void LcRenewStartBlock();

private:
    platform::COLORREF m_background = 0;
    platform::Bitmap m_picture;
    int m_blocks = 0;
    int m_startBlock = 0;
    platform::Rect m_client{0, 0, 0, 0};
    int m_layout = 0;
    int m_cellsPerRow = 0;
    int m_rows = 0;
    std::array<uint8_t, kMaxBlocks> m_inUse{};
    std::array<uint8_t, kMaxBlocks> m_complete{};
};

#pragma once
// The grid's shared vocabulary: cell positions and ranges, the cell state
// bits, the attribute record of one cell and the notifications the grid
// sends its owner (all negative codes, as owners have always expected).

#include <cstdint>
#include <string>

#include "platform/ui/GdiObjects.h"
#include "platform/ui/GdiTypes.h"

class CGridCtrl;
class CGridCellBase;

// A row and a column; (-1, -1) is no cell.
struct CCellID {
    int32_t row = -1;
    int32_t col = -1;

    constexpr CCellID() = default;
    constexpr CCellID(int32_t r, int32_t c) : row(r), col(c) {}
    constexpr bool IsValid() const { return row >= 0 && col >= 0; }
    constexpr bool operator==(const CCellID&) const = default;
};

// Inclusive on all four edges.
struct CELL_RANGE {
    int32_t minRow = -1;
    int32_t minCol = -1;
    int32_t maxRow = -1;
    int32_t maxCol = -1;

    constexpr bool IsValid() const
    {
        return minRow >= 0 && minCol >= 0 && maxRow >= 0 && maxCol >= 0 && minRow <= maxRow && minCol <= maxCol;
    }
    constexpr bool InRange(int32_t row, int32_t col) const
    {
        return row >= minRow && row <= maxRow && col >= minCol && col <= maxCol;
    }
    constexpr bool InRange(const CCellID& c) const { return InRange(c.row, c.col); }
    constexpr CCellID TopLeft() const { return {minRow, minCol}; }
    constexpr bool operator==(const CELL_RANGE&) const = default;
};

// Cell state bits, shared by the grid, its cells and the grid's users.
constexpr uint32_t GVIS_FOCUSED = 0x0001;
constexpr uint32_t GVIS_SELECTED = 0x0002;
constexpr uint32_t GVIS_DROPHILITED = 0x0004;
constexpr uint32_t GVIS_READONLY = 0x0008;
constexpr uint32_t GVIS_FIXED = 0x0010;
constexpr uint32_t GVIS_FIXEDROW = 0x0020;
constexpr uint32_t GVIS_FIXEDCOL = 0x0040;
constexpr uint32_t GVIS_MODIFIED = 0x0080;
constexpr uint32_t GVIS_DISABLED = 0x0100;

// "Take the default cell's colour" (cells and title tips).
constexpr platform::COLORREF CLR_DEFAULT = 0xFF000000;

// Which fields of a GRID_ITEM are meant.
constexpr uint32_t GVIF_TEXT = 0x0001;
constexpr uint32_t GVIF_IMAGE = 0x0002;
constexpr uint32_t GVIF_PARAM = 0x0004;
constexpr uint32_t GVIF_STATE = 0x0008;
constexpr uint32_t GVIF_BKCLR = 0x0010;
constexpr uint32_t GVIF_FGCLR = 0x0020;
constexpr uint32_t GVIF_FORMAT = 0x0040;
constexpr uint32_t GVIF_FONT = 0x0080;
constexpr uint32_t GVIF_MARGIN = 0x0100;

// Grid lines.
constexpr int32_t GVL_NONE = 0;
constexpr int32_t GVL_HORZ = 1;
constexpr int32_t GVL_VERT = 2;
constexpr int32_t GVL_BOTH = 3;

// Auto-size style bits.
constexpr uint32_t GVS_HEADER = 1;
constexpr uint32_t GVS_DATA = 2;
constexpr uint32_t GVS_BOTH = 3;

// Notification codes the grid sends its owner.
constexpr int32_t NM_CLICK = -2;
constexpr int32_t NM_DBLCLK = -3;
constexpr int32_t NM_RCLICK = -5;
constexpr int32_t GVN_SELCHANGING = -100;
constexpr int32_t GVN_SELCHANGED = -101;
constexpr int32_t GVN_BEGINLABELEDIT = -105;
constexpr int32_t GVN_ENDLABELEDIT = -106;
constexpr int32_t GVN_BEGINDRAG = -109;
constexpr int32_t GVN_ODCACHEHINT = -113;
constexpr int32_t GVN_GETDISPINFO = -150;
// An in-place combo's selection changed (sent by the editor to the grid).
constexpr int32_t GVN_EDITORSELCHANGE = 1;

// The control id the grid gives every in-place editor.
constexpr int32_t IDC_INPLACE_CONTROL = 8;

// The attributes of one cell, as SetItem takes them and virtual-mode owners fill them.
struct GRID_ITEM {
    int32_t row = -1;
    int32_t col = -1;
    uint32_t mask = 0;
    uint32_t state = 0;
    uint32_t format = 0;
    int32_t image = -1;
    platform::COLORREF backClr = CLR_DEFAULT;
    platform::COLORREF textClr = CLR_DEFAULT;
    uint32_t param = 0;
    platform::Font font;
    int32_t margin = -1;
    intptr_t lParam = 0; // an editor's last key
    std::string text;    // UTF-8
};

class CGridEditor;

// Every notification starts with this header: the grid that sends it, or
// for an in-place editor's notices to its grid, the editor.
struct GRID_NMHDR {
    CGridCtrl* from = nullptr;
    int32_t idFrom = 0;
    int32_t code = 0;
    CGridEditor* editor = nullptr;
};

struct GRID_NOTIFY {
    GRID_NMHDR hdr;
    int32_t row = -1;
    int32_t col = -1;
};

struct GRID_DISPINFO {
    GRID_NMHDR hdr;
    GRID_ITEM item;
};

struct GRID_CACHEHINT {
    GRID_NMHDR hdr;
    CELL_RANGE range;
};

// The window that owns a grid: receives its notifications. A negative
// answer to GVN_BEGINLABELEDIT or GVN_ENDLABELEDIT vetoes the edit.
class CGridOwner {
public:
    virtual ~CGridOwner() = default;
    // hdr is the header of a GRID_NOTIFY, GRID_DISPINFO or GRID_CACHEHINT
    // (by hdr.code: -150 dispinfo, -113 cache hint, others notify).
    virtual intptr_t OnGridNotify(GRID_NMHDR& hdr) { return 0; }
    // The command message a click on a cell ends with (notification 0).
    virtual void OnGridCommand(int32_t id) {}
};

// The class of the cells a grid makes: a name and a maker.
struct GridCellClass {
    const char* name;
    CGridCellBase* (*create)();
};

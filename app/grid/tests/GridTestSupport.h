#pragma once
// Grids for the tests: a recording owner, a grid hosted in a dialog and
// shown, and helpers that drive it as a user would.

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <string>
#include <vector>

#include "app/grid/GridCtrl.h"
#include "platform/ui/Dialog.h"

// Records every notification; answers vetoes when asked to.
class RecordingOwner : public CGridOwner {
public:
    struct Entry {
        int32_t code, row, col;
    };
    std::vector<Entry> log;
    intptr_t vetoBegin = 0, vetoEnd = 0;
    int commands = 0;
    intptr_t OnGridNotify(GRID_NMHDR& hdr) override
    {
        if (hdr.code == GVN_GETDISPINFO || hdr.code == GVN_ODCACHEHINT) {
            log.push_back({hdr.code, -1, -1});
            return 0;
        }
        const auto& n = reinterpret_cast<const GRID_NOTIFY&>(hdr);
        log.push_back({hdr.code, n.row, n.col});
        if (hdr.code == GVN_BEGINLABELEDIT)
            return vetoBegin;
        if (hdr.code == GVN_ENDLABELEDIT)
            return vetoEnd;
        return 0;
    }
    void OnGridCommand(int32_t) override { ++commands; }
    int Count(int32_t code) const
    {
        int n = 0;
        for (const Entry& e : log)
            n += e.code == code;
        return n;
    }
};

// The grid with its handlers in reach.
struct TestGrid : CGridCtrl {
    using CGridCtrl::CGridCtrl;
    using CGridCtrl::HandleKeyDown;
    using CGridCtrl::OnHScroll;
    using CGridCtrl::OnVScroll;
    uint32_t dragResult = platform::DROPEFFECT_NONE;
    std::string dragged;
    int drags = 0;
    uint32_t DoDragDrop(std::string_view text) override
    {
        ++drags;
        dragged = std::string(text);
        return dragResult;
    }
};

// A dialog with an edit before and a button after the grid (control 2203).
struct GridDialog {
    platform::Dialog dialog{"Grid"};
    CGridCtrl& grid;
    explicit GridDialog(CGridCtrl& g, int width = 420, int height = 260) : grid(g)
    {
        dialog.AddControl(1001, platform::ControlKind::Edit, "", platform::Place{0, 0});
        grid.Create(platform::Rect{0, 0, width, height}, &dialog, 2203);
        grid.Widget()->setMinimumSize(width, height);
        dialog.AddControl(3, platform::ControlKind::Button, "Advanced", platform::Place{2, 0});
        dialog.Create();
        dialog.Widget()->show();
        QApplication::setActiveWindow(dialog.Widget());
        (void)QTest::qWaitForWindowExposed(dialog.Widget());
        grid.SetFocus();
        QApplication::processEvents();
    }
    ~GridDialog() { dialog.DestroyWindow(); }
};

// A grid shown as a window of its own, w x h client pixels.
inline void ShowGrid(CGridCtrl& grid, int w, int h)
{
    grid.Create(platform::Rect{0, 0, w, h}, nullptr, 1);
    grid.Widget()->resize(w, h);
    grid.Widget()->show();
    QApplication::processEvents();
    grid.ResetScrollBars();
}

inline QWidget* ClientOf(CGridCtrl& grid) { return grid.Client(); }

inline QPoint CellCentre(const CGridCtrl& grid, int32_t row, int32_t col)
{
    platform::Rect rc;
    grid.GetCellRect(row, col, rc);
    return QPoint((rc.left + rc.right) / 2, (rc.top + rc.bottom) / 2);
}

inline void Pump() { QApplication::processEvents(); QApplication::processEvents(); }

// Fills a grid with "r<row>c<col>" texts.
inline void FillTexts(CGridCtrl& grid)
{
    for (int32_t r = 0; r < grid.GetRowCount(); ++r)
        for (int32_t c = 0; c < grid.GetColumnCount(); ++c)
            grid.SetItemText(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
}

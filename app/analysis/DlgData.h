#pragma once
// CDlgData: the "Cursor View" of a Y-T sheet in an analysis window. For the
// sheet's two cursors it shows their times and their difference, and for
// every checked channel of the sheet the value at each cursor, the
// difference and the channel's unit, one row per channel in the channel's
// colour, read from the display-data caches. The analysis document keeps the
// one dialog of the window: the settings switcher makes it when a sheet's
// cursor display is turned on, and Cancel (the window's close box) only
// closes it.

#include "platform/ui/Dialog.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CAnalyseDoc;
class CTreeData;
namespace platform {
class DrawContext;
class View;
} // namespace platform

class CDlgData : public platform::Dialog {
public:
    static constexpr int IDD = 357;
    static constexpr int IDC_READOUT = 1001;
    // The placeholder of a value and of a unit that a channel cannot give.
    static constexpr const char* kNoValue = "-------";
    static constexpr const char* kNoUnit = "[]";

    // Made and shown modeless over view (may be null) at the document's
    // placement for the dialog.
    CDlgData(CAnalyseDoc& doc, CTreeData& sheet, platform::View* view);
    ~CDlgData() override;

    bool IsOpen() const { return !m_closed; }
    CTreeData* Sheet() const { return m_pSheetNode; }
    // Closes the window (as Cancel does); the object stays until its owner lets it go.
    void Close();
    // Draws the read-out anew (the sheet's cursors or data changed).
    void Refresh();
    // Shows the open read-out while its analysis window is the active one
    // and hides it while another window is: it never shows one file's
    // values over another file's window.
    void FollowWindow(bool active);

    // One line of the lower block: the two values, their difference, the unit.
    struct Row {
        std::array<std::string, 4> cells;
        uint32_t colour = 0;
    };
    // The upper block's times ("%d%s": cursor 1, cursor 2, 2 minus 1) and the
    // rows of the checked channels, as the window shows them now.
    std::array<std::string, 3> TimeTexts() const;
    std::vector<Row> Rows() const;
    // A sample's time in the window's display unit with its suffix
    // (" us", " ms", " s"), in 64 bits.
    static std::string TimeText(int64_t sample, int64_t interval, int unit);

    // Draws the read-out over a client of width x height pixels.
    void Paint(platform::DrawContext& dc, int width, int height);
    // The vertical scroll bar of the read-out (SB_* codes).
    void OnVScroll(int code, int pos);
    int ScrollPos() const { return m_nScrollPos; }
    // The read-out's scroll range (0 .. max; max 0 while everything fits).
    int ScrollMax() const;
    void SetClientSize(int width, int height);
    // The mouse inside the read-out: a release without a press that started
    // here (a drag from the view) redraws the view.
    void OnMouseDown() { m_bMouseDown = 1; }
    void OnMouseUp();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    class Canvas;

    CAnalyseDoc* m_pDoc;
    CTreeData* m_pSheetNode;
    platform::View* m_pView;
    std::unique_ptr<Canvas> m_canvas;
    platform::Rect m_rcPlace;
    int m_nScrollPos = 0;
    int m_bMouseDown = 0;
    bool m_closed = false;
};

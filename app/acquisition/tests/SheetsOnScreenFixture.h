#pragma once
// The acquisition window on an 800 x 600 client: a new project whose own
// sheets are put away, sheets and entries laid out by the test, a recording
// run to fill the read buffers, and pixel readers of the rendered window.

#include "AcquisitionFixture.h"

#include "app/acquisition/ChannelReadBuffer.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/draw/AlarmCheck.h"
#include "app/draw/ObjectLayout.h"
#include "calc/Calc.h"
#include "calc/CalcInf.h"
#include "platform/core/MessageTarget.h"
#include "platform/ui/Clipboard.h"

#include <QImage>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <cmath>
#include <set>

namespace sheetscreen {

using platform::COLORREF;
using platform::Rect;

constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
constexpr COLORREF kBlue = 0xFF0000;
constexpr COLORREF kCyan = 0xFFFF00;

inline COLORREF PixelAt(const QImage& img, int x, int y)
{
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

struct SheetsOnScreen : AcquisitionTest {
    CMeasureDispView* view = nullptr;
    CTreeData* sheets = nullptr;

    // A new project whose own sheets are put away: each test lays out its own.
    void SetUpWindow()
    {
        NewProject();
        Tick();
        view = frame->View();
        ASSERT_NE(view, nullptr);
        sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        ASSERT_NE(sheets, nullptr);
        for (CTreeData* c = sheets->FirstChild(); c; c = c->Next())
            c->Record().SetCheck(0);
        SysData().m_bDesignMode = 0;
    }
    // An object of the layout's group, laid out in thousandths of the client area.
    static CTreeData* AddTo(CTreeData* group, int32_t kind, const std::string& name, std::array<int32_t, 4> permille,
                            int32_t order = 0)
    {
        CTreeRecord rec;
        rec.SetKind(kind);
        rec.SetCheck(kTreeChecked);
        rec.SetName(name);
        for (size_t i = 0; i < 4; ++i)
            rec.SetI32(CTreeRecord::kLayoutRect + 4 * i, permille[i]);
        rec.SetI32(CTreeRecord::kDrawOrder, order);
        return new CTreeData(group, &rec, nullptr);
    }
    CTreeData* AddSheet(int32_t kind, const std::string& name, std::array<int32_t, 4> permille, int32_t order = 0)
    {
        return AddTo(sheets, kind, name, permille, order);
    }
    // A channel entry d, c on automatic range (X-Y: Y d, c over X d, xc).
    CTreeData* AddEntry(CTreeData* sheet, int d, int c, int xc = 0)
    {
        CTreeRecord rec;
        rec.SetKind(sheet->Kind() + 1);
        rec.SetCheck(kTreeChecked);
        rec.SetName("CH" + std::to_string(c + 1));
        rec.SetI32(SheetChannelField::kDevice, d);
        rec.SetI32(SheetChannelField::kChannel, c);
        rec.SetI32(SheetChannelField::kXDevice, d);
        rec.SetI32(SheetChannelField::kXChannel, xc);
        rec.SetI32(SheetChannelField::kScaleMode, 1);
        rec.SetI32(SheetChannelField::kXScaleMode, 1);
        return new CTreeData(sheet, &rec, nullptr);
    }
    void Colour(int c, COLORREF colour) { doc->Slot(0)->channelDisp[size_t(c)].color = colour; }
    // The window as it shows at w x h; saved as <KX_SHOTS>/<test>.png when KX_SHOTS is set.
    QImage Render(int w = 800, int h = 600)
    {
        // The main window is sized so that the view's client area is w x h
        // (the window fills the main window's client area).
        QWidget* outer = main.Widget();
        outer->show();
        for (int i = 0; i < 4 && view->Client()->size() != QSize(w, h); ++i) {
            const QSize client = view->Client()->size();
            outer->resize(outer->size() + QSize(w - client.width(), h - client.height()));
            QCoreApplication::processEvents();
        }
        QImage img = view->Client()->grab().toImage();
        EXPECT_EQ(img.size(), QSize(w, h));
        if (const char* shots = std::getenv("KX_SHOTS"); shots && *shots)
            img.save(QString::fromStdString(std::string(shots) + "/acq-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".png"));
        return img;
    }
    static Rect PlotOf(const CTreeData* entry) { return SheetPainter::LoadRect(*entry, SheetChannelField::kPlotRect); }
    // The rows of column x of r holding colour.
    static std::vector<int> RowsOf(const QImage& img, const Rect& r, int x, COLORREF colour)
    {
        std::vector<int> rows;
        for (int y = r.top; y <= r.bottom; ++y)
            if (PixelAt(img, x, y) == colour)
                rows.push_back(y);
        return rows;
    }
    // The columns of r holding colour.
    static std::vector<int> ColumnsOf(const QImage& img, const Rect& r, COLORREF colour)
    {
        std::vector<int> cols;
        for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
            for (int y = std::max(0, r.top); y <= std::min(img.height() - 1, r.bottom); ++y)
                if (PixelAt(img, x, y) == colour) {
                    cols.push_back(x);
                    break;
                }
        return cols;
    }
    // Pixels of text drawn in green or in grey (its edges are smoothed).
    static int CountText(const QImage& img, const Rect& r, bool grey)
    {
        int n = 0;
        for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
            for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y) {
                const QRgb p = img.pixel(x, y);
                n += grey ? qRed(p) > 0x60 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) && qRed(p) < 0xA0
                          : qGreen(p) > 0xA0 && qRed(p) < 0x40 && qBlue(p) < 0x40;
            }
        return n;
    }
    static int Count(const QImage& img, const Rect& r, COLORREF colour)
    {
        int n = 0;
        for (int x = std::max(0, r.left); x < std::min(img.width(), r.right); ++x)
            for (int y = std::max(0, r.top); y < std::min(img.height(), r.bottom); ++y)
                n += PixelAt(img, x, y) == colour;
        return n;
    }
    void StartRecording()
    {
        SetUpRuns(1, 0);
        frame->OnRunStart();
        ASSERT_EQ(SysData().m_nRunState, RUNSTATE_PC_RECORD);
    }
    void StopRecording()
    {
        frame->OnRunStop();
        for (RunDevice* d : host.devices)
            d->recording = false;
        Tick(2);
    }
};

} // namespace sheetscreen

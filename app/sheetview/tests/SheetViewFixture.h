/*
 * Stands in for the application around a sheet view, so that tests can drive the real view code
 * and read back what it did. SheetTree builds the nodes and owns them through the root, and its
 * SheetHost supplies fake objects for map and FFT sheets. TreeDocument refers to that tree and
 * RecordingView to that document, so they must be created in the order tree, document, view. A
 * selection goes from the view to the document, which records it and, if its view pointer is set,
 * reports it back through OnSelectNode. The logs and counters kept by the document and the view
 * grow until a test clears them.
 */
#pragma once
// What the sheet-view tests share: a display window tree built from named
// fields, a document that is only that tree, a view that records which
// sheets it was asked to draw, and a drawing context for plug-in sheets that
// records every value it is given, in order.

#include "app/sheetview/SheetDispView.h"
#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetViewDocument.h"
#include "app/draw/RectTrackerEx.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/TreeData.h"
#include "app/shell/TreeHost.h"
#include "app/shell/TreeObject.h"
#include "graph/DrawInfo.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/DrawContext.h"
#include "sheet/SheetDrawInfo.h"

#include <QImage>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace sheettest {

using platform::COLORREF;
using platform::Rect;

// Every setter call of a plug-in sheet's drawing context, as "name(value)".
class RecordingSheetDrawInfo : public CSheetDrawInfo {
public:
    // The log belongs to the caller and must outlive this object; the entries remain after the
    // drawing context is gone.
    explicit RecordingSheetDrawInfo(std::vector<std::string>& log) : m_log(log) {}
    // The context, the sheet rectangle and the fonts are logged and also passed to the base class,
    // so code that draws with this object can read them back.
    void SetDC(platform::DrawContext* dc) override { Log("SetDC", dc ? "dc" : "null"); CSheetDrawInfo::SetDC(dc); }
    void SetSheetRect(const Rect& r) override
    {
        Log("SetSheetRect", std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) +
                                "," + std::to_string(r.bottom));
        CSheetDrawInfo::SetSheetRect(r);
    }
    void SetMediumFont(const platform::Font* f) override { Log("SetMediumFont", f); CSheetDrawInfo::SetMediumFont(f); }
    void SetSmallFont(const platform::Font* f) override { Log("SetSmallFont", f); CSheetDrawInfo::SetSmallFont(f); }
    void SetLargeFont(const platform::Font* f) override { Log("SetLargeFont", f); CSheetDrawInfo::SetLargeFont(f); }
    // From here on the setters only log and pass nothing to the base class, so a test reads these
    // values from the log.
    void SetLineThickness(int v) override { Log("SetLineThickness", v); }
    void SetTitleBarHeight(int v) override { Log("SetTitleBarHeight", v); }
    void SetTitleBarBackColor(COLORREF c) override { Log("SetTitleBarBackColor", Hex(c)); }
    void SetBorderLineSize(int v) override { Log("SetBorderLineSize", v); }
    void SetLabelFontColor(COLORREF c) override { Log("SetLabelFontColor", Hex(c)); }
    void SetBackColor(COLORREF c) override { Log("SetBackColor", Hex(c)); }
    void SetFrameLineColor(COLORREF c) override { Log("SetFrameLineColor", Hex(c)); }
    void SetTitleBarFontColor(COLORREF c) override { Log("SetTitleBarFontColor", Hex(c)); }
    void SetTitleBarVisible(int v) override { Log("SetTitleBarVisible", v); }
    void SetFrameLineVisible(int v) override { Log("SetFrameLineVisible", v); }
    void SetDispMode(E_SHEET_DISPMODE m) override { Log("SetDispMode", int(m)); }
    void SetPrinterMode(int v) override { Log("SetPrinterMode", v); }
    // The 64-bit values are turned into text here because Log(name, v) would pick the int overload
    // and cut them: 4294967297 would be logged as 1.
    void SetDispStartPosition(int64_t v) override { Log("SetDispStartPosition", std::to_string(v)); }
    void SetDispCount(int64_t v) override { Log("SetDispCount", std::to_string(v)); }
    void SetDCursolPosition(int64_t v) override { Log("SetDCursolPosition", std::to_string(v)); }
    void SetSamplingSpan(int v) override { Log("SetSamplingSpan", v); }
    void SetChannelVisible(int ch, int v) override
    {
        Log("SetChannelVisible", std::to_string(ch) + "," + std::to_string(v));
    }

private:
    static std::string Hex(COLORREF c)
    {
        char buf[16];
        // Padding to six digits keeps the text of a colour fixed: 0xFF is logged as 0000FF.
        std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
        return buf;
    }
    void Log(const char* name, const std::string& v) { m_log.push_back(std::string(name) + "(" + v + ")"); }
    void Log(const char* name, int v) { Log(name, std::to_string(v)); }
    // A font is identified by its height alone, so two fonts of equal height give the same entry.
    void Log(const char* name, const platform::Font* f) { Log(name, f ? std::to_string(f->height) : "null"); }
    std::vector<std::string>& m_log;
};

// A map sheet's object: draws nothing, keeps the drawing context's values.
class FakeMapSheet : public CTreeObject {
public:
    // The object lives on the heap and ends itself here. The protected destructor keeps tests from
    // putting one on the stack or deleting it directly.
    void Destroy() override { delete this; }
    void OnDrawSheet(CSheetDrawInfo* info) override
    {
        ++draws;
        mode = info->GetDispMode();
    }
    int draws = 0;
    E_SHEET_DISPMODE mode = SHEET_DISP_MONITOR;

protected:
    ~FakeMapSheet() override = default;
};

// An FFT graph sheet's display: draws nothing, keeps what the view put
// into its drawing context, as "name(value)".
class FakeFftDisplay : public CTreeObject {
public:
    void Destroy() override { delete this; }
    void OnDrawGraph(CDrawInfo* info) override
    {
        ++draws;
        const Rect& r = info->GetSheetRect();
        auto hex = [](COLORREF c) {
            char buf[16];
            std::snprintf(buf, sizeof buf, "%06X", unsigned(c));
            return std::string(buf);
        };
        auto font = [](const platform::Font* f) { return f ? std::to_string(f->height) : std::string("null"); };
        // The list is replaced on each draw, so it describes the latest one. Its order is fixed by
        // this code and says nothing about the order in which the view set the values.
        values = {"DC(" + std::string(info->GetDC() ? "dc" : "null") + ")",
                  "SheetRect(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
                      std::to_string(r.right) + "," + std::to_string(r.bottom) + ")",
                  "BorderLineSize(" + std::to_string(info->GetBorderLineSize()) + ")",
                  "LineThickness(" + std::to_string(info->GetLineThickness()) + ")",
                  "BackColor(" + hex(info->GetBackColor()) + ")",
                  "TitleBarBackColor(" + hex(info->GetTitleBarBackColor()) + ")",
                  "FrameLineColor(" + hex(info->GetFrameLineColor()) + ")",
                  "LabelFontColor(" + hex(info->GetLabelFontColor()) + ")",
                  "TitleBarFontColor(" + hex(info->GetTitleBarFontColor()) + ")",
                  "TitleBarVisible(" + std::to_string(info->GetTitleBarVisible()) + ")",
                  "FrameLineVisible(" + std::to_string(info->GetFrameLineVisible()) + ")",
                  "PrinterMode(" + std::to_string(info->GetPrinterMode()) + ")",
                  "DrawTitleInfo(" + std::to_string(info->GetDrawTitleInfo()) + ")",
                  "Fonts(" + font(info->GetLargeFont()) + "," + font(info->GetMediumFont()) + "," +
                      font(info->GetSmallFont()) + ")",
                  "TitleBarHeight(" + std::to_string(info->GetTitleBarHeight()) + ")"};
        visible.clear();
        // Channels are numbered from 1 here, so visible[0] belongs to channel 1; a count of 0
        // leaves the list empty.
        for (int ch = 1; ch <= info->GetChannelCount(); ++ch)
            visible.push_back(info->GetChannelVisible(ch));
    }
    // Runs of the analysis object it shows, by sample position.
    void DoProcess(int64_t position) override { positions.push_back(position); }
    int draws = 0;
    std::vector<std::string> values;
    std::vector<int> visible;
    // Unlike values and visible, this list is not reset by a draw and keeps each position in call
    // order.
    std::vector<int64_t> positions;

protected:
    ~FakeFftDisplay() override = default;
};

class SheetHost : public CTreeHost {
public:
    // Reads the global setting, so a test that changes m_bDesignMode changes the answer at once
    // and has to put the old value back for the tests after it.
    bool IsDesignMode() override { return SysData().IsDesignMode() != 0; }
    CTreeObject* CreateObject(const TreeObjectInit& init) override
    {
        // Only the latest object of each kind is remembered. The pointer does not own it and
        // dangles once the object's Destroy has run.
        if (init.kind == TreeKind::kMapSheet)
            return lastMap = new FakeMapSheet;
        if (init.kind == TreeKind::kFftSheet)
            return lastFft = new FakeFftDisplay;
        // Other kinds, such as Y-T sheets and pictures, are left without an object.
        return nullptr;
    }
    FakeMapSheet* lastMap = nullptr;
    FakeFftDisplay* lastFft = nullptr;
};

inline CTreeRecord Record(int32_t kind, const std::string& name = {}, bool checked = true)
{
    CTreeRecord r;
    r.SetKind(kind);
    // Writes the whole check value, so an unchecked record holds 0. An empty name is not written
    // at all and leaves the field as a new record has it.
    r.SetCheck(checked ? kTreeChecked : 0);
    if (!name.empty())
        r.SetName(name);
    return r;
}

// A display window: root, one checked layout with its picture group, sheet
// group and report.
class SheetTree {
public:
    SheetTree()
    {
        // One local record is refilled for node after node and ends with the constructor, so this
        // relies on each node keeping its own copy.
        CTreeRecord rec = Record(TreeKind::kWindowRoot, "Monitor");
        TreeNodeInput input;
        // Only the root is given the host; the nodes below it are created without any input of
        // their own.
        input.host = &host;
        root = new CTreeData(nullptr, &rec, nullptr, std::move(input));
        rec = Record(TreeKind::kWindowEntry, "Display");
        layout = new CTreeData(root, &rec, nullptr);
        rec = Record(TreeKind::kPictureGroup, "Pictures");
        pictures = new CTreeData(layout, &rec, nullptr);
        rec = Record(TreeKind::kSheetGroup, "Sheets");
        sheets = new CTreeData(layout, &rec, nullptr);
        rec = Record(TreeKind::kReport, "Memo");
        report = new CTreeData(layout, &rec, nullptr);
    }
    // Deleting the root takes the nodes below it along, so a test must not delete what Add or
    // AddChannel returned. The host is a member and is still alive while this body runs.
    ~SheetTree() { delete root; }
    // A copy would hold the same root and delete it a second time.
    SheetTree(const SheetTree&) = delete;
    SheetTree& operator=(const SheetTree&) = delete;

    // An object with its layout in thousandths of the client area.
    CTreeData* Add(CTreeData* group, int32_t kind, const std::string& name, Rect permille, int32_t order = 0)
    {
        CTreeRecord rec = Record(kind, name);
        // Four 32-bit values lie side by side: left, top, right, bottom. In a client area of 800 x
        // 600 the layout 100, 100, 500, 400 covers the pixels 80, 60 to 400, 240.
        rec.SetI32(CTreeRecord::kLayoutRect, permille.left);
        rec.SetI32(CTreeRecord::kLayoutRect + 4, permille.top);
        rec.SetI32(CTreeRecord::kLayoutRect + 8, permille.right);
        rec.SetI32(CTreeRecord::kLayoutRect + 12, permille.bottom);
        rec.SetI32(CTreeRecord::kDrawOrder, order);
        return new CTreeData(group, &rec, nullptr);
    }
    CTreeData* AddChannel(CTreeData* sheet, int d, int c, const std::string& name = {}, bool checked = true)
    {
        // Relies on the kind of a channel entry being its sheet's kind plus one, so the same call
        // serves Y-T and X-Y sheets.
        CTreeRecord rec = Record(sheet->Kind() + 1, name, checked);
        // Both indexes count from 0. The entry gets no band or plot rectangle here; a test that
        // needs one without drawing stores it itself.
        rec.SetI32(SheetChannelField::kDevice, d);
        rec.SetI32(SheetChannelField::kChannel, c);
        return new CTreeData(sheet, &rec, nullptr);
    }

    SheetHost host;
    CTreeData* root = nullptr;
    CTreeData* layout = nullptr;
    CTreeData* pictures = nullptr;
    CTreeData* sheets = nullptr;
    CTreeData* report = nullptr;
};

class TreeDocument : public SheetViewDocument {
    SheetTree& m_tree;

public:
    // Reads tree.layout at once, so the tree must already be built, and it must outlive the
    // document.
    explicit TreeDocument(SheetTree& tree) : m_tree(tree), active(tree.layout) {}
    CTreeData* SheetWindowRoot() const override { return m_tree.root; }
    CTreeData* SheetActiveLayout() const override { return active; }
    void SetSheetActiveLayout(CTreeData* layout) override { active = layout; }
    CTreeData* SheetSelectedNode() const override { return selected; }
    void SelectSheetNode(CTreeData* node) override
    {
        // Selecting the current node again is neither logged nor reported. The new node is stored
        // before the view is told, so a view that asks the document during the call gets the new
        // selection.
        if (node != selected) {
            selected = node;
            selections.push_back(node);
            if (view)
                view->OnSelectNode(node);
        }
    }
    void ReselectSheetNode(CTreeData* node) override
    {
        // Here there is no comparison: even the current node is logged and reported, which lets a
        // test see that a page was asked to be built anew.
        selected = node;
        reselections.push_back(node);
        if (view)
            view->OnSelectNode(node);
    }
    CRectTrackerEx& SheetSelectionTracker() override { return tracker; }
    bool SheetLayoutTracking() const override { return tracking; }
    void SetSheetLayoutTracking(bool on) override { tracking = on; }
    // Only notes what was selected, null included; the node stays in the tree and stays selected.
    void DeleteSheetSelection() override { deletions.push_back(selected); }
    CCalc* SheetCalc() const override { return nullptr; }
    // With no devices, index 0 is already the calculation position, so choosing channel index 4
    // there names the entry "Calculation:CH5".
    int SheetDeviceCount() const override { return 0; }
    CTreeData* SheetDeviceNode(int) const override { return nullptr; }
    CTreeData* SheetAlarmGroup() const override { return nullptr; }
    // Counts the calls, so a test can tell one change from two by comparing the value before and
    // after.
    void MarkSheetModified() override { ++modified; }

    CTreeData* active = nullptr;
    CTreeData* selected = nullptr;
    CSheetDispView* view = nullptr; // told of every selection when set
    std::vector<CTreeData*> selections;
    std::vector<CTreeData*> reselections;
    std::vector<CTreeData*> deletions;
    CRectTrackerEx tracker;
    bool tracking = false;
    int modified = 0;
};

// The acquisition view's background and a log of the sheets drawn.
class RecordingView : public CSheetDispView {
public:
    static constexpr COLORREF kBackground = 0xC0A080;

    // Does not enter itself in the document: a test that wants selections reported back must set
    // doc.view.
    explicit RecordingView(TreeDocument& doc) : CSheetDispView(0x000000), m_doc(doc) {}
    SheetViewDocument* SheetDocument() const override { return &m_doc; }

    // Paints the window at w x h as it shows on screen.
    QImage Render(int w, int h)
    {
        // The size is set first because layouts are scaled to it. grab() paints straight away
        // without waiting for the event loop, so the logs are filled when Render returns.
        Widget()->resize(w, h);
        return Client()->grab().toImage();
    }

    std::vector<std::string> drawn;            // sheet names in drawing order
    std::vector<std::string> sheetInfo;        // plug-in sheet context calls
    bool ready = true;
    bool displayable = true;                   // every channel's labels are there

protected:
    COLORREF BackgroundColour() const override { return kBackground; }
    bool IsReadyToDraw() override { return ready; }
    // One switch answers for every device and channel, so a test cannot hide just one of them.
    bool IsChannelDisplayable(int, int) const override { return displayable; }
    // Logs the name in place of drawing, so the order of the sheets can be checked without looking
    // at pixels.
    void DrawSheet(CTreeData& sheet, platform::DrawContext&) override { drawn.push_back(sheet.Name()); }
    std::unique_ptr<CSheetDrawInfo> NewSheetDrawInfo() const override
    {
        // The method is const but the new context has to write to this view's log, hence the cast.
        // The caller owns the context, while the entries stay in the view.
        return std::make_unique<RecordingSheetDrawInfo>(const_cast<RecordingView*>(this)->sheetInfo);
    }

private:
    TreeDocument& m_doc;
};

inline COLORREF PixelOf(const QImage& img, int x, int y)
{
    // Qt packs a pixel as 0xAARRGGBB with its alpha, so even opaque black reads 0xFF000000.
    // Rebuilding the colour from its three parts makes it comparable with values such as
    // kBackground. The point must lie inside the image.
    const QRgb p = img.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

} // namespace sheettest

// The sheet view's mouse and context actions that both window kinds share:
// selecting, moving and resizing an object in design mode with its layout
// snapped to the grid, the right press that picks the context object, the
// scale modes, the labels of the selected channel (their rectangles, hit
// tests and in-place edits), the channel change and the selector strip.
#include "SheetViewFixture.h"

#include "app/sheetview/SheetViewIds.h"
#include "app/sheetview/SheetPainter.h"
#include "app/settings/DlgSheetInput.h"
#include "app/shell/GlblSysData.h"
#include "app/shell/ShellIds.h"
#include "platform/core/Text.h"
#include "platform/ui/ScriptedUi.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using namespace sheettest;
using platform::Point;
namespace F = SheetChannelField;

class SheetViewMouse : public ::testing::Test {
protected:
    SheetViewMouse() : ui([](const std::string& s) { ADD_FAILURE() << s; }), doc(tree), view(doc)
    {
        ui.Install();
        designBefore = SysData().m_bDesignMode;
        SysData().m_bDesignMode = 0;
        doc.view = &view;
        sheet = tree.Add(tree.sheets, TreeKind::kYtSheet, "Y-T1", Rect{100, 100, 500, 400});
        picture = tree.Add(tree.pictures, TreeKind::kPicture, "Image", Rect{600, 600, 900, 900});
        view.Widget()->show();
        view.Render(800, 600); // pixels: the sheet 80,60 - 400,240
    }
    ~SheetViewMouse() override
    {
        SysData().m_bDesignMode = designBefore;
        EXPECT_EQ(ui.Remaining(), 0u);
    }

    QWidget* Client() { return view.Client(); }
    // A left press at from that the user drags to to and lets go there (the
    // design-mode tracker follows the mouse inside the press).
    void Drag(Point from, Point to)
    {
        bool released = false;
        QTimer::singleShot(0, Client(), [&] {
            QTest::mouseMove(Client(), QPoint(to.x, to.y));
            QTest::mouseRelease(Client(), Qt::LeftButton, {}, QPoint(to.x, to.y));
            released = true;
        });
        QTest::mousePress(Client(), Qt::LeftButton, {}, QPoint(from.x, from.y));
        // Outside design mode the press returns at once: the release follows it.
        for (int i = 0; i < 100 && !released; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        ASSERT_TRUE(released);
    }
    static Rect Layout(const CTreeData& node)
    {
        const TreeRect r = node.LayoutRect();
        return Rect{r.left, r.top, r.right, r.bottom};
    }
    // A Y-T entry drawn in band (its plot the band less a twelfth each side).
    CTreeData* DrawnEntry(const std::string& name, Rect band, bool checked = true)
    {
        CTreeData* e = tree.AddChannel(sheet, 0, 0, name, checked);
        SheetPainter::StoreRect(*e, F::kBandRect, band);
        SheetPainter::StoreRect(*e, F::kPlotRect, SheetPainter::PlotRect(band, 12));
        e->Record().SetF64(F::kRangeHigh, 5.0);
        e->Record().SetF64(F::kRangeLow, -5.0);
        return e;
    }

    platform::ScriptedUi ui;
    SheetTree tree;
    TreeDocument doc;
    RecordingView view;
    CTreeData* sheet = nullptr;
    CTreeData* picture = nullptr;
    int32_t designBefore = 0;
};

TEST_F(SheetViewMouse, InDesignModeADragMovesOrResizesTheObjectAndItsLayoutIsSnapped)
{
    struct Case {
        const char* what;
        Point from, to;
        Rect layout;
    } cases[] = {
        // 121,91 - 441,271 in pixels: 151.x and 151.x thousandths snap to 152
        // (steps 4 and 8); the size 400 x 300 becomes 400 x 304.
        {"moved", {200, 150}, {241, 181}, {152, 152, 552, 456}},
        // The bottom-right handle: left and top stay (top snapped to 104),
        // 400 x 260 pixels are 500 x 432 thousandths.
        {"resized", {397, 237}, {477, 317}, {100, 104, 600, 536}},
        // Beyond the window's corner the object stops at its edges.
        {"moved to the corner", {200, 150}, {900, 800}, {600, 704, 1000, 1008}},
        // A click without a move: neither moved nor snapped.
        {"clicked", {200, 150}, {200, 150}, {100, 100, 500, 400}},
    };
    SysData().m_bDesignMode = 1;
    for (const Case& c : cases) {
        sheet->Record().SetI32(CTreeRecord::kLayoutRect, 100);
        sheet->Record().SetI32(CTreeRecord::kLayoutRect + 4, 100);
        sheet->Record().SetI32(CTreeRecord::kLayoutRect + 8, 500);
        sheet->Record().SetI32(CTreeRecord::kLayoutRect + 12, 400);
        doc.selected = nullptr;
        view.Render(800, 600);
        const int modified = doc.modified;
        Drag(c.from, c.to);
        EXPECT_EQ(doc.selected, sheet) << c.what;
        EXPECT_EQ(Layout(*sheet), c.layout) << c.what;
        const bool moved = !(c.layout == Rect{100, 100, 500, 400});
        EXPECT_EQ(doc.modified, modified + (moved ? 1 : 0)) << c.what;
        EXPECT_FALSE(doc.tracking) << c.what;
    }
}

TEST_F(SheetViewMouse, OutsideDesignModeAPressSelectsAndMovesNothing)
{
    Drag({200, 150}, {300, 250});
    EXPECT_EQ(doc.selected, sheet);
    EXPECT_EQ(Layout(*sheet), (Rect{100, 100, 500, 400}));
    EXPECT_EQ(doc.modified, 0);
    // A press on the empty background selects the layout itself.
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(780, 20));
    EXPECT_EQ(doc.selected, tree.layout);
}

TEST_F(SheetViewMouse, ARightPressPicksSheetsAndChannelsForTheContextMenuButOnlySelectsPictures)
{
    CTreeData* entry = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(view.ContextObject(), entry);
    EXPECT_EQ(view.RememberedObject(), entry);
    EXPECT_EQ(doc.selected, entry);
    EXPECT_EQ(view.RightDragState(), 1);
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(200, 150));

    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(600, 450));
    EXPECT_EQ(view.ContextObject(), nullptr);
    EXPECT_EQ(doc.selected, picture);
    view.SetContextPoint(Point{600, 450});
    platform::CommandUi ui;
    view.OnUpdateScaleMode(ui, CSheetDispView::kScaleAuto);
    EXPECT_FALSE(ui.enabled);
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(600, 450));
}

TEST_F(SheetViewMouse, AutoOnASheetSetsItAndAsManyFirstEntriesAsItHasCheckedOnes)
{
    CTreeData* a = tree.AddChannel(sheet, 0, 0, "A", true);
    CTreeData* b = tree.AddChannel(sheet, 0, 1, "B", false);
    CTreeData* c = tree.AddChannel(sheet, 0, 2, "C", true);
    SysData().m_bDesignMode = 1; // the sheet, not a channel, lies under the point
    view.SetContextPoint(Point{200, 150});
    ASSERT_TRUE(view.OnCmdMsg(ID_SCALE_AUTO));
    EXPECT_EQ(sheet->Record().I32(SheetField::kScaleMode), 1);
    EXPECT_EQ(a->Record().I32(F::kScaleMode), 1);
    EXPECT_EQ(b->Record().I32(F::kScaleMode), 1);
    EXPECT_EQ(c->Record().I32(F::kScaleMode), 0);
    ASSERT_EQ(doc.reselections.size(), 1u);
    EXPECT_EQ(doc.reselections[0], sheet) << "its page is built anew";
    const std::pair<uint32_t, bool> checks[] = {{ID_SCALE_AUTO, true}, {ID_SCALE_RANGE, false}, {ID_SCALE_PRESET, false}};
    for (const auto& [id, checked] : checks) {
        platform::CommandUi ui;
        ui.id = id;
        ASSERT_TRUE(view.OnUpdateCmdMsg(ui));
        EXPECT_TRUE(ui.enabled);
        EXPECT_EQ(ui.check.value_or(-1), checked ? 1 : 0) << id;
    }
}

TEST_F(SheetViewMouse, LabelRectanglesStandWhereTheLabelsAreDrawn)
{
    // A band 480 wide: label lines 10 high (a twelfth's eighth, at least the small font).
    CTreeData* e = DrawnEntry("CH1", Rect{10, 20, 490, 220});
    EXPECT_EQ(view.GetNameLabelRect(*e), (Rect{11, 20, 26, 30}));       // "CH1": 3 x 10 / 2 wide
    EXPECT_EQ(view.GetUpperValueRect(*e), (Rect{11, 30, 46, 40}));      // " 5.0000" under the label
    EXPECT_EQ(view.GetLowerValueRect(*e), (Rect{11, 210, 46, 220}));    // "-5.0000" on the plot's bottom
    int code = 0;
    EXPECT_EQ(view.GetScaleValueText(*e, false, true, &code), "-5.0000");
    EXPECT_EQ(code, 2);
    // "Preset value" shows the preset pair.
    e->Record().SetI32(F::kScaleMode, 2);
    e->Record().SetF64(F::kFixedHigh, 12.5);
    EXPECT_EQ(view.GetScaleValueText(*e, true, true, &code), " 12.5000");
    EXPECT_EQ(code, 1);
    // A second channel sharing the plot lists its label one line lower.
    sheet->Record().SetI32(SheetField::kOverlay, 1);
    CTreeData* second = DrawnEntry("CH2", Rect{10, 20, 490, 220});
    EXPECT_EQ(view.GetNameLabelRect(*second), (Rect{11, 30, 26, 40}));
    // A channel that cannot be shown has no labels.
    view.displayable = false;
    EXPECT_EQ(view.GetNameLabelRect(*e), Rect{});
    EXPECT_EQ(view.GetUpperValueRect(*e), Rect{});
}

TEST_F(SheetViewMouse, HitTestOfTheSelectedChannelsLabels)
{
    CTreeData* first = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    CTreeData* off = DrawnEntry("OFF", Rect{90, 70, 390, 230}, false);
    CTreeData* second = DrawnEntry("CH2", Rect{90, 70, 390, 230});
    (void)off;
    doc.selected = first;
    // Lines 10 high from the band's top-left corner (91, 70).
    struct Case {
        bool shared;
        bool values;
        Point p;
        int code;
        int row;
        CTreeData* entry;
    } cases[] = {
        {false, true, {92, 72}, 1, 0, first},     // the name
        {false, true, {91, 70}, 1, 0, first},     // its corner counts
        {false, true, {95, 85}, 5, 0, first},     // the upper value under it
        {false, true, {95, 225}, 4, 0, first},    // the lower value at the bottom
        {false, false, {95, 85}, 0, 0, nullptr},  // values not shown are no labels
        {false, false, {92, 82}, 0, 0, nullptr},  // one band per channel: only its own labels
        {true, false, {92, 82}, 1, 1, second},    // sharing the plot: the next checked channel's line
        {false, true, {300, 150}, 0, 0, nullptr}, // the plot itself
    };
    for (const Case& c : cases) {
        sheet->Record().SetI32(SheetField::kOverlay, c.shared ? 1 : 0);
        first->Record().SetI32(F::kScaleTexts, c.values ? 1 : 0);
        EXPECT_EQ(view.HitTestChannelLabels(c.p), c.code) << c.p.x << "," << c.p.y;
        if (c.code) {
            EXPECT_EQ(view.HitLabelRow(), c.row) << c.p.x << "," << c.p.y;
            EXPECT_EQ(view.HitLabelEntry(), c.entry) << c.p.x << "," << c.p.y;
        }
    }
}

TEST_F(SheetViewMouse, AValueTypedOnALabelSwitchesTheChannelToPresetValue)
{
    CTreeData* e = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    e->Record().SetI32(F::kScaleTexts, 1);
    doc.selected = e;
    struct Case {
        Point at;
        const char* typed;
        bool ok;
        double high, low;
        int mode;
    } cases[] = {
        {{95, 85}, "7.25", true, 7.25, 0.0, 2},     // the upper value
        {{95, 225}, "-3", true, 7.25, -3.0, 2},     // the lower value
        {{95, 225}, "oops", true, 7.25, 0.0, 2},    // not a number: 0
        {{95, 85}, "99", false, 7.25, 0.0, 2},      // cancelled: nothing changes
    };
    for (const Case& c : cases) {
        ui.ExpectDialog([&](platform::Dialog& d) {
            auto& box = static_cast<CDlgSheetInput&>(d);
            box.SetText(CDlgSheetInput::IDC_TEXT, c.typed);
            box.Fire(CDlgSheetInput::IDC_TEXT, platform::Notify::Change);
            if (c.ok)
                box.PressEnter();
            else
                box.PressEscape();
        });
        doc.reselections.clear();
        QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(c.at.x, c.at.y));
        EXPECT_EQ(e->Record().F64(F::kFixedHigh), c.high) << c.typed;
        EXPECT_EQ(e->Record().F64(F::kFixedLow), c.low) << c.typed;
        EXPECT_EQ(e->Record().I32(F::kScaleMode), c.mode) << c.typed;
        // The clicked object is selected again either way.
        ASSERT_EQ(doc.reselections.size(), 1u) << c.typed;
        EXPECT_EQ(doc.reselections[0], e);
    }
}

TEST_F(SheetViewMouse, ANameTypedOnALabelKeeps63BytesWithoutSplittingACharacter)
{
    CTreeData* e = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    doc.selected = e;
    std::string longName = "A";
    for (int i = 0; i < 40; ++i)
        longName += "\xE6\xB8\xA9"; // a double-byte character in the file's code page
    ui.ExpectDialog([&](platform::Dialog& d) {
        EXPECT_EQ(static_cast<CDlgSheetInput&>(d).GetText(), "CH1");
        d.SetText(CDlgSheetInput::IDC_TEXT, longName);
        d.Fire(CDlgSheetInput::IDC_TEXT, platform::Notify::Change);
        d.PressEnter();
    });
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(92, 72));
    const std::string_view raw = e->Record().RawName();
    EXPECT_EQ(raw.size(), 63u) << "1 + 31 characters of 2 bytes";
    EXPECT_EQ(platform::Cp932ToUtf8(raw), longName.substr(0, 1 + 31 * 3));
    EXPECT_EQ(e->Record().data()[CTreeRecord::kName + 63], 0);
}

// An X-Y sheet in the Y-T sheet's place, with an entry drawn in band
// 90,70 .. 390,230 (lines 10 high) and its plot 140,90 .. 340,210: Y on
// 5 .. -5, X on 2 .. -2, axis names "Xname" and "Yname".
struct XyLabels : SheetViewMouse {
    CTreeData* xy = nullptr;
    void SetUp() override
    {
        sheet->Record().SetCheck(0);
        xy = tree.Add(tree.sheets, TreeKind::kXySheet, "X-Y1", Rect{100, 100, 500, 400});
        view.Render(800, 600); // the mouse finds the sheet where it was drawn
    }
    CTreeData* Entry(bool checked = true)
    {
        CTreeData* e = tree.AddChannel(xy, 0, 0, "XY", checked);
        CTreeRecord& r = e->Record();
        r.SetI32(F::kXDevice, 0);
        r.SetI32(F::kXChannel, 1);
        SheetPainter::StoreRect(*e, F::kBandRect, Rect{90, 70, 390, 230});
        SheetPainter::StoreRect(*e, F::kPlotRect, Rect{140, 90, 340, 210});
        r.SetF64(F::kRangeHigh, 5.0);
        r.SetF64(F::kRangeLow, -5.0);
        r.SetF64(F::kXRangeHigh, 2.0);
        r.SetF64(F::kXRangeLow, -2.0);
        platform::PutCp932Field(r.data() + F::kXName, F::kNameSize, "Xname");
        platform::PutCp932Field(r.data() + F::kYName, F::kNameSize, "Yname");
        r.SetI32(F::kScaleTexts, 1);
        return e;
    }
};

// The axis names stand on the label's two lines; the scale values at the
// plot's corners: X's below its bottom edge (lower at the left, upper at
// the right), Y's down its left margin.
TEST_F(XyLabels, TheSelectedEntrysAxisNamesAndScaleValuesAreHit)
{
    CTreeData* first = Entry();
    CTreeData* second = Entry();
    doc.selected = first;
    EXPECT_EQ(view.GetAxisLabelRect(*first, 0), (Rect{91, 70, 126, 80})) << "(5 + 2) x 10 / 2 wide";
    EXPECT_EQ(view.GetAxisLabelRect(*first, 1), (Rect{91, 80, 126, 90}));
    EXPECT_EQ(view.GetXYValueRectBottom(*first), (Rect{140, 211, 175, 221})) << "\"-2.0000\" under the plot";
    EXPECT_EQ(view.GetXYValueRectLeft(*first), (Rect{305, 201, 340, 211})) << "\" 2.0000\" at its right end";
    EXPECT_EQ(view.GetXYValueRectRight(*first), (Rect{91, 200, 126, 210})) << "\"-5.0000\" at the foot";
    EXPECT_EQ(view.GetXYValueRectTop(*first), (Rect{91, 100, 126, 110})) << "\" 5.0000\" under the names";
    EXPECT_EQ(view.GetAxisLabelRect(*tree.AddChannel(sheet, 0, 0, "YT"), 0), Rect{}) << "a Y-T entry has none";
    struct Case {
        const char* what;
        bool shared, values, displayable;
        Point p;
        int code, row, axis;
        CTreeData* entry;
    } cases[] = {
        {"X name", false, true, true, {92, 72}, 1, 0, 0, first},
        {"Y name", false, true, true, {120, 85}, 1, 0, 1, first},
        {"X lower", false, true, true, {145, 215}, 2, 0, 0, first},
        {"X upper", false, true, true, {335, 205}, 3, 0, 0, first},
        {"Y lower", false, true, true, {95, 205}, 4, 0, 0, first},
        {"Y upper", false, true, true, {95, 105}, 5, 0, 0, first},
        {"the plot", false, true, true, {240, 150}, 0, 0, 0, nullptr},
        {"values hidden", false, false, true, {145, 215}, 0, 0, 0, nullptr},
        {"names stay", false, false, true, {92, 82}, 1, 0, 1, first},
        {"another entry's line, own band", false, true, true, {92, 92}, 0, 0, 0, nullptr},
        {"another entry's line, one plot", true, true, true, {92, 92}, 1, 1, 0, second},
        {"channels not there", false, true, false, {92, 72}, 0, 0, 0, nullptr},
    };
    for (const Case& c : cases) {
        xy->Record().SetI32(SheetField::kOverlay, c.shared ? 1 : 0);
        first->Record().SetI32(F::kScaleTexts, c.values ? 1 : 0);
        view.displayable = c.displayable;
        EXPECT_EQ(view.HitTestXYLabels(c.p), c.code) << c.what;
        if (c.code) {
            EXPECT_EQ(view.HitLabelEntry(), c.entry) << c.what;
            EXPECT_EQ(view.HitLabelRow(), c.row) << c.what;
            if (c.code == 1) {
                EXPECT_EQ(view.HitLabelAxis(), c.axis) << c.what;
            }
        }
    }
    doc.selected = first->Parent();
    EXPECT_EQ(view.HitTestXYLabels(Point{92, 72}), 0) << "only a selected entry's labels";
}

// A click on an axis name edits it in place: 31 bytes and the NUL, cut
// before a double-byte character, never inside; a click on a scale value
// puts the typed number into that axis's preset pair.
TEST_F(XyLabels, AClickEditsAnAxisNameOrAScaleValueInPlace)
{
    CTreeData* e = Entry();
    doc.selected = e;
    std::string longName = "A";
    for (int i = 0; i < 20; ++i)
        longName += "\xE6\xB8\xA9"; // a double-byte character in the file's code page
    struct Case {
        const char* what;
        Point at;
        const char* shown;
        std::string typed;
        bool ok;
    } cases[] = {
        {"Y name", {92, 82}, "Yname", longName, true},
        {"X name, cancelled", {92, 72}, "Xname", "Other", false},
        {"X upper", {335, 205}, " 2.0000", "1.5", true},
        {"Y lower", {95, 205}, "-5.0000", "-4", true},
    };
    for (const Case& c : cases) {
        ui.ExpectDialog([&](platform::Dialog& d) {
            auto& box = static_cast<CDlgSheetInput&>(d);
            EXPECT_EQ(box.GetText(), c.shown) << c.what;
            box.SetText(CDlgSheetInput::IDC_TEXT, c.typed);
            box.Fire(CDlgSheetInput::IDC_TEXT, platform::Notify::Change);
            if (c.ok)
                box.PressEnter();
            else
                box.PressEscape();
        });
        doc.reselections.clear();
        QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(c.at.x, c.at.y));
        ASSERT_EQ(doc.reselections.size(), 1u) << c.what;
        EXPECT_EQ(doc.reselections[0], e) << c.what;
    }
    const CTreeRecord& r = e->Record();
    const std::string_view yName = platform::RawField(r.data() + F::kYName, F::kNameSize);
    EXPECT_EQ(yName.size(), 31u) << "1 + 15 characters of 2 bytes";
    EXPECT_EQ(platform::Cp932ToUtf8(yName), longName.substr(0, 1 + 15 * 3));
    EXPECT_EQ(r.data()[F::kYName + 31], 0);
    EXPECT_EQ(platform::GetCp932Field(r.data() + F::kXName, F::kNameSize), "Xname") << "cancelled";
    EXPECT_EQ(r.I32(F::kXScaleMode), 2);
    EXPECT_EQ(r.F64(F::kXFixedHigh), 1.5);
    EXPECT_EQ(r.I32(F::kScaleMode), 2);
    EXPECT_EQ(r.F64(F::kFixedLow), -4.0);
    EXPECT_EQ(r.F64(F::kRangeHigh), 5.0) << "the range itself stays";
}

TEST_F(SheetViewMouse, ChannelChangeLabels)
{
    struct Case {
        int device, channel, devices;
        const char* label;
    } cases[] = {
        {0, 2, 3, "No1:CH3"},
        {1, -1, 3, "No2:"},
        {2, 1, 2, "Calculation:CH2"},
        {15, 299, 16, "No16:CH300"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CSheetDispView::ChannelChangeLabel(c.device, c.channel, c.devices), c.label);
}

TEST_F(SheetViewMouse, AChannelChosenFromTheMenuRenamesTheRememberedEntry)
{
    CTreeData* e = DrawnEntry("old", Rect{90, 70, 390, 230});
    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(200, 150));
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(200, 150));
    EXPECT_EQ(view.GetCurrentChannel(), 0);
    ASSERT_TRUE(view.OnCmdMsg(ID_CHANNEL_FIRST + 4));
    EXPECT_EQ(e->Record().I32(F::kChannel), 4);
    EXPECT_EQ(e->Record().I32(F::kDevice), 0);
    EXPECT_EQ(e->Name(), "Calculation:CH5") << "the fake document has no devices";
}

TEST_F(SheetViewMouse, TheSelectorStripTakesItsItemFromARightPressInsideIt)
{
    const Rect box = view.SelectorBox();
    ASSERT_FALSE(box.IsEmpty());
    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(box.left + 5, box.top + 5));
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(box.left + 5, box.top + 5));
    EXPECT_TRUE(view.IsSelectorBoxHit());
    ASSERT_TRUE(view.OnCmdMsg(ID_CHANNEL_FIRST));
    EXPECT_EQ(view.SelectorIndex(), 1);
    EXPECT_EQ(SysData().m_nSelectorChoice, 0);
    // On its edge it is not inside.
    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(box.left, box.top + 5));
    EXPECT_FALSE(view.IsSelectorBoxHit());
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(box.left, box.top + 5));
}

TEST_F(SheetViewMouse, DeleteKeyAndCommandHandTheSelectionToTheDocument)
{
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint(200, 150));
    QTest::keyClick(Client(), Qt::Key_Delete);
    ASSERT_EQ(doc.deletions.size(), 1u);
    EXPECT_EQ(doc.deletions[0], sheet);
    // The window's objects may go; a channel entry only in design mode, where
    // the mouse finds its sheet instead.
    CTreeData* e = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    const struct {
        Point at;
        bool enabled;
    } updates[] = {{{700, 530}, true}, {{200, 150}, false}, {{780, 20}, false}};
    for (const auto& u : updates) {
        view.SetContextPoint(u.at);
        platform::CommandUi ui;
        view.OnUpdateDeleteObject(ui);
        EXPECT_EQ(ui.enabled, u.enabled) << u.at.x;
    }
    (void)e;
}

TEST_F(SheetViewMouse, ForgettingASubtreeClearsEveryPointerIntoIt)
{
    CTreeData* e = DrawnEntry("CH1", Rect{90, 70, 390, 230});
    QTest::mousePress(Client(), Qt::RightButton, {}, QPoint(200, 150));
    QTest::mouseRelease(Client(), Qt::RightButton, {}, QPoint(200, 150));
    ASSERT_EQ(view.ContextObject(), e);
    view.ForgetSubtree(sheet);
    EXPECT_EQ(view.ContextObject(), nullptr);
    EXPECT_EQ(view.RememberedObject(), nullptr);
    EXPECT_EQ(view.CurrentMainObject(), nullptr);
}

} // namespace

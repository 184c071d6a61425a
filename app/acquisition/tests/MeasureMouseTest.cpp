// The acquisition window under the mouse: a double click on an object
// switches design mode through the window's command, and a click on the
// label of a channel of a drawn Y-T sheet edits it in place.

#include "AcquisitionFixture.h"

#include "app/sheetview/SheetFields.h"
#include "app/sheetview/SheetPainter.h"
#include "app/settings/DlgSheetInput.h"

#include <QTest>
#include <QWidget>

namespace {

namespace F = SheetChannelField;

struct MeasureMouse : AcquisitionTest {
    CMeasureDispView* view = nullptr;
    CTreeData* yt = nullptr;
    platform::Rect client;

    void SetUp() override
    {
        NewProject();
        Tick();
        view = frame->View();
        ASSERT_NE(view, nullptr);
        CTreeData* sheets = doc->ActiveWindow()->FindNthChildOfKind(TreeKind::kSheetGroup, 0);
        yt = sheets ? sheets->FindNthChildOfKind(TreeKind::kYtSheet, 0) : nullptr;
        ASSERT_NE(yt, nullptr);
        for (size_t i = 0; i < 4; ++i)
            yt->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, std::array<int32_t, 4>{0, 0, 500, 1000}[i]);
        // The window as a user has it: the settings pane on the left, the view beside it.
        main.Widget()->resize(1200, 800);
        main.Widget()->show();
        frame->Widget()->showMaximized();
        Render();
        client = view->GetClientRect();
        ASSERT_GT(client.Width(), 400);
    }
    QPoint InYt() const { return QPoint(client.Width() / 4, client.Height() / 2); }
    void Render()
    {
        QCoreApplication::processEvents();
        view->Client()->grab();
    }
    QWidget* Client() { return view->Client(); }
    static QPoint Inside(const platform::Rect& r) { return QPoint(r.left + 2, r.top + 2); }
};

TEST_F(MeasureMouse, ADoubleClickOnAnObjectSwitchesDesignModeAndOnTheBackgroundNothing)
{
    ASSERT_EQ(SysData().m_bDesignMode, 1) << "a new project starts in design mode";
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, InYt());
    EXPECT_EQ(SysData().m_bDesignMode, 0);
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, InYt());
    EXPECT_EQ(SysData().m_bDesignMode, 1);
    // The right half is the digital sheet's; the empty corner has nothing.
    CTreeData* digital = yt->Parent()->FindNthChildOfKind(TreeKind::kDigitalSheet, 0);
    digital->Record().SetCheck(0);
    for (size_t i = 0; i < 4; ++i)
        digital->Record().SetI32(CTreeRecord::kLayoutRect + 4 * i, 0);
    Render();
    QTest::mouseDClick(Client(), Qt::LeftButton, {}, QPoint(client.right - 10, client.bottom - 10));
    EXPECT_EQ(SysData().m_bDesignMode, 1);
}

TEST_F(MeasureMouse, ALabelOfTheSelectedChannelIsEditedInPlace)
{
    SysData().m_bDesignMode = 0;
    Render();
    CTreeData* first = yt->FirstChild();
    const platform::Rect band = SheetPainter::LoadRect(*first, F::kBandRect);
    ASSERT_FALSE(band.IsEmpty());
    // A press inside the band selects the channel; one on its name edits it.
    QTest::mouseClick(Client(), Qt::LeftButton, {}, QPoint((band.left + band.right) / 2, (band.top + band.bottom) / 2));
    ASSERT_EQ(doc->CurrentNode(), first);
    const platform::Rect name = view->GetNameLabelRect(*first);
    ASSERT_FALSE(name.IsEmpty());
    ui.ExpectDialog([&](platform::Dialog& d) {
        auto& box = static_cast<CDlgSheetInput&>(d);
        // The box stands under the label's left edge.
        const platform::Point at = view->ClientToScreen(platform::Point{name.left, name.bottom});
        EXPECT_EQ(box.Position().x, at.x);
        EXPECT_EQ(box.Position().y, at.y);
        box.SetText(CDlgSheetInput::IDC_TEXT, "Inlet");
        box.Fire(CDlgSheetInput::IDC_TEXT, platform::Notify::Change);
        box.PressEnter();
    });
    doc->platform::Document::SetModifiedFlag(false);
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Inside(name));
    EXPECT_EQ(first->Name(), "Inlet");
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->CurrentNode(), first);

    // Its upper value, shown once scale texts are on: "Preset value" with it.
    first->Record().SetI32(F::kScaleTexts, 1);
    first->Record().SetI32(F::kScaleMode, 1);
    Render();
    const platform::Rect upper = view->GetUpperValueRect(*first);
    ASSERT_FALSE(upper.IsEmpty());
    ui.ExpectDialog([&](platform::Dialog& d) {
        d.SetText(CDlgSheetInput::IDC_TEXT, "250.5");
        d.Fire(CDlgSheetInput::IDC_TEXT, platform::Notify::Change);
        d.PressEnter();
    });
    QTest::mouseClick(Client(), Qt::LeftButton, {}, Inside(upper));
    EXPECT_EQ(first->Record().I32(F::kScaleMode), 2);
    EXPECT_EQ(first->Record().F64(F::kFixedHigh), 250.5);
}

} // namespace

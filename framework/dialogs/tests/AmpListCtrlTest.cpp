// The channel list: its column table, how each column type draws, the focus
// row without the select-OK flag, and the end of a scroll told to its dialog.

#include <gtest/gtest.h>

#include <QScrollBar>
#include <QTreeWidget>

#include "DialogTestSupport.h"
#include "framework/dialogs/AmpListCtrl.h"
#include "framework/dialogs/ChildDlg.h"
#include "platform/ui/GdiTypes.h"

using platform::ControlKind;

namespace {

constexpr int IDC_LIST = 5000;

// A page holding the list, which the list's drawing is attached to.
struct ListPage : CChildDlg {
    std::vector<std::tuple<uint32_t, uintptr_t, intptr_t>> heard;
    CAmpListCtrl list;
    ListPage()
    {
        Create();
        list.SubclassDlgItem(IDC_LIST, *this);
    }
    void OnCreateControls() override
    {
        AddControl(IDC_LIST, ControlKind::ListView);
        MoveControl(IDC_LIST, platform::Rect{0, 0, 400, 160});
    }
    void OnMessage(uint32_t msg, uintptr_t w, intptr_t l) override { heard.push_back({msg, w, l}); }
    // Rows named CH1, CH2, ... with the given texts behind the first column.
    void AddRows(int count, const std::vector<std::string>& cells = {})
    {
        for (int row = 0; row < count; ++row) {
            InsertItem(IDC_LIST, row, "CH" + std::to_string(row + 1));
            for (size_t c = 0; c < cells.size(); ++c)
                SetItemText(IDC_LIST, row, int(c) + 1, cells[c]);
        }
    }
    QTreeWidget* Show()
    {
        Widget()->resize(400, 160);
        Widget()->show();
        dialogtest::Settle();
        return qobject_cast<QTreeWidget*>(Control(IDC_LIST));
    }
};

platform::COLORREF PixelAt(const QImage& image, int x, int y)
{
    const QRgb p = image.pixel(x, y);
    return platform::RGB(qRed(p), qGreen(p), qBlue(p));
}

TEST(AmpListCtrl, ColumnTableGrowsByIndexAndKeepsTypeAndAttribute)
{
    CAmpListCtrl list;
    EXPECT_EQ(list.GetColumnTableSize(), 1);
    list.SetColumnType(5, CAmpListCtrl::kColor);
    EXPECT_EQ(list.GetColumnTableSize(), 6);
    for (int c = 0; c < 5; ++c)
        EXPECT_EQ(list.GetColumnType(c), 0) << c;
    list.SetColumnAttr(5, 1);
    EXPECT_EQ(list.GetColumnType(5), CAmpListCtrl::kColor);
    EXPECT_EQ(list.GetColumnAttr(5), 1);
    list.SetColumnType(5, CAmpListCtrl::kCheckBox);
    EXPECT_EQ(list.GetColumnAttr(5), 1); // the attribute stays
    EXPECT_EQ(list.GetColumnType(9), 0); // beyond the table
    EXPECT_EQ(list.GetColumnAttr(9), 0);
}

TEST(AmpListCtrl, ColourColumnsDrawSwatchesAndCheckColumnsOneState)
{
    ListPage page;
    CAmpListCtrl& list = page.list;
    EXPECT_EQ(list.InsertColumn(0, "Ch", platform::LVCFMT_LEFT, 60), 0);
    EXPECT_EQ(list.InsertColumn(1, "Colour", platform::LVCFMT_LEFT, 80), 1);
    EXPECT_EQ(list.InsertColumn(2, "Record", platform::LVCFMT_LEFT, 120), 2);
    list.SetColumnType(1, CAmpListCtrl::kColor);
    list.SetColumnType(2, CAmpListCtrl::kCheckBox);
    list.SetColumnAttr(2, 1);
    page.AddRows(3, {"", "on"});
    page.SetItemText(IDC_LIST, 0, 1, "FF");
    page.SetItemText(IDC_LIST, 1, 1, "00FF00");
    QTreeWidget* view = page.Show();
    const QRect first = view->visualRect(view->model()->index(0, 1));
    const QRect second = view->visualRect(view->model()->index(1, 1));
    const QRect third = view->visualRect(view->model()->index(2, 1));
    const QImage shot = dialogtest::Shot(view->viewport(), "amplist");
    // FF is red (COLORREF 0x0000FF); an empty text draws nothing but the background.
    EXPECT_EQ(PixelAt(shot, first.center().x(), first.center().y()), 0x0000FFu);
    EXPECT_EQ(PixelAt(shot, second.center().x(), second.center().y()), 0x00FF00u);
    EXPECT_EQ(PixelAt(shot, third.center().x(), third.center().y()), platform::COLOR_WINDOW_VALUE);
    // Every check box of the column shows the attribute's state: the same pixels in each row.
    const QRect box0 = view->visualRect(view->model()->index(1, 2));
    const QRect box1 = view->visualRect(view->model()->index(2, 2));
    EXPECT_EQ(shot.copy(box0.left(), box0.top(), 24, box0.height()),
              shot.copy(box1.left(), box1.top(), 24, box1.height()));
    list.SetColumnAttr(2, 0);
    dialogtest::Settle();
    const QImage unchecked = view->viewport()->grab().toImage();
    EXPECT_NE(unchecked.copy(box0.left(), box0.top(), 24, box0.height()),
              shot.copy(box0.left(), box0.top(), 24, box0.height()));
}

TEST(AmpListCtrl, WithoutSelectOkTheFocusRowKeepsItsBackgroundButItsFirstCellTurnsBlue)
{
    ListPage page;
    CAmpListCtrl& list = page.list;
    list.InsertColumn(0, "Ch", platform::LVCFMT_LEFT, 80);
    list.InsertColumn(1, "Name", platform::LVCFMT_LEFT, 120);
    page.AddRows(2, {"x"});
    page.SelectRow(IDC_LIST, 1);
    QTreeWidget* view = page.Show();
    const QRect cell0 = view->visualRect(view->model()->index(1, 0));
    const QRect cell1 = view->visualRect(view->model()->index(1, 1));
    const QImage shot = view->viewport()->grab().toImage();
    EXPECT_EQ(PixelAt(shot, cell0.right() - 3, cell0.center().y()), CAmpListCtrl::kFocusColor);
    EXPECT_EQ(PixelAt(shot, cell1.right() - 3, cell1.center().y()), platform::COLOR_WINDOW_VALUE);
    EXPECT_EQ(PixelAt(shot, cell1.center().x(), cell1.top()), 0u); // the row's black frame
    EXPECT_EQ(PixelAt(shot, cell1.center().x(), cell1.bottom()), 0u);
    // With the flag, the selected row is highlighted as a whole.
    list.SetSelectOK(true);
    view->setFocus();
    dialogtest::Settle();
    const QImage selected = view->viewport()->grab().toImage();
    EXPECT_EQ(PixelAt(selected, cell1.right() - 3, cell1.center().y()), platform::COLOR_HIGHLIGHT_VALUE);
}

TEST(AmpListCtrl, TheEndOfAScrollIsToldToTheDialog)
{
    ListPage page;
    page.list.InsertColumn(0, "Ch", platform::LVCFMT_LEFT, 80);
    page.AddRows(60);
    QTreeWidget* view = page.Show();
    // The list's own scroll bar: a page down and its end.
    view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
    ASSERT_FALSE(page.heard.empty());
    EXPECT_EQ(page.heard.back(), (std::tuple<uint32_t, uintptr_t, intptr_t>{CAmpListCtrl::kMsgEndVScroll, 8, 0}));
    page.list.OnEndScroll(false);
    EXPECT_EQ(page.heard.back(), (std::tuple<uint32_t, uintptr_t, intptr_t>{CAmpListCtrl::kMsgEndHScroll, 8, 0}));
}

} // namespace

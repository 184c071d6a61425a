/*
 * Takes over the drawing of a list so that a column can show text, a colour swatch or a check box
 * with a caption. SubclassDlgItem installs a CellPainter on the dialog's QTreeWidget; its paint
 * asks CAmpListCtrl for the column's type and calls the matching draw method. The painter belongs
 * to the view but points back to the list object, so Detach, which the destructor also calls, must
 * remove it before that object goes. Ends of scrolling are passed to the dialog as messages.
 */
#include "framework/dialogs/AmpListCtrl.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTreeWidget>

#include <charconv>
#include <string>

#include "framework/dialogs/ChildDlg.h"
#include "platform/ui/Dialog.h"
#include "platform/ui/DrawContext.h"
#include "platform/ui/SystemInfo.h"

using platform::Rect;

namespace {

// Draws every cell of the list as its column's type says.
class CellPainter : public QStyledItemDelegate {
public:
    // The view is also the Qt parent: it deletes the painter if it goes first, and Detach finds
    // the view again through parent().
    CellPainter(CAmpListCtrl* list, QTreeWidget* view) : QStyledItemDelegate(view), m_list(list), m_view(view) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const int row = index.row();
        const int col = index.column();
        // Rows are looked up as top-level items, so the list is taken to be flat.
        QTreeWidgetItem* item = m_view->topLevelItem(row);
        if (!item)
            return;
        const bool selected = option.state & QStyle::State_Selected;
        const bool focused = m_view->currentIndex().row() == row && m_view->currentIndex().isValid();
        // The current row is highlighted even without keyboard focus, other selected rows only
        // while the view has it, and none when selection is switched off.
        const bool highlighted = m_list->IsSelectOK() && (focused || (selected && m_view->hasFocus()));
        painter->save();
        platform::DrawContext dc(painter, platform::Size{m_view->viewport()->width(), m_view->viewport()->height()});
        // Must come before CharWidth is used below; it needs a drawing context to measure the
        // font.
        m_list->Measure(dc);
        // QRect's right() and bottom() are the last pixel inside, while Rect ends one past it:
        // left 10 with width 50 gives right() 59 and a cell edge of 60.
        const Rect cell{option.rect.left(), option.rect.top(), option.rect.right() + 1, option.rect.bottom() + 1};
        const uint16_t type = m_list->GetColumnType(col);
        const platform::COLORREF back =
            highlighted ? platform::GetSysColor(platform::COLOR_HIGHLIGHT) : platform::GetSysColor(platform::COLOR_WINDOW);
        dc.SetTextColor(highlighted ? platform::GetSysColor(platform::COLOR_HIGHLIGHTTEXT)
                                    : platform::GetSysColor(platform::COLOR_WINDOWTEXT));
        if (type != CAmpListCtrl::kTextNoFill)
            dc.FillSolidRect(cell, back);
        const Rect text{cell.left + m_list->CharWidth(), cell.top, cell.right - m_list->CharWidth(), cell.bottom};
        const std::string value = item->text(col).toStdString();
        // The alignment is kept as Qt flags in the header item's user data. With nothing stored,
        // toInt gives 0, which ends as left.
        const int align = m_view->headerItem()->data(col, Qt::UserRole).toInt();
        const int format = (align & Qt::AlignRight) ? platform::LVCFMT_RIGHT
                           : (align & Qt::AlignHCenter) ? platform::LVCFMT_CENTER
                                                        : platform::LVCFMT_LEFT;
        // An empty cell gets no swatch or check box, only its background and, on the focused row,
        // the frame.
        if (!value.empty()) {
            if (type == CAmpListCtrl::kColor) {
                m_list->DrawItemColor(dc, value, text);
            } else if (type == CAmpListCtrl::kCheckBox) {
                // The check mark comes from the column's attribute, so all boxes in a column show
                // the same state.
                m_list->DrawItemCheckBox(dc, value, cell, format, m_list->GetColumnAttr(col));
            } else {
                if (col == 0 && focused)
                    dc.FillSolidRect(cell, CAmpListCtrl::kFocusColor);
                m_list->DrawItemText(dc, value, text, format);
            }
        }
        // The focused row is framed in black across all its cells.
        if (focused && m_list->GetColumnType(0) != CAmpListCtrl::kColor &&
            m_list->GetColumnType(0) != CAmpListCtrl::kCheckBox) {
            const int lastColumn = m_view->columnCount() - 1;
            // The last cell carries the frame on to the edge of the view: with the cell ending at
            // 300 and a viewport 420 wide, right is 420.
            const int right = col == lastColumn ? std::max(cell.right, m_view->viewport()->width()) : cell.right;
            dc.FillSolidRect(Rect{cell.left, cell.top, right, cell.top + 1}, 0);
            dc.FillSolidRect(Rect{cell.left, cell.bottom - 1, right, cell.bottom}, 0);
            // The left edge is drawn by the first cell alone and the right edge by the last, so no
            // vertical lines appear between columns.
            if (col == 0)
                dc.FillSolidRect(Rect{cell.left, cell.top, cell.left + 1, cell.bottom}, 0);
            if (col == lastColumn)
                dc.FillSolidRect(Rect{right - 1, cell.top, right, cell.bottom}, 0);
        }
        painter->restore();
    }

private:
    CAmpListCtrl* m_list;
    QTreeWidget* m_view;
};

} // namespace

CAmpListCtrl::CAmpListCtrl() : m_columns(1, 0) {}

CAmpListCtrl::~CAmpListCtrl() { Detach(); }

bool CAmpListCtrl::SubclassDlgItem(int id, platform::Dialog& dialog)
{
    // The cast gives null for a missing control or one of another kind. That is tested before
    // Detach, so a failed call leaves an earlier attachment in place.
    auto* view = qobject_cast<QTreeWidget*>(dialog.Control(id));
    if (!view)
        return false;
    Detach();
    m_dialog = &dialog;
    m_id = id;
    auto* painter = new CellPainter(this, view);
    m_delegate = painter;
    view->setItemDelegate(painter);
    // The cells draw every highlight and the focus frame themselves.
    view->setAllColumnsShowFocus(false);
    // Selected and plain colours are made equal, so that selection drawing based on the palette
    // does not show beside what paint draws.
    QPalette palette = view->palette();
    palette.setColor(QPalette::Highlight, palette.color(QPalette::Base));
    palette.setColor(QPalette::HighlightedText, palette.color(QPalette::Text));
    view->setPalette(palette);
    // The painter is the context object of these connections, so they end with it and cannot call
    // this object after Detach.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::sliderReleased, painter, [this] { OnEndScroll(true); });
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::sliderReleased, painter, [this] { OnEndScroll(false); });
    // A drag also raises SliderMove again and again. Those are skipped, as sliderReleased reports
    // the end of the drag once; arrows and page steps report here.
    QObject::connect(view->verticalScrollBar(), &QScrollBar::actionTriggered, painter, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            OnEndScroll(true);
    });
    QObject::connect(view->horizontalScrollBar(), &QScrollBar::actionTriggered, painter, [this](int action) {
        if (action != QAbstractSlider::SliderMove)
            OnEndScroll(false);
    });
    // Covers the case where the view deletes the painter first: the pointer is cleared, and Detach
    // does not delete it a second time.
    QObject::connect(painter, &QObject::destroyed, [this, painter] {
        if (m_delegate == painter)
            m_delegate = nullptr;
    });
    return true;
}

void CAmpListCtrl::Detach()
{
    if (m_delegate) {
        QObject* delegate = m_delegate;
        // Cleared before the delete, so the destroyed handler finds nothing left to do.
        m_delegate = nullptr;
        if (auto* view = qobject_cast<QTreeWidget*>(delegate->parent()))
            view->setItemDelegate(nullptr);
        delete delegate;
    }
    m_dialog = nullptr;
    m_id = 0;
}

void CAmpListCtrl::Grow(int col)
{
    // Only ever lengthens the table; new columns start with type 0 and attribute 0.
    if (col >= 0 && size_t(col) >= m_columns.size())
        m_columns.resize(size_t(col) + 1, 0);
}

int CAmpListCtrl::InsertColumn(int col, std::string_view heading, int format, int width, int)
{
    if (col < 0)
        return -1;
    // The column gets its table entry even when no dialog is attached and the result is -1.
    Grow(col);
    return m_dialog ? m_dialog->InsertColumn(m_id, col, heading, width, format) : -1;
}

void CAmpListCtrl::SetColumnType(int col, uint16_t type)
{
    if (col < 0)
        return;
    Grow(col);
    // Each column is one 32-bit word, with the type in the low half and the attribute in the high
    // half. Setting type 3 in 0x00010002 gives 0x00010003, leaving the attribute at 1.
    m_columns[size_t(col)] = (m_columns[size_t(col)] & 0xFFFF0000u) | type;
}

void CAmpListCtrl::SetColumnAttr(int col, uint16_t attr)
{
    if (col < 0)
        return;
    Grow(col);
    m_columns[size_t(col)] = (m_columns[size_t(col)] & 0x0000FFFFu) | (uint32_t(attr) << 16);
}

uint16_t CAmpListCtrl::GetColumnType(int col) const
{
    // A column outside the table, negative ones included, reads as type 0.
    return col >= 0 && size_t(col) < m_columns.size() ? uint16_t(m_columns[size_t(col)] & 0xFFFF) : 0;
}

uint16_t CAmpListCtrl::GetColumnAttr(int col) const
{
    return col >= 0 && size_t(col) < m_columns.size() ? uint16_t(m_columns[size_t(col)] >> 16) : 0;
}

void CAmpListCtrl::SetSelectOK(bool ok)
{
    m_selectOK = ok;
    if (m_dialog)
        m_dialog->Invalidate(m_id);
}

void CAmpListCtrl::OnEndScroll(bool vertical, intptr_t scrollBar)
{
    if (!m_dialog)
        return;
    const uint32_t msg = vertical ? kMsgEndVScroll : kMsgEndHScroll;
    if (auto* page = dynamic_cast<CChildDlg*>(m_dialog))
        page->SendMessage(msg, kEndScroll, scrollBar);
    else
        m_dialog->Post(msg, kEndScroll, scrollBar);
}

void CAmpListCtrl::Measure(platform::DrawContext& dc)
{
    // Later calls return here while the flag is set, so the sizes stay those of the font at the
    // first measurement.
    if (m_drawObjectsCreated)
        return;
    const platform::Size w = dc.GetTextExtent("W");
    m_charWidth = w.cx;
    // A quarter of the text height, rounded down: 18 gives 4.
    m_swatchMargin = w.cy / 4;
    m_drawObjectsCreated = true;
}

void CAmpListCtrl::DrawItemText(platform::DrawContext& dc, std::string_view text, const Rect& rc, int format)
{
    uint32_t flags = platform::DT_SINGLELINE | platform::DT_VCENTER | platform::DT_NOPREFIX | platform::DT_END_ELLIPSIS;
    flags |= format == platform::LVCFMT_RIGHT ? platform::DT_RIGHT
             : format == platform::LVCFMT_CENTER ? platform::DT_CENTER
                                                  : platform::DT_LEFT;
    // Transparent mode keeps the background that paint has already filled behind the letters.
    const int oldMode = dc.SetBkMode(platform::TRANSPARENT);
    dc.DrawText(text, rc, flags);
    dc.SetBkMode(oldMode);
}

void CAmpListCtrl::DrawItemColor(platform::DrawContext& dc, std::string_view text, const Rect& rc)
{
    uint32_t color = 0;
    // The text is read as hexadecimal without a "0x" prefix. If it cannot be parsed, or has too
    // many digits for 32 bits, color stays 0 and the swatch is black.
    std::from_chars(text.data(), text.data() + text.size(), color, 16);
    const Rect swatch{rc.left, rc.top + m_swatchMargin, rc.right, rc.bottom - m_swatchMargin};
    dc.FillSolidRect(swatch, color & 0x00FFFFFF);
    dc.FrameRect(swatch, platform::Brush::SolidOf(0));
}

void CAmpListCtrl::DrawItemCheckBox(platform::DrawContext& dc, std::string_view text, const Rect& rc, int format,
                                    uint16_t checked)
{
    const int side = rc.Height() - 2;
    const int captionWidth = dc.GetTextExtent(text).cx;
    Rect box{rc.left + 1, rc.top + 1, rc.left + 1 + side, rc.bottom - 1};
    Rect caption{box.right + 2, rc.top, rc.right, rc.bottom};
    if (format == platform::LVCFMT_RIGHT) {
        // Laid out from the right edge: in a cell from 0 to 100, 20 high, a caption 30 wide starts
        // at 70 and the box of side 18 spans 50 to 68.
        caption = Rect{rc.right - captionWidth, rc.top, rc.right, rc.bottom};
        box = Rect{caption.left - 2 - side, rc.top + 1, caption.left - 2, rc.bottom - 1};
    } else if (format == platform::LVCFMT_CENTER) {
        // Box and caption as one group in the middle of the cell.
        const int left = rc.left + std::max(0, (rc.Width() - (side + 2 + captionWidth)) / 2);
        // With the same sizes the group is 18 + 2 + 30 = 50 wide, so the box starts at 25 and the
        // caption at 45. A group wider than the cell starts at its left edge.
        box = Rect{left, rc.top + 1, left + side, rc.bottom - 1};
        caption = Rect{box.right + 2, rc.top, rc.right, rc.bottom};
    }
    const platform::Pen oldPen = dc.SelectPen(platform::Pen{platform::PS_SOLID, 2, 0});
    // The empty brush leaves the cell's background, highlighted or not, visible inside the box.
    const platform::Brush oldBrush = dc.SelectBrush(platform::Brush::NullBrush());
    dc.Rectangle(box);
    if (checked) {
        // For a box from 1,1 to 19,19 the mark runs from 3,3 down to 7,17 and up to 17,3.
        dc.MoveTo(box.left + 2, box.top + 2);
        dc.LineTo(box.left + box.Width() / 3, box.bottom - 2);
        dc.LineTo(box.right - 2, box.top + 2);
    }
    dc.SelectBrush(oldBrush);
    dc.SelectPen(oldPen);
    // Drawn left-aligned in every case, because the caption rectangle already accounts for the
    // column's alignment.
    DrawItemText(dc, text, caption, platform::LVCFMT_LEFT);
}

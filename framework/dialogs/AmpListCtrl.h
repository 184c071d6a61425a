#pragma once
// CAmpListCtrl: the channel list of the device libraries' channel pages, a
// report list whose columns each draw their cells in one way: text, a colour
// swatch (the text is the colour in hexadecimal), or a check box with a
// caption (all checked or not, by the column's attribute). The end of a
// scroll is told to the dialog that holds the list (WM_USER+111 vertical,
// WM_USER+110 horizontal, wParam 8).

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/ui/GdiTypes.h"

namespace platform {
class Dialog;
class DrawContext;
} // namespace platform
class QObject;

class CAmpListCtrl {
public:
    enum ColumnType : uint16_t { kText = 0, kColor = 1, kCheckBox = 2, kTextNoFill = 4 };
    static constexpr uint32_t kMsgEndVScroll = 0x0400 + 111;
    static constexpr uint32_t kMsgEndHScroll = 0x0400 + 110;
    static constexpr uintptr_t kEndScroll = 8;
    static constexpr platform::COLORREF kFocusColor = 0xFAAA99;

    CAmpListCtrl();
    ~CAmpListCtrl();
    CAmpListCtrl(const CAmpListCtrl&) = delete;
    CAmpListCtrl& operator=(const CAmpListCtrl&) = delete;

    // Attaches to report list id of dialog: this object draws its cells.
    bool SubclassDlgItem(int id, platform::Dialog& dialog);
    void Detach();

    // The column table first gets an entry for col; then the list's column.
    // The new column's index, or -1.
    int InsertColumn(int col, std::string_view heading, int format, int width, int subItem = -1);
    void SetColumnType(int col, uint16_t type);
    void SetColumnAttr(int col, uint16_t attr);
    uint16_t GetColumnType(int col) const;
    uint16_t GetColumnAttr(int col) const;
    int GetColumnTableSize() const { return int(m_columns.size()); }
    void SetSelectOK(bool ok);
    bool IsSelectOK() const { return m_selectOK; }

    // The end of a scroll of the list (its own scroll bar: 0).
    void OnEndScroll(bool vertical, intptr_t scrollBar = 0);

    // Cell drawing (also for the list's painter).
    void DrawItemText(platform::DrawContext& dc, std::string_view text, const platform::Rect& rc, int format);
    void DrawItemColor(platform::DrawContext& dc, std::string_view text, const platform::Rect& rc);
    void DrawItemCheckBox(platform::DrawContext& dc, std::string_view text, const platform::Rect& rc, int format,
                          uint16_t checked);
    platform::Dialog* GetDialog() const { return m_dialog; }
    int GetDlgCtrlID() const { return m_id; }
    // Character width and swatch margin, measured at the first draw.
    void Measure(platform::DrawContext& dc);
    int CharWidth() const { return m_charWidth; }
    int SwatchMargin() const { return m_swatchMargin; }

private:
    void Grow(int col);

    bool m_drawObjectsCreated = false;
    std::vector<uint32_t> m_columns; // type in the low 16 bits, attribute in the high 16 bits
    bool m_selectOK = false;
    int m_charWidth = 0;
    int m_swatchMargin = 0;
    platform::Dialog* m_dialog = nullptr;
    int m_id = 0;
    QObject* m_delegate = nullptr; // owned by the list
};

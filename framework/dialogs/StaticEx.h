#pragma once
// CStaticEx: a text label with its own text and background colours, which
// can fit its size to its text.

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/dialogs/DlgItem.h"
#include "platform/ui/GdiTypes.h"

class CStaticEx : public CDlgItem {
public:
    CStaticEx();

    // Adds static id to dialog at rc, drawn by this object.
    bool Create(platform::Dialog& dialog, const platform::Rect& rc, int id);
    // Attaches to static id of dialog where it is.
    bool AutoLoad(int id, platform::Dialog& dialog);
    void SetColors(platform::COLORREF text, platform::COLORREF back);
    // format: DT_* flags of the text.
    void SetText(std::string_view text, uint32_t format, bool redraw = true);
    const std::string& GetText() const { return m_text; }
    // Resizes the label to its text plus the extras, keeping its place.
    void Adjust(int extraWidth, int extraHeight);
    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

private:
    platform::COLORREF m_textColor = 0;
    platform::COLORREF m_backColor;
    std::string m_text;
    uint32_t m_format = 0;
};

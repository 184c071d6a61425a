#pragma once
// CComboLineStyle: a drop-down list whose items are drawn as sample lines,
// one per width or per pen style. A line's width and style are one pair in
// its record (width index, then style index); the list shows one of the two
// and draws its style samples at the pair's current width, so that the user
// sees the line as it will be drawn. The caller fills the items.

#include "framework/dialogs/DlgItem.h"

#include <cstddef>
#include <cstdint>

struct CTreeRecord;

class CComboLineStyle : public CDlgItem {
public:
    enum Mode { kWidths = 0, kStyles = 1 };
    // The widest line the width list offers (index; width = index + 1 pixels).
    static constexpr int32_t kMaxWidthIndex = 4;

    bool SubclassDlgItem(int id, platform::Dialog& dialog) { return AttachItem(id, dialog, false); }
    // The list shows item [mode] of the pair at offset of record (two 32-bit
    // words: width index, style index) and selects it.
    void SetMode(int mode, const CTreeRecord& record, size_t offset);
    int GetMode() const { return m_mode; }

    void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) override;

private:
    // The pair's width index, kept inside the width list's range: a record
    // from a file may hold anything.
    int32_t WidthIndex() const;

    int m_mode = kWidths;
    const CTreeRecord* m_record = nullptr;
    size_t m_offset = 0;
};

#pragma once
// CDlgItem: what every control class shares: the dialog item it is attached
// to, its drawing of the item and its own handling of the item's clicks,
// which runs before the dialog hears them.

namespace platform {
class Dialog;
class DrawContext;
struct DrawItemInfo;
} // namespace platform

class CDlgItem {
public:
    CDlgItem() = default;
    virtual ~CDlgItem();
    CDlgItem(const CDlgItem&) = delete;
    CDlgItem& operator=(const CDlgItem&) = delete;

    platform::Dialog* GetDialog() const { return m_dialog; }
    int GetDlgCtrlID() const { return m_id; }
    // Gives the item back to the dialog's own drawing and handling.
    void Detach();
    // Draws the item as it is in item (its rectangle and state).
    virtual void DrawItem(platform::DrawContext& dc, const platform::DrawItemInfo& item) {}

protected:
    // Attaches to item id of dialog; with clicks, OnReflectedClick runs on
    // each click before the dialog's handler. False for an unknown id.
    bool AttachItem(int id, platform::Dialog& dialog, bool clicks);
    virtual void OnReflectedClick() {}
    void Repaint();

    platform::Dialog* m_dialog = nullptr;
    int m_id = 0;

private:
    bool m_clicks = false;
};

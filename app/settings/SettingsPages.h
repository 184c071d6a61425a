#pragma once
// The settings pages of the tree nodes as the windows open them: the page of
// the node being edited (modeless, inside the window's frame) and the modal
// forms some nodes have. The pages are the program settings dialogs' own; the
// acquisition and analysis windows reach them only through SettingsPages.
// Until the program installs the real pages, the default makes pages without
// a window that do to the node's record what the page's buttons do (the sheet
// toggles that the menu commands go through, the report's requests for new
// comments and lines), so that those commands work all the same.

#include <cstdint>
#include <memory>

class CTreeData;
namespace platform {
class MessageTarget;
}

class SettingsPage {
public:
    virtual ~SettingsPage() = default;
    virtual void Show() {}
    // The page's controls into its node's record (the saving data exchange).
    virtual void ApplyControls() {}
    // The display entry's page: its time controls follow the record.
    virtual bool IsDisplayRootPage() const { return false; }
    virtual void RefreshOnTimer() {}
    // Y-T sheet page: the cursor "Display" button, a read-out button (bit 1,
    // 2, 4, 8 or 16), the cascade and the DIV buttons. X-Y sheet page: the
    // cascade button. Each flips its field and marks the document modified.
    virtual void ToggleCursorDisplay() {}
    virtual void ToggleReadout(uint32_t /*bit*/) {}
    virtual void ToggleCascade() {}
    virtual void ToggleDivDisplay() {}
    // Report page: asks its frame for a new comment or line object
    // (WM_USER+102, wParam 0, the object's kind).
    virtual void AddComment() {}
    virtual void AddLine() {}
};

class SettingsPages {
public:
    static constexpr uint32_t kTreeRequest = 0x0400 + 102;

    virtual ~SettingsPages() = default;
    // The page of node inside frame, which receives the page's requests;
    // null for a kind that has no page.
    virtual std::unique_ptr<SettingsPage> MakePage(CTreeData& node, platform::MessageTarget* frame);
    // The modal form of node: the sheet group's sheet settings, the device
    // root's and the display entry's forms, and a sheet channel's advanced
    // page with its two context words. IDOK or IDCANCEL.
    virtual int RunModal(CTreeData& node, platform::MessageTarget* frame, intptr_t firstWord = 0,
                         intptr_t secondWord = 0);
};

// The program's pages; the default ones until SetSettingsPages installs others.
SettingsPages& GetSettingsPages();
// null: back to the default ones. The caller keeps pages alive while installed.
void SetSettingsPages(SettingsPages* pages);

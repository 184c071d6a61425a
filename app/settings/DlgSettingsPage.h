#pragma once
// CDlgSettingsPage: what every settings page of a tree node shares. A page
// edits the node's 2,048-byte record in place: each control writes its field
// at once, at the offset the record's layout gives, and reports the change to
// the node's document. There is no Apply and no undo. A page lives either in
// the window's settings pane (a child page made at once, Enter confirming
// the edit that has the focus) or as a modal dialog run to its end.
//
// Beside the record access it holds the pieces the pages share: the name
// edit, the yellow toggle buttons, numbers as the user types and reads them
// (the locale's decimal mark; a text that is not a number is refused and the
// record keeps its value), the combo lists of the templates, and the
// requests to the window that owns the page.

#include "app/settings/SettingsPages.h"
#include "framework/dialogs/DialogLayout.h"
#include "platform/ui/Dialog.h"

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class CColorButton;
class CTreeData;
struct CTreeRecord;

class CDlgSettingsPage : public platform::Dialog, public SettingsPage {
public:
    // Requests of a page to the window that holds it, and its request for a
    // fresh layout preview.
    static constexpr uint32_t kTreeRequest = platform::WM_USER + 102;
    static constexpr uint32_t kPreviewRequest = platform::WM_USER + 117;
    enum TreeRequest : uintptr_t {
        kAddObject = 0,     // lParam: the kind to add, 0 a data item of the selected sheet
        kDeleteSelected = 1,
        kOpenAdvanced = 2,  // lParam: {dialog, owner window, node}
        kAddUnder = 3,      // lParam: {parent node, kind}
        kDeleteNode = 4,    // lParam: {node}
    };
    // Characters of a name edit that go into the record's name.
    static constexpr size_t kNameChars = 61;
    // The on colour of the toggle buttons: yellow.
    static constexpr uint32_t kToggleOn = 0x0000FFFF;

    // pane: a child page of owner's settings pane; else a modal dialog whose
    // parent window is parent. owner receives the page's requests.
    CDlgSettingsPage(CTreeData& node, platform::MessageTarget* parent, platform::MessageTarget* owner,
                     std::string title, bool pane);
    ~CDlgSettingsPage() override;

    CTreeData* Node() const override { return &m_node; }
    platform::Dialog* PageDialog() override { return IsChildPage() ? this : nullptr; }
    // Enter on a page confirms what was typed (OnOK) unless a push button
    // has the focus; a modal page behaves as any dialog.
    void PressEnter() override;

    // Records of nodes as they were, given back on a modal page's Cancel.
    class RecordCopies {
    public:
        void Keep(CTreeData& node);
        void Clear() { m_copies.clear(); }
        // Every kept record as it was; false when none had changed.
        bool GiveBack() const;

    private:
        std::vector<std::pair<CTreeData*, std::vector<uint8_t>>> m_copies;
    };

    // The state of a toggle button (1 pressed, shown yellow).
    int GetToggle(int id) const;

    // A number as the user types it: the locale's decimal mark or '.',
    // blanks around it; false for an empty text, anything after the number,
    // or more than maxChars characters.
    static bool ParseNumber(std::string_view text, double& value, size_t maxChars = 61);
    // A whole non-negative number of at most maxChars decimal digits
    // (surrounding blanks allowed); false otherwise or beyond 2^32 - 1.
    static bool ParseCount(std::string_view text, uint32_t& value, size_t maxChars = 30);
    // value as printf's format shows it under the locale (the user's decimal mark).
    static std::string FormatNumber(double value, const char* format);
    // The five decimal-place masks with the locale's decimal mark.
    static std::vector<std::string> DecimalMasks();

protected:
    CTreeData& PageNode() const { return m_node; }
    CTreeRecord& Rec() const;
    platform::MessageTarget* Owner() const { return m_owner; }
    platform::MessageTarget* ParentWnd() const { return m_parent; }
    bool IsAnalysis() const;

    // The controls of the page at their pixel rectangles, in window order;
    // the page takes size.
    void Place(std::initializer_list<ControlDef> controls, platform::Size size);

    // The name edit's text (maxBytes CP932 bytes, never half a character)
    // as the node's name when it changed, while the node is of kind;
    // reported. kind 0 writes whatever the node's kind.
    bool WriteName(int editId, int32_t kind, size_t maxBytes = kNameChars);

    // Toggle buttons: colour check buttons with the yellow on colour.
    void MakeToggles(std::initializer_list<int> ids);
    void SetToggle(int id, int state);
    // Flips the 32-bit flag at offset of node's record and shows it on the
    // toggle id; the new state.
    int FlipFlag(CTreeData& node, size_t offset, int toggleId);

    // The number typed into edit id; false (the user told, the edit showing
    // shown again) when it is not one.
    bool ReadNumber(int id, double& value, const std::string& shown, size_t maxChars = 61);
    bool ReadCount(int id, uint32_t& value, const std::string& shown, size_t maxChars = 30);
    // The same within low .. high: a whole number outside them (a negative
    // one too) is refused as out of range, saying the range, and the edit
    // shows its value again; never silently moved into the range.
    bool ReadCount(int id, uint32_t& value, const std::string& shown, uint32_t low, uint32_t high);
    void ShowNumber(int id, double value, const char* format) { SetText(id, FormatNumber(value, format)); }

    // Combo items of the templates.
    void FillCombo(int id, std::initializer_list<uint32_t> texts);
    void FillDecimalCombo(int id);
    void FillTransparencyCombo(int id);
    void FillScaleModeCombo(int id);
    // Selects index, clamped into the list (a stored value out of range
    // shows the nearest entry and changes nothing).
    void SelectClamped(int id, int32_t index);

    // The data items of sheet in sibling order.
    static std::vector<CTreeData*> Items(const CTreeData& sheet);

    // A request to the window: posted, so that the window handles it after
    // the page's handler has returned (the window may close the page).
    void PostRequest(platform::MessageTarget* target, TreeRequest code, intptr_t lParam);
    // A request answered at once (the modal dialogs, which need the window's
    // answer before they go on).
    static void SendRequest(platform::MessageTarget* target, TreeRequest code, intptr_t lParam);
    static void SendTo(platform::MessageTarget* target, uint32_t msg, uintptr_t wParam, intptr_t lParam);

private:
    CTreeData& m_node;
    platform::MessageTarget* m_parent;
    platform::MessageTarget* m_owner;
    std::vector<std::unique_ptr<CColorButton>> m_toggles;
};

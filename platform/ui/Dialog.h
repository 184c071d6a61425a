#pragma once
// The dialog kit: a modal dialog or a child page whose controls live in a
// registry by control id. Handlers are bound by (id, notification); tests
// fire notifications directly with Fire(). Data exchange moves values
// between members and controls with bound and range checks. Layouts are
// ours (rows of a grid); ids, captions and behaviour are the callers'.
// Free of Qt: the widgets sit behind Widget().

#include "platform/core/MessageTarget.h"
#include "platform/ui/Bitmap.h"
#include "platform/ui/GdiTypes.h"
#include "platform/ui/Ui.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QWidget;

namespace platform {

class DataExchange;
class DrawContext;
class Window;

enum class ControlKind {
    Static,
    Edit,
    MultiLineEdit,
    Button,
    DefaultButton,
    CheckBox,
    Radio,
    GroupBox,
    Combo,    // drop-down with an editable field
    DropList, // drop-down list without one
    ListBox,
    Spin,
    Slider,
    DateTime,
    Progress,
    Tab,
    ListView, // report view: columns and rows
    Page,     // a child dialog embedded as a control
    Window,   // a window of the program's own (a grid, a preview) as a control
};

enum class Notify {
    Clicked,
    DoubleClick,
    SelChange,
    Change, // edit text changed, spin or slider moved, date changed
    SetFocus,
    KillFocus,
    HeaderClick,  // ListView: info.column
    EndLabelEdit, // ListView: info.item, info.text; set info.accept false to refuse
    ItemChanged,  // ListView: selection moved to info.item
    DeltaPos,     // Spin: info.item is the step the user asked for (+1 up, -1 down)
};

struct NotifyInfo {
    int item = -1;
    int column = -1;
    std::string text;
    bool accept = true;
};

// What an owner-drawn control or item looks like at the moment it is drawn.
struct DrawItemInfo {
    Rect rect;
    int item = -1;          // combo item; -1 for a button or a static
    uintptr_t itemData = 0;
    std::string text;
    bool selected = false;  // a pressed button, a highlighted item
    bool checked = false;
    bool focus = false;
    bool disabled = false;
    bool comboEdit = false; // the selection field of a closed combo
};

// Where a control goes in the dialog's grid; row -1 is the next free row.
struct Place {
    int row = -1;
    int column = 0;
    int rowSpan = 1;
    int columnSpan = 1;
};

struct DateTime {
    int year = 2000, month = 1, day = 1;
    int hour = 0, minute = 0, second = 0;
    bool operator==(const DateTime&) const = default;
};

constexpr int LVCFMT_LEFT = 0;
constexpr int LVCFMT_RIGHT = 1;
constexpr int LVCFMT_CENTER = 2;

class Dialog : public MessageTarget {
public:
    // A top-level dialog titled title, or (childPage) a page that lives
    // inside another window: Enter and Escape never close a page.
    explicit Dialog(std::string title = {}, bool childPage = false);
    ~Dialog() override;
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // --- building ------------------------------------------------------
    // flags for AddControl: a radio button that starts a new group.
    static constexpr uint32_t kGroup = 0x1;
    static constexpr uint32_t kReadOnly = 0x2;
    static constexpr uint32_t kDisabled = 0x4;
    static constexpr uint32_t kHidden = 0x8;
    // Adds control id (ids are unique per dialog; a second add is refused).
    bool AddControl(int id, ControlKind kind, std::string_view caption = {}, Place place = {},
                    uint32_t flags = 0);
    // Embeds page as control id. The page may be destroyed or deleted
    // before this dialog (its control then goes empty); this dialog never
    // deletes it.
    bool AddPage(int id, Dialog& page, Place place = {});
    // Hosts window as control id: it sits in the dialog's layout, takes part
    // in its focus order and reports SetFocus / KillFocus. The window stays
    // its owner's: it may be destroyed before this dialog, and this dialog
    // lets go of it (never destroys it) when its own window goes.
    bool AddWindow(int id, Window& window, Place place = {});
    // Removes control id (its window too); a page or a hosted window is taken
    // out, not destroyed.
    bool RemoveControl(int id);
    bool HasControl(int id) const;
    ControlKind KindOf(int id) const;
    // The ids of the controls in the order they were added (their window
    // order: siblings before and after a control), and the flags a control
    // was added with (kGroup, ...); 0 for an unknown id.
    std::vector<int> ControlIds() const;
    uint32_t ControlFlags(int id) const;

    // --- life -------------------------------------------------------------
    // Builds the window, runs OnCreateControls and OnInitDialog (and the
    // data exchange into the controls that OnInitDialog does by default).
    // True when already created.
    bool Create();
    bool IsCreated() const;
    // Runs modally through the Ui service: IDOK, IDCANCEL or EndDialog's code.
    int DoModal();
    // Modal run for the Qt Ui (creates the window first).
    int ExecModal();
    // The innermost dialog whose modal run is under way; null when none.
    static Dialog* RunningModal();
    void EndDialog(int result);
    bool IsEnded() const;
    int Result() const;
    // Destroys the window and controls (OnDestroy first); the object stays.
    void DestroyWindow();
    const std::string& Title() const;
    void SetTitle(std::string_view title);
    bool IsChildPage() const;

    // --- keys as the user presses them ------------------------------------
    // Enter: the focused push button, else the default button (IDOK);
    // Escape: IDCANCEL. Pages ignore both.
    virtual void PressEnter();
    void PressEscape();

    // --- events -------------------------------------------------------------
    void On(int id, Notify code, std::function<void()> handler);
    void On(int id, Notify code, std::function<void(NotifyInfo&)> handler);
    // The control's own handling of a notification of its own (a control
    // class attached to id): it runs before the dialog's handler, which
    // still sees the notification.
    void Reflect(int id, Notify code, std::function<void(NotifyInfo&)> handler);
    // Delivers a notification as the control would: the control's own
    // handling, then the dialog's handler, then the defaults (IDOK -> OnOK,
    // IDCANCEL -> OnCancel). Returns whether anything handled it.
    bool Fire(int id, Notify code);
    bool Fire(int id, Notify code, NotifyInfo& info);
    // Messages posted to the dialog (any thread) arrive in OnMessage on the
    // GUI thread; false once the window is gone.
    bool Post(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;
    // A timer of the window, ticking in OnTimer(id) on the GUI thread until
    // killed or the window goes; the same id replaces the earlier timer.
    // False without a window.
    bool SetTimer(uintptr_t id, uint32_t periodMs);
    bool KillTimer(uintptr_t id);
    bool HasTimer(uintptr_t id) const;

    // --- controls by id -------------------------------------------------------
    void SetText(int id, std::string_view text);
    std::string GetText(int id) const;
    // What may be typed into edit (or editable combo) id: at most bytes in
    // CP932, the form the record it goes to keeps; a keystroke past that is
    // refused, so no character is ever cut in half. SetText is not limited.
    void LimitTextCp932(int id, size_t bytes);
    void SetInt(int id, int value);
    // False when the text is not wholly an integer.
    bool GetInt(int id, int& value) const;
    void SetCheck(int id, int state);
    int GetCheck(int id) const;
    void Enable(int id, bool on = true);
    bool IsEnabled(int id) const;
    void Show(int id, bool on = true);
    bool IsVisible(int id) const; // shown by its own flag (the dialog may be hidden)
    void SetReadOnly(int id, bool on = true);
    void SetFocus(int id);
    int GetFocusId() const;
    // Checks id and unchecks the other radio buttons from first to last.
    void CheckRadioButton(int first, int last, int id);
    int GetCheckedRadioButton(int first, int last) const; // 0 when none
    // The 0-based index of the checked button of the group that starts at
    // first (a group runs until the next kGroup radio), -1 when none.
    int GetRadioIndex(int first) const;
    void SetRadioIndex(int first, int index);

    // Combo, drop list, list box and tab items.
    int AddString(int id, std::string_view text);
    int InsertString(int id, int index, std::string_view text);
    bool DeleteString(int id, int index);
    void ResetContent(int id);
    int GetCount(int id) const;
    int SetCurSel(int id, int index); // -1 clears; returns the index or -1
    int GetCurSel(int id) const;
    std::string GetItemText(int id, int index) const;
    bool SetItemData(int id, int index, uintptr_t data);
    uintptr_t GetItemData(int id, int index) const;
    int FindStringExact(int id, int start, std::string_view text) const; // case-insensitive, -1
    void SetDroppedWidth(int id, int width);
    // The extent of text in the font of control id (zero for an unknown id).
    Size MeasureText(int id, std::string_view text) const;

    // Spin, slider and progress.
    void SetRange(int id, int low, int high);
    void GetRange(int id, int& low, int& high) const;
    void SetPos(int id, int pos);
    int GetPos(int id) const;
    // The spin steps the integer in buddy (an edit).
    void SetBuddy(int spinId, int buddyId);

    void SetDateTime(int id, const DateTime& value);
    DateTime GetDateTime(int id) const;

    // List (report) view.
    int InsertColumn(int id, int column, std::string_view heading, int width, int format = LVCFMT_LEFT);
    int GetColumnCount(int id) const;
    int InsertItem(int id, int row, std::string_view text);
    bool SetItemText(int id, int row, int column, std::string_view text);
    std::string GetItemText(int id, int row, int column) const;
    bool DeleteItem(int id, int row);
    void DeleteAllItems(int id);
    int GetItemCount(int id) const;
    bool SetRowData(int id, int row, uintptr_t data);
    uintptr_t GetRowData(int id, int row) const;
    bool SelectRow(int id, int row); // -1 clears
    int GetSelectedRow(int id) const; // -1 when none
    void SetLabelEditing(int id, bool on);

    // --- data exchange -----------------------------------------------------
    // save: controls -> members (with checks; false, a message and the
    // focus on the control when one fails); else members -> controls.
    bool UpdateData(bool save = true);

    // The control (a button, static or combo with its items) is drawn by draw
    // instead of the desktop style.
    void SetOwnerDraw(int id, std::function<void(DrawContext&, const DrawItemInfo&)> draw);
    // The control as it looks now, drawn into a bitmap of its size.
    Bitmap RenderControl(int id) const;
    void Invalidate(int id);
    Rect GetControlRect(int id) const;
    void MoveControl(int id, const Rect& rc);

    QWidget* Widget() const;
    // The Qt control of id, for the window classes that need more.
    QWidget* Control(int id) const;

protected:
    virtual void OnCreateControls() {}
    virtual bool OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    virtual void OnDestroy() {}
    virtual void DoDataExchange(DataExchange& dx) {}
    virtual void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) {}
    virtual void OnTimer(uintptr_t id) {}

private:
    friend class DataExchange;
    friend class OwnerDrawFilter;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Moves values between members and controls for UpdateData. In the save
// direction the first failing check shows its message (by string id through
// the Ui service), puts the focus on the control and ends the exchange.
class DataExchange {
public:
    DataExchange(Dialog& dialog, bool save) : m_dialog(dialog), m_save(save) {}
    bool Saving() const { return m_save; }
    bool Failed() const { return m_failed; }

    void Text(int id, int& value);
    void Text(int id, unsigned& value);
    void Text(int id, double& value);
    void Text(int id, std::string& value);
    void Check(int id, int& value);
    // value: index of the checked radio of the group starting at firstId.
    void Radio(int firstId, int& value);
    void CBIndex(int id, int& value);
    void CBString(int id, std::string& value);
    void SliderPos(int id, int& value);
    void DateTimeValue(int id, DateTime& value);

    // Checks the value exchanged last (saving only).
    void MinMax(int value, int min, int max);
    void MinMax(unsigned value, unsigned min, unsigned max);
    void MinMax(double value, double min, double max);
    // At most max bytes of UTF-8 text (never splitting a character on load).
    void MaxChars(std::string& value, int max);

    // Ends the exchange with the message of string id (module "platform_ui")
    // and the focus on the last control.
    void Fail(std::string_view message);

private:
    Dialog& m_dialog;
    bool m_save;
    bool m_failed = false;
    int m_lastId = 0;
};

} // namespace platform

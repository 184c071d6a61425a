#pragma once
// CDlgProgress: the modeless progress window of long operations: a text
// line, a bar, a read-out of the count ("50/200", or of bytes in the unit of
// their total, "0.13 / 2.00 MB") or percentage ("25%") and an optional Stop
// button. A window that is not shown (no user interface,
// or a caller off its thread) keeps every count, so callers need not care.

#include <cstdint>
#include <string>

#include "framework/dialogs/ChildDlg.h"

class CDlgProgress : public CChildDlg {
public:
    static constexpr int IDD = 2300;
    static constexpr int IDC_READOUT = 2303;
    static constexpr int IDC_BAR = 2304;
    static constexpr int IDC_STOP = 2305;
    static constexpr int IDC_TEXT = 2306;
    static constexpr uint32_t WM_CLOSE = 0x0010;

    explicit CDlgProgress(platform::MessageTarget* owner = nullptr);
    ~CDlgProgress() override;

    // Shows the window centred on owner; without a cancel message there is
    // no Stop button. Null caption or text keep the template's. False when
    // the window cannot be made.
    bool Create(platform::MessageTarget* owner, uint32_t cancelMessage, const char* caption, const char* text);
    // The window to stand above when it is not the owner (call before Create).
    void SetStandAbove(const platform::Dialog* window) { m_above = window; }

    using Dialog::GetText;
    using Dialog::SetText;
    void SetText(const char* text);
    std::string& GetText(std::string& out) const;

    // What the count mode counts: items, or bytes.
    enum class CountUnit { Items, Bytes };
    void SetCountUnit(CountUnit unit) { m_unit = unit; }
    // The read-out of done of total bytes: both in the unit of the total
    // (B, KB, MB or GB of 1,024), the unit named once.
    static std::string ByteReadout(int64_t done, int64_t total);
    // Count mode: the total, nothing done yet ("0/total").
    int64_t SetAllSize(int64_t total);
    int64_t GetAllSize() const { return m_total; }
    // Adds amount to what is done (0 changes nothing) and moves the bar to
    // done / total; with a total of 0 the bar stays at 0. Returns the done amount.
    int64_t AddSize(int64_t amount);
    // Percent mode: shows p ("p%") unless it is shown already. Returns p.
    int SetPercent(int p);
    int GetPercent() const { return m_lastPercent; }
    uint32_t GetMesId() const { return m_cancelMessage; }
    int GetCancel() const { return m_cancelled; }
    // The Stop button: the cancelled flag, and the cancel message to the
    // owner. The window stays.
    void OnStop();
    // Closes the window; one made with an owner then deletes itself, so its
    // caller only forgets the pointer.
    void Close();

protected:
    void OnCreateControls() override;
    bool OnInitDialog() override;
    void OnCancel() override {} // the operation goes on: only Stop stops it
    void OnOK() override {}
    void OnMessage(uint32_t msg, uintptr_t wParam, intptr_t lParam) override;

private:
    void ShowCount();
    // Lets the window paint (and, with a Stop button, be clicked).
    void Pump();

    platform::MessageTarget* m_owner = nullptr;
    int64_t m_total = 0;
    int64_t m_done = 0;
    CountUnit m_unit = CountUnit::Items;
    uint32_t m_cancelMessage = 0;
    int m_cancelled = 0;
    int m_lastPercent = -1;
    const platform::Dialog* m_above = nullptr;
};
